/*
 * Exercises the backup layer: name building and rotation arithmetic, gbak's arguments, environment
 * and location, and the embedded-versus-server test. Real backups run with the installed gbak
 * against a fresh database, covering a failing tool, a missing folder, a server login and an
 * automatic backup that outlives its caller. While gbak runs, every process's command line is
 * scanned for the password.
 */
#include "backup/backup_files.h"
#include "backup/database_backup.h"
#include "backup/gbak.h"
#include "backup/tests/backup_fixture.h"
#include "common/error.h"
#include "settings/settings_store.h"
#include "testsupport/firebird_server.h"
#include "testsupport/temp_env.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace molvik {
namespace {

TEST(BackupFiles, SuggestedNameAndRotation)
{
    EXPECT_EQ(suggestedBackupName(QStringLiteral("1.12.13"), QDate(2024, 1, 5)),
              QStringLiteral("MOLVIK_1.12.13_20240105.GBK"));
    struct Case {
        int count, countMax, next;
    };
    // Includes a count above countMax (7 of 1) and a count of 0 (0 of 3); both give 1.
    for (const Case& c : {Case{3, 3, 1}, Case{1, 1, 1}, Case{7, 1, 1}, Case{1, 50, 2}, Case{49, 50, 50},
                          Case{50, 50, 1}, Case{0, 3, 1}}) {
        SCOPED_TRACE(testing::Message() << c.count << " of " << c.countMax);
        EXPECT_EQ(nextAutoBackupNumber(c.count, c.countMax), c.next);
    }
    EXPECT_EQ(autoBackupFileName(12), QStringLiteral("auto12.gbk"));
}

TEST(Gbak, LoginTravelsInTheEnvironmentOnly)
{
    ConnectParams login;
    login.user = QStringLiteral("SYSDBA");
    login.password = QStringLiteral("pw-Zz9");
    EXPECT_EQ(Gbak::backupArguments(QStringLiteral("/d/DATA.FDB"), QStringLiteral("/b/x.GBK")),
              QStringList({"-b", "/d/DATA.FDB", "/b/x.GBK"}));
    EXPECT_EQ(Gbak::restoreArguments(QStringLiteral("/b/x.GBK"), QStringLiteral("/d/DATA.FDB")),
              QStringList({"-c", "/b/x.GBK", "/d/DATA.FDB"}));
    const QProcessEnvironment environment = Gbak::environment(login);
    EXPECT_EQ(environment.value(QStringLiteral("ISC_USER")), login.user);
    EXPECT_EQ(environment.value(QStringLiteral("ISC_PASSWORD")), login.password);
    // The private root, so the file is opened alongside the program.
    EXPECT_FALSE(environment.value(QStringLiteral("FIREBIRD")).isEmpty());
}

TEST(Gbak, LocatesTheSettingThenTheSystemTool)
{
    QTemporaryDir dir;
    const QString own = dir.filePath(QStringLiteral("gbak"));
    // An empty file: locate checks only that the setting names a file, not that the file can run.
    QFile(own).open(QIODevice::WriteOnly);
    EXPECT_EQ(Gbak::locate(own), own);
    // Relies on /usr/bin/gbak being installed and executable on the test machine.
    EXPECT_EQ(Gbak::locate(dir.filePath(QStringLiteral("missing"))), QStringLiteral("/usr/bin/gbak"));
    EXPECT_EQ(Gbak::locate(QString()), QStringLiteral("/usr/bin/gbak"));
}

TEST(Gbak, ToolThatCannotStartIsAnExecError)
{
    QTemporaryDir dir;
    try {
        // The empty login and the "-z" argument never matter, since the program fails before it
        // starts.
        Gbak(dir.filePath(QStringLiteral("no-such-gbak"))).run({QStringLiteral("-z")}, ConnectParams());
        FAIL() << "started";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Exec Error"))) << e.what();
    }
}

TEST(DatabaseBackup, EmbeddedOrBehindAServer)
{
    // "/tmp/x:y/DATA.FDB" has a colon but begins with a slash, which no host part may contain.
    for (const char* embedded : {"/home/a/DATA.FDB", "DATA.FDB", "/tmp/x:y/DATA.FDB"})
        EXPECT_TRUE(isEmbeddedDatabase(QString::fromUtf8(embedded))) << embedded;
    // Covers host:path, host/port:path, a Windows path behind a host, and a name starting with two
    // backslashes.
    for (const char* server : {"127.0.0.1:/srv/DATA.FDB", "localhost/3051:/srv/DATA.FDB", "srv:C:\\DATA.FDB",
                               "\\\\srv\\C:\\DATA.FDB"})
        EXPECT_FALSE(isEmbeddedDatabase(QString::fromUtf8(server))) << server;
}

// The password is on no command line while gbak runs, and a backup taken
// while the program holds the database open is complete.
TEST(DatabaseBackup, BacksUpAnOpenDatabaseWithTheLoginOffEveryCommandLine)
{
    test::MainDatabase db;
    const ConnectParams params = db.params();
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("MOLVIK_1.12.13_20240105.GBK"));
    bool sawGbak = false;
    QStringList leaks;
    // The timer fires only because Gbak::run spins an event loop while gbak runs; user input is
    // excluded there, but timers still run.
    QTimer spy;
    QObject::connect(&spy, &QTimer::timeout, [&] {
        for (const QString& line : test::commandLines()) {
            // Seeing the target path proves the scan ran while gbak was alive, so an empty leak
            // list means something.
            sawGbak = sawGbak || line.contains(file);
            if (line.contains(params.password))
                leaks << line;
        }
    });
    spy.start(1);
    backupDatabase(Gbak(test::gbakPath()), params, file);
    spy.stop();
    EXPECT_TRUE(sawGbak) << "gbak ended before its command line was seen";
    EXPECT_TRUE(leaks.isEmpty()) << leaks.join('\n').toStdString();
    EXPECT_TRUE(QFileInfo(file).size() > 0);
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".part")));
}

TEST(DatabaseBackup, FailedBackupReportsGbaksWordsAndLeavesNoFile)
{
    test::MainDatabase db;
    QTemporaryDir out;
    // Root writes anywhere: a folder that is a file is unwritable for all.
    const QString notAFolder = out.filePath(QStringLiteral("plain-file"));
    QFile(notAFolder).open(QIODevice::WriteOnly);
    const QString earlier = out.filePath(QStringLiteral("earlier.GBK"));
    {
        QFile file(earlier);
        file.open(QIODevice::WriteOnly);
        file.write("an earlier backup");
    }
    ConnectParams missing = db.params();
    missing.database = out.filePath(QStringLiteral("NO-SUCH.FDB"));
    struct Case {
        const char* name;
        ConnectParams database;
        QString file;
    };
    // The first case fails when writing the output. The second fails when reading the database,
    // while an earlier file already holds the target name.
    for (const Case& c : {Case{"unwritable folder", db.params(), notAFolder + QStringLiteral("/x.GBK")},
                          Case{"database that cannot be opened, earlier file of the name", missing, earlier}}) {
        SCOPED_TRACE(c.name);
        try {
            backupDatabase(Gbak(test::gbakPath()), c.database, c.file);
            ADD_FAILURE() << "reported success";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("データベースのバックアップに失敗しました。\n\n")))
                << e.what();
            EXPECT_TRUE(e.message().contains(QLatin1String("gbak"))) << e.what();
        }
        EXPECT_FALSE(QFileInfo::exists(c.file + QStringLiteral(".part")));
    }
    EXPECT_FALSE(QFileInfo::exists(notAFolder + QStringLiteral("/x.GBK")));
    // The failed run must leave the bytes of the earlier backup untouched.
    EXPECT_EQ(test::fileBytes(earlier), QByteArray("an earlier backup"));
}

TEST(DatabaseBackup, ServerLoginIsCheckedByTheServer)
{
    test::FirebirdServer server;
    const QString path = server.dataFolder() + QStringLiteral("/DATA.FDB");
    // Creating and then closing the connection leaves a database file on the server for gbak to
    // read.
    Connection::create(server.params(path)).close();
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("server.GBK"));
    ConnectParams wrong = server.params(path);
    wrong.password = QStringLiteral("not-the-password");
    // The server rejects the wrong password, and no file of the target name appears.
    EXPECT_THROW(backupDatabase(Gbak(test::gbakPath()), wrong, file), Error);
    EXPECT_FALSE(QFileInfo::exists(file));
    backupDatabase(Gbak(test::gbakPath()), server.params(path), file);
    EXPECT_GT(QFileInfo(file).size(), 0);
}

class AutoBackupTest : public testing::Test {
protected:
    test::TempEnv env;
    // The settings store is kept under the temporary environment's "program" path.
    SettingsStore store{env.path(QStringLiteral("program"))};
};

TEST_F(AutoBackupTest, MissingFolderIsReportedAndNothingIsWritten)
{
    test::MainDatabase db;
    store.writeBackUpCount(3);
    const QString message = startAutoBackup(Gbak(test::gbakPath()), db.params(), env.path("no-such-folder"), 50, store);
    EXPECT_EQ(message, QStringLiteral("バックアップに失敗しました。\n\n※バックアップファイルの保存先フォルダが存在しません。\n"
                                      "　環境設定を確認してください。"));
    // The folder check returns before a number is chosen, so the stored count stays 3.
    EXPECT_EQ(store.BackUpCount(), 3);
}

TEST_F(AutoBackupTest, RotatesAndStoresTheNumberAlsoWhenTheToolFails)
{
    test::MainDatabase db;
    QDir().mkpath(env.path("backup"));
    struct Case {
        int count, countMax, written;
    };
    // 3 of 3 and 1 of 1 wrap to 1; 1 of 50 moves on to 2.
    for (const Case& c : {Case{3, 3, 1}, Case{1, 1, 1}, Case{1, 50, 2}}) {
        store.writeBackUpCount(c.count);
        // The shell starts; the tool it names does not exist.
        EXPECT_EQ(startAutoBackup(Gbak(env.path("no-gbak")), db.params(), env.path("backup"), c.countMax, store),
                  QString());
        // The count is stored although gbak never ran. The message is empty because only the
        // shell's start is checked.
        EXPECT_EQ(store.BackUpCount(), c.written);
    }
}

// The program goes away right after starting the backup: the backup is
// not cut off, because it runs in a process of its own, and it is complete.
TEST_F(AutoBackupTest, OutlivesTheProgramsAttachmentAndIsComplete)
{
    QDir().mkpath(env.path("backup"));
    // With a count of 3 and a countMax of 3, the backup goes to auto1.gbk.
    store.writeBackUpCount(3);
    QStringList leaks;
    const QString backupFile = env.path("backup/auto1.gbk");
    {
        test::MainDatabase db;
        const ConnectParams params = db.params();
        qint64 pid = 0;
        ASSERT_EQ(startAutoBackup(Gbak(test::gbakPath()), params, env.path("backup"), 3, store, &pid), QString());
        EXPECT_EQ(store.BackUpCount(), 1);
        // Closing right after the start stands for the program's exit; gbak keeps its own
        // attachment.
        db.connection.close();
        // Done once auto1.gbk exists and its .part is gone, which means the shell's mv has run. A
        // failed gbak would end in the 60-second timeout.
        test::pollUntil([&] {
            return QFileInfo::exists(backupFile) && !QFileInfo::exists(backupFile + QStringLiteral(".part"));
        },
                        [&] {
                            for (const QString& line : test::commandLines())
                                if (line.contains(params.password))
                                    leaks << line;
                        });
        EXPECT_GT(pid, 0);

        QTemporaryDir check;
        ConnectParams restored = params;
        restored.database = check.filePath(QStringLiteral("CHECK.FDB"));
        // The backup is restored into a fresh file and compared row by row with the original,
        // which is attached again after the close.
        ASSERT_TRUE(Gbak(test::gbakPath()).run(Gbak::restoreArguments(backupFile, restored.database), params).ok);
        Connection original = Connection::attach(params);
        Connection copy = Connection::attach(restored);
        EXPECT_EQ(test::snapshot(copy), test::snapshot(original));
    }
    // Checked after the block so that it covers the whole polling period.
    EXPECT_TRUE(leaks.isEmpty()) << leaks.join('\n').toStdString();
}

}  // namespace
}  // namespace molvik
