/*
 * Tests DatasetModel, the item model over a ClientDataset. The tests cover display and edit text
 * by each grid column's formats, typed text parsed by field type, messages for unreadable input
 * and refused posts, which columns are editable, and the signals it emits as dataset rows change.
 * The fixture builds a seven-field dataset with a computed AMOUNT and two rows. It then merges the
 * change log, so each test starts without pending changes.
 */
#include "db/dataset_model.h"

#include "common/money.h"
#include "db/dataset.h"

#include <QAbstractItemModelTester>
#include <QDate>
#include <QSignalSpy>
#include <QSize>

#include <gtest/gtest.h>

namespace molvik {
namespace {

// Grid column positions, in the same order as the fields; gridColumns fills its vector by these
// indexes.
enum Col { ColId, ColName, ColPrice, ColQty, ColDate, ColAmount, ColMemo };

// Dereferences the parse result, so only readable amounts may be passed.
Money money(const char* text)
{
    return *Money::parse(QString::fromUtf8(text));
}

class DatasetModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dataset.createDataset({
            {QStringLiteral("ID"), FieldType::Integer},
            {QStringLiteral("NAME"), FieldType::Text},
            {QStringLiteral("PRICE"), FieldType::Money},
            {QStringLiteral("QTY"), FieldType::Money},
            {QStringLiteral("MITSU_DATE"), FieldType::Date},
            {QStringLiteral("AMOUNT"), FieldType::Money, {}, {}, 0, true},
            {QStringLiteral("MEMO"), FieldType::Text},
        });
        // Computes AMOUNT = PRICE + QTY from the row values: 1234567.5 + 1.5 = 1234569 for the
        // first row.
        dataset.calcFields = [](const ClientDataset& ds, QVariantList& values) {
            const Money price = values[ds.field(QStringLiteral("PRICE"))].value<Money>();
            const Money qty = values[ds.field(QStringLiteral("QTY"))].value<Money>();
            values[ds.field(QStringLiteral("AMOUNT"))] = QVariant::fromValue(price + qty);
        };
        addRow(1, QStringLiteral("㈱髙橋工務店"), money("1234567.5"), money("1.5"), QDate(2024, 4, 1));
        addRow(2, QStringLiteral("山田"), money("-1234.5"), Money(), QDate());
        // Takes the two appended rows out of the change log, so hasChanges starts false.
        dataset.mergeChangeLog();
    }

    // A null Money or an invalid date is stored as a null variant, which the grid shows as empty
    // text.
    void addRow(qlonglong id, const QString& name, Money price, Money qty, QDate date)
    {
        dataset.append();
        dataset.setValue(QStringLiteral("ID"), id);
        dataset.setValue(QStringLiteral("NAME"), name);
        dataset.setValue(QStringLiteral("PRICE"), price.isNull() ? QVariant() : QVariant::fromValue(price));
        dataset.setValue(QStringLiteral("QTY"), qty.isNull() ? QVariant() : QVariant::fromValue(qty));
        dataset.setValue(QStringLiteral("MITSU_DATE"), date.isValid() ? QVariant(date) : QVariant());
        dataset.post();
    }

    // Each column gives field, header and width, then an optional display format and edit format.
    // ColName sets its own alignment and ColMemo is read-only.
    std::vector<GridColumn> gridColumns() const
    {
        std::vector<GridColumn> columns(7);
        columns[ColId] = {QStringLiteral("ID"), QStringLiteral("No"), 40};
        columns[ColName] = {QStringLiteral("NAME"), QStringLiteral("顧客名\n(正式)"), 160};
        columns[ColName].alignment = Qt::AlignHCenter;
        // Display ",0" rounds to whole units with separators, and edit "0.####" keeps up to four
        // decimals: 1234567.5 shows as "1,234,568" and edits as "1234567.5".
        columns[ColPrice] = {QStringLiteral("PRICE"), QStringLiteral("単価"), 80, QStringLiteral(",0"), QStringLiteral("0.####")};
        columns[ColQty] = {QStringLiteral("QTY"), QStringLiteral("数量"), 60, QStringLiteral(",0.##")};
        columns[ColDate] = {QStringLiteral("MITSU_DATE"), QStringLiteral("見積日"), 80};
        columns[ColAmount] = {QStringLiteral("AMOUNT"), QStringLiteral("金額"), 90, QStringLiteral(",0.####")};
        columns[ColMemo] = {QStringLiteral("MEMO"), QStringLiteral("備考"), 100};
        columns[ColMemo].readOnly = true;
        return columns;
    }

    ClientDataset dataset;
};

TEST_F(DatasetModelTest, ShowsValuesInTheColumnsFormats)
{
    DatasetModel model(dataset, gridColumns());
    ASSERT_EQ(model.rowCount(), 2);
    ASSERT_EQ(model.columnCount(), 7);

    struct Case {
        int row;
        int column;
        QString display;
        QString edit;
        Qt::Alignment alignment;
    };
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    // Numbers align right and text and dates align left, unless a column sets its own alignment as
    // ColName does.
    const Case cases[] = {
        {0, ColId, "1", "1", right},
        {0, ColName, "㈱髙橋工務店", "㈱髙橋工務店", Qt::AlignHCenter | Qt::AlignVCenter},
        {0, ColPrice, "1,234,568", "1234567.5", right},
        {1, ColPrice, "-1,235", "-1234.5", right},
        {0, ColQty, "1.5", "1.5", right},
        {1, ColQty, "", "", right},
        {0, ColDate, "2024/04/01", "2024/04/01", left},
        {1, ColDate, "", "", left},
        {0, ColAmount, "1,234,569", "1234569", right},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " column " << c.column);
        const QModelIndex index = model.index(c.row, c.column);
        EXPECT_EQ(index.data(Qt::DisplayRole).toString(), c.display);
        EXPECT_EQ(index.data(Qt::EditRole).toString(), c.edit);
        EXPECT_EQ(Qt::Alignment::fromInt(index.data(Qt::TextAlignmentRole).toInt()), c.alignment);
    }
    // RawValueRole gives the field's stored value, unrounded.
    EXPECT_EQ(model.index(0, ColPrice).data(DatasetModel::RawValueRole).value<Money>(), money("1234567.5"));

    EXPECT_EQ(model.headerData(ColName, Qt::Horizontal).toString(), QStringLiteral("顧客名\n(正式)"));
    // The column width is reported as the width of the header's size hint.
    EXPECT_EQ(model.headerData(ColName, Qt::Horizontal, Qt::SizeHintRole).toSize().width(), 160);
}

TEST_F(DatasetModelTest, TypedTextIsReadByTheFieldsType)
{
    struct Case {
        int column;
        QString typed;
        QVariant stored;   // invalid: cleared
    };
    // Each text is typed into row 1. Numbers drop separators and surrounding spaces, a date
    // without a year takes the current year, text keeps its spaces, and empty input clears the
    // field.
    const Case cases[] = {
        {ColPrice, " 2,000.25 ", QVariant::fromValue(money("2000.25"))},
        {ColQty, "-3", QVariant::fromValue(money("-3"))},
        {ColId, "1,200", qlonglong(1200)},
        {ColDate, "2024/5/6", QDate(2024, 5, 6)},
        {ColDate, "12/31", QDate(QDate::currentDate().year(), 12, 31)},
        {ColName, " 佐藤 ", QStringLiteral(" 佐藤 ")},
        {ColName, "", QVariant()},
        {ColPrice, "", QVariant()},
    };
    DatasetModel model(dataset, gridColumns());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        const QModelIndex index = model.index(1, c.column);
        // setData starts an edit and makes row 1 current; the post after each case closes it, so
        // the next case opens a fresh edit.
        ASSERT_TRUE(model.setData(index, c.typed)) << model.lastError().toStdString();
        EXPECT_TRUE(model.lastError().isEmpty());
        EXPECT_EQ(dataset.currentRow(), 1);
        EXPECT_EQ(dataset.state(), DatasetState::Edit);
        EXPECT_EQ(index.data(DatasetModel::RawValueRole), c.stored);
        EXPECT_FALSE(changed.isEmpty());
        dataset.post();
        EXPECT_EQ(dataset.valueAt(1, dataset.field(model.columns()[c.column].field)), c.stored);
    }
    // The posted edits remain in the change log, since nothing merged or applied them.
    EXPECT_TRUE(dataset.hasChanges());
}

TEST_F(DatasetModelTest, UnreadableTextIsRefusedWithAMessage)
{
    struct Case {
        int column;
        QString typed;
        QString message;
    };
    // A price with five decimals gets the same message as letters, while an integer field answers
    // a decimal with its own integer message.
    const Case cases[] = {
        {ColPrice, "abc", "数値を入力してください。"},
        {ColPrice, "1.23456", "数値を入力してください。"},
        {ColId, "x1", "数値を入力してください。"},
        {ColId, "1.5", "整数を入力してください。"},
        {ColDate, "2024/13/01", "日付を入力してください。"},
        {ColDate, "昨日", "日付を入力してください。"},
    };
    DatasetModel model(dataset, gridColumns());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const QModelIndex index = model.index(0, c.column);
        const QVariant before = index.data(DatasetModel::RawValueRole);
        EXPECT_FALSE(model.setData(index, c.typed));
        EXPECT_EQ(model.lastError(), c.message);
        // A refused value leaves the stored value as it was.
        EXPECT_EQ(index.data(DatasetModel::RawValueRole), before);
    }
    // No refused entry reached the change log.
    EXPECT_FALSE(dataset.hasChanges());
}

TEST_F(DatasetModelTest, HookErrorsAreKeptAsTheMessage)
{
    DatasetModel model(dataset, gridColumns());
    const QString refusal = QStringLiteral("単価が不正です。");
    // The hook throws on every post.
    dataset.beforePost = [&](ClientDataset&) { throw Error(refusal); };

    // This first setData only opens an edit, so it succeeds despite the hook.
    ASSERT_TRUE(model.setData(model.index(0, ColPrice), QStringLiteral("10")));
    // Moving to another row posts the pending edit, which the hook refuses.
    EXPECT_FALSE(model.setData(model.index(1, ColPrice), QStringLiteral("20")));
    EXPECT_EQ(model.lastError(), refusal);
    // Row 1 keeps its old value because the failed post stopped the model before it edited that
    // row.
    EXPECT_EQ(model.index(1, ColPrice).data(DatasetModel::RawValueRole).value<Money>(), money("-1234.5"));
}

TEST_F(DatasetModelTest, ReadOnlyAndComputedColumnsAreNotEditable)
{
    DatasetModel model(dataset, gridColumns());
    EXPECT_TRUE(model.flags(model.index(0, ColPrice)) & Qt::ItemIsEditable);
    // AMOUNT is computed and MEMO is read-only. Both stay selectable, and setData on them is
    // refused without opening an edit, as the Browse state after the loop shows.
    for (int column : {ColAmount, ColMemo}) {
        const QModelIndex index = model.index(0, column);
        EXPECT_FALSE(model.flags(index) & Qt::ItemIsEditable) << column;
        EXPECT_TRUE(model.flags(index) & Qt::ItemIsSelectable) << column;
        EXPECT_FALSE(model.setData(index, QStringLiteral("5"))) << column;
    }
    EXPECT_EQ(dataset.state(), DatasetState::Browse);
}

// Collects warnings and worse, including what QAbstractItemModelTester reports about model rule
// breaches in Warning mode.
QStringList modelWarnings;

void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        modelWarnings << message;
}

TEST_F(DatasetModelTest, FollowsTheDatasetsRowChanges)
{
    DatasetModel model(dataset, gridColumns());
    modelWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    // Warning mode makes the tester log instead of failing, so its findings land in modelWarnings
    // and are checked at the end.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    dataset.setCurrentRow(0);
    // insert at row 0 adds a row before the current one, so rowsInserted starts at 0 and the
    // former first row moves to 1. cancel then removes the new row again.
    dataset.insert();
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 0);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.index(1, ColName).data().toString(), QStringLiteral("㈱髙橋工務店"));
    dataset.cancel();
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed[0][1].toInt(), 0);
    EXPECT_EQ(model.index(0, ColName).data().toString(), QStringLiteral("㈱髙橋工務店"));

    // After the cancel, the third row takes the count back to 3, and its AMOUNT comes from
    // calcFields: 5 + 2 = 7.
    addRow(3, QStringLiteral("鈴木"), money("5"), money("2"), QDate(2024, 1, 2));
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.index(2, ColAmount).data().toString(), QStringLiteral("7"));

    changed.clear();
    dataset.setCurrentRow(1);
    dataset.edit();
    // Setting QTY to 4 recomputes row 1: -1234.5 + 4 = -1230.5, and dataChanged names that row.
    dataset.setValue(QStringLiteral("QTY"), QVariant::fromValue(money("4")));
    dataset.post();
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_EQ(changed.last()[0].value<QModelIndex>().row(), 1);
    EXPECT_EQ(model.index(1, ColAmount).data().toString(), QStringLiteral("-1,230.5"));

    dataset.setCurrentRow(0);
    // Deleting row 0 is the second removal signal and leaves the ID 2 row first.
    dataset.deleteRow();
    EXPECT_EQ(removed.size(), 2);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.index(0, ColName).data().toString(), QStringLiteral("山田"));

    // Sorting signals a model reset; with this flag the highest ID comes first, so ID 3 moves
    // ahead of ID 2.
    dataset.sort({{dataset.field(QStringLiteral("ID")), true}});
    EXPECT_FALSE(reset.isEmpty());
    EXPECT_EQ(model.index(0, ColName).data().toString(), QStringLiteral("鈴木"));

    reset.clear();
    // The filter keeps only ID 2, leaving one row, and again signals a reset.
    dataset.setFilter([](const RowView& row) { return row.value(QStringLiteral("ID")).toLongLong() == 2; });
    EXPECT_FALSE(reset.isEmpty());
    EXPECT_EQ(model.rowCount(), 1);

    // Restores the previous handler before asserting, so no later output is collected.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(modelWarnings.isEmpty()) << modelWarnings.join(u'\n').toStdString();
}

}  // namespace
}  // namespace molvik
