/*
 * Tests the record layer of the estimate module against a temporary database: proposing numbers
 * for new estimates, opening a placeholder as a new estimate, copying, inserts and moves that keep
 * slots, and commits that fail. Each test builds its data with helpers from the estimate fixture
 * and drives a Client whose module holds the records, the calculation and the slot rules. It then
 * reads back either the working set's datasets and tree or the stored tables, through queries in
 * their own transactions. Tests that check stored results commit first, because until
 * MITSUMORI_COMMIT succeeds the database keeps what it had.
 */
#include "editing_script.h"
#include "estimate_fixture.h"

#include "testsupport/temp_database.h"

#include <QDate>
#include <QDateTime>

#include <gtest/gtest.h>

namespace molvik::test {
namespace {

// Each test gets a fresh TempDatabase, prepared as the main database in the constructor, so no
// test sees rows left by another.
class Records : public ::testing::Test {
protected:
    Records() { prepareMainDatabase(db.connection); }

    // Reads a single value in a transaction of its own, so the test sees what the database holds
    // and not what the client's datasets hold.
    QVariant stored(const QString& sql, const Params& params = {})
    {
        Transaction transaction(db.connection);
        return queryValue(transaction, sql, params);
    }

    // Lines in load order with their row ids left out: what a copy keeps.
    QList<QStringList> linesInStoredOrder(const QString& mId)
    {
        Transaction transaction(db.connection);
        ClientDataset lines;
        // The copy test relies on this order coming out the same for a source and its copy, which
        // is why M_SUB_ID sorts the rows but is not among the compared values.
        lines.open(transaction, QStringLiteral("SELECT * FROM T_MITSUMORI_SUB WHERE M_ID = ?"
                                               " ORDER BY NODE_LEVEL, P_M_LINK_ID, M_SUB_ID"), {mId});
        QList<QStringList> rows;
        for (int row = 0; row < lines.rowCount(); ++row) {
            QStringList values;
            // Values are compared as text. M_ID and M_SUB_ID are not listed because they differ
            // between a copy and its source, while M_LINK_ID and P_M_LINK_ID are listed and must
            // match.
            for (const char* name : {"M_LINK_ID", "P_M_LINK_ID", "NODE_LEVEL", "CHILD_COUNT", "KOMOKU_NAME", "M_SU",
                                     "M_TANKA", "M_KEI", "NET_KEI1", "M_SYOKEI", "KUBUN_FLG", "KEIHI_RITSU"})
                values << lines.valueAt(row, lines.field(QLatin1String(name))).toString();
            rows << values;
        }
        return rows;
    }

    // Each node in tree order as level, name and node id.
    static QStringList treeShape(MitsumoriWorkingSet& ws)
    {
        QStringList shape;
        // Link ids are included, so a reload that rebuilt the tree under other link ids would show
        // up as a difference.
        for (MitsumoriNode* node : ws.tree.inTreeOrder())
            shape << QStringLiteral("%1 %2 %3").arg(node->level()).arg(node->data().KOMOKU_NAME, node->data().M_LINK_ID);
        return shape;
    }

    TempDatabase db;
};

TEST_F(Records, TheNumberProposalFollowsTheHighestNumberAndTheLongestText)
{
    struct Case {
        std::vector<const char*> existing;
        const char* proposed;
    };
    // Each case lists the M_NO values already stored and the number expected next. None gives "1".
    // "0041" and "0042" give "0043" with the zero padding kept. "9" and "10" give "11", the
    // highest plus one. A non-numeric "見積7" next to "12" leaves the proposal empty.
    const Case cases[] = {{{}, "1"}, {{"0041", "0042"}, "0043"}, {{"9", "10"}, "11"}, {{"12", "見積7"}, ""}};
    Client client(db.connection);
    for (const Case& c : cases) {
        // Clearing the table for each case keeps the rows and proposals of earlier cases out of
        // the next proposal.
        executeInOwnTransaction(db.connection, QStringLiteral("DELETE FROM T_MITSUMORI"));
        int n = 0;
        // Ids are "99000000" plus a two-digit counter: the first row gets 9900000001, ten
        // characters like the ids the records layer issues.
        for (const char* number : c.existing)
            executeInOwnTransaction(db.connection, QStringLiteral("INSERT INTO T_MITSUMORI (M_ID, M_NO) VALUES (?, ?)"),
                                    {QStringLiteral("99000000%1").arg(++n, 2, 10, QLatin1Char('0')),
                                     QString::fromUtf8(number)});
        // INSERT_T_MITSUMORI stores a header row with the proposed number and the placeholder
        // name, and returns the row's new ten-character id.
        const QString id = client.module->records.INSERT_T_MITSUMORI();
        ASSERT_EQ(id.size(), 10);
        ASSERT_NE(id, MitsumoriRecords::kNoId);
        EXPECT_EQ(stored(QStringLiteral("SELECT M_NO FROM T_MITSUMORI WHERE M_ID = ?"), {id}).toString(),
                  QString::fromUtf8(c.proposed));
        EXPECT_EQ(stored(QStringLiteral("SELECT KOJI_NAME FROM T_MITSUMORI WHERE M_ID = ?"), {id}).toString(),
                  MitsumoriRecords::kPlaceholderName);
    }
}

TEST_F(Records, APlaceholderOpenedAsNewGetsTheCoverDefaultsAndOneEmptyLine)
{
    Client client(db.connection);
    // newEstimate opens the placeholder row as a new estimate, with the cover defaults filled into
    // the datasets only.
    const QString id = client.newEstimate();
    MitsumoriWorkingSet& ws = client.ws();
    const ClientDataset& header = ws.CDS_MITSUMORI;

    // The placeholder name is not carried into the dataset: KOJI_NAME starts out null.
    EXPECT_FALSE(header.value(QStringLiteral("KOJI_NAME")).isValid());
    EXPECT_EQ(header.value(QStringLiteral("M_DATE")).toDate(), QDate::currentDate());
    EXPECT_EQ(header.value(QStringLiteral("M_TITLE")).toString(), QStringLiteral("御　見　積　書"));
    EXPECT_EQ(header.value(QStringLiteral("JYOKYO_FLG")).toString(), QStringLiteral("見積"));
    EXPECT_EQ(header.value(QStringLiteral("YUKOKIGEN")).toString(), QStringLiteral("御見積後３ヶ月"));
    EXPECT_EQ(header.value(QStringLiteral("PAY_JOKEN")).toString(), QStringLiteral("別途御打合せ"));
    EXPECT_EQ(moneyOf(header.value(QStringLiteral("TAX_RITSU"))), Money::fromInt(10));
    EXPECT_EQ(header.value(QStringLiteral("TAX_KUBUN")).toString(), QStringLiteral("四捨五入"));

    // The person in charge is looked up among the employees.
    executeInOwnTransaction(db.connection,
                            QStringLiteral("INSERT INTO T_GYOSYA (GYOSYA_ID, GYOSYA_CD, GYOSYA_NAME_S, TEL, MAIL, SYAIN_FLG)"
                                           " VALUES ('0000000007', 'E07', ?, '03-1234', 'y@example.jp', '1')"),
                            {QStringLiteral("山田")});
    // The lookup is refreshed after the insert, so the new employee can be found when TANTO_ID is
    // set.
    client.lookup.Master_Refresh(db.connection);
    ws.CDS_MITSUMORI.edit();
    // Setting TANTO_ID fills the code, name and mail from the employee row. ADDRESS is built as
    // postcode, a space, then the address parts with nothing between them: "100-0001" + " " +
    // "東京都" + "千代田".
    ws.CDS_MITSUMORI.setValue(QStringLiteral("TANTO_ID"), QStringLiteral("0000000007"));
    ws.CDS_MITSUMORI.setValue(QStringLiteral("YUBIN"), QStringLiteral("100-0001"));
    ws.CDS_MITSUMORI.setValue(QStringLiteral("ADDRESS1"), QStringLiteral("東京都"));
    ws.CDS_MITSUMORI.setValue(QStringLiteral("ADDRESS3"), QStringLiteral("千代田"));
    EXPECT_EQ(header.value(QStringLiteral("TANTO_CD")).toString(), QStringLiteral("E07"));
    EXPECT_EQ(header.value(QStringLiteral("TANTO_NAME")).toString(), QStringLiteral("山田"));
    EXPECT_EQ(header.value(QStringLiteral("TANTO_MAIL")).toString(), QStringLiteral("y@example.jp"));
    EXPECT_EQ(header.value(QStringLiteral("ADDRESS")).toString(), QStringLiteral("100-0001 東京都千代田"));

    const ClientDataset& lines = ws.CDS_MITSUMORI_SUB;
    // A new estimate starts with one top-level 内訳 line without children, and the focused node of
    // the one-node tree is that row.
    ASSERT_EQ(lines.rowCount(), 1);
    EXPECT_EQ(lines.value(QStringLiteral("M_ID")).toString(), id);
    EXPECT_EQ(lines.value(QStringLiteral("M_SUB_ID")).toString().size(), 10);
    EXPECT_EQ(lines.value(QStringLiteral("M_LINK_ID")).toString().size(), 10);
    EXPECT_EQ(lines.value(QStringLiteral("PAGE_KUBUN")).toString(), QStringLiteral("内訳"));
    EXPECT_EQ(lines.value(QStringLiteral("NODE_LEVEL")).toInt(), 0);
    EXPECT_EQ(lines.value(QStringLiteral("CHILD_COUNT")).toInt(), 0);
    ASSERT_EQ(ws.tree.nodeCount(), 1);
    EXPECT_EQ(ws.tree.focused()->data().M_SUB_ID, lines.value(QStringLiteral("M_SUB_ID")).toString());

    // Until it is saved the database still shows the placeholder.
    EXPECT_EQ(stored(QStringLiteral("SELECT KOJI_NAME FROM T_MITSUMORI WHERE M_ID = ?"), {id}).toString(),
              MitsumoriRecords::kPlaceholderName);
    // The commit writes the dataset's null KOJI_NAME over the placeholder name and stores the
    // single line.
    ASSERT_TRUE(client.module->records.MITSUMORI_COMMIT().ok);
    EXPECT_FALSE(stored(QStringLiteral("SELECT KOJI_NAME FROM T_MITSUMORI WHERE M_ID = ?"), {id}).isValid());
    EXPECT_EQ(stored(QStringLiteral("SELECT JYOKYO_FLG FROM T_MITSUMORI WHERE M_ID = ?"), {id}).toString(),
              QStringLiteral("見積"));
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM T_MITSUMORI_SUB WHERE M_ID = ?"), {id}).toInt(), 1);

    // Deleting an estimate removes its header and its lines together.
    ASSERT_TRUE(client.module->records.MITSUMORI_DELETE(id));
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM T_MITSUMORI WHERE M_ID = ?"), {id}).toInt(), 0);
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM T_MITSUMORI_SUB WHERE M_ID = ?"), {id}).toInt(), 0);
}

TEST_F(Records, ACopyKeepsTheWholeTreeUnderNewRowIds)
{
    const QString source = writeSampleEstimate(db.connection, {{4, 2}, {4, 1}, {3, 0}}, true, 3);
    // A non-default tax rate and rounding show whether the copy takes them from the source or from
    // the new-estimate defaults of 10 and 四捨五入.
    executeInOwnTransaction(db.connection,
                            QStringLiteral("UPDATE T_MITSUMORI SET KOJI_NAME = ?, TAX_RITSU = 8, TAX_KUBUN = ?"
                                           " WHERE M_ID = ?"),
                            {QStringLiteral("本社改修"), QStringLiteral("切捨て"), source});
    Client client(db.connection);
    client.module->records.open(source, OpenMode::Modify);
    // The source is recalculated and committed first, so its M_KEI_KOMI is the figure the copy
    // must reproduce.
    client.module->calc.recalculateAll();
    ASSERT_TRUE(client.module->records.MITSUMORI_COMMIT().ok);
    const QVariant sourceTotal = client.ws().CDS_MITSUMORI.value(QStringLiteral("M_KEI_KOMI"));

    const QString copy = client.module->records.INSERT_T_MITSUMORI();
    // Opening the fresh id in New mode with the source id copies the source's header and lines
    // into it. The tree must then hold one node per copied row.
    client.module->records.open(copy, OpenMode::New, true, source);
    EXPECT_EQ(client.ws().tree.nodeCount(), client.ws().CDS_MITSUMORI_SUB.rowCount());
    ASSERT_TRUE(client.module->records.MITSUMORI_COMMIT().ok);

    // The copy keeps the source's link ids and values, but every M_SUB_ID of the copy is new.
    EXPECT_EQ(linesInStoredOrder(copy), linesInStoredOrder(source));
    const QStringList sourceIds = storedLines(db.connection, source).keys();
    for (const QString& subId : storedLines(db.connection, copy).keys())
        EXPECT_FALSE(sourceIds.contains(subId)) << subId.toStdString();
    const ClientDataset& header = client.ws().CDS_MITSUMORI;
    // KOJI_NAME gets the （コピー） prefix. M_NO stays the copy's own proposed number, not the
    // source's.
    EXPECT_EQ(header.value(QStringLiteral("KOJI_NAME")).toString(), QStringLiteral("（コピー） 本社改修"));
    EXPECT_EQ(moneyOf(header.value(QStringLiteral("TAX_RITSU"))), Money::fromInt(8));
    EXPECT_EQ(header.value(QStringLiteral("TAX_KUBUN")).toString(), QStringLiteral("切捨て"));
    EXPECT_EQ(header.value(QStringLiteral("M_KEI_KOMI")), sourceTotal);
    EXPECT_NE(header.value(QStringLiteral("M_NO")), stored(QStringLiteral("SELECT M_NO FROM T_MITSUMORI WHERE M_ID = ?"),
                                                           {source}));
}

TEST_F(Records, InsertingAndMovingShiftContentsBetweenSlotsAndKeepTheirChildren)
{
    // Top level: two headings with two lines each, then an ordinary line.
    const QString id = writeSampleEstimate(db.connection, {{3, 2}, {2, 0}}, false, 5);
    Client client(db.connection);
    client.module->records.open(id, OpenMode::Modify);
    MitsumoriWorkingSet& ws = client.ws();
    const std::vector<MitsumoriNode*> top = ws.tree.topLevel();
    QStringList slotIds;
    for (MitsumoriNode* node : top)
        slotIds << node->data().M_SUB_ID;
    const QString second = top[1]->data().M_LINK_ID;

    // insertLine puts an empty line into top[1]'s slot: the new line takes slotIds[1], top[1]
    // moves to slotIds[2] with its M_LINK_ID and both children, and top[2] moves past slotIds[2].
    MitsumoriNode* fresh = client.module->slotRules.insertLine(top[1]);
    ASSERT_EQ(ws.tree.focused(), fresh);
    EXPECT_EQ(fresh->data().M_SUB_ID, slotIds[1]);
    EXPECT_EQ(top[1]->data().M_SUB_ID, slotIds[2]);
    EXPECT_EQ(top[1]->data().M_LINK_ID, second);
    EXPECT_GT(top[2]->data().M_SUB_ID, slotIds[2]);
    EXPECT_EQ(top[1]->childCount(), 2);
    EXPECT_EQ(nodesLaggingBehind(ws), QStringList());

    // Back up again: the heading returns to its slot, the empty line follows it.
    ASSERT_TRUE(client.module->slotRules.moveLine(top[1], MitsumoriSlots::Direction::Up));
    EXPECT_EQ(top[1]->data().M_SUB_ID, slotIds[1]);
    EXPECT_EQ(fresh->data().M_SUB_ID, slotIds[2]);
    // The first top-level line cannot move further up, so moveLine returns false.
    EXPECT_FALSE(client.module->slotRules.moveLine(top[0], MitsumoriSlots::Direction::Up));
    EXPECT_EQ(nodesLaggingBehind(ws), QStringList());

    // The shape is taken before the commit and compared with what a second client reads back, so
    // levels, names and link ids must survive storage. The four top-level lines are the three
    // written by the sample plus the inserted one.
    const QStringList shape = treeShape(ws);
    ASSERT_TRUE(client.module->records.MITSUMORI_COMMIT().ok);
    Client reader(db.connection);
    reader.module->records.open(id, OpenMode::Modify);
    EXPECT_EQ(treeShape(reader.ws()), shape);
    EXPECT_EQ(reader.ws().tree.topLevel().size(), 4u);
}

TEST_F(Records, AFailedCommitLeavesTheDatabaseAsItWasAndTheChangesPending)
{
    const QString id = writeSampleEstimate(db.connection, {{3, 1}, {2, 0}}, false, 9);
    Client client(db.connection);
    client.module->records.open(id, OpenMode::Modify);
    client.module->calc.recalculateAll();
    ASSERT_TRUE(client.module->records.MITSUMORI_COMMIT().ok);
    const RowTexts linesBefore = storedLines(db.connection, id);
    const QString headerSql = QStringLiteral("SELECT M_KEI FROM T_MITSUMORI WHERE M_ID = ?");
    const QVariant totalBefore = stored(headerSql, {id});

    EditingScript script(client);
    for (const char* step : {"go 1.1", "M_SU 7", "header M_BE_NEBIKI -50", "go 3", "KOMOKU_NO ABCDEFGHIJKLMNOPQRST"})
        script.run(QString::fromUtf8(step));

    // A failed commit returns ok as false with a message. The stored lines and the header's M_KEI
    // stay as they were, and both datasets keep their pending changes, so the edit can be
    // corrected and committed again.
    const CommitResult failed = client.module->records.MITSUMORI_COMMIT();
    EXPECT_FALSE(failed.ok);
    EXPECT_FALSE(failed.message.isEmpty());
    EXPECT_EQ(storedLines(db.connection, id), linesBefore);
    EXPECT_EQ(stored(headerSql, {id}), totalBefore);
    EXPECT_TRUE(client.ws().CDS_MITSUMORI_SUB.hasChanges());
    EXPECT_TRUE(client.ws().CDS_MITSUMORI.hasChanges());

    // With a short KOMOKU_NO, the retried commit stores every pending change: the stored lines and
    // header M_KEI then match the datasets.
    script.run(QStringLiteral("KOMOKU_NO 3"));
    ASSERT_TRUE(client.module->records.MITSUMORI_COMMIT().ok);
    EXPECT_EQ(storedLines(db.connection, id), lineTexts(client.ws().CDS_MITSUMORI_SUB));
    EXPECT_EQ(stored(headerSql, {id}), client.ws().CDS_MITSUMORI.value(QStringLiteral("M_KEI")));
}

}  // namespace
}  // namespace molvik::test
