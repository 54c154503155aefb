#include "common/file_in_use.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace molvik {

namespace {

bool libreOfficeLockExists(const QFileInfo& file)
{
    return QFileInfo::exists(file.dir().filePath(QStringLiteral(".~lock.") + file.fileName() + u'#'));
}

// F_GETLK only reports other processes' locks. Closing the probe's
// descriptor would drop fcntl locks this process held on the file, but
// the program never locks the files it checks.
bool lockedByAnotherProcess(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    bool locked = ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    if (!locked) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::flock(fd, LOCK_UN);
        else
            locked = errno == EWOULDBLOCK;
    }
    ::close(fd);
    return locked;
}

// Moves without ever replacing a file of the new name; 0 or an errno value.
int moveNoReplace(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL)
        return errno;
    // File systems without the flag (NFS): check first, then move.
    if (QFileInfo::exists(QFile::decodeName(to)))
        return EEXIST;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

// A Windows share answers a move of a file that someone has open with a
// sharing violation (EBUSY here); local file systems let it move. Other
// failures (no write access to the folder, a file named NAME_ in the way)
// say nothing about use.
bool refusesToMove(const QByteArray& path)
{
    const QByteArray aside = path + '_';
    const int error = moveNoReplace(path, aside);
    if (error != 0)
        return error == EBUSY || error == ETXTBSY;
    return moveNoReplace(aside, path) != 0;
}

}  // namespace

bool XLS_OPENED_CHK(const QString& path)
{
    const QFileInfo file(path);
    if (!file.exists() || !file.isFile())
        return false;
    const QByteArray encoded = QFile::encodeName(file.absoluteFilePath());
    return libreOfficeLockExists(file) || lockedByAnotherProcess(encoded) || refusesToMove(encoded);
}

Error fileInUseError(const QString& path)
{
    return Error(QDir::toNativeSeparators(path) + QStringLiteral("は使用されているので作成できません。"), kFileInUse);
}

}  // namespace molvik
