/*
 * Tests XLS_OPENED_CHK, which tells whether a workbook is in use. A free or missing file is not in
 * use. A lock file named after the workbook, or a lock held by another process, means it is. The
 * check must leave the folder and any file in its way as they were. LockHolder forks a child that
 * takes an fcntl or flock lock and keeps it until the destructor ends the child, so each test can
 * hold a real lock from outside its own process.
 */
#include "common/file_in_use.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace molvik {
namespace {

enum class LockKind { Fcntl, Flock };

// Another process holding a lock on a file, as a spreadsheet program does
// while the file is open; the lock goes with the process.
class LockHolder {
public:
    LockHolder(const QString& path, LockKind kind)
    {
        const QByteArray name = QFile::encodeName(path);
        // The child answers through this pipe whether it got the lock, so the constructor returns
        // only once the lock is held or has failed.
        int ready[2];
        if (::pipe(ready) != 0)
            throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            const int fd = ::open(name.constData(), O_RDWR);
            struct flock lock = {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            // A zeroed flock with l_len 0 covers the whole file. If open failed, the lock call
            // fails on the bad descriptor and the answer is 'n'.
            const bool held = kind == LockKind::Flock ? ::flock(fd, LOCK_EX) == 0 : ::fcntl(fd, F_SETLK, &lock) == 0;
            const char answer = held ? 'y' : 'n';
            [[maybe_unused]] auto written = ::write(ready[1], &answer, 1);
            ::pause();
            ::_exit(0);
        }
        ::close(ready[1]);
        // The parent's write end is closed first, so read returns 0 instead of blocking if the
        // child exits without answering; held_ is then false.
        char answer = 'n';
        held_ = ::read(ready[0], &answer, 1) == 1 && answer == 'y';
        ::close(ready[0]);
    }
    // Ending the child closes its descriptor, which releases either kind of lock.
    ~LockHolder()
    {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    bool held() const { return held_; }

private:
    pid_t pid_ = -1;
    bool held_ = false;
};

class FileInUseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QFile file(workbook);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("contents");
    }

    QTemporaryDir dir;
    // Declared after dir, so it is initialised after it and names a file inside the temporary
    // folder.
    const QString workbook = dir.filePath(QStringLiteral("見積書.xlsx"));
};

TEST_F(FileInUseTest, AFileNobodyHoldsIsFreeAndStaysWhereItWas)
{
    EXPECT_FALSE(XLS_OPENED_CHK(workbook));
    EXPECT_FALSE(XLS_OPENED_CHK(dir.filePath(QStringLiteral("missing.xlsx"))));
    // The check must leave no probe file behind: the workbook is the only file in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("見積書.xlsx")});
}

TEST_F(FileInUseTest, LibreOfficeLockFileMeansInUse)
{
    // Only the lock file's existence matters; it is left empty.
    QFile lock(dir.filePath(QStringLiteral(".~lock.見積書.xlsx#")));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.close();
    EXPECT_TRUE(XLS_OPENED_CHK(workbook));
}

TEST_F(FileInUseTest, ALockHeldByAnotherProcessMeansInUse)
{
    for (const LockKind kind : {LockKind::Fcntl, LockKind::Flock}) {
        {
            LockHolder holder(workbook, kind);
            ASSERT_TRUE(holder.held());
            EXPECT_TRUE(XLS_OPENED_CHK(workbook)) << int(kind);
        }
        // The holder's scope has ended and its child is gone, so the same file must read as free
        // again.
        EXPECT_FALSE(XLS_OPENED_CHK(workbook)) << int(kind);
    }
}

TEST_F(FileInUseTest, TheMoveProbeNeverReplacesAFileInItsWay)
{
    // A file already sits at the workbook's name plus '_'; after the check both files must still
    // hold their own contents.
    QFile inTheWay(workbook + u'_');
    ASSERT_TRUE(inTheWay.open(QIODevice::WriteOnly));
    inTheWay.write("other");
    inTheWay.close();
    EXPECT_FALSE(XLS_OPENED_CHK(workbook));
    ASSERT_TRUE(inTheWay.open(QIODevice::ReadOnly));
    EXPECT_EQ(inTheWay.readAll(), QByteArray("other"));
    QFile original(workbook);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), QByteArray("contents"));
}

}  // namespace
}  // namespace molvik
