/*
 * Tests restoring the main database from gbak backups against real database files. The fixture
 * holds a main test database, a temporary folder and a Gbak built from the test's path, and
 * backupNow writes a backup of that database into the folder. A successful round trip is checked
 * against a table snapshot taken before the data was changed. Bad backups must fail with the
 * kFailed prefix, leave the database file byte for byte as it was and leave no ".restoring" file.
 * attachedCount is checked for the server-wide count that the restore dialog relies on.
 */
#include "backup/database_backup.h"
#include "backup/gbak.h"
#include "backup/tests/backup_fixture.h"
#include "common/error.h"
#include "testsupport/firebird_server.h"
#include "testsupport/temp_database.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace molvik {
namespace {

// Every failed restore's message must start with this. The tests use startsWith, so whatever
// detail the failure adds may follow it.
const QString kFailed = QStringLiteral("データベースの復元に失敗しました。\n現在のデータは変更されていません。");

class RestoreTest : public testing::Test {
protected:
    test::MainDatabase db;
    QTemporaryDir files;
    Gbak gbak{test::gbakPath()};

    // Always writes to "taken.GBK", so a second call in the same test overwrites the first backup.
    QString backupNow()
    {
        const QString file = files.filePath(QStringLiteral("taken.GBK"));
        backupDatabase(gbak, db.params(), file);
        return file;
    }
};

TEST_F(RestoreTest, RoundTripGivesBackEveryTableAsItWasAtBackupTime)
{
    // Taken before the backup, so it is the state the restore must bring back.
    const QStringList atBackup = test::snapshot(db.connection);
    const QString file = backupNow();
    // The UPDATE has no WHERE, so every row's KOJI_NAME changes.
    executeInOwnTransaction(db.connection, QStringLiteral("UPDATE T_MITSUMORI SET KOJI_NAME = ?"),
                            {QStringLiteral("変更後の工事名")});
    executeInOwnTransaction(db.connection, QStringLiteral("DELETE FROM T_MITSUMORI_SUB"));
    // Without this check, a change that never reached the tables would let the round trip pass
    // without proving anything.
    ASSERT_NE(test::snapshot(db.connection), atBackup);
    // The test's own attachment is dropped before the restore, as TF_restore does before its own.
    db.connection.close();

    restoreDatabase(gbak, db.params(), file);

    Connection restored = Connection::attach(db.params());
    EXPECT_EQ(test::snapshot(restored), atBackup);
    // Exactly two snapshot lines must carry this name with its uncommon characters, showing that
    // they survive the backup and restore unchanged.
    const QStringList names = test::snapshot(restored).filter(QStringLiteral("㈱髙橋建設 ①号棟"));
    EXPECT_EQ(names.size(), 2);
    EXPECT_FALSE(QFileInfo::exists(db.params().database + QStringLiteral(".restoring")));
}

// Each refused with gbak's words or ours; the database file is byte for
// byte what it was, and still opens.
TEST_F(RestoreTest, BadBackupLeavesTheDatabaseExactlyAsItWas)
{
    // The whole backup is read once, and the truncated and corrupt variants are derived from it.
    const QByteArray whole = test::fileBytes(backupNow());
    const auto write = [&](const char* name, const QByteArray& bytes) {
        const QString path = files.filePath(QLatin1String(name));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    };
    QByteArray corrupt = whole;
    // XOR with 0x5A flips bits at offsets 4096, 4193, 4290 and so on, every 97 bytes to the end,
    // and leaves the first 4096 bytes as they were.
    for (qsizetype at = 4096; at < corrupt.size(); at += 97)
        corrupt[at] = char(corrupt[at] ^ 0x5A);
    // A sound backup of a database that is not this program's.
    test::TempDatabase other;
    other.run({QStringLiteral("CREATE TABLE NOT_OURS (A INTEGER)")});
    const QString foreign = files.filePath(QStringLiteral("foreign.GBK"));
    backupDatabase(gbak, other.params(), foreign);

    struct Case {
        const char* name;
        QString file;
        QString says;
    };
    // The first three cases expect gbak's own "ERROR" text. The foreign backup and the missing
    // file expect the program's own wording. "truncated" keeps the first size/2 bytes, rounded
    // down.
    const Case cases[] = {
        {"truncated", write("truncated.GBK", whole.left(whole.size() / 2)), QStringLiteral("ERROR")},
        {"corrupt", write("corrupt.GBK", corrupt), QStringLiteral("ERROR")},
        {"not a backup", write("notes.GBK", "これはバックアップではありません\r\n"), QStringLiteral("ERROR")},
        {"another database", foreign, QStringLiteral("このシステムのデータのバックアップではありません")},
        {"missing", files.filePath(QStringLiteral("gone.GBK")), QStringLiteral("が見つかりません")},
    };
    db.connection.close();
    // Read after the close, so each case is compared with the file as it sits on disk.
    const QByteArray before = test::fileBytes(db.params().database);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            restoreDatabase(gbak, db.params(), c.file);
            // ADD_FAILURE does not stop the test, so the remaining cases still run.
            ADD_FAILURE() << "restored";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().startsWith(kFailed)) << e.what();
            EXPECT_TRUE(e.message().contains(c.says)) << e.what();
            // gbak's "Press return" prompt must not leak into the message shown to the user.
            EXPECT_FALSE(e.message().contains(QLatin1String("Press return"))) << e.what();
        }
        EXPECT_TRUE(test::fileBytes(db.params().database) == before);
        EXPECT_FALSE(QFileInfo::exists(db.params().database + QStringLiteral(".restoring")));
    }
    // Reattaching after all five cases shows that the untouched file still opens and still holds
    // both named rows.
    Connection again = Connection::attach(db.params());
    EXPECT_EQ(test::snapshot(again).filter(QStringLiteral("㈱髙橋建設")).size(), 2);
}

TEST_F(RestoreTest, AttachmentsAreCountedAcrossTheServer)
{
    db.connection.close();
    // With the fixture's connection closed, the count is expected to be 1, and one more attachment
    // makes it 2. TF_restore treats a count under 2 as nobody else being attached.
    EXPECT_EQ(attachedCount(db.params()), 1);
    Connection other = Connection::attach(db.params());
    EXPECT_EQ(attachedCount(db.params()), 2);
}

// A database behind a server is refused before gbak runs: its file cannot
// be swapped from here, and gbak's replace mode leaves nothing when it fails.
TEST_F(RestoreTest, DatabaseBehindAServerIsRefusedAndUntouched)
{
    const QString file = backupNow();
    test::FirebirdServer server;
    const QString path = server.dataFolder() + QStringLiteral("/DATA.FDB");
    {
        Connection created = Connection::create(server.params(path));
        executeInOwnTransaction(created, QStringLiteral("CREATE TABLE KEEP_ME (A INTEGER)"));
    }
    // The right password and a wrong one must both be refused with the same message, so the
    // refusal does not depend on logging in.
    for (const QString& password : {server.password(), QStringLiteral("wrong")}) {
        ConnectParams params = server.params(path);
        params.password = password;
        try {
            restoreDatabase(gbak, params, file);
            ADD_FAILURE() << "restored";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("サーバ上のデータベースはこのプログラムから復元できません。")))
                << e.what();
        }
    }
    Connection after = Connection::attach(server.params(path));
    Transaction transaction(after);
    // A count of 1 shows that KEEP_ME, and with it the database, survived both attempts.
    EXPECT_EQ(queryValue(transaction, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'KEEP_ME'"))
                  .toInt(),
              1);
}

}  // namespace
}  // namespace molvik
