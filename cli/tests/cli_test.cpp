#include "common/cp932.h"
#include "testsupport/temp_env.h"

#include <QDate>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace molvik;

namespace {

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
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// The databases of a test's private environment before every command.
QStringList inDatabases(const test::TempEnv& env, const QStringList& command)
{
    return QStringList{QStringLiteral("--db"), env.path(QStringLiteral("data/DATA.FDB")), QStringLiteral("--zip"),
                       env.path(QStringLiteral("data/ZIP/ZIP.FDB")), QStringLiteral("estimate")}
        + command;
}

// An estimate file as another installation writes it: its totals are stale
// and it is in Shift-JIS.
void writeEstimateFile(const QString& path)
{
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
    file.write(cp932::encode(text));
}

// The output of `estimate show` without the lines that name the estimate.
QStringList withoutIdentity(const QString& shown)
{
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

    const CliRun first = cli(databases + QStringList{QStringLiteral("init")});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_TRUE(first.out.contains(QStringLiteral("created\t") + db)) << first.out.toStdString();
    EXPECT_TRUE(first.out.contains(QStringLiteral("upgraded\tstep 26")));
    EXPECT_TRUE(QFile::exists(zip));

    EXPECT_EQ(cli(databases + QStringList{QStringLiteral("init")}).out, QStringLiteral("up to date\n"));
    EXPECT_EQ(cli(databases + QStringList{QStringLiteral("upgrade")}).out, QStringLiteral("up to date\n"));

    const CliRun version = cli(databases + QStringList{QStringLiteral("version")});
    ASSERT_EQ(version.exitCode, 0) << version.err.toStdString();
    EXPECT_TRUE(version.out.startsWith(QStringLiteral("Tarvek\t1.12.13\n"))) << version.out.toStdString();
    EXPECT_TRUE(version.out.contains(QStringLiteral("ods\t12.0")));
}

TEST(Cli, WrongUsageAndFailuresHaveTheirExitCodes)
{
    test::TempEnv env;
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
    const QString file = env.path(QStringLiteral("見積No99.txt"));
    writeEstimateFile(file);

    const CliRun imported = cli(inDatabases(env, {QStringLiteral("import"), file}));
    ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    const QString id = imported.out.trimmed();
    ASSERT_EQ(id.size(), 10) << imported.out.toStdString();

    const CliRun shown = cli(inDatabases(env, {QStringLiteral("show"), id}));
    ASSERT_EQ(shown.exitCode, 0) << shown.err.toStdString();
    for (const char* expected : {"\nKOJI_NAME\t㈱髙橋邸 改修工事\n", "\nM_SYOKEI\t176600\n", "\nM_KEI\t176100\n",
                                 "\nNODE_LEVEL\tKIND\tKOMOKU_NO\tKOMOKU_NAME\tSHIYO\tM_SU\t",
                                 "\n0\t見出し\t\t内装工事\t\t1\t式\t156600\t156600\t1\t112950\t112950\t\t\t\t\n"
                                 "1\t明細\t\tクロス張替\t\t45.5\tm2\t1200\t54600\t45.5\t900\t40950\t\t\t\t\n"
                                 "1\t明細\t\t床 フローリング\t\t12\tm2\t8500\t102000\t12\t6000\t72000\t\t\t\t\n"
                                 "0\t明細\t\t養生\t\t1\t式\t20000\t20000\t1\t15000\t15000\t\t\t\t\n"})
        EXPECT_TRUE(shown.out.contains(QString::fromUtf8(expected))) << expected << "\n" << shown.out.toStdString();

    const CliRun recalculated = cli(inDatabases(env, {QStringLiteral("recalc"), id}));
    ASSERT_EQ(recalculated.exitCode, 0) << recalculated.err.toStdString();
    EXPECT_EQ(recalculated.out, QStringLiteral("M_KEI\t176100\nM_TAX\t17610\nM_KEI_KOMI\t193710\nNET_KEI1\t127950\n"));

    const QString exported = env.path(QStringLiteral("exported.txt"));
    ASSERT_EQ(cli(inDatabases(env, {QStringLiteral("export"), id, exported})).exitCode, 0);
    const CliRun again = cli(inDatabases(env, {QStringLiteral("import"), exported}));
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    const QString secondId = again.out.trimmed();
    EXPECT_NE(secondId, id);
    EXPECT_EQ(withoutIdentity(cli(inDatabases(env, {QStringLiteral("show"), secondId})).out),
              withoutIdentity(shown.out));

    const CliRun copied = cli(inDatabases(env, {QStringLiteral("copy"), id}));
    ASSERT_EQ(copied.exitCode, 0) << copied.err.toStdString();
    EXPECT_TRUE(cli(inDatabases(env, {QStringLiteral("show"), copied.out.trimmed()}))
                    .out.contains(QStringLiteral("\nKOJI_NAME\t（コピー） ㈱髙橋邸 改修工事\n")));
    ASSERT_EQ(cli(inDatabases(env, {QStringLiteral("delete"), copied.out.trimmed()})).exitCode, 0);

    const QStringList listed = cli(inDatabases(env, {QStringLiteral("list")})).out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(listed.size(), 2) << listed.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(listed.at(0).startsWith(id + QStringLiteral("\t"))) << listed.at(0).toStdString();
    EXPECT_TRUE(listed.at(1).startsWith(secondId + QStringLiteral("\t")));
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
    const CliRun refused = cli(inDatabases(env, {QStringLiteral("import"), notAnEstimate}));
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, QStringLiteral("選択したファイルはTarvekデータではありません。\n"));
    EXPECT_EQ(cli(inDatabases(env, {QStringLiteral("list")})).out, QString());

    const CliRun missing = cli(inDatabases(env, {QStringLiteral("show"), QStringLiteral("0000009999")}));
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, QStringLiteral("見積データ（0000009999）が見つかりません。\n"));
    EXPECT_EQ(cli(inDatabases(env, {QStringLiteral("delete"), QStringLiteral("0000009999")})).exitCode, 1);
    EXPECT_EQ(cli(inDatabases(env, {QStringLiteral("show")})).exitCode, 2);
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
    const QString good = write(QStringLiteral("good.csv"), QStringLiteral("コード,項目,単価\r\nA1,型枠,\"1,234\"\r\nA2,髙橋式,\r\n"));
    const QString bad = write(QStringLiteral("bad.csv"), QStringLiteral("A1,型枠,10\r\nA2,鉄筋,十円\r\n"));
    const auto import = [&](const QString& file, const QStringList& options) {
        return cli(databases + QStringList{QStringLiteral("import"), QStringLiteral("materials"), file} + options);
    };
    const QStringList map{QStringLiteral("--map"), QStringLiteral("1=BUZAI_CD,2=KOMOKU_NAME,3=M_TANKA")};

    const CliRun refused = import(bad, map + QStringList{QStringLiteral("--no-title")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, QStringLiteral("「十円」は数値として読めません。\r\n\r\n2行　見積単価のデータを読込めません。"
                                          "\r\n\r\nデータ：　十円\n"));
    EXPECT_EQ(refused.out, QString());

    const CliRun imported = import(good, map + QStringList{QStringLiteral("--category"), QStringLiteral("0000000001")});
    EXPECT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    EXPECT_EQ(imported.out, QStringLiteral("2\n"));

    EXPECT_EQ(import(good, {}).exitCode, 2);
    const CliRun unknown = import(good, {QStringLiteral("--map"), QStringLiteral("1=CUST_CD")});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_EQ(unknown.err, QStringLiteral("項目「CUST_CD」は部材の取込み項目にありません。\n"));
}
