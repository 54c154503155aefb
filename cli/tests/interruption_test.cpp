/*
 * Checks that killing molvik-cli partway through `init` or `upgrade` leaves databases that a plain
 * rerun brings to exactly the state of an uninterrupted run. Each test first runs the command once
 * without stopping and snapshots the result with `contents`. It then repeats the command in fresh
 * files with `MOLVIK_STOP_AFTER_STATEMENTS` set, reruns it without a stop whenever the process was
 * killed, and compares the snapshots line for line. `cli` drives the child process,
 * `makeOldGeneration` builds the upgrade fixture and `stops` picks the stopping points.
 */
#include "db/firebird.h"
#include "db/schema.h"
#include "testsupport/temp_env.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace molvik;

namespace {

struct CliOutcome {
    // True only when Qt reports a crash exit, which is how a self-killed run shows up; `exitCode`
    // is only checked when this is false.
    bool killed;
    int exitCode;
    QString out;
    QString err;
};

// Runs molvik-cli in the test's environment; with `stopAfter` > 0 it kills
// itself after that many statements and commits of creation or upgrade.
CliOutcome cli(const QStringList& arguments, int stopAfter = 0)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The variable is set only for a positive count, so the default of zero gives a run that goes
    // all the way through.
    if (stopAfter > 0)
        environment.insert(QStringLiteral("MOLVIK_STOP_AFTER_STATEMENTS"), QString::number(stopAfter));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(MOLVIK_CLI), arguments);
    // Closing stdin lets a child that reads input see its end instead of waiting until the
    // timeout.
    process.closeWriteChannel();
    // A timeout of 60 seconds only fails the expectation; the outcome is still built from whatever
    // state the process is in.
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitStatus() == QProcess::CrashExit, process.exitCode(),
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// Returns the first column of every row as text, in the order the query gives, or an empty list
// when there are no rows.
QStringList column(Transaction& transaction, const QString& sql)
{
    Statement statement(transaction, sql);
    statement.open();
    QStringList values;
    while (statement.fetch())
        values << statement.value(0).toString();
    return values;
}

// Everything a database holds, one text a line: each column with its type,
// length, position and nullability, each index by its table, columns and
// kind (names the engine makes up are left out), each generator with its
// value, each procedure, then every row of every table in order.
QStringList contents(const QString& path)
{
    ConnectParams params;
    params.database = path;
    Connection connection = Connection::attach(params);
    QStringList lines;
    {
        Transaction t(connection);
        // Each query sorts on the whole composed line so the snapshot does not depend on catalog
        // order; a missing null flag reads as 0.
        lines << column(t, QStringLiteral(
                               "SELECT TRIM(RF.RDB$RELATION_NAME) || '.' || TRIM(RF.RDB$FIELD_NAME) || ' ' ||"
                               " RF.RDB$FIELD_POSITION || ' ' || F.RDB$FIELD_TYPE || ' ' || F.RDB$FIELD_LENGTH || ' ' ||"
                               " COALESCE(RF.RDB$NULL_FLAG, 0) FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F"
                               " ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE WHERE COALESCE(RF.RDB$SYSTEM_FLAG, 0) = 0"
                               " ORDER BY 1"));
        // Engine-made index names starting with `RDB$` are blanked because they may differ between
        // two databases built the same way, and the left join gives an empty constraint type for
        // plain indexes.
        lines << column(t, QStringLiteral(
                               "SELECT TRIM(I.RDB$RELATION_NAME) || ' ' || IIF(I.RDB$INDEX_NAME STARTING WITH 'RDB$',"
                               " '', TRIM(I.RDB$INDEX_NAME)) || ' ' || COALESCE(I.RDB$UNIQUE_FLAG, 0) || ' ' ||"
                               " COALESCE(TRIM(C.RDB$CONSTRAINT_TYPE), '') || ' ' || S.RDB$FIELD_POSITION || ' ' ||"
                               " TRIM(S.RDB$FIELD_NAME) FROM RDB$INDICES I JOIN RDB$INDEX_SEGMENTS S"
                               " ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME LEFT JOIN RDB$RELATION_CONSTRAINTS C"
                               " ON C.RDB$INDEX_NAME = I.RDB$INDEX_NAME WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0"
                               " ORDER BY 1"));
        lines << column(t, QStringLiteral("SELECT 'PROCEDURE ' || TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES"
                                          " WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"));
        for (const QString& generator :
             column(t, QStringLiteral("SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS"
                                      " WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"))) {
            // `GEN_ID(name, 0)` reads the generator's current value without advancing it, so
            // taking the snapshot changes nothing.
            lines << generator + QLatin1Char(' ') +
                         queryValue(t, QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(generator)).toString();
        }
        for (const QString& table : column(t, QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS"
                                                             " WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"))) {
            const QStringList columns = column(
                t, QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = '%1'"
                                  " ORDER BY RDB$FIELD_POSITION")
                       .arg(table));
            QStringList casts;
            QStringList order;
            for (const QString& name : columns) {
                // Casting every column to text and turning nulls into `<null>` keeps a null apart
                // from an empty string, so a null `NET_TANKA1` prints as `<null>`.
                casts << QStringLiteral("COALESCE(CAST(%1 AS VARCHAR(300)), '<null>')").arg(name);
                // Positions run 1 to n, so a table with three columns is sorted by "1, 2, 3",
                // which gives a full, fixed row order.
                order << QString::number(order.size() + 1);
            }
            Statement rows(t, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                  .arg(casts.join(QStringLiteral(", ")), table, order.join(QStringLiteral(", "))));
            rows.open();
            while (rows.fetch()) {
                QStringList cells;
                for (int i = 0; i < int(columns.size()); ++i)
                    cells << rows.value(i).toString();
                // Each row becomes one line of the form `TABLE|cell|cell`.
                lines << table + QLatin1Char('|') + cells.join(QLatin1Char('|'));
            }
        }
    }
    connection.close();
    return lines;
}

// Wraps `executeInOwnTransaction`, so each fixture statement gets a transaction of its own.
void run(Connection& connection, const QString& sql, const Params& params = {})
{
    executeInOwnTransaction(connection, sql, params);
}

// A database of the oldest generation holding one estimate: a heading with
// two lines and a line of its own.
void makeOldGeneration(const QString& path)
{
    ConnectParams params;
    params.database = path;
    // Creates a new database at `path` and fills it with the base tables and shipped rows before
    // adding the estimate.
    Connection connection = Connection::create(params);
    createBaseTables(connection);
    insertShippedRows(connection);
    run(connection, QStringLiteral("INSERT INTO T_MITSUMORI (M_ID, M_NO, KOJI_NAME, M_DATE, JYOKYO_FLG)"
                                   " VALUES ('0000000001', '1', ?, '2026-04-01', ?)"),
        {QStringLiteral("㈱髙橋邸 改修工事"), QStringLiteral("見積")});
    const QString line = QStringLiteral(
        "INSERT INTO T_MITSUMORI_SUB (M_ID, M_SUB_ID, M_LINK_ID, P_M_LINK_ID, NODE_LEVEL, CHILD_COUNT, PAGE_KUBUN,"
        " KOMOKU_NAME, M_SU, TANI, M_TANKA, NET_SU1, NET_TANKA1) VALUES ('0000000001', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QString breakdown = QStringLiteral("内訳");
    // The first line is a level-0 heading with CHILD_COUNT 2; the next two point to it through
    // P_M_LINK_ID at level 1, and the fourth stands alone at level 0.
    run(connection, line, {QStringLiteral("0000000001"), QStringLiteral("0000000001"), QVariant(), 0, 2, breakdown,
                           QStringLiteral("内装工事"), 1, QStringLiteral("式"), QVariant(), 1, QVariant()});
    run(connection, line, {QStringLiteral("0000000002"), QStringLiteral("0000000002"), QStringLiteral("0000000001"),
                           1, 0, breakdown, QStringLiteral("クロス張替"), 45.5, QStringLiteral("m2"), 1200, 45.5, 900});
    run(connection, line, {QStringLiteral("0000000003"), QStringLiteral("0000000003"), QStringLiteral("0000000001"),
                           1, 0, breakdown, QStringLiteral("床 フローリング"), 12, QStringLiteral("m2"), 8500, 12, 6000});
    run(connection, line, {QStringLiteral("0000000004"), QStringLiteral("0000000004"), QVariant(), 0, 0, breakdown,
                           QStringLiteral("養生"), 1, QStringLiteral("式"), 20000, 1, 15000});
    // All three generators are set to 4, the highest id used above, so the next value each gives
    // follows the ids already present.
    for (const char* generator : {"GEN_M_ID", "GEN_M_SUB_ID", "GEN_M_LINK_ID"})
        run(connection, QStringLiteral("SET GENERATOR %1 TO 4").arg(QLatin1String(generator)));
    connection.close();
}

// Stops at every `stride`-th point from `first` up to `last`: the stride is
// prime to the few points a step takes, so the stops fall on DDL statements,
// their commits, rows and records alike.
QList<int> stops(int first, int stride, int last)
{
    // For example, stops(3, 11, 178) gives 3, 14, 25 and so on up to 168, sixteen points in all;
    // the list is empty when first exceeds last, and the stride must be positive for the loop to
    // end.
    QList<int> points;
    for (int k = first; k <= last; k += stride)
        points << k;
    return points;
}

QStringList buildingLeftovers(const QString& folder)
{
    // Only looks directly in `folder`, not in subfolders such as ZIP, and lists only files.
    return QDir(folder).entryList({QStringLiteral("*.building")}, QDir::Files);
}

}  // namespace

TEST(Interruption, InitStoppedAnywhereIsFinishedByTheNextInit)
{
    test::TempEnv env;
    // Puts the main database in the given folder and the ZIP database in its own ZIP subfolder, so
    // every run starts from an empty folder of its own.
    const auto databases = [&env](const QString& folder) {
        return QStringList{QStringLiteral("--db"), env.path(folder + QStringLiteral("/DATA.FDB")),
                           QStringLiteral("--zip"), env.path(folder + QStringLiteral("/ZIP/ZIP.FDB"))};
    };
    const CliOutcome whole = cli(databases(QStringLiteral("whole")) + QStringList{QStringLiteral("init")});
    ASSERT_EQ(whole.exitCode, 0) << whole.err.toStdString();
    // These snapshots from the uninterrupted run are what every resumed run must match exactly.
    const QStringList expectedMain = contents(env.path(QStringLiteral("whole/DATA.FDB")));
    const QStringList expectedZip = contents(env.path(QStringLiteral("whole/ZIP/ZIP.FDB")));

    int stoppedRuns = 0;
    for (int k : stops(3, 11, 178)) {
        SCOPED_TRACE(k);
        const QString folder = QStringLiteral("k%1").arg(k);
        const CliOutcome stopped = cli(databases(folder) + QStringList{QStringLiteral("init")}, k);
        // A stopping point beyond all the work `init` does lets the run finish normally; it must
        // then succeed, and it is not counted.
        if (!stopped.killed) {
            ASSERT_EQ(stopped.exitCode, 0) << stopped.err.toStdString();
            continue;
        }
        ++stoppedRuns;
        // The rerun is given no stop and must finish whatever the killed run left behind.
        const CliOutcome again = cli(databases(folder) + QStringList{QStringLiteral("init")});
        ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
        ASSERT_EQ(contents(env.path(folder + QStringLiteral("/DATA.FDB"))), expectedMain);
        ASSERT_EQ(contents(env.path(folder + QStringLiteral("/ZIP/ZIP.FDB"))), expectedZip);
        EXPECT_EQ(buildingLeftovers(env.path(folder)), QStringList());
    }
    // At least 13 of the 16 points must really interrupt the run, so the range keeps falling
    // within the work `init` does.
    EXPECT_GT(stoppedRuns, 12);
}

TEST(Interruption, UpgradeStoppedAnywhereIsFinishedByTheNextUpgradeAndTheEstimateOpensAsBefore)
{
    test::TempEnv env;
    // The old-generation fixture is built once and copied before each run, so every upgrade starts
    // from the same file.
    const QString fixture = env.path(QStringLiteral("old.fdb"));
    makeOldGeneration(fixture);
    // One ZIP database is shared by the whole run and every stopped run; only the main database is
    // copied fresh.
    const QString zip = env.path(QStringLiteral("ZIP.FDB"));
    const auto databases = [&](const QString& file) {
        return QStringList{QStringLiteral("--db"), file, QStringLiteral("--zip"), zip};
    };
    const QString wholeFile = env.path(QStringLiteral("whole.fdb"));
    ASSERT_TRUE(QFile::copy(fixture, wholeFile));
    const CliOutcome whole = cli(databases(wholeFile) + QStringList{QStringLiteral("upgrade")});
    ASSERT_EQ(whole.exitCode, 0) << whole.err.toStdString();
    const QStringList expected = contents(wholeFile);
    const QStringList show{QStringLiteral("estimate"), QStringLiteral("show"), QStringLiteral("0000000001")};
    const CliOutcome shown = cli(databases(wholeFile) + show);
    ASSERT_EQ(shown.exitCode, 0) << shown.err.toStdString();
    // The "M_KEI" column in the output shows that the upgraded estimate opens, and this output is
    // what every resumed upgrade must reproduce.
    ASSERT_TRUE(shown.out.contains(QStringLiteral("M_KEI\t")));

    int stoppedRuns = 0;
    for (int k : stops(2, 9, 140)) {
        SCOPED_TRACE(k);
        const QString file = env.path(QStringLiteral("k%1.fdb").arg(k));
        ASSERT_TRUE(QFile::copy(fixture, file));
        const CliOutcome stopped = cli(databases(file) + QStringList{QStringLiteral("upgrade")}, k);
        if (!stopped.killed) {
            ASSERT_EQ(stopped.exitCode, 0) << stopped.err.toStdString();
            continue;
        }
        ++stoppedRuns;
        const CliOutcome again = cli(databases(file) + QStringList{QStringLiteral("upgrade")});
        ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
        ASSERT_EQ(contents(file), expected);
        // The whole standard output of `estimate show` must match the uninterrupted run, not just
        // the snapshot.
        EXPECT_EQ(cli(databases(file) + show).out, shown.out);
    }
    // Of the sixteen points from stops(2, 9, 140), more than twelve must actually kill the
    // upgrade.
    EXPECT_GT(stoppedRuns, 12);
}
