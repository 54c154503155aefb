/*
 * Tests FormatList and FormatRecord against a new database that has been upgraded with its default
 * formats, with an empty file created at every XLS_PATH so each template exists. Each test drives
 * the list (load, choose, move, delete, relocate) or a record (open, append, copy, preset,
 * refusal). It then reads T_FORMAT back through the column helper, which opens its own
 * transaction, so each check sees what the database holds and not the dataset's rows. The
 * format_text helpers are checked next to the calls whose results they format.
 */
#include "output/formats.h"

#include "db/firebird.h"
#include "db/schema.h"
#include "db/upgrade.h"
#include "testsupport/temp_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace molvik {
namespace {

// The mark that T_FORMAT's flag columns hold for "on"; selectedIds matches the same literal in
// SQL.
const QString kOn = QStringLiteral("○");

// A new database with its default formats, each template present as a file.
class FormatsTest : public ::testing::Test {
protected:
    // The order matters. The base tables must exist before the upgrade can add the default
    // formats, and the excel folder must exist before the XLS_PATH files can be created in it.
    void SetUp() override
    {
        createBaseTables(db.connection);
        const UpgradeResult result =
            SchemaUpgrade(db.connection, {QString(), folder.filePath(QStringLiteral("excel"))}).UpgradeSchema();
        // An ASSERT in SetUp ends the test before its body runs, and the upgrade's own message is
        // shown.
        ASSERT_TRUE(result.ok) << result.message.toStdString();
        // QFile cannot create a file in a missing folder, so the folder is made before the loop
        // opens each path for writing.
        QDir().mkpath(folder.filePath(QStringLiteral("excel")));
        for (const QVariant& path : column(QStringLiteral("SELECT XLS_PATH FROM T_FORMAT")))
            touch(path.toString());
    }

    // Opening for writing creates an empty file, or empties one that is already there. A failing
    // ASSERT here returns only from touch, not from the test that called it.
    static void touch(const QString& path)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // Collects the first column of every row in order. The transaction ends when the function
    // returns, so each call reads the current state.
    QVariantList column(const QString& sql)
    {
        Transaction transaction(db.connection);
        Statement statement(transaction, sql);
        statement.open();
        QVariantList values;
        while (statement.fetch())
            values << statement.value(0);
        return values;
    }

    // The test database selects two formats, so this is not always one id.
    QVariantList selectedIds() { return column(QStringLiteral("SELECT FORMAT_ID FROM T_FORMAT WHERE SELECT_FLG = '○'")); }
    // Gives the order the list shows. SORT_ID comes first, and FORMAT_ID breaks ties between equal
    // SORT_IDs.
    QVariantList listedIds() { return column(QStringLiteral("SELECT FORMAT_ID FROM T_FORMAT ORDER BY SORT_ID, FORMAT_ID")); }

    test::TempDatabase db;
    QTemporaryDir folder;
};

// A new database has two selected formats. A copy of the current one keeps its flag, so three are
// selected. Choosing the copy must then clear every other flag and leave the copy as the only
// selected format.
TEST_F(FormatsTest, ChoosingLeavesExactlyOneSelectedFormatAlsoAfterACopyOfTheSelectedOne)
{
    FormatList list(db.connection);
    list.load();
    EXPECT_EQ(selectedIds().size(), 2) << "a new database selects two";
    const int selected = list.currentFormatId();
    // The format that is current after load is one of the selected ones.
    EXPECT_EQ(list.dataset().value(QStringLiteral("SELECT_FLG")).toString(), kOn);

    FormatRecord copy(db.connection);
    // The record is opened on id 0, as the editor does in New mode. append then adds the row that
    // copyFrom fills from the list's current row.
    copy.open(0);
    copy.dataset().append();
    copy.copyFrom(list.dataset(), list.dataset().currentRow());
    copy.dataset().post();
    // applyUpdates writes the appended row. Only after this is FORMAT_ID read and compared with
    // SORT_ID.
    ASSERT_TRUE(copy.dataset().applyUpdates(db.connection, FormatRecord::applyTarget()).ok());
    const int copiedId = copy.dataset().value(QStringLiteral("FORMAT_ID")).toInt();
    EXPECT_EQ(copy.dataset().value(QStringLiteral("SORT_ID")).toInt(), copiedId);
    EXPECT_EQ(copy.dataset().value(QStringLiteral("FORMAT_NAME")).toString(),
              QStringLiteral("（コピー） ") + list.currentName());
    EXPECT_EQ(selectedIds().size(), 3) << "the copy keeps the source's SELECT_FLG";

    // The list is reloaded so that its dataset holds the copy; moveToFormat can only find rows
    // that were loaded.
    list.load();
    ASSERT_TRUE(list.moveToFormat(copiedId));
    EXPECT_EQ(list.chooseCurrent(), FormatList::ChooseOutcome::Chosen);
    EXPECT_EQ(selectedIds(), QVariantList{copiedId});
    EXPECT_EQ(list.currentFormatId(), copiedId);
    EXPECT_NE(selected, copiedId);
}

// The current format's template is moved into another folder, and a second file is placed next to
// it. Choosing must then refuse and change no selection. Pointing the list at that folder reports
// 2 updated formats, keeps the same format current, and makes choosing succeed again.
TEST_F(FormatsTest, AFormatWhoseTemplateIsGoneIsNotChosenUntilItsFolderIsPointedAt)
{
    FormatList list(db.connection);
    list.load();
    const QString moved = folder.filePath(QStringLiteral("moved"));
    QDir().mkpath(moved);
    const QString path = list.currentTemplatePath();
    ASSERT_TRUE(QFile::rename(path, QDir(moved).filePath(QFileInfo(path).fileName())));
    // This second file is the other match in the new folder; with the moved file it makes the
    // count of 2 expected below.
    touch(QDir(moved).filePath(QStringLiteral("見積書_横.xlsx")));

    EXPECT_EQ(list.chooseCurrent(), FormatList::ChooseOutcome::TemplateMissing);
    // A refused choice leaves both default selections as they were.
    EXPECT_EQ(selectedIds().size(), 2);

    const int current = list.currentFormatId();
    const FormatList::Relocation result = list.relocateTemplates(moved);
    EXPECT_EQ(result.updated, 2);
    EXPECT_FALSE(result.failed);
    EXPECT_EQ(list.currentFormatId(), current);
    EXPECT_EQ(format_text::relocatedMessage(result.updated), QStringLiteral("2 件更新しました。"));
    EXPECT_EQ(list.chooseCurrent(), FormatList::ChooseOutcome::Chosen);
}

// The first row cannot move up and the last cannot move down, and neither refusal changes the
// stored order. Moving row 1 up swaps it with row 0, and the current row follows the moved format.
// Moving it down again restores the first order.
TEST_F(FormatsTest, MovingExchangesPlacesAndStopsAtTheEnds)
{
    FormatList list(db.connection);
    list.load();
    const QVariantList before = listedIds();

    list.dataset().setCurrentRow(0);
    EXPECT_EQ(list.move(FormatList::Direction::Up), FormatList::MoveOutcome::Refused);
    list.dataset().setCurrentRow(list.dataset().rowCount() - 1);
    EXPECT_EQ(list.move(FormatList::Direction::Down), FormatList::MoveOutcome::Refused);
    EXPECT_EQ(listedIds(), before);

    list.dataset().setCurrentRow(1);
    EXPECT_EQ(list.move(FormatList::Direction::Up), FormatList::MoveOutcome::Moved);
    QVariantList expected = before;
    expected.swapItemsAt(0, 1);
    EXPECT_EQ(listedIds(), expected);
    // The moved format stays current; it is now at row 0.
    EXPECT_EQ(list.currentFormatId(), before[1].toInt());
    EXPECT_EQ(list.dataset().currentRow(), 0);

    EXPECT_EQ(list.move(FormatList::Direction::Down), FormatList::MoveOutcome::Moved);
    EXPECT_EQ(listedIds(), before);
}

// After a successful choice exactly one format is selected. Deleting it must not select another
// one. 13 rows remain, so the new database holds 14 formats.
TEST_F(FormatsTest, DeletingTheSelectedFormatLeavesNoneSelected)
{
    FormatList list(db.connection);
    list.load();
    ASSERT_EQ(list.chooseCurrent(), FormatList::ChooseOutcome::Chosen);
    const QString name = list.currentName();
    EXPECT_EQ(format_text::deleteQuestion(name), name + QStringLiteral(" を削除してよろしいですか？"));
    EXPECT_TRUE(list.deleteCurrent());
    EXPECT_TRUE(selectedIds().isEmpty());
    EXPECT_EQ(listedIds().size(), 13);
}

// One editor case. It sets one field to a value, with the cover flag on or off, and gives the
// refusal message and the focused field it expects.
struct RefusalCase {
    const char* field;
    QVariant value;
    bool coverOn;
    const char* message;  // empty: saving is allowed
    const char* focused;
};

// Each case starts from a freshly opened record of the current format, which passes, and breaks
// one field. A name made only of a full-width and an ordinary space counts as empty. With the
// cover flag off, a cover heading row count of 0 is allowed. The layout-2 row fields are refused
// at -1 and 0 whatever the cover flag is.
TEST_F(FormatsTest, TheEditorRefusesInItsOrder)
{
    const RefusalCase cases[] = {
        {"FORMAT_NAME", QStringLiteral("　 "), true, "書式名を入力して下さい。", "FORMAT_NAME"},
        {"XLS_PATH", QStringLiteral("/nowhere/見積書.xlsx"), true, "テンプレートファイルが見つかりません。", "XLS_PATH"},
        {"DTL_START_ROW1", 0, true, "見出し行数を入力してください。", "DTL_START_ROW1"},
        {"UCHIWAKE_ROW_COUNT1", QVariant(), true, "1ページの行数を入力してください。", "UCHIWAKE_ROW_COUNT1"},
        {"DTL_START_ROW1", 0, false, "", ""},
        {"DTL_START_ROW2", -1, false, "見出し行数を入力してください。", "DTL_START_ROW2"},
        {"UCHIWAKE_ROW_COUNT2", 0, false, "1ページの行数を入力してください。", "UCHIWAKE_ROW_COUNT2"},
    };
    FormatList list(db.connection);
    list.load();   // 見積書　縦: the cover carries detail
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.field);
        FormatRecord record(db.connection);
        record.open(list.currentFormatId());
        record.dataset().edit();
        // The record is checked before any change, so a refusal after the two setValue calls comes
        // from them.
        EXPECT_FALSE(record.refusal().has_value());
        // The cover flag is written as "○" or null, the same two values the editor's check box
        // leaves after saving.
        record.dataset().setValue(QStringLiteral("DTL_ON_HYOSHI_FLG"), c.coverOn ? QVariant(kOn) : QVariant());
        record.dataset().setValue(QLatin1String(c.field), c.value);
        const std::optional<FormatRefusal> refusal = record.refusal();
        // An empty message marks a case where saving must be allowed.
        if (!*c.message) {
            EXPECT_FALSE(refusal.has_value());
            continue;
        }
        ASSERT_TRUE(refusal.has_value());
        EXPECT_EQ(refusal->message, QString::fromUtf8(c.message));
        EXPECT_EQ(refusal->field, QLatin1String(c.focused));
    }
}

// presetNew gives an id above every stored FORMAT_ID and a SORT_ID equal to it. It also sets
// column defaults (KOMOKU_COL2 2, TEKIYO_COL1 8), UCHIWAKE_ROW_COUNT2 30, M_KEI_FLG on,
// NET_KEI1_FLG null, and the printed levels AllButHidden.
TEST_F(FormatsTest, ANewFormatTakesTheNextIdAndTheLandscapeDefaults)
{
    FormatRecord record(db.connection);
    record.open(0);
    record.dataset().append();
    record.presetNew();
    const int id = record.dataset().value(QStringLiteral("FORMAT_ID")).toInt();
    // The appended row is not posted, so MAX reads only the stored formats.
    EXPECT_GT(id, column(QStringLiteral("SELECT MAX(FORMAT_ID) FROM T_FORMAT")).first().toInt());
    EXPECT_EQ(record.dataset().value(QStringLiteral("SORT_ID")).toInt(), id);
    EXPECT_EQ(record.dataset().value(QStringLiteral("KOMOKU_COL2")).toInt(), 2);
    EXPECT_EQ(record.dataset().value(QStringLiteral("TEKIYO_COL1")).toInt(), 8);
    EXPECT_EQ(record.dataset().value(QStringLiteral("UCHIWAKE_ROW_COUNT2")).toInt(), 30);
    EXPECT_EQ(record.dataset().value(QStringLiteral("M_KEI_FLG")).toString(), kOn);
    EXPECT_TRUE(record.dataset().value(QStringLiteral("NET_KEI1_FLG")).isNull());
    EXPECT_EQ(record.printedLevels(), PrintedLevels::AllButHidden);
}

// The choices start with the predefined formats and end with stored values that are not among
// them. The default formats store only predefined SuFormat values, so that list has exactly the 4
// predefined entries. A custom TankaDecimalFormat stored in format 12 comes after its six
// predefined entries, as the seventh and last choice.
TEST_F(FormatsTest, AStoredNumberFormatIsOfferedAfterThePredefinedOnes)
{
    const QStringList su = FormatRecord::numberFormatChoices(db.connection, NumberFormatField::SuFormat);
    EXPECT_EQ(su.mid(0, 4), (QStringList{QStringLiteral("#,###;[赤]-#,###"), QStringLiteral("#,###\" \";[赤]-#,###\" \""),
                                         QStringLiteral("#,###\"     \";[赤]-#,###\"     \""),
                                         QStringLiteral("#,###\"      \";[赤]-#,###\"      \"")}));
    EXPECT_EQ(su.size(), 4) << "the default formats store predefined values only";

    // Written in its own committed transaction, so the static numberFormatChoices reads it through
    // the connection.
    executeInOwnTransaction(db.connection, QStringLiteral("UPDATE T_FORMAT SET TANKA_DECIMAL_FORMAT = ? WHERE FORMAT_ID = 12"),
                            {QStringLiteral("#,##0.0\"円\"")});
    const QStringList tanka = FormatRecord::numberFormatChoices(db.connection, NumberFormatField::TankaDecimalFormat);
    EXPECT_EQ(tanka.first(), QStringLiteral("#,##0.##;[赤]-#,##0.##"));
    EXPECT_EQ(tanka[3], QStringLiteral("#,##0.##\" \";[赤]-#,##0.##\" \""));
    // mid(6) holding a single item shows that the stored value is offered once, after exactly six
    // predefined entries.
    EXPECT_EQ(tanka.mid(6), QStringList{QStringLiteral("#,##0.0\"円\"")});
}

}  // namespace
}  // namespace molvik
