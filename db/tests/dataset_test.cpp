/*
 * Exercises ClientDataset against a scratch Firebird database that the fixture builds fresh for
 * each test: two tables, one maker and three items. The first item carries awkward text, an
 * inexact DOUBLE and a null. Each test opens the dataset through a short transaction and edits the
 * loaded rows in memory with edit, insert, append, post, cancel and deleteRow. It then either
 * inspects the cached rows or writes them back with applyUpdates and rereads them through a second
 * dataset or a direct query. The calcFields, fieldChanged, newRecord and beforePost hooks and the
 * view signals are checked as these steps fire them.
 */
#include "db/dataset.h"

#include "common/money.h"
#include "testsupport/temp_database.h"

#include <gtest/gtest.h>
#include <ibase.h>

#include <functional>

namespace molvik {
namespace {

// Text and a DOUBLE that a careless comparison gets wrong: NEC and IBM
// characters, and 0.1 + 0.2, which reads back as 0.3 but is stored otherwise.
const QString kCompany = QStringLiteral("㈱髙橋工務店");
// Stored in row A's PRICE. It reads back as money 0.3, and the conflict cases need it to compare
// equal to its own original value after the round trip.
const double kAwkwardPrice = 0.1 + 0.2;

// The query most tests open. The LEFT JOIN keeps row A even though its MAKER_ID is null, and it
// brings MAKER_NAME in as a T_MAKER column. ORDER BY fixes the rows as A, B, C.
const QString kItems = QStringLiteral(
    "SELECT I.ITEM_ID, I.ITEM_NAME, I.PRICE, I.QTY, I.MAKER_ID, M.MAKER_NAME "
    "FROM T_ITEM I LEFT JOIN T_MAKER M ON M.MAKER_ID = I.MAKER_ID ORDER BY I.ITEM_ID");

// Builds an expected Money from decimal text, so expectations compare Money values rather than raw
// doubles.
QVariant money(const char* text)
{
    return QVariant::fromValue(Money::parse(QString::fromUtf8(text)).value());
}

// Runs the action and returns the message of the Error it throws, or a marker text when nothing is
// thrown. Exceptions of other types reach the test uncaught.
QString messageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Error& e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}

// Renders one field of every visible row as text, so a whole column compares in one expectation.
// An invalid QVariant becomes "null" and Money uses its own toString, which is how the awkward
// price shows as 0.3.
QStringList column(const ClientDataset& ds, const QString& field)
{
    QStringList values;
    for (int row = 0; row < ds.rowCount(); ++row) {
        const QVariant v = ds.valueAt(row, ds.field(field));
        if (!v.isValid())
            values << QStringLiteral("null");
        else if (v.metaType() == QMetaType::fromType<Money>())
            values << v.value<Money>().toString();
        else
            values << v.toString();
    }
    return values;
}

class DatasetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Row A holds the odd text, the inexact price and a null maker. Row B has a null QTY. Only
        // B and C point at maker M1.
        db.run({"CREATE TABLE T_MAKER (MAKER_ID VARCHAR(10) NOT NULL PRIMARY KEY, MAKER_NAME VARCHAR(40))",
                "CREATE TABLE T_ITEM (ITEM_ID VARCHAR(10) NOT NULL PRIMARY KEY, ITEM_NAME VARCHAR(40), "
                "PRICE DOUBLE PRECISION, QTY INTEGER, MAKER_ID VARCHAR(10))"});
        write("INSERT INTO T_MAKER VALUES (?, ?)", {"M1", "東邦建材"});
        write("INSERT INTO T_ITEM VALUES (?, ?, ?, ?, ?)", {"A", kCompany, kAwkwardPrice, 3, QVariant()});
        write("INSERT INTO T_ITEM VALUES (?, ?, ?, ?, ?)", {"B", "鋼材", 10.0, QVariant(), "M1"});
        write("INSERT INTO T_ITEM VALUES (?, ?, ?, ?, ?)", {"C", "木材", 9.5, 2, "M1"});
    }

    // Commits the statement on its own. It uses the fixture's connection unless another attachment
    // is passed, as the conflict test does to play a second client.
    void write(const QString& sql, const Params& params = {}, Connection* connection = nullptr)
    {
        executeInOwnTransaction(connection ? *connection : db.connection, sql, params);
    }

    QVariant read(const QString& sql, const Params& params = {})
    {
        // The transaction is never committed and ends with this scope; a read needs no commit.
        Transaction transaction(db.connection);
        return queryValue(transaction, sql, params);
    }

    // Row A as stored, read on this side: the server's string functions
    // cannot be trusted with these characters.
    QString storedA()
    {
        Transaction transaction(db.connection);
        Statement statement(transaction, "SELECT ITEM_NAME, QTY FROM T_ITEM WHERE ITEM_ID = 'A'");
        statement.open();
        // Returns a marker instead of failing when another client has deleted row A, so the
        // before/after comparison still works.
        if (!statement.fetch())
            return QStringLiteral("(none)");
        return statement.value(0).toString() + ":" + statement.value(1).toString();
    }

    void open(ClientDataset& ds, const QString& sql = kItems)
    {
        // The dataset loads its rows inside this transaction, which ends with the scope. Later
        // edits, sorts and filters work on that loaded copy.
        Transaction transaction(db.connection);
        ds.open(transaction, sql);
    }

    test::TempDatabase db;
};

TEST_F(DatasetTest, OpenDescribesFieldsAndHooksKeepComputedAndLookUpValues)
{
    ClientDataset ds;
    // Added before open; the assertions below find it as the last field, marked computed.
    ds.addComputedField("AMOUNT", FieldType::Money);
    int calcRuns = 0;
    // Runs once per loaded row at open (three runs) and again on the edit buffer. AMOUNT is price
    // units times quantity, or null when either is null: A gives 0.3 × 3 = 0.9, B gives null, C
    // gives 9.5 × 2 = 19.
    ds.calcFields = [&](const ClientDataset& d, QVariantList& values) {
        ++calcRuns;
        const QVariant price = values[d.field("PRICE")];
        const QVariant qty = values[d.field("QTY")];
        values[d.field("AMOUNT")] = price.isValid() && qty.isValid()
            ? QVariant::fromValue(Money::fromUnits(price.value<Money>().units() * qty.toLongLong()))
            : QVariant();
    };
    // Fills the look-up column from T_MAKER whenever MAKER_ID is set, using a query in its own
    // short transaction.
    ds.fieldChanged = [&](ClientDataset& d, int field) {
        if (field == d.field("MAKER_ID")) {
            Transaction transaction(db.connection);
            d.setValue("MAKER_NAME", queryValue(transaction, "SELECT MAKER_NAME FROM T_MAKER WHERE MAKER_ID = ?",
                                                {d.value("MAKER_ID")}));
        }
    };
    // Runs on append and insert, so every new row starts with QTY 1.
    ds.newRecord = [](ClientDataset& d) { d.setValue("QTY", 1); };
    open(ds);

    const FieldDef& id = ds.fields()[size_t(ds.field("ITEM_ID"))];
    EXPECT_EQ(id.table, "T_ITEM");
    EXPECT_EQ(id.column, "ITEM_ID");
    EXPECT_FALSE(id.computed);
    EXPECT_EQ(ds.fields()[size_t(ds.field("MAKER_NAME"))].table, "T_MAKER");
    EXPECT_EQ(ds.fields()[size_t(ds.field("PRICE"))].type, FieldType::Money);
    EXPECT_TRUE(ds.fields().back().computed);
    // Field lookup ignores case: lower-case item_name finds index 1.
    EXPECT_EQ(ds.field("item_name"), 1);
    EXPECT_EQ(calcRuns, 3);
    EXPECT_EQ(ds.currentRow(), 0);
    EXPECT_EQ(column(ds, "AMOUNT"), QStringList({"0.9", "null", "19"}));
    EXPECT_EQ(ds.value("PRICE"), money("0.3"));

    // Edits row A. QTY 10 gives 0.3 × 10 = 3 at once. Setting MAKER_ID fires fieldChanged, which
    // fills MAKER_NAME before post keeps it.
    ds.edit();
    ds.setValue("QTY", 10);
    EXPECT_EQ(ds.value("AMOUNT"), money("3")) << "recomputed on the edit buffer";
    ds.setValue("MAKER_ID", "M1");
    EXPECT_EQ(ds.value("MAKER_NAME"), "東邦建材");
    ds.post();
    EXPECT_EQ(ds.valueAt(0, ds.field("MAKER_NAME")), "東邦建材");

    ds.append();
    EXPECT_EQ(ds.value("QTY"), 1);
    EXPECT_EQ(ds.rowStatus(ds.currentRow()), RowStatus::Inserted);

    // An empty result leaves no current row, reported as -1.
    ClientDataset empty;
    open(empty, "SELECT ITEM_ID FROM T_ITEM WHERE ITEM_ID = 'none'");
    EXPECT_EQ(empty.rowCount(), 0);
    EXPECT_EQ(empty.currentRow(), -1);
}

TEST_F(DatasetTest, CancelRestoresTheRowAndDropsAnInsertedOne)
{
    ClientDataset ds;
    open(ds);
    // Values set during Edit are visible through valueAt at once, before any post.
    ds.edit();
    ds.setValue("ITEM_NAME", "仮");
    EXPECT_EQ(ds.valueAt(0, 1), "仮") << "views see the edit buffer";
    ds.cancel();
    EXPECT_EQ(ds.value("ITEM_NAME"), kCompany);
    EXPECT_EQ(ds.state(), DatasetState::Browse);

    ds.setCurrentRow(1);
    // insert places the new row at the current position 1, not at the end, so the count rises to
    // 4. cancel removes it again and leaves no pending change.
    ds.insert();
    EXPECT_EQ(ds.rowCount(), 4);
    EXPECT_EQ(ds.currentRow(), 1);
    ds.cancel();
    EXPECT_EQ(column(ds, "ITEM_ID"), QStringList({"A", "B", "C"}));
    EXPECT_FALSE(ds.hasChanges());

    // Outside Edit state setValue throws, and an unknown field name throws too, each with the
    // dataset's own message.
    EXPECT_EQ(messageOf([&] { ds.setValue("ITEM_NAME", "x"); }), "編集中ではありません。");
    EXPECT_EQ(messageOf([&] { ds.value("NOTHING"); }), "項目「NOTHING」がありません。");
}

TEST_F(DatasetTest, RefusedPostKeepsTheEditOpen)
{
    ClientDataset ds;
    // Throwing from beforePost refuses the post, and post passes the Error on to its caller.
    ds.beforePost = [](ClientDataset& d) {
        if (d.value("ITEM_NAME").toString().isEmpty())
            throw Error("品名を入力してください。");
    };
    open(ds);
    ds.edit();
    ds.setValue("ITEM_NAME", "");
    EXPECT_EQ(messageOf([&] { ds.post(); }), "品名を入力してください。");
    // Moving to another row while editing posts first, so the same refusal stops the move: the
    // dataset stays on row 0 in Edit state.
    EXPECT_EQ(messageOf([&] { ds.setCurrentRow(2); }), "品名を入力してください。");
    EXPECT_EQ(ds.state(), DatasetState::Edit);
    EXPECT_EQ(ds.currentRow(), 0);

    ds.setValue("ITEM_NAME", "改名");
    // With a name given, the move posts implicitly and records exactly one change.
    ds.setCurrentRow(2);
    EXPECT_EQ(ds.changeCount(), 1);
    EXPECT_EQ(ds.rowStatus(0), RowStatus::Modified);
    ds.setCurrentRow(0);
    EXPECT_EQ(ds.value("ITEM_NAME"), "改名");
    // originalValue still returns the loaded text after the change has been posted.
    EXPECT_EQ(ds.originalValue(ds.field("ITEM_NAME")), kCompany);
}

TEST_F(DatasetTest, AppliedChangesAreReadBackAndLookUpsAreNotWritten)
{
    ClientDataset ds;
    open(ds);
    ds.setCurrentRow(1);
    ds.edit();
    // Row B gets a new price and a new MAKER_NAME. The name is a T_MAKER look-up, and the reread
    // below shows it was not written.
    ds.setValue("PRICE", money("12.5"));
    ds.setValue("MAKER_NAME", "変更");
    ds.post();
    ds.setCurrentRow(2);
    // Deleting C is followed by appending D. Editing D again after its post keeps it Inserted
    // rather than Modified, so D reaches the table with QTY 7.
    ds.deleteRow();
    ds.append();
    ds.setValue("ITEM_ID", "D");
    ds.setValue("ITEM_NAME", "新規");
    ds.post();
    ds.edit();
    ds.setValue("QTY", 7);
    ds.post();
    EXPECT_EQ(ds.rowStatus(ds.currentRow()), RowStatus::Inserted);
    // E is appended and then deleted before the apply, so it never reaches the table.
    ds.append();
    ds.setValue("ITEM_ID", "E");
    ds.post();
    ds.deleteRow();

    // Writes the pending rows to T_ITEM by ITEM_ID, matching original values too. On success the
    // change log empties, and row 2, now D, is Unchanged.
    const ApplyResult result = ds.applyUpdates(db.connection, {"T_ITEM", {"ITEM_ID"}, ApplyMode::KeyAndOriginal});
    ASSERT_TRUE(result.ok()) << result.message.toStdString();
    EXPECT_FALSE(ds.hasChanges());
    EXPECT_EQ(ds.rowStatus(2), RowStatus::Unchanged);

    ClientDataset again;
    // A second dataset rereads the table: C and E are gone, D has a null price and QTY 7, and the
    // maker name in T_MAKER is untouched.
    open(again);
    EXPECT_EQ(column(again, "ITEM_ID"), QStringList({"A", "B", "D"}));
    EXPECT_EQ(column(again, "PRICE"), QStringList({"0.3", "12.5", "null"}));
    EXPECT_EQ(column(again, "QTY"), QStringList({"3", "null", "7"}));
    EXPECT_EQ(column(again, "ITEM_NAME"), QStringList({kCompany, "鋼材", "新規"}));
    EXPECT_EQ(read("SELECT MAKER_NAME FROM T_MAKER WHERE MAKER_ID = 'M1'"), "東邦建材");
}

TEST_F(DatasetTest, ALookUpFromTheSameTableIsNeitherWrittenNorCompared)
{
    ClientDataset ds;
    // NEXT_NAME comes from T_ITEM under alias N, the same table the apply writes, yet the apply
    // must not write it. Row B's name stays as it was.
    open(ds, "SELECT I.ITEM_ID, I.ITEM_NAME, I.QTY, N.ITEM_NAME AS NEXT_NAME "
             "FROM T_ITEM I LEFT JOIN T_ITEM N ON N.ITEM_ID = 'B' WHERE I.ITEM_ID = 'A'");
    ds.edit();
    ds.setValue("ITEM_NAME", "改名");
    ds.setValue("NEXT_NAME", "無視");
    ds.post();

    const ApplyResult result = ds.applyUpdates(db.connection, {"T_ITEM", {"ITEM_ID"}, ApplyMode::KeyAndOriginal});
    ASSERT_TRUE(result.ok()) << result.message.toStdString();
    EXPECT_EQ(read("SELECT ITEM_NAME FROM T_ITEM WHERE ITEM_ID = 'A'"), "改名");
    EXPECT_EQ(read("SELECT ITEM_NAME FROM T_ITEM WHERE ITEM_ID = 'B'"), "鋼材");
}

TEST_F(DatasetTest, FailedApplyRollsBackEverythingAndKeepsTheChanges)
{
    ClientDataset ds;
    open(ds);
    // Deleting A and appending a second B leaves two pending changes, and the insert collides with
    // the primary key.
    ds.deleteRow();
    ds.append();
    ds.setValue("ITEM_ID", "B");
    ds.post();

    // A server error, not a conflict: code holds the unique-key status and the message names the
    // table. Both changes stay pending, and the already-run delete of A is undone with the rest.
    const ApplyResult result = ds.applyUpdates(db.connection, {"T_ITEM", {"ITEM_ID"}, ApplyMode::KeyAndOriginal});
    EXPECT_EQ(result.failedRows, 1);
    EXPECT_FALSE(result.conflict);
    EXPECT_EQ(result.code, isc_unique_key_violation);
    EXPECT_TRUE(result.message.contains("T_ITEM")) << result.message.toStdString();
    EXPECT_EQ(ds.changeCount(), 2);
    EXPECT_EQ(read("SELECT COUNT(*) FROM T_ITEM WHERE ITEM_ID = 'A'"), 1) << "the delete was rolled back";
}

// Another client changes or deletes row A after we read it, then we write
// our own change to it.
TEST_F(DatasetTest, ChangesMeanwhileAreConflictsByOriginalValuesAndOverwrittenByKey)
{
    enum class Ours { Update, Delete };
    enum class Theirs { Nothing, Update, Rename, Delete };
    // Each case pairs our pending change with what the other client commits before our apply, plus
    // the conflict result the apply must report.
    const struct {
        const char* label;
        Ours ours;
        Theirs theirs;
        ApplyMode mode;
        bool conflict;
    } cases[] = {
        {"untouched row matches its text, double and null", Ours::Update, Theirs::Nothing, ApplyMode::KeyAndOriginal, false},
        {"changed meanwhile", Ours::Update, Theirs::Update, ApplyMode::KeyAndOriginal, true},
        {"renamed to a look-alike NEC character", Ours::Update, Theirs::Rename, ApplyMode::KeyAndOriginal, true},
        {"changed meanwhile, last writer wins", Ours::Update, Theirs::Update, ApplyMode::KeyOnly, false},
        {"deleted meanwhile", Ours::Update, Theirs::Delete, ApplyMode::KeyAndOriginal, true},
        {"deleted meanwhile, by key", Ours::Update, Theirs::Delete, ApplyMode::KeyOnly, true},
        {"our delete of an untouched row", Ours::Delete, Theirs::Nothing, ApplyMode::KeyAndOriginal, false},
        {"our delete of a row changed meanwhile", Ours::Delete, Theirs::Update, ApplyMode::KeyAndOriginal, true},
        {"our delete of a row changed meanwhile, by key", Ours::Delete, Theirs::Update, ApplyMode::KeyOnly, false},
    };
    // A second attachment to the same database plays the other client; its writes are committed
    // before our apply.
    Connection other = db.attachAgain();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Restores row A to its loaded values before each case, since earlier cases change or
        // delete it.
        write("UPDATE OR INSERT INTO T_ITEM VALUES (?, ?, ?, ?, ?)", {"A", kCompany, kAwkwardPrice, 3, QVariant()});
        ClientDataset ds;
        open(ds);
        if (c.ours == Ours::Update) {
            ds.edit();
            ds.setValue("QTY", 7);
            ds.post();
        } else {
            ds.deleteRow();
        }
        switch (c.theirs) {
        case Theirs::Nothing:
            break;
        case Theirs::Update:
            write("UPDATE T_ITEM SET QTY = 5 WHERE ITEM_ID = 'A'", {}, &other);
            break;
        case Theirs::Rename:
            write("UPDATE T_ITEM SET ITEM_NAME = ? WHERE ITEM_ID = 'A'", {QStringLiteral("①髙橋工務店")}, &other);
            break;
        case Theirs::Delete:
            write("DELETE FROM T_ITEM WHERE ITEM_ID = 'A'", {}, &other);
            break;
        }
        // Taken after the other client's change, so a conflict can be shown to leave the table
        // exactly as it was.
        const QString tableBefore = storedA();

        // KeyOnly matches the row by ITEM_ID alone, so another client's update is overwritten, but
        // a row deleted meanwhile is still a conflict. KeyAndOriginal also needs every original
        // value to match, including the inexact double and the null MAKER_ID.
        const ApplyResult result = ds.applyUpdates(db.connection, {"T_ITEM", {"ITEM_ID"}, c.mode});

        const QVariant qty = read("SELECT QTY FROM T_ITEM WHERE ITEM_ID = 'A'");
        EXPECT_EQ(result.conflict, c.conflict);
        // A conflict carries status code 0 and keeps the one pending change.
        if (c.conflict) {
            EXPECT_EQ(result.failedRows, 1);
            EXPECT_EQ(result.message, "登録が競合しました。");
            EXPECT_EQ(result.code, 0);
            EXPECT_EQ(ds.changeCount(), 1) << "the pending change stays";
            EXPECT_EQ(storedA(), tableBefore);
        } else {
            EXPECT_TRUE(result.ok()) << result.message.toStdString();
            EXPECT_FALSE(ds.hasChanges());
            // After our successful delete row A no longer exists, so QTY reads back invalid.
            if (c.ours == Ours::Update)
                EXPECT_EQ(qty, 7);
            else
                EXPECT_FALSE(qty.isValid());
        }
    }
}

TEST_F(DatasetTest, RollbackToSavePointRestoresValuesAndRowsAtTheirPlaces)
{
    ClientDataset ds;
    open(ds);
    int resets = 0;
    // Counts layout resets, so the test can check that rollbackTo refreshes views with a single
    // reset.
    QObject::connect(&ds, &ClientDataset::layoutReset, [&] { ++resets; });
    ds.edit();
    ds.setValue("ITEM_NAME", "一");
    ds.post();
    // The save point is the change count at this moment, 1 after the first post, and rollbackTo
    // brings the count back to it.
    const int savePoint = ds.savePoint();

    ds.edit();
    ds.setValue("ITEM_NAME", "二");
    ds.post();
    // Deleting B, inserting X in its place and appending Y gives A, X, C, Y. The rollback puts B
    // back at row 1, removes X and Y, and returns A's name to its value at the save point.
    ds.setCurrentRow(1);
    ds.deleteRow();
    ds.insert();
    ds.setValue("ITEM_ID", "X");
    ds.post();
    ds.append();
    ds.setValue("ITEM_ID", "Y");
    ds.post();
    ASSERT_EQ(column(ds, "ITEM_ID"), QStringList({"A", "X", "C", "Y"}));

    ds.rollbackTo(savePoint);
    EXPECT_EQ(column(ds, "ITEM_ID"), QStringList({"A", "B", "C"}));
    EXPECT_EQ(column(ds, "ITEM_NAME"), QStringList({"一", "鋼材", "木材"}));
    EXPECT_EQ(ds.changeCount(), savePoint);
    EXPECT_EQ(ds.rowStatus(0), RowStatus::Modified);
    EXPECT_EQ(ds.rowStatus(1), RowStatus::Unchanged);
    EXPECT_EQ(resets, 1);

    // Drops every pending change, including those made before the save point, and restores the
    // loaded text.
    ds.cancelUpdates();
    EXPECT_EQ(ds.valueAt(0, ds.field("ITEM_NAME")), kCompany);
    EXPECT_EQ(ds.rowStatus(0), RowStatus::Unchanged);
    EXPECT_FALSE(ds.hasChanges());
}

TEST_F(DatasetTest, FilterSortAndLocateWorkOnTheLoadedRows)
{
    // D has a null price and E a null name, so the tests can see where nulls sort.
    write("INSERT INTO T_ITEM VALUES (?, ?, ?, ?, ?)", {"D", "合板", QVariant(), 1, QVariant()});
    write("INSERT INTO T_ITEM VALUES (?, ?, ?, ?, ?)", {"E", QVariant(), 10.0, 1, QVariant()});
    ClientDataset ds;
    open(ds);
    const int price = ds.field("PRICE");
    ds.setCurrentRow(2);

    // Ascending by PRICE puts D's null first, then 0.3 and 9.5, then B and E tied at 10 in their
    // loaded order, so the sort is stable. The current row follows C rather than staying at
    // position 2.
    ds.sort({{price}});
    EXPECT_EQ(column(ds, "ITEM_ID"), QStringList({"D", "A", "C", "B", "E"})) << "nulls first, by value, stable";
    EXPECT_EQ(ds.valueAt(ds.currentRow(), 0), "C") << "the current row stays current";
    // Descending puts nulls last but keeps the tied rows B before E.
    ds.sort({{price, true}});
    EXPECT_EQ(column(ds, "ITEM_ID"), QStringList({"B", "E", "C", "A", "D"}));
    // Keys combine: ITEM_NAME ascending puts E's null name first, and ITEM_ID descending is the
    // second key.
    ds.sort({{ds.field("ITEM_NAME")}, {0, true}});
    EXPECT_EQ(column(ds, "ITEM_ID"), QStringList({"E", "A", "D", "C", "B"}));

    // Only E and B pass, still in sorted order. locate searches only the visible rows, so it finds
    // no C and makes B, at visible row 1, current.
    ds.setFilter([price](const RowView& row) { return row.value(price).value<Money>() >= Money::fromInt(10); });
    EXPECT_EQ(column(ds, "ITEM_ID"), QStringList({"E", "B"}));
    EXPECT_FALSE(ds.locate("ITEM_ID", "C")) << "filtered out";
    EXPECT_TRUE(ds.locate("ITEM_ID", "B"));
    EXPECT_EQ(ds.currentRow(), 1);
    // Clearing the filter shows all five rows and keeps B current. locate also matches a Money
    // value.
    ds.clearFilter();
    EXPECT_EQ(ds.rowCount(), 5);
    EXPECT_EQ(ds.valueAt(ds.currentRow(), 0), "B");
    EXPECT_TRUE(ds.locate("PRICE", money("9.5")));
    EXPECT_EQ(ds.valueAt(ds.currentRow(), 0), "C");
}

TEST_F(DatasetTest, DisabledControlsResetViewsOnceWhenEnabledAgain)
{
    ClientDataset ds;
    open(ds);
    std::vector<QString> seen;
    QObject::connect(&ds, &ClientDataset::rowsInserted, [&](int first, int) { seen.push_back(QStringLiteral("inserted %1").arg(first)); });
    QObject::connect(&ds, &ClientDataset::rowsRemoved, [&](int first, int) { seen.push_back(QStringLiteral("removed %1").arg(first)); });
    QObject::connect(&ds, &ClientDataset::rowChanged, [&](int row) { seen.push_back(QStringLiteral("changed %1").arg(row)); });
    QObject::connect(&ds, &ClientDataset::layoutReset, [&] { seen.push_back(QStringLiteral("reset")); });

    // With controls enabled, append signals an insert at row 3 and cancel signals its removal.
    ds.append();
    ds.cancel();
    EXPECT_EQ(seen, std::vector<QString>({"inserted 3", "removed 3"}));

    seen.clear();
    // disableControls nests, so two calls need two enableControls. While disabled, no row signal
    // is sent at all.
    ds.disableControls();
    ds.disableControls();
    ds.append();
    ds.setValue("ITEM_ID", "Z");
    ds.post();
    ds.setCurrentRow(0);
    ds.deleteRow();
    ds.enableControls();
    EXPECT_TRUE(seen.empty());
    // Only the matching last enableControls emits, and it sends a single layoutReset instead of
    // the missed row signals.
    ds.enableControls();
    EXPECT_EQ(seen, std::vector<QString>({"reset"}));
}

}  // namespace
}  // namespace molvik
