/*
 * Exercises concurrent access to one estimate against a Firebird database, from separate
 * connections in one process and from separate child processes. Each test prepares the main
 * database, writes a sample estimate, then drives two clients, either in-process through
 * EditingScript and the records module, or as ESTIMATE_CREATOR or ESTIMATE_SAVER processes. Those
 * processes print "ready", wait for a shared go file to appear, and report on standard output.
 * Results are read back through a separate connection with storedLines, so the checks see only
 * what was committed.
 */
#include "editing_script.h"
#include "estimate_fixture.h"

#include "testsupport/firebird_server.h"
#include "testsupport/temp_database.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

#include <gtest/gtest.h>

namespace molvik::test {
namespace {

// Returns the KOMOKU_NAME of one stored line, found among its "COLUMN=value" entries; 12 is the
// length of the "KOMOKU_NAME=" prefix. An unknown subId or a line without that entry gives an
// empty string.
QString name(const RowTexts& lines, const QString& subId)
{
    for (const QString& value : lines.value(subId))
        if (value.startsWith(QLatin1String("KOMOKU_NAME=")))
            return value.mid(12);
    return {};
}

TEST(TwoClients, SavingTheSameEstimateTheLaterSaveWinsRowByRowAndIdsNeverCollide)
{
    FirebirdServer server;
    const ConnectParams params = server.params(server.dataFolder() + QStringLiteral("/MAIN.FDB"));
    Connection setup = Connection::create(params);
    prepareMainDatabase(setup);
    // A sample estimate of four lines, the first number of the pair being the line count, as the
    // 300- and 5-line tests below confirm.
    const QString id = writeSampleEstimate(setup, {{4, 0}}, false, 11);

    Connection firstConnection = Connection::attach(params);
    Connection secondConnection = Connection::attach(params);
    Client first(firstConnection);
    Client second(secondConnection);
    // Both clients open the same estimate for modification before either edits, so each works on
    // its own copy of the same stored state.
    first.module->records.open(id, OpenMode::Modify);
    second.module->records.open(id, OpenMode::Modify);
    const std::vector<MitsumoriNode*> lines = first.ws().tree.topLevel();

    EditingScript a(first);
    for (const char* step : {"go 1", "KOMOKU_NAME 一方1", "go 2", "KOMOKU_NAME 一方2", "go 4", "next",
                             "KOMOKU_NAME 一方の追加"})
        a.run(QString::fromUtf8(step));
    EditingScript b(second);
    for (const char* step : {"go 2", "KOMOKU_NAME 他方2", "go 3", "KOMOKU_NAME 他方3", "go 4", "next",
                             "KOMOKU_NAME 他方の追加"})
        b.run(QString::fromUtf8(step));
    ASSERT_TRUE(first.module->records.MITSUMORI_COMMIT().ok);
    ASSERT_TRUE(second.module->records.MITSUMORI_COMMIT().ok);

    const RowTexts stored = storedLines(setup, id);
    EXPECT_EQ(name(stored, lines[0]->data().M_SUB_ID), QStringLiteral("一方1"));
    EXPECT_EQ(name(stored, lines[1]->data().M_SUB_ID), QStringLiteral("他方2"));
    EXPECT_EQ(name(stored, lines[2]->data().M_SUB_ID), QStringLiteral("他方3"));
    QStringList added;
    QSet<QString> linkIds;
    // One pass collects every stored M_LINK_ID entry and the name of every line whose name ends
    // like an added one.
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        for (const QString& value : it.value())
            if (value.startsWith(QLatin1String("M_LINK_ID=")))
                linkIds << value;
        if (name(stored, it.key()).endsWith(QStringLiteral("の追加")))
            added << name(stored, it.key());
    }
    added.sort();
    EXPECT_EQ(added, QStringList({QStringLiteral("一方の追加"), QStringLiteral("他方の追加")}));
    // As many distinct M_LINK_ID entries as stored lines: the two added lines, made independently,
    // did not receive the same link id.
    EXPECT_EQ(linkIds.size(), stored.size());

    // Estimates created by both at once get ids of their own.
    const QString firstNew = first.module->records.INSERT_T_MITSUMORI();
    // Each new id is checked against kNoId before the two are compared.
    const QString secondNew = second.module->records.INSERT_T_MITSUMORI();
    EXPECT_NE(firstNew, MitsumoriRecords::kNoId);
    EXPECT_NE(secondNew, MitsumoriRecords::kNoId);
    EXPECT_NE(firstNew, secondNew);
}

// Two processes create estimates at the same moment, 50 each: every
// proposed number is used once.
TEST(TwoClients, EstimatesCreatedByTwoProcessesAtOnceNeverShareAProposedNumber)
{
    // A temporary database file rather than a server; the creator processes get its path.
    TempDatabase db;
    prepareMainDatabase(db.connection);
    QTemporaryDir folder;
    const QString go = folder.filePath(QStringLiteral("go"));
    std::vector<std::unique_ptr<QProcess>> creators;
    for (int i = 0; i < 2; ++i) {
        creators.push_back(std::make_unique<QProcess>());
        // Each creator gets the database path, the count 50 and the go file's path;
        // ESTIMATE_CREATOR is the creator program's path given at build time.
        creators.back()->start(QStringLiteral(ESTIMATE_CREATOR), {db.path(), QStringLiteral("50"), go});
    }
    // Both creators must report ready before the go file exists, so neither starts creating early;
    // each has 30 s to produce its first output.
    for (auto& creator : creators) {
        ASSERT_TRUE(creator->waitForReadyRead(30000)) << creator->readAllStandardError().toStdString();
        ASSERT_EQ(creator->readLine().trimmed(), QByteArray("ready"));
    }
    // Creating the empty go file is the signal both processes wait for; the temporary QFile is
    // closed when the statement ends.
    QFile(go).open(QIODevice::WriteOnly);
    QSet<QString> ids;
    for (auto& creator : creators) {
        ASSERT_TRUE(creator->waitForFinished(120000));
        ASSERT_EQ(creator->exitCode(), 0) << creator->readAllStandardError().toStdString();
        // One created id per output line: 50 per process, none equal to kNoId.
        const QList<QByteArray> made = creator->readAllStandardOutput().trimmed().split('\n');
        EXPECT_EQ(made.size(), 50);
        for (const QByteArray& id : made) {
            EXPECT_NE(QString::fromLatin1(id), MitsumoriRecords::kNoId);
            ids << QString::fromLatin1(id);
        }
    }
    // 100 distinct ids over both processes: no id was handed out twice.
    EXPECT_EQ(ids.size(), 100);

    // Counts how often each proposed number M_NO occurs among all estimates; the inner scope ends
    // the read transaction before the checks.
    QMap<QString, int> uses;
    {
        Transaction transaction(db.connection);
        Statement numbers(transaction, QStringLiteral("SELECT M_NO FROM T_MITSUMORI"));
        numbers.open();
        while (numbers.fetch())
            ++uses[numbers.value(0).toString()];
    }
    EXPECT_EQ(uses.size(), 100);
    for (auto it = uses.cbegin(); it != uses.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();
    // With 100 distinct numbers each used once, requiring every one of 1 to 100 means the numbers
    // are exactly that range, none skipped.
    for (int number = 1; number <= 100; ++number)
        EXPECT_TRUE(uses.contains(QString::number(number))) << number;
}

// Two clients save the same estimate at the same moment through a server:
// the first to reach the lines saves all of them, the other is told in the
// user's terms and writes nothing; no line is left half-saved.
TEST(TwoClients, SavesThatMeetOneWinsWholeAndTheOtherIsToldAndWritesNothing)
{
    FirebirdServer server;
    const ConnectParams params = server.params(server.dataFolder() + QStringLiteral("/MAIN.FDB"));
    Connection setup = Connection::create(params);
    prepareMainDatabase(setup);
    // 300 lines, so a save takes long enough for both to be seen running.
    const QString id = writeSampleEstimate(setup, {{300, 0}}, false, 17);
    // The line keys before saving; afterwards the estimate must have exactly these keys.
    const RowTexts before = storedLines(setup, id);
    ASSERT_EQ(before.size(), 300);

    // A third client holds one line, so both saves are under way and waiting
    // before either can finish.
    Transaction holding(setup);
    // Setting KOMOKU_NAME to itself changes nothing but locks the last line in the holding
    // transaction; each saver's update of that line waits on it.
    Statement(holding, QStringLiteral("UPDATE T_MITSUMORI_SUB SET KOMOKU_NAME = KOMOKU_NAME WHERE M_SUB_ID = ?"))
        .execute({before.lastKey()});

    QTemporaryDir folder;
    const QString go = folder.filePath(QStringLiteral("go"));
    const QStringList names{QStringLiteral("一方の保存"), QStringLiteral("他方の保存")};
    std::vector<std::unique_ptr<QProcess>> savers;
    for (const QString& name : names) {
        savers.push_back(std::make_unique<QProcess>());
        // Each saver gets the database, password, estimate id, the name it writes into every line,
        // and the go file.
        savers.back()->start(QStringLiteral(ESTIMATE_SAVER), {params.database, params.password, id, name, go});
    }
    for (auto& saver : savers) {
        ASSERT_TRUE(saver->waitForReadyRead(30000)) << saver->readAllStandardError().toStdString();
        ASSERT_EQ(saver->readLine().trimmed(), QByteArray("ready"));
    }
    QFile(go).open(QIODevice::WriteOnly);
    Connection watching = Connection::attach(params);
    int waitingPolls = 0;
    // Up to 300 polls 100 ms apart, about 30 s, until five polls in a row see exactly two active
    // statements from other attachments, that is both saves blocked; any other count restarts the
    // run.
    for (int poll = 0; poll < 300 && waitingPolls < 5; ++poll) {
        Transaction look(watching);
        const qint64 running = queryValue(look, QStringLiteral(
            "SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE = 1"
            " AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION")).toLongLong();
        // Each poll commits its own transaction because Firebird's MON$ tables hold a snapshot
        // fixed for the life of a transaction.
        look.commit();
        waitingPolls = running == 2 ? waitingPolls + 1 : 0;
        QThread::msleep(100);
    }
    ASSERT_EQ(waitingPolls, 5) << "both saves waiting on the held line";
    // Releasing the held line lets both waiting saves go on at once.
    holding.rollback();

    QStringList outcomes;
    for (auto& saver : savers) {
        ASSERT_TRUE(saver->waitForFinished(60000));
        ASSERT_EQ(saver->exitCode(), 0) << saver->readAllStandardError().toStdString();
        outcomes << QString::fromUtf8(saver->readAllStandardOutput()).trimmed();
    }
    // The saver that printed exactly "saved" won; with two savers, 1 - winner is the other, whose
    // output must begin with the conflict message.
    const int winner = outcomes.indexOf(QStringLiteral("saved"));
    ASSERT_NE(winner, -1) << outcomes.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(outcomes.at(1 - winner).startsWith(
        QStringLiteral("他のクライアントがこの見積データを変更または削除したため、保存できませんでした。")))
        << outcomes.at(1 - winner).toStdString();

    // Same keys as before, and every line carries the winner's name: the loser wrote none of its
    // lines.
    const RowTexts after = storedLines(setup, id);
    ASSERT_EQ(after.keys(), before.keys());
    for (const QString& subId : after.keys())
        EXPECT_EQ(name(after, subId), names.at(winner)) << subId.toStdString();
}

// A deletion that meets another client's save of the same estimate fails
// with the server's reason and deletes nothing.
TEST(TwoClients, ADeletionThatLosesToASaveGivesTheServersReason)
{
    FirebirdServer server;
    const ConnectParams params = server.params(server.dataFolder() + QStringLiteral("/MAIN.FDB"));
    Connection setup = Connection::create(params);
    prepareMainDatabase(setup);
    const QString id = writeSampleEstimate(setup, {{5, 0}}, false, 3);

    // The other client changes a line and commits two seconds later.
    QProcess saving;
    // isql-fb takes the user and password from ISC_USER and ISC_PASSWORD in its environment.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ISC_USER"), params.user);
    environment.insert(QStringLiteral("ISC_PASSWORD"), params.password);
    saving.setProcessEnvironment(environment);
    // The shell feeds isql an UPDATE of every line of the estimate, a SELECT that prints "held"
    // once the update has run, then after two seconds a COMMIT; %1 is the estimate id and %2 the
    // database.
    const QString script = QStringLiteral(
        "(printf \"UPDATE T_MITSUMORI_SUB SET KOMOKU_NAME = 'x' WHERE M_ID = '%1';\\nSELECT 'held' FROM RDB\\$DATABASE;\\n\";"
        " sleep 2; printf 'COMMIT;\\n') | isql-fb -q '%2'").arg(id, params.database);
    saving.start(QStringLiteral("bash"), {QStringLiteral("-c"), script});
    QByteArray output;
    // Reads until "held" appears, so the lines are known to be locked before the deletion starts;
    // a 30 s read timeout also ends the loop.
    while (!output.contains("held") && saving.waitForReadyRead(30000))
        output += saving.readAllStandardOutput();
    ASSERT_TRUE(output.contains("held")) << saving.readAllStandardError().toStdString();

    Connection mineConnection = Connection::attach(params);
    Client mine(mineConnection);
    // Runs while the other transaction still holds the lines, so the deletion waits for it and
    // then meets the committed update.
    const CommitResult deleted = mine.module->records.MITSUMORI_DELETE(id);
    ASSERT_TRUE(saving.waitForFinished(30000));

    EXPECT_FALSE(deleted.ok);
    // The server's own message is passed through here, unlike the message a losing save gives.
    EXPECT_TRUE(deleted.message.contains(QStringLiteral("update conflicts with concurrent update")))
        << deleted.message.toStdString();
    // All five lines are still stored.
    EXPECT_EQ(storedLines(setup, id).size(), 5);
}

// A save that loses to another client's deletion says so in the user's terms
// and keeps the user's changes pending.
TEST(TwoClients, ASaveThatLosesToAnotherClientSaysWhatHappenedAndKeepsTheChanges)
{
    TempDatabase db;
    prepareMainDatabase(db.connection);
    const QString id = writeSampleEstimate(db.connection, {{3, 0}}, false, 5);
    // A second attachment to the same temporary database, for the deleting client.
    Connection otherConnection = db.attachAgain();
    Client mine(db.connection);
    Client other(otherConnection);
    mine.module->records.open(id, OpenMode::Modify);
    EditingScript edit(mine);
    for (const char* step : {"go 1", "KOMOKU_NAME 変更した行"})
        edit.run(QString::fromUtf8(step));
    ASSERT_TRUE(other.module->records.MITSUMORI_DELETE(id));

    const CommitResult lost = mine.module->records.MITSUMORI_COMMIT();

    EXPECT_FALSE(lost.ok);
    EXPECT_TRUE(lost.message.startsWith(
        QStringLiteral("他のクライアントがこの見積データを変更または削除したため、保存できませんでした。\n"
                       "入力した内容は画面に残っています。")))
        << lost.message.toStdString();
    // The failed commit leaves the change pending in mine's lines dataset.
    EXPECT_TRUE(mine.ws().CDS_MITSUMORI_SUB.hasChanges());
}

}  // namespace
}  // namespace molvik::test
