/*
 * Tests the Firebird wrappers Connection, Transaction and Statement, both on an embedded database
 * file and on a private server on loopback. exerciseTypes writes and reads one row of every column
 * kind, plus an almost all-null row, through both setups. The other tests cover rollback, errors
 * with their server codes, reading ahead on a second thread, another process opening the same
 * embedded file, and telling a missing database apart from a refused login. Each test builds its
 * own temporary database or server through the testsupport helpers.
 */
#include "common/money.h"
#include "db/firebird.h"
#include "testsupport/firebird_server.h"
#include "testsupport/temp_database.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

using namespace molvik;

namespace {

// One column of each kind the wrappers convert; the checks below show DOUBLE PRECISION read as
// Money and CHAR keeping its padding.
const QString kTable = QStringLiteral(
    "CREATE TABLE T_ITEM (ITEM_ID VARCHAR(10) NOT NULL PRIMARY KEY, NAME VARCHAR(100), CODE CHAR(4),"
    " SORT_ID SMALLINT, NODE_LEVEL INTEGER, BIG BIGINT, M_KEI DOUBLE PRECISION, M_DATE TIMESTAMP,"
    " BIRTH DATE, DONE BOOLEAN)");

// An executable procedure whose output is the next generator value, so successive executes return
// 1, then 2.
const QString kProcedure = QStringLiteral(
    "CREATE PROCEDURE STR_GET_ITEM_ID RETURNS (NEW_ID INTEGER) AS BEGIN NEW_ID = GEN_ID(GEN_ITEM_ID, 1); END");

// Creates the table, fills one row with every kind of value, reads it back.
void exerciseTypes(Connection& connection)
{
    // Each DDL statement is committed on its own before the next, since the procedure refers to
    // the generator.
    executeInOwnTransaction(connection, kTable);
    executeInOwnTransaction(connection, QStringLiteral("CREATE GENERATOR GEN_ITEM_ID"));
    executeInOwnTransaction(connection, kProcedure);

    const QDateTime stamp(QDate(2026, 12, 15), QTime(9, 30, 15, 250));
    {
        Transaction tx(connection);
        Statement insert(tx, QStringLiteral("INSERT INTO T_ITEM (ITEM_ID, NAME, CODE, SORT_ID, NODE_LEVEL, BIG, M_KEI,"
                                            " M_DATE, BIRTH, DONE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        // The first row fills every column. The BIGINT value is beyond 32-bit range, and Money
        // goes in wrapped in a QVariant.
        insert.execute({QStringLiteral("0000000001"), QStringLiteral("㈱髙橋工務店"), QStringLiteral("AB"), 3, 7,
                        qlonglong(9000000000LL), QVariant::fromValue(Money::fromUnits(12345678)), stamp,
                        QDate(1970, 1, 2), true});
        EXPECT_EQ(insert.affectedRows(), 1);
        // The second row has only its key. Its default Money must read back invalid, as the loop
        // below expects for columns 1 to 9, M_KEI included.
        insert.execute({QStringLiteral("0000000002"), QVariant(), QVariant(), QVariant(), QVariant(),
                        QVariant(), QVariant::fromValue(Money()), QVariant(), QVariant(), QVariant()});
        EXPECT_EQ(insert.affectedRows(), 1);
        tx.commit();
    }

    Transaction tx(connection);
    Statement select(tx, QStringLiteral("SELECT ITEM_ID, NAME, CODE, SORT_ID, NODE_LEVEL, BIG, M_KEI, M_DATE, BIRTH,"
                                        " DONE, M_KEI * 2 AS TWICE FROM T_ITEM ORDER BY ITEM_ID"));
    // Column descriptions are read before open: the relation of a plain column, Money for DOUBLE
    // PRECISION, and the index of a computed alias.
    ASSERT_EQ(select.columns().size(), 11u);
    EXPECT_EQ(select.columns()[1].relation, QStringLiteral("T_ITEM"));
    EXPECT_EQ(select.columns()[6].type, FieldType::Money);
    EXPECT_EQ(select.columns()[7].type, FieldType::Timestamp);
    EXPECT_EQ(select.columnIndex(QStringLiteral("TWICE")), 10);

    select.open();
    ASSERT_TRUE(select.fetch());
    EXPECT_EQ(select.value(QStringLiteral("NAME")).toString(), QStringLiteral("㈱髙橋工務店"));
    EXPECT_EQ(select.value(QStringLiteral("CODE")).toString(), QStringLiteral("AB  "));   // CHAR keeps its padding
    EXPECT_EQ(select.value(QStringLiteral("SORT_ID")).toLongLong(), 3);
    EXPECT_EQ(select.value(QStringLiteral("BIG")).toLongLong(), 9000000000LL);
    EXPECT_EQ(select.value(QStringLiteral("M_KEI")).value<Money>(), Money::fromUnits(12345678));
    // The expression M_KEI * 2 also comes back as Money: 12345678 units doubled give 24691356.
    EXPECT_EQ(select.value(QStringLiteral("TWICE")).value<Money>(), Money::fromUnits(24691356));
    EXPECT_EQ(select.value(QStringLiteral("M_DATE")).toDateTime(), stamp);
    EXPECT_EQ(select.value(QStringLiteral("BIRTH")).toDate(), QDate(1970, 1, 2));
    EXPECT_TRUE(select.value(QStringLiteral("DONE")).toBool());
    ASSERT_TRUE(select.fetch());
    for (int column = 1; column < 10; ++column)
        EXPECT_FALSE(select.value(column).isValid()) << column;
    // A third fetch returns false after the two rows.
    EXPECT_FALSE(select.fetch());

    // An executable procedure hands its output back through execute().
    Statement procedure(tx, QStringLiteral("EXECUTE PROCEDURE STR_GET_ITEM_ID"));
    procedure.execute();
    EXPECT_EQ(procedure.value(QStringLiteral("NEW_ID")).toLongLong(), 1);
    procedure.execute();
    EXPECT_EQ(procedure.value(0).toLongLong(), 2);

    // A parameter compared with a column: text against the key, a number as text.
    EXPECT_EQ(queryValue(tx, QStringLiteral("SELECT COUNT(*) FROM T_ITEM WHERE NAME = ? AND SORT_ID = ?"),
                         {QStringLiteral("㈱髙橋工務店"), QStringLiteral("3")})
                  .toLongLong(),
              1);
}

}  // namespace

TEST(Firebird, EmbeddedDatabaseReadsAndWritesEveryColumnType)
{
    test::TempDatabase db;
    exerciseTypes(db.connection);

    // Facts of the embedded attachment: on-disk structure 12.0, a Firebird 3 server string, and
    // SYSDBA among the attached users.
    const DatabaseInfo info = db.connection.info();
    EXPECT_EQ(info.odsVersion, QStringLiteral("12.0"));
    EXPECT_TRUE(info.serverVersion.contains(QStringLiteral("Firebird 3"))) << info.serverVersion.toStdString();
    EXPECT_TRUE(info.attachedUsers.contains(QStringLiteral("SYSDBA")));
}

TEST(Firebird, AttachingLeavesTheProcessSignalHandlersAlone)
{
    test::TempDatabase db;
    // Attaching must not install a SIGTERM handler. Reading the current action with a null new one
    // changes nothing.
    struct sigaction terminate{};
    sigaction(SIGTERM, nullptr, &terminate);
    EXPECT_EQ(terminate.sa_handler, SIG_DFL);
}

TEST(Firebird, RollbackDiscardsAndDestructorRollsBack)
{
    test::TempDatabase db;
    db.run({QStringLiteral("CREATE TABLE T_A (ID INTEGER)")});
    {
        // Both an explicit rollback and a transaction destroyed without commit discard their
        // insert, so the count is 0.
        Transaction tx(db.connection);
        Statement(tx, QStringLiteral("INSERT INTO T_A VALUES (?)")).execute({1});
        tx.rollback();
        EXPECT_FALSE(tx.isActive());
    }
    {
        Transaction tx(db.connection);
        Statement(tx, QStringLiteral("INSERT INTO T_A VALUES (?)")).execute({2});
    }
    Transaction tx(db.connection);
    EXPECT_EQ(queryValue(tx, QStringLiteral("SELECT COUNT(*) FROM T_A")).toLongLong(), 0);
}

// Rows read ahead on a second thread arrive as read one by one, across the
// blocks it reads in; a cursor closed early stops it; an error while
// reading comes after the rows before it.
TEST(Firebird, BackgroundFetchingGivesTheRowsAndErrorsOfRowByRow)
{
    test::TempDatabase db;
    db.run({QStringLiteral("CREATE TABLE T_N (N INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20))"),
            QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 2000) DO BEGIN"
                           " INSERT INTO T_N VALUES (:I, '高橋' || :I); I = I + 1; END END")});
    Transaction tx(db.connection);
    Statement select(tx, QStringLiteral("SELECT N, NAME FROM T_N ORDER BY N"));
    // Reopens the same statement in the given fetching mode and reads it to the end.
    const auto readAll = [&](Statement::Fetching fetching) {
        QStringList rows;
        select.open({}, fetching);
        while (select.fetch())
            rows << select.value(0).toString() + select.value(1).toString();
        return rows;
    };
    const QStringList expected = readAll(Statement::Fetching::RowByRow);
    ASSERT_EQ(expected.size(), 2000);
    EXPECT_EQ(expected.back(), QStringLiteral("1999高橋1999"));
    // 2000 rows span several read-ahead blocks, and the background result must equal the
    // row-by-row one, order included.
    EXPECT_EQ(readAll(Statement::Fetching::Background), expected);

    select.open({}, Statement::Fetching::Background);
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(select.fetch());
    // Closing after 300 of 2000 rows ends the cursor at once, and a later full read still gets
    // every row.
    select.close();
    EXPECT_FALSE(select.fetch());
    EXPECT_EQ(readAll(Statement::Fetching::Background), expected);

    // The divisor is zero at N = 700, so rows 0 to 699 arrive first and the error comes on the
    // next fetch, in both modes.
    Statement failing(tx, QStringLiteral("SELECT N, 1 / (N - 700) FROM T_N ORDER BY N"));
    for (const auto fetching : {Statement::Fetching::RowByRow, Statement::Fetching::Background}) {
        failing.open({}, fetching);
        int rows = 0;
        try {
            while (failing.fetch())
                ++rows;
            ADD_FAILURE() << "read past the division by zero";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("divide by zero"))) << e.message().toStdString();
        }
        EXPECT_EQ(rows, 700);
    }
}

TEST(Firebird, ErrorsCarryTheServerTextAndCode)
{
    test::TempDatabase db;
    db.run({QStringLiteral("CREATE TABLE T_A (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(3))")});
    Transaction tx(db.connection);

    struct Case {
        QString sql;
        Params params;
        QString text;
        int sqlCode;
    };
    // Each case gives text the message must contain and the SQLCODE the error must carry, besides
    // a nonzero status code.
    const Case cases[] = {
        {QStringLiteral("SELECT X FROM T_MISSING"), {}, QStringLiteral("T_MISSING"), -204},
        {QStringLiteral("INSERT INTO T_A VALUES (?, ?)"), {1, QStringLiteral("ABCDEFG")}, QStringLiteral("truncation"), -303},
        {QStringLiteral("INSERT INTO T_A VALUES (?, ?)"), {QVariant(), QStringLiteral("A")}, QStringLiteral("ID"), -625},
    };
    for (const Case& c : cases) {
        try {
            Statement(tx, c.sql).execute(c.params);
            ADD_FAILURE() << c.sql.toStdString();
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains(c.text)) << e.message().toStdString();
            EXPECT_EQ(e.sqlCode(), c.sqlCode) << e.message().toStdString();
            EXPECT_NE(e.code(), 0);
        }
    }
    ConnectParams missing;
    missing.database = QStringLiteral("/nonexistent/folder/NONE.FDB");
    EXPECT_THROW(Connection::attach(missing), DbError);
}

TEST(Firebird, AnotherProcessOpensTheEmbeddedFileWhileItIsOpenHere)
{
    test::TempDatabase db;
    db.run({QStringLiteral("CREATE TABLE T_A (ID INTEGER)"), QStringLiteral("INSERT INTO T_A VALUES (42)")});

    // isql-fb inherits this process's Firebird root, as gbak does.
    QProcess isql;
    // isql reads its commands from standard input. Closing the write channel lets it reach EXIT
    // and finish.
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA")});
    isql.write(QStringLiteral("CONNECT '%1';\nSELECT ID * 10 FROM T_A;\nINSERT INTO T_A VALUES (7);\nCOMMIT;\nEXIT;\n")
                   .arg(db.path())
                   .toUtf8());
    isql.closeWriteChannel();
    ASSERT_TRUE(isql.waitForFinished(30000));
    const QString output = QString::fromLocal8Bit(isql.readAllStandardOutput() + isql.readAllStandardError());
    EXPECT_EQ(isql.exitCode(), 0) << output.toStdString();
    // 420 is the stored 42 times 10. After isql commits its insert of 7, the sum seen here is 42 +
    // 7 = 49.
    EXPECT_TRUE(output.contains(QStringLiteral("420"))) << output.toStdString();

    Transaction tx(db.connection);
    EXPECT_EQ(queryValue(tx, QStringLiteral("SELECT SUM(ID) FROM T_A")).toLongLong(), 49);
}

TEST(Firebird, PrivateServerOnLoopback)
{
    test::FirebirdServer server;
    const QString path = server.dataFolder() + QStringLiteral("/SERVER.FDB");
    {
        // create makes a new database on the server. The second attachment raises the
        // attached-user count to 2.
        Connection connection = Connection::create(server.params(path));
        exerciseTypes(connection);
        Connection second = Connection::attach(server.params(path));
        EXPECT_EQ(connection.info().attachedUsers.size(), 2);
        EXPECT_FALSE(second.info().serverVersion.isEmpty());
    }

    ConnectParams wrong = server.params(path);
    // The failure message must mention the password but never contain the wrong one that was
    // given.
    wrong.password = QStringLiteral("not-the-password");
    try {
        Connection::attach(wrong);
        ADD_FAILURE() << "attached with a wrong password";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("password"))) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(wrong.password));
    }
}

// Whether a database exists is the attachment's answer: a missing file is
// told apart from every other refusal, embedded and through a server alike.
TEST(Firebird, AFailedAttachmentSaysWhetherTheFileIsMissingOrTheLoginWrong)
{
    test::FirebirdServer server;
    test::TempDatabase embedded;
    const QString onServer = server.dataFolder() + QStringLiteral("/THERE.FDB");
    // Creates the database and closes it at once; only its existence matters below.
    Connection::create(server.params(onServer)).close();
    QTemporaryDir folder;
    const QString notADatabase = folder.filePath(QStringLiteral("TEXT.FDB"));
    {
        QFile file(notADatabase);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A file of filler bytes exists but is no database, so failing to attach it must not count
        // as missing.
        file.write(QByteArray(32768, 'x'));
    }
    ConnectParams wrongPassword = server.params(onServer);
    wrongPassword.password += QStringLiteral("x");
    ConnectParams plain;
    plain.database = folder.filePath(QStringLiteral("none/NONE.FDB"));
    ConnectParams plainNotADatabase;
    plainNotADatabase.database = notADatabase;
    // Every attach must fail. missing and loginRefused are checked separately, and no case expects
    // both.
    const struct {
        const char* name;
        ConnectParams params;
        bool missing;
        bool loginRefused;
    } cases[] = {
        {"embedded, no such file", plain, true, false},
        {"embedded, not a database", plainNotADatabase, false, false},
        {"server, no such file", server.params(server.dataFolder() + QStringLiteral("/NONE.FDB")), true, false},
        {"server, no such folder", server.params(server.dataFolder() + QStringLiteral("/none/NONE.FDB")), true, false},
        {"server, not a database", server.params(notADatabase), false, false},
        {"server, wrong password", wrongPassword, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            Connection::attach(c.params);
            ADD_FAILURE() << "attached";
        } catch (const DbError& e) {
            EXPECT_EQ(e.isMissingFile(), c.missing) << e.message().toStdString();
            EXPECT_EQ(e.isLoginRefused(), c.loginRefused) << e.message().toStdString();
        }
    }
}
