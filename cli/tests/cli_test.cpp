/*
 * End-to-end tests that run the built molvik-cli as a child process in a private TempEnv and check
 * its exit status, stdout, stderr and the files or rows it leaves behind. The expected statuses
 * are 0 for success, 1 for failure and 2 for wrong usage. Helpers write a Shift-JIS estimate file
 * and import it, so later commands have an estimate id to work on. Several tests also attach to
 * the database directly through a Connection, to insert customers, employees or materials, or to
 * change a format or label layout, before running the command under test.
 */
#include "common/cp932.h"
#include "db/firebird_root.h"
#include "testsupport/nationwide_zip_file.h"
#include "db/firebird.h"
#include "settings/settings_store.h"
#include "testsupport/firebird_server.h"
#include "testsupport/temp_env.h"
#include "testsupport/pdf_text.h"
#include "report/xlsx/workbook.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using namespace molvik;

namespace {

// One finished run: the exit status plus all of stdout and stderr, each decoded as UTF-8.
struct CliRun {
    int exitCode;
    QString out;
    QString err;
};

// Runs molvik-cli in the test's private environment (inherited from TempEnv).
CliRun cli(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(MOLVIK_CLI), arguments);
    // Stdin is closed at once, so a command that tries to read sees end of input instead of
    // waiting for it.
    process.closeWriteChannel();
    // A run that does not finish within 60 seconds is recorded as a failure, but its status and
    // output are still returned.
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// The databases of a test's private environment before every command.
QStringList inDatabases(const test::TempEnv& env, const QStringList& command)
{
    // Puts --db and --zip with the environment's two database paths, plus the `estimate` command,
    // before the given words. For example, {"list"} becomes `--db …/data/DATA.FDB --zip
    // …/data/ZIP/ZIP.FDB estimate list`. Top-level commands such as `list customers` therefore
    // spell out their arguments instead of using this helper.
    return QStringList{QStringLiteral("--db"), env.path(QStringLiteral("data/DATA.FDB")), QStringLiteral("--zip"),
                       env.path(QStringLiteral("data/ZIP/ZIP.FDB")), QStringLiteral("estimate")}
        + command;
}

// An estimate file as another installation writes it: its totals are stale
// and it is in Shift-JIS.
void writeEstimateFile(const QString& path)
{
    // A cover section with a header line and one estimate row, then a breakdown section whose
    // lines link to their parent through P_M_LINK_ID. All lines end in CRLF. The stored M_KEI is
    // 1, and the show test below expects 176100 after import, so the import must recalculate
    // rather than keep the file's totals.
    const QString text = QStringLiteral(
        "【表紙】\r\n"
        "\"M_ID\",\"M_NO\",\"KOJI_NAME\",\"CUST_NAME\",\"TAX_RITSU\",\"TAX_KUBUN\",\"M_BE_NEBIKI\",\"M_KEI\"\r\n"
        "\"0000000042\",\"99\",\"㈱髙橋邸 改修工事\",\"髙橋 一郎\",\"10\",\"四捨五入\",\"-500\",\"1\"\r\n"
        "【内訳】\r\n"
        "\"M_LINK_ID\",\"P_M_LINK_ID\",\"NODE_LEVEL\",\"KOMOKU_NAME\",\"M_SU\",\"TANI\",\"M_TANKA\",\"NET_SU1\","
        "\"NET_TANKA1\",\"TENKI_KUBUN\"\r\n"
        "\"0000000101\",\"\",\"0\",\"内装工事\",\"1\",\"式\",\"\",\"1\",\"\",\"単価\"\r\n"
        "\"0000000102\",\"0000000101\",\"1\",\"クロス張替\",\"45.5\",\"m2\",\"1200\",\"45.5\",\"900\",\"\"\r\n"
        "\"0000000103\",\"0000000101\",\"1\",\"床 フローリング\",\"12\",\"m2\",\"8500\",\"12\",\"6000\",\"\"\r\n"
        "\"0000000104\",\"\",\"0\",\"養生\",\"1\",\"式\",\"20000\",\"1\",\"15000\",\"\"\r\n");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Encoded as CP932, so the import has to decode Shift-JIS. This includes characters such as ㈱
    // and 髙, which later assertions expect back unchanged.
    file.write(cp932::encode(text));
}

// The estimate file of writeEstimateFile imported into the environment's
// databases: the new estimate's id.
QString importEstimateFile(const test::TempEnv& env)
{
    const QString file = env.path(QStringLiteral("見積No99.txt"));
    writeEstimateFile(file);
    // The import prints only the new estimate's id, so the trimmed stdout is the id. A failed
    // import is recorded but still returns whatever it printed.
    const CliRun imported = cli(inDatabases(env, {QStringLiteral("import"), file}));
    EXPECT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    return imported.out.trimmed();
}

// The output of `estimate show` without the lines that name the estimate.
QStringList withoutIdentity(const QString& shown)
{
    // Drops the M_ID and M_NO lines, which identify the estimate, so two estimates with the same
    // content compare equal line by line.
    QStringList lines = shown.split(QLatin1Char('\n'));
    lines.removeIf([](const QString& line) {
        return line.startsWith(QLatin1String("M_ID\t")) || line.startsWith(QLatin1String("M_NO\t"));
    });
    return lines;
}

}  // namespace

TEST(Cli, InitCreatesBothDatabasesThenVersionAndUpgradeFindThemUpToDate)
{
    test::TempEnv env;
    const QString db = env.path(QStringLiteral("data/DATA.FDB"));
    const QString zip = env.path(QStringLiteral("data/ZIP/ZIP.FDB"));
    const QStringList databases = {QStringLiteral("--db"), db, QStringLiteral("--zip"), zip};

    // The first init lists each file it created, then the upgrade steps it applied; step 26 is
    // among them here.
    const CliRun first = cli(databases + QStringList{QStringLiteral("init")});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_TRUE(first.out.contains(QStringLiteral("created\t") + db)) << first.out.toStdString();
    EXPECT_TRUE(first.out.contains(QStringLiteral("upgraded\tstep 26")));
    EXPECT_TRUE(QFile::exists(zip));

    // Once everything exists, both init and upgrade have nothing to do, and their whole output is
    // the one line "up to date".
    EXPECT_EQ(cli(databases + QStringList{QStringLiteral("init")}).out, QStringLiteral("up to date\n"));
    EXPECT_EQ(cli(databases + QStringList{QStringLiteral("upgrade")}).out, QStringLiteral("up to date\n"));

    const CliRun version = cli(databases + QStringList{QStringLiteral("version")});
    ASSERT_EQ(version.exitCode, 0) << version.err.toStdString();
    // version starts the program up, then prints the product line followed by the firebird and ods
    // lines.
    EXPECT_TRUE(version.out.startsWith(QStringLiteral("Tarvek\t1.12.13\n"))) << version.out.toStdString();
    EXPECT_TRUE(version.out.contains(QStringLiteral("ods\t12.0")));
}

// A database behind a server is named by its connection string: the first
// init creates it through the server and every later command attaches to the
// same string; nothing is made in the working folder.
TEST(Cli, ADatabaseBehindAServerServesInitAndEveryLaterCommand)
{
    test::TempEnv env;
    test::FirebirdServer server;
    // The server's password is stored under Database/Password, so every command run below can
    // attach through the server with it.
    SettingsStore(env.path(QStringLiteral("program")))
        .write(QStringLiteral("Database"), QStringLiteral("Password"), server.password());
    const QString db = server.connectionString(server.dataFolder() + QStringLiteral("/DATA.FDB"));
    const QString zip = server.connectionString(server.dataFolder() + QStringLiteral("/ZIP.FDB"));
    const QStringList databases = {QStringLiteral("--db"), db, QStringLiteral("--zip"), zip};
    const QString workingFolder = env.path(QStringLiteral("work"));
    QDir().mkpath(workingFolder);
    // Like cli, but with the working folder set, so the last check can see whether anything was
    // written relative to it.
    const auto run = [&](const QStringList& arguments) {
        QProcess process;
        process.setWorkingDirectory(workingFolder);
        process.start(QStringLiteral(MOLVIK_CLI), databases + arguments);
        process.closeWriteChannel();
        EXPECT_TRUE(process.waitForFinished(60000));
        return CliRun{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                      QString::fromUtf8(process.readAllStandardError())};
    };

    const CliRun init = run({QStringLiteral("init")});
    ASSERT_EQ(init.exitCode, 0) << init.err.toStdString();
    EXPECT_TRUE(init.out.contains(QStringLiteral("upgraded\tstep 26"))) << init.out.toStdString();
    // Both files are in the server's data folder, which shows init created them through the
    // connection strings.
    EXPECT_TRUE(QFile::exists(server.dataFolder() + QStringLiteral("/DATA.FDB")));
    EXPECT_TRUE(QFile::exists(server.dataFolder() + QStringLiteral("/ZIP.FDB")));
    EXPECT_EQ(run({QStringLiteral("init")}).out, QStringLiteral("up to date\n"));

    const CliRun version = run({QStringLiteral("version")});
    ASSERT_EQ(version.exitCode, 0) << version.err.toStdString();
    EXPECT_TRUE(version.out.contains(QStringLiteral("ods\t12.0"))) << version.out.toStdString();

    // An estimate imported and then listed through the server shows that the estimate commands use
    // the same connection strings as init.
    const QString file = env.path(QStringLiteral("見積No99.txt"));
    writeEstimateFile(file);
    const CliRun imported = run({QStringLiteral("estimate"), QStringLiteral("import"), file});
    ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    const CliRun listed = run({QStringLiteral("estimate"), QStringLiteral("list")});
    ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    EXPECT_TRUE(listed.out.contains(QStringLiteral("㈱髙橋邸 改修工事"))) << listed.out.toStdString();

    // Hidden entries count as well; on failure the message lists what was found.
    EXPECT_TRUE(QDir(workingFolder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        << QDir(workingFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(QLatin1Char(' ')).toStdString();
}

TEST(Cli, HelpPrintsTheUsageOnStandardOutput)
{
    test::TempEnv env;
    // Both --help and -h print the usage on stdout with status 0 and nothing on stderr.
    for (const char* option : {"--help", "-h"}) {
        const CliRun help = cli({QLatin1String(option)});
        EXPECT_EQ(help.exitCode, 0) << option;
        EXPECT_TRUE(help.out.startsWith(QStringLiteral("usage: molvik-cli "))) << help.out.toStdString();
        EXPECT_TRUE(help.out.contains(QStringLiteral("estimate subcommands:")));
        EXPECT_TRUE(help.err.isEmpty()) << help.err.toStdString();
    }
    // With no arguments, the same usage goes to stderr instead and stdout stays empty.
    const CliRun wrong = cli({});
    EXPECT_TRUE(wrong.out.isEmpty());
    EXPECT_TRUE(wrong.err.startsWith(QStringLiteral("usage: molvik-cli "))) << wrong.err.toStdString();
}

// --version is the project's version alone: no settings read, no database
// made, so it answers on a PC where nothing is set up yet.
TEST(Cli, VersionPrintsTheProjectsVersionAndTouchesNothing)
{
    test::TempEnv env;
    const CliRun version = cli({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0);
    // The output is only the product name, a space and the project version, followed by a newline.
    EXPECT_EQ(version.out, QStringLiteral("Tarvek " MOLVIK_PROJECT_VERSION "\n"));
    EXPECT_TRUE(version.err.isEmpty()) << version.err.toStdString();
    // No config entry and an empty data folder show that nothing was created on the way.
    EXPECT_FALSE(QFileInfo::exists(env.path(QStringLiteral("config/ORVANE"))));
    EXPECT_TRUE(QDir(env.path(QStringLiteral("data"))).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
}

TEST(Cli, WrongUsageAndFailuresHaveTheirExitCodes)
{
    test::TempEnv env;
    // Status 2 for no command, for an unknown command, and for --db with no value after it.
    EXPECT_EQ(cli({}).exitCode, 2);
    EXPECT_EQ(cli({QStringLiteral("no-such-command")}).exitCode, 2);
    EXPECT_EQ(cli({QStringLiteral("--db")}).exitCode, 2);

    // upgrade never creates a database: a missing file is a failure with the server's words.
    const CliRun missing = cli({QStringLiteral("--db"), env.path(QStringLiteral("none/DATA.FDB")), QStringLiteral("upgrade")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("DATA.FDB"))) << missing.err.toStdString();
    EXPECT_FALSE(QFile::exists(env.path(QStringLiteral("none/DATA.FDB"))));
}

TEST(Cli, AnEstimateGoesInAndOutThroughTheTextFileWithItsAmountsRecalculated)
{
    test::TempEnv env;
    const QString id = importEstimateFile(env);
    // Estimate ids are 10 characters long, as the missing-id case below also uses.
    ASSERT_EQ(id.size(), 10) << id.toStdString();

    const CliRun shown = cli(inDatabases(env, {QStringLiteral("show"), id}));
    ASSERT_EQ(shown.exitCode, 0) << shown.err.toStdString();
    // The recalculated amounts: 45.5 × 1200 = 54600 and 12 × 8500 = 102000 give the heading's
    // 156600. Adding the 20000 line gives M_SYOKEI 176600, and the -500 discount gives M_KEI
    // 176100. The net side works the same way: 45.5 × 900 = 40950 and 12 × 6000 = 72000 give
    // 112950.
    for (const char* expected : {"\nKOJI_NAME\t㈱髙橋邸 改修工事\n", "\nM_SYOKEI\t176600\n", "\nM_KEI\t176100\n",
                                 "\nNODE_LEVEL\tKIND\tKOMOKU_NO\tKOMOKU_NAME\tSHIYO\tM_SU\t",
                                 "\n0\t見出し\t\t内装工事\t\t1\t式\t156600\t156600\t1\t112950\t112950\t\t\t\t\n"
                                 "1\t明細\t\tクロス張替\t\t45.5\tm2\t1200\t54600\t45.5\t900\t40950\t\t\t\t\n"
                                 "1\t明細\t\t床 フローリング\t\t12\tm2\t8500\t102000\t12\t6000\t72000\t\t\t\t\n"
                                 "0\t明細\t\t養生\t\t1\t式\t20000\t20000\t1\t15000\t15000\t\t\t\t\n"})
        EXPECT_TRUE(shown.out.contains(QString::fromUtf8(expected))) << expected << "\n" << shown.out.toStdString();

    const CliRun recalculated = cli(inDatabases(env, {QStringLiteral("recalc"), id}));
    ASSERT_EQ(recalculated.exitCode, 0) << recalculated.err.toStdString();
    // Tax at the file's 10 percent: 176100 × 0.10 = 17610, so the tax-included total is 176100 +
    // 17610 = 193710. NET_KEI1 is 112950 + 15000 = 127950.
    EXPECT_EQ(recalculated.out, QStringLiteral("M_KEI\t176100\nM_TAX\t17610\nM_KEI_KOMI\t193710\nNET_KEI1\t127950\n"));

    const QString exported = env.path(QStringLiteral("exported.txt"));
    ASSERT_EQ(cli(inDatabases(env, {QStringLiteral("export"), id, exported})).exitCode, 0);
    // Re-importing the exported file gives a new id but the same content, apart from the identity
    // lines.
    const CliRun again = cli(inDatabases(env, {QStringLiteral("import"), exported}));
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    const QString secondId = again.out.trimmed();
    EXPECT_NE(secondId, id);
    EXPECT_EQ(withoutIdentity(cli(inDatabases(env, {QStringLiteral("show"), secondId})).out),
              withoutIdentity(shown.out));

    // copy prints the new id, and the copy's KOJI_NAME carries a prefix in front of the original
    // name.
    const CliRun copied = cli(inDatabases(env, {QStringLiteral("copy"), id}));
    ASSERT_EQ(copied.exitCode, 0) << copied.err.toStdString();
    EXPECT_TRUE(cli(inDatabases(env, {QStringLiteral("show"), copied.out.trimmed()}))
                    .out.contains(QStringLiteral("\nKOJI_NAME\t（コピー） ㈱髙橋邸 改修工事\n")));
    // Deleting the copy leaves exactly the original and the re-import for the list check below.
    ASSERT_EQ(cli(inDatabases(env, {QStringLiteral("delete"), copied.out.trimmed()})).exitCode, 0);

    const QStringList listed = cli(inDatabases(env, {QStringLiteral("list")})).out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(listed.size(), 2) << listed.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(listed.at(0).startsWith(id + QStringLiteral("\t"))) << listed.at(0).toStdString();
    EXPECT_TRUE(listed.at(1).startsWith(secondId + QStringLiteral("\t")));
    // Each list line starts with the id and ends with the construction name, the customer, today's
    // date as yyyy/MM/dd, M_KEI and the tax-included total.
    EXPECT_TRUE(listed.at(0).endsWith(QStringLiteral("\t㈱髙橋邸 改修工事\t髙橋 一郎\t%1\t176100\t193710")
                                          .arg(QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")))))
        << listed.at(0).toStdString();
}

TEST(Cli, EstimateFailuresSayWhatWentWrongAndLeaveNothingBehind)
{
    test::TempEnv env;
    const QString notAnEstimate = env.path(QStringLiteral("list.csv"));
    {
        QFile file(notAnEstimate);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("M_NO,KOJI_NAME\r\n1,x\r\n");
    }
    // A CSV that is not an estimate file is status 1 with exactly one message line on stderr. The
    // empty list afterwards shows that nothing was stored.
    const CliRun refused = cli(inDatabases(env, {QStringLiteral("import"), notAnEstimate}));
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, QStringLiteral("選択したファイルはTarvekデータではありません。\n"));
    EXPECT_EQ(cli(inDatabases(env, {QStringLiteral("list")})).out, QString());

    // An unknown id is status 1 for both show and delete; show without an id is wrong usage,
    // status 2.
    const CliRun missing = cli(inDatabases(env, {QStringLiteral("show"), QStringLiteral("0000009999")}));
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, QStringLiteral("見積データ（0000009999）が見つかりません。\n"));
    EXPECT_EQ(cli(inDatabases(env, {QStringLiteral("delete"), QStringLiteral("0000009999")})).exitCode, 1);
    EXPECT_EQ(cli(inDatabases(env, {QStringLiteral("show")})).exitCode, 2);
}

// A format that selects nothing (only hidden levels, none hidden) and a list
// without records: nothing to print is said, and no file is written.
TEST(Cli, NothingToPrintWritesNoFile)
{
    test::TempEnv env;
    const QString id = importEstimateFile(env);
    const QString pdf = env.path(QStringLiteral("見積.pdf"));
    // A first print with the default format succeeds, so the later failure can only come from the
    // format. The file is removed so that its absence can be checked afterwards.
    ASSERT_EQ(cli(inDatabases(env, {QStringLiteral("pdf"), id, QStringLiteral("-o"), pdf})).exitCode, 0);
    ASSERT_TRUE(QFile::remove(pdf));
    {
        ConnectParams params;
        params.database = env.path(QStringLiteral("data/DATA.FDB"));
        Connection connection = Connection::attach(params);
        // Sets HIDE_CHILD_PRINT_FLG on format 24 directly in the database; the test expects that
        // format to select nothing for this estimate.
        executeInOwnTransaction(connection, QStringLiteral("UPDATE T_FORMAT SET HIDE_CHILD_PRINT_FLG = ? WHERE FORMAT_ID = 24"),
                                {QStringLiteral("●")});
    }
    const CliRun hidden = cli(inDatabases(env, {QStringLiteral("pdf"), id, QStringLiteral("-o"), pdf,
                                                QStringLiteral("--format"), QStringLiteral("24")}));
    EXPECT_EQ(hidden.exitCode, 1);
    EXPECT_EQ(hidden.err, QStringLiteral("印刷するデータがありません。\n"));
    EXPECT_FALSE(QFile::exists(pdf));

    // The top-level `list` command needs explicit --db and --zip, since inDatabases would insert
    // `estimate`. No customer has been inserted, so the customer list has no records.
    const CliRun customers = cli({QStringLiteral("--db"), env.path(QStringLiteral("data/DATA.FDB")), QStringLiteral("--zip"),
                                  env.path(QStringLiteral("data/ZIP/ZIP.FDB")), QStringLiteral("list"),
                                  QStringLiteral("customers"), QStringLiteral("--pdf"), pdf});
    EXPECT_EQ(customers.exitCode, 1);
    EXPECT_EQ(customers.err, QStringLiteral("印刷するデータがありません。\n"));
    EXPECT_FALSE(QFile::exists(pdf));
}

// The same code as the dialogs: a backup, a change, the restore gives the
// state at backup time back; a second client attached refuses the restore.
TEST(Cli, BackupAndRestoreOfTheMainDatabase)
{
    test::TempEnv env;
    const QStringList databases = {QStringLiteral("--db"), env.path(QStringLiteral("data/DATA.FDB")), QStringLiteral("--zip"),
                                   env.path(QStringLiteral("data/ZIP/ZIP.FDB"))};
    const QString estimateFile = env.path(QStringLiteral("in.txt"));
    writeEstimateFile(estimateFile);
    // One imported estimate; its listing is the state the restore must give back.
    ASSERT_EQ(cli(inDatabases(env, {QStringLiteral("import"), estimateFile})).exitCode, 0);
    const QString listed = cli(inDatabases(env, {QStringLiteral("list")})).out;
    ASSERT_TRUE(listed.contains(QStringLiteral("㈱髙橋邸 改修工事"))) << listed.toStdString();

    const QString file = env.path(QStringLiteral("saved.GBK"));
    // backup prints the absolute path of its file; the path from env.path is compared as it is.
    const CliRun backup = cli(databases + QStringList{QStringLiteral("backup"), file});
    ASSERT_EQ(backup.exitCode, 0) << backup.err.toStdString();
    EXPECT_EQ(backup.out, QStringLiteral("backup\t") + file + QLatin1Char('\n'));
    // A second import changes the list, so an equal list after the restore proves the restore took
    // effect.
    ASSERT_EQ(cli(inDatabases(env, {QStringLiteral("import"), estimateFile})).exitCode, 0);
    ASSERT_NE(cli(inDatabases(env, {QStringLiteral("list")})).out, listed);

    const CliRun restore = cli(databases + QStringList{QStringLiteral("restore"), file});
    ASSERT_EQ(restore.exitCode, 0) << restore.err.toStdString();
    EXPECT_EQ(cli(inDatabases(env, {QStringLiteral("list")})).out, listed);

    // Another client, on the program's own Firebird root.
    QProcess holder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The holder gets the same Firebird root environment the program uses, so isql attaches
    // through the same engine and counts as a second connection.
    for (const QString& assignment : FirebirdRoot::environmentFor(FirebirdRoot::privateFolder(FirebirdRoot::defaultParent(), nullptr)))
        environment.insert(assignment.section(QLatin1Char('='), 0, 0), assignment.section(QLatin1Char('='), 1));
    holder.setProcessEnvironment(environment);
    holder.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), env.path(QStringLiteral("data/DATA.FDB"))});
    ASSERT_TRUE(holder.waitForStarted());
    holder.write("SELECT 'attached' FROM RDB$DATABASE;\n");
    // Waiting for isql's answer ensures it is really attached before the restore is tried.
    ASSERT_TRUE(holder.waitForReadyRead(30000));
    const CliRun refused = cli(databases + QStringList{QStringLiteral("restore"), file});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("他にデータベース接続者がいるのでリストアできません。")))
        << refused.err.toStdString();
    holder.closeWriteChannel();
    holder.waitForFinished();

    // A file that is not a backup fails with status 1 and a message that starts with the restore
    // failure text. The list is unchanged afterwards, so the database was left as it was.
    const CliRun notABackup = cli(databases + QStringList{QStringLiteral("restore"), estimateFile});
    EXPECT_EQ(notABackup.exitCode, 1);
    EXPECT_TRUE(notABackup.err.startsWith(QStringLiteral("データベースの復元に失敗しました。"))) << notABackup.err.toStdString();
    EXPECT_EQ(cli(inDatabases(env, {QStringLiteral("list")})).out, listed);
}

// Another user could replace the engine's library in a folder anyone may
// write to: the program moves it aside, says so and runs from a new one.
TEST(Cli, AnEngineFolderOthersMayWriteToIsRefusedAndReplaced)
{
    test::TempEnv env;
    const QString unsafe = env.path(QStringLiteral("home/.cache/molvik-firebird"));
    ASSERT_TRUE(QDir().mkpath(unsafe));
    ASSERT_TRUE(QFile::setPermissions(unsafe, QFileDevice::Permissions(0x7777)));

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Inherited FIREBIRD variables are removed and HOME points into the environment, so the
    // program looks for its engine folder under this home, where the open folder was just made.
    for (const char* inherited : {"FIREBIRD", "FIREBIRD_LOCK", "FIREBIRD_TMP"})
        environment.remove(QLatin1String(inherited));
    environment.insert(QStringLiteral("HOME"), env.path(QStringLiteral("home")));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(MOLVIK_CLI),
                  {QStringLiteral("--db"), env.path(QStringLiteral("data/DATA.FDB")), QStringLiteral("--zip"),
                   env.path(QStringLiteral("data/ZIP.FDB")), QStringLiteral("version")});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString err = QString::fromUtf8(process.readAllStandardError());

    // Refusing the folder is a notice, not a failure: status stays 0, and stderr names the refused
    // path.
    EXPECT_EQ(process.exitCode(), 0) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("Firebird の作業フォルダ %1 は他のユーザーが所有しているか書き込めるため使用しません。")
                                 .arg(unsafe)))
        << err.toStdString();
    // Afterwards the folder grants neither read nor write to group or others, and the engine's
    // intl library is present in it.
    EXPECT_EQ(QFileInfo(unsafe).permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    EXPECT_TRUE(QFile::exists(unsafe + QStringLiteral("/intl/libfbintl.so")));
}

TEST(Cli, ZipUpdateLookupAndSearchShareTheDictionaryAndAFailedUpdateKeepsIt)
{
    test::TempEnv env;
    const QStringList databases = {QStringLiteral("--db"), env.path(QStringLiteral("data/DATA.FDB")),
                                   QStringLiteral("--zip"), env.path(QStringLiteral("data/ZIP/ZIP.FDB")),
                                   QStringLiteral("zip")};
    const QString good = env.path(QStringLiteral("KEN_ALL.CSV"));
    // Three dictionary entries. 髙 and 高 are different characters, so the town search for 髙 finds
    // only the first Yamagata entry.
    ASSERT_TRUE(test::writeBytes(good, test::nationwideFile({
        {QStringLiteral("0600000"), QStringLiteral("北海道"), QStringLiteral("札幌市中央区"), QStringLiteral("以下に掲載がない場合")},
        {QStringLiteral("9960000"), QStringLiteral("山形県"), QStringLiteral("髙畠町"), QStringLiteral("髙畠")},
        {QStringLiteral("9960060"), QStringLiteral("山形県"), QStringLiteral("高畠町"), QStringLiteral("㈱団地")},
    })));
    const CliRun loaded = cli(databases + QStringList{QStringLiteral("update"), good});
    ASSERT_EQ(loaded.exitCode, 0) << loaded.err.toStdString();
    EXPECT_EQ(loaded.out, QStringLiteral("loaded\t3\n"));

    // Codes print with a hyphen after the third digit, followed by prefecture, city and town,
    // separated by tabs.
    const QString first = QStringLiteral("060-0000\t北海道\t札幌市中央区\t以下に掲載がない場合\n");
    EXPECT_EQ(cli(databases + QStringList{QStringLiteral("lookup"), QStringLiteral("060-0000")}).out, first);
    EXPECT_EQ(cli(databases + QStringList{QStringLiteral("search"), QStringLiteral("--town"), QStringLiteral("髙")}).out,
              QStringLiteral("996-0000\t山形県\t髙畠町\t髙畠\n"));
    // --code 060 matches 0600000 and 9960060, which both contain 060, but not 9960000. The results
    // come in code order.
    EXPECT_EQ(cli(databases + QStringList{QStringLiteral("search"), QStringLiteral("--code"), QStringLiteral("060")}).out,
              first + QStringLiteral("996-0060\t山形県\t高畠町\t㈱団地\n"));

    const QString bad = env.path(QStringLiteral("bad.csv"));
    ASSERT_TRUE(test::writeBytes(bad, test::nationwideLine({QStringLiteral("1000001"), QStringLiteral("東京都"),
                                                            QStringLiteral("千代田区"), QStringLiteral("千代田")})
                                          + "01101,\"060  \",\"0600000\"\r\n"));
    const CliRun failed = cli(databases + QStringList{QStringLiteral("update"), bad});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.err, QStringLiteral("エラーが発生しました。\n2行目の項目が9個に足りません。\n"));
    EXPECT_EQ(cli(databases + QStringList{QStringLiteral("lookup"), QStringLiteral("060-0000")}).out, first);

    // A search without any criteria gets a message on stderr. A lookup without a code and an
    // unknown search option are both wrong usage, status 2.
    EXPECT_EQ(cli(databases + QStringList{QStringLiteral("search")}).err, QStringLiteral("検索条件を指定してください\n"));
    EXPECT_EQ(cli(databases + QStringList{QStringLiteral("lookup")}).exitCode, 2);
    EXPECT_EQ(cli(databases + QStringList{QStringLiteral("search"), QStringLiteral("--street"), QStringLiteral("x")}).exitCode, 2);
}

TEST(Cli, CustomerEmployeeAndVendorListsPrintOneRecordALine)
{
    test::TempEnv env;
    const QString db = env.path(QStringLiteral("data/DATA.FDB"));
    const QStringList databases = {QStringLiteral("--db"), db, QStringLiteral("--zip"),
                                   env.path(QStringLiteral("data/ZIP/ZIP.FDB"))};
    ASSERT_EQ(cli(databases + QStringList{QStringLiteral("init")}).exitCode, 0);
    {
        ConnectParams params;
        params.database = db;
        Connection connection = Connection::attach(params);
        // C2 is inserted before C1, so the expected output order shows that the list is sorted by
        // code, not by insertion.
        executeInOwnTransaction(connection,
                                QStringLiteral("INSERT INTO T_CUSTMOR (CUST_ID, CUST_CD, CUST_NAME, CUST_NAME_KANA, YUBIN,"
                                               " ADDRESS1, ADDRESS2) VALUES ('0000000002', 'C2', ?, ?, ?, ?, ?)"),
                                {QStringLiteral("髙橋建設㈱"), QStringLiteral("たかはし"), QStringLiteral("100-0001"),
                                 QStringLiteral("東京都"), QStringLiteral("千代田区")});
        executeInOwnTransaction(connection,
                                QStringLiteral("INSERT INTO T_CUSTMOR (CUST_ID, CUST_CD, CUST_NAME) VALUES ('0000000001', 'C1', ?)"),
                                {QStringLiteral("山田")});
        // SYAIN_FLG '1' and '0' put the two records in different lists: 佐藤花子 only among employees
        // and 鈴木工業 only among vendors.
        executeInOwnTransaction(connection,
                                QStringLiteral("INSERT INTO T_GYOSYA (GYOSYA_ID, GYOSYA_CD, GYOSYA_NAME, GYOSYA_NAME_S, SYAIN_FLG)"
                                               " VALUES ('0000000001', '1', ?, ?, '1')"),
                                {QStringLiteral("佐藤花子"), QStringLiteral("佐藤花子")});
        executeInOwnTransaction(connection,
                                QStringLiteral("INSERT INTO T_GYOSYA (GYOSYA_ID, GYOSYA_CD, GYOSYA_NAME, GYOSYA_NAME_S, SYAIN_FLG)"
                                               " VALUES ('0000000002', '2', ?, ?, '0')"),
                                {QStringLiteral("株式会社鈴木工業"), QStringLiteral("鈴木工業")});
    }
    const auto list = [&](const char* kind) {
        const CliRun run = cli(databases + QStringList{QString::fromLatin1(kind), QStringLiteral("list")});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        return run.out;
    };
    // C1 has no postal code or address, so its composed address is a single space. C2's is the
    // postal code, a space, then ADDRESS1 and ADDRESS2 joined.
    EXPECT_EQ(list("customer"), QStringLiteral("0000000001\tC1\t山田\t\t\t \n"
                                               "0000000002\tC2\t髙橋建設㈱\tたかはし\t100-0001\t100-0001 東京都千代田区\n"));
    EXPECT_EQ(list("employee"), QStringLiteral("0000000001\t1\t佐藤花子\t\t\t \n"));
    EXPECT_EQ(list("vendor"), QStringLiteral("0000000002\t2\t鈴木工業\t\t\t \n"));
    // `vendor` without `list` is wrong usage.
    EXPECT_EQ(cli(databases + QStringList{QStringLiteral("vendor")}).exitCode, 2);
}

// Each list's workbook, as its window writes it, and the printed lists.
TEST(Cli, ListWorkbooksOfEveryKind)
{
    test::TempEnv env;
    const QString db = env.path(QStringLiteral("data/DATA.FDB"));
    const QStringList databases = {QStringLiteral("--db"), db, QStringLiteral("--zip"),
                                   env.path(QStringLiteral("data/ZIP/ZIP.FDB"))};
    ASSERT_EQ(cli(databases + QStringList{QStringLiteral("init")}).exitCode, 0);
    {
        ConnectParams params;
        params.database = db;
        Connection connection = Connection::attach(params);
        executeInOwnTransaction(connection,
                                QStringLiteral("INSERT INTO T_CUSTMOR (CUST_ID, CUST_CD, CUST_NAME) VALUES ('0000000001', 'C1', ?)"),
                                {QStringLiteral("髙橋建設㈱")});
        executeInOwnTransaction(connection,
                                QStringLiteral("INSERT INTO T_BUZAI (BUZAI_ID, BUZAI_CD, KOMOKU_NAME, M_SU) VALUES ('0000000001', 'B1', ?, 2.5)"),
                                {QStringLiteral("合板")});
    }
    // For each kind: the expected text of cell A1 (the first column title) and of A2 (the first
    // data cell). Employees and estimates have no rows here, so their A2 is empty.
    const struct {
        const char* kind;
        const char* firstTitle;
        const char* a2;
    } cases[] = {{"customers", "コードNo", "C1"}, {"employees", "コードNo", ""}, {"estimates", "見積No", ""}, {"materials", "コードNo", "B1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const QString file = env.path(QStringLiteral("Documents/%1.xlsx").arg(QLatin1String(c.kind)));
        const CliRun run = cli(databases + QStringList{QStringLiteral("list"), QString::fromLatin1(c.kind), QStringLiteral("--xlsx"), file});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        // The only output is "xlsx", a tab and the file path.
        EXPECT_EQ(run.out, QStringLiteral("xlsx\t") + file + QLatin1Char('\n'));
        Workbook book;
        book.open(file, env.path(QStringLiteral("r.xlsx")));
        EXPECT_EQ(book.readText(0, 0), QString::fromUtf8(c.firstTitle));
        EXPECT_EQ(book.readText(1, 0), QString::fromUtf8(c.a2));
    }
    // vendors is not one of the list kinds, so the command is wrong usage.
    EXPECT_EQ(cli(databases + QStringList{QStringLiteral("list"), QStringLiteral("vendors"), QStringLiteral("--xlsx"),
                                          env.path(QStringLiteral("v.xlsx"))})
                  .exitCode,
              2);

    const QString xlsx = env.path(QStringLiteral("c.xlsx")), pdf = env.path(QStringLiteral("c.pdf"));
    const CliRun both = cli(databases + QStringList{QStringLiteral("list"), QStringLiteral("customers"),
                                                    QStringLiteral("--xlsx"), xlsx, QStringLiteral("--pdf"), pdf});
    ASSERT_EQ(both.exitCode, 0) << both.err.toStdString();
    // With both options, each file gets its own line; the pdf line adds the page count, 1 here.
    EXPECT_EQ(both.out, QStringLiteral("xlsx\t%1\npdf\t%2\t1\n").arg(xlsx, pdf));
    const QString text = test::pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("顧客名")) && text.contains(QStringLiteral("髙橋建設㈱"))) << text.toStdString();
    // The materials list has no printed form.
    EXPECT_EQ(cli(databases + QStringList{QStringLiteral("list"), QStringLiteral("materials"), QStringLiteral("--pdf"),
                                          env.path(QStringLiteral("m.pdf"))})
                  .exitCode,
              2);
}

// Labels on a sheet of 2 x 6: a page of one customer, or every customer
// row by row; TOP_MARGIN 8.5 prints half a millimetre below 8; a customer
// without postal code or building keeps the lines where they are.
TEST(Cli, AddressLabelsAsPdf)
{
    test::TempEnv env;
    const QString db = env.path(QStringLiteral("data/DATA.FDB"));
    const QStringList databases = {QStringLiteral("--db"), db, QStringLiteral("--zip"),
                                   env.path(QStringLiteral("data/ZIP/ZIP.FDB"))};
    ASSERT_EQ(cli(databases + QStringList{QStringLiteral("init")}).exitCode, 0);
    ConnectParams params;
    params.database = db;
    // Rewrites the label row with the lowest LABEL_ID, which the command uses: 2 columns by 6 rows
    // of 90 × 45 mm labels, with the given top margin.
    const auto layout = [&](double top) {
        Connection connection = Connection::attach(params);
        executeInOwnTransaction(connection,
                                QStringLiteral("UPDATE T_LABEL SET LABEL_COL = 2, LABEL_ROW = 6, LABEL_WIDTH = 90,"
                                               " LABEL_HEIGHT = 45, TOP_MARGIN = ?, LEFT_MARGIN = 12, MIDDLE_MARGIN = 6,"
                                               " WRITE_LEFT = 4, WRITE_TOP = 3, FONT_SIZE = 10"
                                               " WHERE LABEL_ID = (SELECT MIN(LABEL_ID) FROM T_LABEL)"),
                                {top});
    };
    layout(8.5);
    {
        Connection connection = Connection::attach(params);
        // Customers C01 to C13. Customer 1 has no postal code and no building (ADDRESS5); each of
        // the others has both.
        for (int i = 1; i <= 13; ++i)
            executeInOwnTransaction(connection,
                                    QStringLiteral("INSERT INTO T_CUSTMOR (CUST_ID, CUST_CD, CUST_NAME, KEISYO, YUBIN,"
                                                   " ADDRESS1, ADDRESS2, ADDRESS5) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                                    {QStringLiteral("%1").arg(i, 10, 10, QLatin1Char('0')),
                                     QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("N%1").arg(i),
                                     QStringLiteral("様"), i == 1 ? QVariant() : QVariant(QStringLiteral("100-00%1").arg(i, 2, 10, QLatin1Char('0'))),
                                     QStringLiteral("東京都"), QStringLiteral("千代田区"),
                                     i == 1 ? QVariant() : QVariant(QStringLiteral("第%1ビル").arg(i))});
    }
    const auto labels = [&](const QString& file, const QStringList& more) {
        const CliRun run = cli(databases + QStringList{QStringLiteral("labels"), QStringLiteral("--pdf"), file} + more);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        return run.out;
    };
    const auto words = [](const QString& pdf, const QString& start) {
        std::vector<test::PdfWord> found;
        for (const test::PdfWord& word : test::pdfWords(pdf))
            if (word.text.startsWith(start))
                found.push_back(word);
        return found;
    };
    // Points per millimetre: a PDF point is 1/72 inch, and an inch is 25.4 mm.
    const double mm = 72 / 25.4;

    const QString one = env.path(QStringLiteral("one.pdf"));
    // A single customer fills the whole page, one copy per cell: 2 × 6 = 12.
    EXPECT_EQ(labels(one, {QStringLiteral("--customer"), QStringLiteral("C05")}), QStringLiteral("pdf\t%1\t1\n").arg(one));
    const std::vector<test::PdfWord> copies = words(one, QStringLiteral("東京都"));
    ASSERT_EQ(copies.size(), 12u);
    // The horizontal step is the label width plus the middle margin, 90 + 6 = 96 mm. copies[2]
    // starts the second row, one label height of 45 mm lower.
    EXPECT_NEAR(copies[1].xMin - copies[0].xMin, 96 * mm, 0.05);
    EXPECT_NEAR(copies[2].yMin - copies[0].yMin, 45 * mm, 0.05);
    // The postal code (OCR-B drawn as outlines where installed) is on the
    // page above the address, and the file reads without complaint.
    QProcess render;
    // At 72 dpi one pixel is one point, so PDF coordinates index the bitmap directly. -gray with
    // -singlefile writes one greyscale PGM to stdout.
    render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-gray"),
                                              QStringLiteral("-singlefile"), one});
    ASSERT_TRUE(render.waitForFinished(60000));
    EXPECT_EQ(render.readAllStandardError(), QByteArray());
    const QByteArray pgm = render.readAllStandardOutput();
    // The PGM header is three lines (magic, "width height", maximum value); the pixel bytes start
    // right after them and their three newlines.
    QList<QByteArray> header = pgm.left(64).split('\n');
    ASSERT_GE(header.size(), 3);
    const QList<QByteArray> size = header[1].split(' ');
    const int width = size.value(0).toInt();
    const qsizetype pixels = header[0].size() + header[1].size() + header[2].size() + 3;
    int ink = 0;
    // Counts dark pixels in a 30 mm wide, 5 mm high band just above the first address, where the
    // postal code is drawn. More than 20 means something was printed there.
    for (int y = int(copies[0].yMin - 5 * mm); y < int(copies[0].yMin); ++y)
        for (int x = int(copies[0].xMin); x < int(copies[0].xMin + 30 * mm); ++x)
            ink += quint8(pgm.at(pixels + qsizetype(y) * width + x)) < 128;
    EXPECT_GT(ink, 20);

    const QString all = env.path(QStringLiteral("all.pdf"));
    // 13 customers at 12 per page make 2 pages. N13 is alone on page 2, in the same position as
    // the first cell on page 1.
    EXPECT_EQ(labels(all, {}), QStringLiteral("pdf\t%1\t2\n").arg(all));
    std::vector<test::PdfWord> names = words(all, QStringLiteral("N"));
    ASSERT_EQ(names.size(), 13u);
    EXPECT_EQ(names[12].page, 2);
    EXPECT_TRUE(names[12].text.startsWith(QStringLiteral("N13")));
    EXPECT_NEAR(names[12].xMin, names[0].xMin, 0.05);
    EXPECT_NEAR(names[12].yMin, names[0].yMin, 0.05);
    // N1, which has no postal code, is at the same height as N2, so a missing line does not move
    // the name.
    EXPECT_NEAR(names[0].yMin, names[1].yMin, 0.05) << "the customer without postal code keeps its lines";

    // A top margin of 8 instead of 8.5 moves every label 0.5 mm up and leaves x unchanged.
    layout(8);
    const QString whole = env.path(QStringLiteral("whole.pdf"));
    labels(whole, {QStringLiteral("--customer"), QStringLiteral("C05")});
    const std::vector<test::PdfWord> higher = words(whole, QStringLiteral("東京都"));
    ASSERT_EQ(higher.size(), 12u);
    EXPECT_NEAR(copies[0].yMin - higher[0].yMin, 0.5 * mm, 0.05);
    EXPECT_NEAR(copies[0].xMin, higher[0].xMin, 0.01);
    // An unknown customer code is a failure, status 1.
    EXPECT_EQ(cli(databases + QStringList{QStringLiteral("labels"), QStringLiteral("--pdf"), whole, QStringLiteral("--customer"),
                                          QStringLiteral("X9")})
                  .exitCode,
              1);
}

TEST(Cli, MaterialsImportPrintsItsCountOrTheBadRowWithNothingImported)
{
    test::TempEnv env;
    const QStringList databases{QStringLiteral("--db"), env.path(QStringLiteral("data/DATA.FDB")), QStringLiteral("--zip"),
                                env.path(QStringLiteral("data/ZIP/ZIP.FDB"))};
    const auto write = [&](const QString& name, const QString& text) {
        const QString path = env.path(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(cp932::encode(text));
        return path;
    };
    // The good file has a title row, a quoted price with a thousands separator and one empty
    // price. The bad file has no title row, and its row 2 has a price that is not a number.
    const QString good = write(QStringLiteral("good.csv"), QStringLiteral("コード,項目,単価\r\nA1,型枠,\"1,234\"\r\nA2,髙橋式,\r\n"));
    const QString bad = write(QStringLiteral("bad.csv"), QStringLiteral("A1,型枠,10\r\nA2,鉄筋,十円\r\n"));
    const auto import = [&](const QString& file, const QStringList& options) {
        return cli(databases + QStringList{QStringLiteral("import"), QStringLiteral("materials"), file} + options);
    };
    const QStringList map{QStringLiteral("--map"), QStringLiteral("1=BUZAI_CD,2=KOMOKU_NAME,3=M_TANKA")};

    // With --no-title, row 1 is data. The refusal names row 2, the column and the value, and
    // stdout stays empty.
    const CliRun refused = import(bad, map + QStringList{QStringLiteral("--no-title")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, QStringLiteral("「十円」は数値として読めません。\r\n\r\n2行　見積単価のデータを読込めません。"
                                          "\r\n\r\nデータ：　十円\n"));
    EXPECT_EQ(refused.out, QString());

    // The title row is skipped, so two rows are imported, and the count is the whole output.
    const CliRun imported = import(good, map + QStringList{QStringLiteral("--category"), QStringLiteral("0000000001")});
    EXPECT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    EXPECT_EQ(imported.out, QStringLiteral("2\n"));

    // Without --map the import is wrong usage. A map naming a column that materials cannot take is
    // status 1, with a message that names the column.
    EXPECT_EQ(import(good, {}).exitCode, 2);
    const CliRun unknown = import(good, {QStringLiteral("--map"), QStringLiteral("1=CUST_CD")});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_EQ(unknown.err, QStringLiteral("項目「CUST_CD」は部材の取込み項目にありません。\n"));
}
