#include "testsupport/temp_env.h"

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
