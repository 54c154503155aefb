/*
 * Drives Session the way the program starts it, readSettings then openDatabases with the same
 * prompter, and checks what the user would have seen, whether the databases count as unavailable,
 * whether an end was requested, and which files were or were not made. The prompter records each
 * message as a Shown and answers confirmations with its preset answer, so no case blocks on a
 * dialog. The cases cover an unreachable server address, an embedded file that is not a database,
 * a failed upgrade step, the first-start move of template paths, a private Firebird server that
 * serves or refuses, and reopening after a restore. Each case builds its own TempEnv, so settings
 * and database files from one case never reach the next.
 */
#include "app/session.h"
#include "backup/database_backup.h"
#include "kit/ui/tests/answering_prompter.h"
#include "db/firebird.h"
#include "db/schema.h"
#include "testsupport/firebird_server.h"
#include "testsupport/temp_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace molvik {
namespace {

using test::Shown;

// The error expected when no server answers. The refusing-server test replaces the 3050 in it with
// the port from the settings, so any change to this text must keep that number.
const QString kServerAdvice = QStringLiteral(
    "サーバと接続できません。\n\n以下の点を確認してください。\n\n"
    "　①　サーバが起動しているか。\n"
    "　②　ネットワークが物理的に切断されていないか。\n"
    "　③　ファイアウォールでポートの3050番が塞がれていないか。\n"
    "　④　アプリケーションの環境設定に正しい接続情報が登録されているか。");
// Asked instead of the server advice, and only when the target is this computer and a service
// check tool is configured.
const QString kServiceQuestion = QStringLiteral("データベースと接続できません。\n\nサービス確認ツールを起動しますか?");

// Each case chooses the address part, whether the tool is configured and how the question is
// answered. For example, "this computer, tool accepted" sets SV_IP3 to "0", gets the question,
// answers yes, so the tool runs and an end is requested. "another computer" sets "1" and gets the
// plain error even though the tool is configured and a yes is ready.
TEST(Session, UnreachableDatabaseGivesTheAdviceThatFitsTheTarget)
{
    struct Case {
        const char* name;
        const char* ip3;          // 127.0.0.x is this computer, 127.0.1.x counts as another
        bool toolConfigured;
        bool answer;
        bool expectQuestion;
    };
    const Case cases[] = {
        {"this computer without a service check tool", "0", false, false, false},
        {"this computer, tool declined", "0", true, false, true},
        {"this computer, tool accepted", "0", true, true, true},
        {"another computer", "1", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempEnv caseEnv;
        // The tool command is "touch" on this path, so the marker exists exactly when the tool was
        // started and finished.
        const QString marker = caseEnv.path("tool-ran");
        SettingsStore settings(caseEnv.path("program"));
        // No server listens on these loopback addresses (a Firebird server
        // on this machine binds 127.0.0.1 at most); 127.0.0.254 is still this
        // computer, as the last part is not looked at.
        settings.write(QStringLiteral("Kankyo"), QStringLiteral("Server"), QStringLiteral("False"));
        settings.write(QStringLiteral("Path"), QStringLiteral("SV_IP3"), QLatin1String(c.ip3));
        // The same last part in every case, so only SV_IP3 decides between this computer and
        // another.
        settings.write(QStringLiteral("Path"), QStringLiteral("SV_IP4"), QStringLiteral("254"));
        // Without FB_SVC_CHK the question cannot be asked, which is why the first case expects the
        // server advice on this computer.
        if (c.toolConfigured)
            settings.write(QStringLiteral("Kankyo"), QStringLiteral("FB_SVC_CHK"), QStringLiteral("touch ") + marker);

        test::AnsweringPrompter answered;
        answered.answer = c.answer ? Answer::Yes : Answer::No;
        Session session(caseEnv.path("program"));
        session.readSettings(answered);
        // Two messages are expected: a plain one whose text only has to be non-empty, then either
        // the question or the advice.
        session.openDatabases(answered);

        EXPECT_TRUE(session.dbUnavailable());
        ASSERT_EQ(answered.shown.size(), 2u);
        EXPECT_EQ(answered.shown[0].kind, QStringLiteral("plain"));
        EXPECT_FALSE(answered.shown[0].text.isEmpty());
        const Shown advice = c.expectQuestion ? Shown{QStringLiteral("question"), kServiceQuestion}
                                              : Shown{QStringLiteral("error"), kServerAdvice};
        EXPECT_EQ(answered.shown[1], advice);
        // The tool runs only when the question was asked and accepted, and endRequested must
        // follow exactly that.
        const bool toolRuns = c.expectQuestion && c.answer;
        EXPECT_EQ(session.endRequested(), toolRuns);
        // The command runs apart from this test, so the marker is awaited for up to 5000 ms while
        // events are processed rather than checked at once.
        if (toolRuns)
            EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(marker); }, 5000));
        else
            EXPECT_FALSE(QFile::exists(marker));
        // A failed server connection must not fall back to creating an embedded database in the
        // program's data folder.
        EXPECT_FALSE(QFile::exists(caseEnv.path("program/data/DATA.FDB")));
    }
}

// An embedded file involves no server: the message names the file and the
// engine's reason, and neither the server advice nor the service check
// tool is offered, even where that tool is configured.
TEST(Session, LocalFileThatCannotBeOpenedSaysWhichFileAndWhy)
{
    test::TempEnv env;
    const QString path = env.path("program/data/DATA.FDB");
    QDir().mkpath(env.path("program/data"));
    QFile notADatabase(path);
    ASSERT_TRUE(notADatabase.open(QIODevice::WriteOnly));
    // 32768 bytes of 'x' make a file that exists but that the engine rejects, so the failure is in
    // opening, not in finding the file.
    notADatabase.write(QByteArray(32768, 'x'));
    notADatabase.close();
    SettingsStore(env.path("program"))
        .write(QStringLiteral("Kankyo"), QStringLiteral("FB_SVC_CHK"), QStringLiteral("touch ") + env.path("tool-ran"));

    test::AnsweringPrompter answered;
    answered.answer = Answer::Yes;
    Session session(env.path("program"));
    session.readSettings(answered);
    session.openDatabases(answered);

    EXPECT_TRUE(session.dbUnavailable());
    EXPECT_FALSE(session.endRequested());
    // One message only: no plain message before it, unlike the server cases.
    ASSERT_EQ(answered.shown.size(), 1u);
    const Shown& shown = answered.shown[0];
    EXPECT_EQ(shown.kind, QStringLiteral("error"));
    // The expected head is the fixed sentence, a blank line, the full path and another blank line;
    // the engine's reason must come after it.
    const QString head = QStringLiteral("データベースファイルを開けません。\n\n") + path + QStringLiteral("\n\n");
    EXPECT_TRUE(shown.text.startsWith(head)) << shown;
    EXPECT_GT(shown.text.size(), head.size()) << "the engine's reason follows";
    // The port number appears only in the server advice, so its absence shows the advice was not
    // appended.
    EXPECT_FALSE(shown.text.contains(QStringLiteral("3050")));
    EXPECT_FALSE(QFile::exists(env.path("tool-ran")));
}

TEST(Session, FailedUpgradeStepLeavesTheDatabaseUnavailable)
{
    test::TempEnv env;
    // A database without the base tables: an upgrade step that alters one fails.
    const QString path = env.path("program/data/DATA.FDB");
    QDir().mkpath(env.path("program/data"));
    ConnectParams params;
    params.database = path;
    // Creating and closing gives a valid but empty database file, so opening succeeds and the
    // first upgrade step that alters a base table fails.
    Connection::create(params).close();

    test::AnsweringPrompter prompter;
    Session session(env.path("program"));
    session.readSettings(prompter);
    session.openDatabases(prompter);

    EXPECT_TRUE(session.dbUnavailable());
    ASSERT_EQ(prompter.shown.size(), 2u);
    EXPECT_EQ(prompter.shown[0].kind, QStringLiteral("error"));
    // The first error names the failing step as a number in parentheses; the regex accepts any
    // number of digits, so the step number itself is not fixed here.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^更新エラー \\(\\d+\\)$")).match(prompter.shown[0].text).hasMatch())
        << prompter.shown[0];
    EXPECT_EQ(prompter.shown[1], (Shown{QStringLiteral("error"), QStringLiteral("データベースのアップデートに失敗しました。")}));
    // A successful first open sets FirstTime to "False", as the next test shows; a failed upgrade
    // must leave it "True" so the next start repeats the first-start work.
    EXPECT_EQ(SettingsStore(env.path("program")).FirstTime(), QStringLiteral("True"));
}

// The first start moves template paths prepared under another Documents
// folder to this user's; a refused write leaves them and still ends the
// first start.
TEST(Session, FirstStartMovesTemplatePathsToThisDocumentsFolder)
{
    // Paths under this folder count as prepared elsewhere and should move; the path in the next
    // line lies outside it and must stay.
    const QString shipped = QStringLiteral("/home/shipper/Documents");
    const QString elsewhere = QStringLiteral("/srv/templates/own.xlsx");
    struct Case {
        const char* name;
        bool refused;
    };
    // The refused case makes every update of T_FORMAT fail, so the move cannot be written.
    for (const Case& c : {Case{"write accepted", false}, Case{"write refused", true}}) {
        SCOPED_TRACE(c.name);
        test::TempEnv caseEnv;
        SettingsStore settings(caseEnv.path("program"));
        {
            test::AnsweringPrompter first;
            Session made(caseEnv.path("program"));
            made.readSettings(first);
            made.openDatabases(first);
            ASSERT_FALSE(made.dbUnavailable());
            ASSERT_TRUE(first.shown.empty());
            ASSERT_EQ(settings.FirstTime(), QStringLiteral("False"));

            Connection& db = made.DM_db_m.SQLC_DB;
            // Every row first gets a path under the shipped folder.
            executeInOwnTransaction(db, QStringLiteral("UPDATE T_FORMAT SET XLS_PATH = ?"),
                                    {shipped + QStringLiteral("/Tarvek/excel/見積書.xlsx")});
            executeInOwnTransaction(db, QStringLiteral("UPDATE T_FORMAT SET XLS_PATH = ? WHERE FORMAT_ID = "
                                                       "(SELECT MIN(FORMAT_ID) FROM T_FORMAT)"),
                                    {elsewhere});
            if (c.refused) {
                // The trigger raises this exception before any update, which refuses the move's
                // write without changing the table's data.
                executeInOwnTransaction(db, QStringLiteral("CREATE EXCEPTION E_LOCKED 'locked'"));
                executeInOwnTransaction(db, QStringLiteral("CREATE TRIGGER T_FORMAT_LOCKED FOR T_FORMAT "
                                                           "BEFORE UPDATE AS BEGIN EXCEPTION E_LOCKED; END"));
            }
        }
        // Setting FirstTime back to "True" makes the second session run the first-start move.
        settings.writeFirstTime(QStringLiteral("True"));

        test::AnsweringPrompter second;
        Session session(caseEnv.path("program"));
        // Tells the session which prefix to replace; the new prefix is this environment's
        // Documents folder.
        session.setShippedDocumentsFolder(shipped);
        session.readSettings(second);
        session.openDatabases(second);

        EXPECT_FALSE(session.dbUnavailable());
        // FirstTime becomes "False" in both cases, so a refused write does not repeat the first
        // start.
        EXPECT_EQ(settings.FirstTime(), QStringLiteral("False"));
        const QString moved = caseEnv.path("Documents") + QStringLiteral("/Tarvek/excel/見積書.xlsx");
        // For example, "<shipped>/Tarvek/excel/見積書.xlsx" becomes
        // "<Documents>/Tarvek/excel/見積書.xlsx" when accepted and stays as it was when refused.
        const QString expected = c.refused ? shipped + QStringLiteral("/Tarvek/excel/見積書.xlsx") : moved;
        if (c.refused)
            EXPECT_EQ(second.shown, (std::vector<Shown>{{QStringLiteral("error"),
                                                         QStringLiteral("書式データベースの初期設定に失敗しました。")}}));
        else
            EXPECT_TRUE(second.shown.empty());

        // What the program holds and what the database holds agree.
        ClientDataset& formats = session.DM_db_lookup.CDS_T_FORMAT;
        // No pending edits means the dataset was not left holding paths the database refused.
        EXPECT_FALSE(formats.hasChanges());
        Transaction tx(session.DM_db_m.SQLC_DB);
        Statement stored(tx, QStringLiteral("SELECT FORMAT_ID, XLS_PATH FROM T_FORMAT ORDER BY FORMAT_ID"));
        stored.open();
        int rows = 0;
        while (stored.fetch()) {
            const QString path = stored.value(1).toString();
            EXPECT_EQ(path, rows == 0 ? elsewhere : expected) << stored.value(0).toLongLong();
            // Each stored row must be found in the dataset by its id and show the same path.
            ASSERT_TRUE(formats.locate(QStringLiteral("FORMAT_ID"), stored.value(0)));
            EXPECT_EQ(formats.value(QStringLiteral("XLS_PATH")).toString(), path);
            ++rows;
        }
        // More than one row proves both the untouched first row and at least one moved row were
        // checked.
        EXPECT_GT(rows, 1);
    }
}

}  // namespace
}  // namespace molvik

namespace molvik {
namespace {

TEST(Session, ServesTheSameDatabasesThroughAPrivateServer)
{
    test::TempEnv env;
    // A Firebird server started for this test, giving its data folder, connection parameters, port
    // and password.
    test::FirebirdServer server;
    const QString db = server.dataFolder() + QStringLiteral("/DATA.FDB");
    const QString zip = server.dataFolder() + QStringLiteral("/ZIP.FDB");
    {
        // Through a server nothing is created on the fly: the installation makes the files.
        Connection main = Connection::create(server.params(db));
        createBaseTables(main);
        insertShippedRows(main);
        Connection postal = Connection::create(server.params(zip));
        createZipTables(postal);
    }

    SettingsStore settings(env.path("program"));
    settings.write(QStringLiteral("Kankyo"), QStringLiteral("Server"), QStringLiteral("False"));
    // With SV_CONNECT set to NAME the server is given as SV_NAME, here host and port joined by a
    // slash.
    settings.write(QStringLiteral("Path"), QStringLiteral("SV_CONNECT"), QStringLiteral("NAME"));
    settings.write(QStringLiteral("Path"), QStringLiteral("SV_NAME"), QStringLiteral("127.0.0.1/%1").arg(server.port()));
    settings.write(QStringLiteral("Path"), QStringLiteral("DBPath"), db);
    settings.write(QStringLiteral("Path"), QStringLiteral("ZIPPath"), zip);
    settings.write(QStringLiteral("Database"), QStringLiteral("Password"), server.password());

    test::AnsweringPrompter answered;
    Session session(env.path("program"));
    session.readSettings(answered);
    session.openDatabases(answered);
    // On failure the first shown message is printed; an empty list prints nothing.
    ASSERT_FALSE(session.dbUnavailable()) << (answered.shown.empty() ? "" : answered.shown[0].text.toStdString());
    EXPECT_TRUE(answered.shown.empty());
    // The company name and the 14 format rows come from insertShippedRows, so they show the
    // masters were loaded through the server.
    EXPECT_EQ(session.companyName(), QStringLiteral("株式会社　サンプル建設"));
    EXPECT_EQ(session.DM_db_lookup.CDS_T_FORMAT.rowCount(), 14);

    // Fills fbServerVersion and fbOdsVersion, which are read only after this call.
    session.readFirebirdVersion();
    EXPECT_TRUE(session.fbServerVersion().contains(QStringLiteral("Firebird 3"))) << session.fbServerVersion().toStdString();
    // ODS 12.0 is the on-disk format Firebird 3 creates.
    EXPECT_EQ(session.fbOdsVersion(), QStringLiteral("12.0"));
    session.keepAlive();
    session.closeDatabases(answered);
}

// A server that answers: a wrong password is named as such, and a database
// it cannot open gets the advice naming the port the settings use.
TEST(Session, AServerThatRefusesSaysWhyAndNamesTheConfiguredPort)
{
    test::FirebirdServer server;
    const QString db = server.dataFolder() + QStringLiteral("/DATA.FDB");
    // DATA.FDB is created so the wrong-password case fails on the password and not on a missing
    // file.
    Connection::create(server.params(db)).close();
    const struct {
        const char* name;
        bool rightPassword;
        QString path;
        Shown expected;
    } cases[] = {
        {"wrong password", false, db,
         {QStringLiteral("error"),
          QStringLiteral("データベースのユーザー名またはパスワードが違います。\n\n"
                         "アプリケーションの環境設定に正しいユーザー名とパスワードが登録されているか確認してください。")}},
        {"no such database", true, server.dataFolder() + QStringLiteral("/NONE.FDB"),
         {QStringLiteral("error"), QString(kServerAdvice).replace(QStringLiteral("3050"), QString::number(server.port()))}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempEnv env;
        SettingsStore settings(env.path("program"));
        settings.write(QStringLiteral("Kankyo"), QStringLiteral("Server"), QStringLiteral("False"));
        settings.write(QStringLiteral("Path"), QStringLiteral("SV_CONNECT"), QStringLiteral("NAME"));
        settings.write(QStringLiteral("Path"), QStringLiteral("SV_NAME"), QStringLiteral("127.0.0.1/%1").arg(server.port()));
        settings.write(QStringLiteral("Path"), QStringLiteral("DBPath"), c.path);
        settings.write(QStringLiteral("Database"), QStringLiteral("Password"),
                       c.rightPassword ? server.password() : server.password() + QStringLiteral("x"));

        test::AnsweringPrompter answered;
        Session session(env.path("program"));
        session.readSettings(answered);
        session.openDatabases(answered);

        EXPECT_TRUE(session.dbUnavailable());
        // Both cases show a plain message first, then the specific error from the table.
        ASSERT_EQ(answered.shown.size(), 2u);
        EXPECT_EQ(answered.shown[0].kind, QStringLiteral("plain"));
        EXPECT_EQ(answered.shown[1], c.expected);
        // Connecting to a missing database through a server must not create it.
        EXPECT_FALSE(QFile::exists(server.dataFolder() + QStringLiteral("/NONE.FDB")));
    }
}

// After a restore the session connects the restored file, brings it up to
// date and reloads the masters; its templates exist, so nothing is asked.
// The default backup folder is there from the start.
TEST(Session, ReopensTheRestoredDatabaseWithItsMasters)
{
    test::TempEnv env;
    test::AnsweringPrompter answered;
    Session session(env.path("program"));
    session.readSettings(answered);
    session.openDatabases(answered);
    ASSERT_FALSE(session.dbUnavailable());
    // openDatabases with default settings leaves the default backup folder created.
    EXPECT_TRUE(QFileInfo(session.settings().BACKUPPath).isDir());

    const Gbak gbak(Gbak::locate(QString()));
    const QString file = env.path("taken.GBK");
    // The backup holds the full T_FORMAT; deleting its rows afterwards makes the restored row
    // count prove that the restored file is the one reopened.
    backupDatabase(gbak, session.DM_db_m.mainParams(), file);
    executeInOwnTransaction(session.DM_db_m.SQLC_DB, QStringLiteral("DELETE FROM T_FORMAT"));
    // The session's connection is closed before the restore replaces the file under it.
    session.DM_db_m.SQLC_DB.close();
    restoreDatabase(gbak, session.DM_db_m.mainParams(), file);

    session.reopenAfterRestore(answered);
    EXPECT_TRUE(session.mainDatabaseConnected());
    EXPECT_FALSE(session.dbUnavailable());
    // 14 rows again, the count before the delete, so the masters were reloaded from the restored
    // file.
    EXPECT_EQ(session.DM_db_lookup.CDS_T_FORMAT.rowCount(), 14);
    // The message after << is built only when the expectation fails, so shown[0] is read only when
    // the list is not empty.
    EXPECT_TRUE(answered.shown.empty()) << answered.shown[0];
    session.closeDatabases(answered);
}

}  // namespace
}  // namespace molvik
