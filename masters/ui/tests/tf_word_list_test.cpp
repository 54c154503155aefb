/*
 * Tests the word pick lists (TF_komoku_list, TF_tani_list) and the TF_word_sub entry dialog
 * against a fresh temporary database for each test. The fixture seeds rows in a given order and
 * reads results back two ways: storedItems from the table, and shownWords from the grid's dataset.
 * Comparing both shows that an action changed the database and the loaded list together. The
 * AnsweringPrompter records every message shown and supplies the yes/no answer.
 * test::ModalAnswerer runs a script inside a dialog that the list opens modally.
 */
#include "masters/ui/tf_word_list.h"
#include "masters/ui/tf_word_sub.h"

#include "settings/settings_record.h"
#include "settings/settings_store.h"
#include "kit/ui/tests/modal_answerer.h"
#include "common/money.h"
#include "kit/ui/data_grid.h"
#include "kit/ui/tests/answering_prompter.h"
#include "kit/ui/tests/typing.h"
#include "db/schema.h"
#include "testsupport/temp_database.h"
#include "testsupport/temp_env.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace molvik {
namespace {

using test::Shown;

// The error text expected when a save is refused; the duplicate-word case checks it word for word,
// including the CR/LF pairs.
const QString kSaveFailed = QStringLiteral("登録エラーが発生しました。\r\n\r\n※既に登録されていないか確認してください。");

class WordListTest : public ::testing::Test {
protected:
    // Runs before each test, so every test starts from empty base tables in its own database.
    void SetUp() override { createBaseTables(db.connection); }

    // Each word goes in by its own transaction with SORT_ID equal to its index plus one. For
    // example, {a, b, c} is stored as 1, 2, 3, and the ORDER BY SORT_ID reads give back that same
    // order. Table and column are spliced into the SQL as text, so only fixed names are passed.
    void insertWords(const QString& table, const QString& column, const QStringList& words)
    {
        for (int i = 0; i < words.size(); ++i)
            executeInOwnTransaction(db.connection,
                                    QStringLiteral("INSERT INTO %1 (%2, SORT_ID) VALUES (?, ?)").arg(table, column),
                                    {words[i], i + 1});
    }

    void insertItems(const QStringList& words)
    {
        insertWords(QStringLiteral("T_KOMOKU"), QStringLiteral("KOMOKU_NAME"), words);
    }

    // Returns column 0 of every fetched row, in fetch order; a query with no rows gives an empty
    // list.
    QVariantList stored(const QString& sql)
    {
        Transaction transaction(db.connection);
        Statement statement(transaction, sql);
        statement.open();
        QVariantList values;
        while (statement.fetch())
            values << statement.value(0);
        return values;
    }

    QStringList storedItems()
    {
        QStringList words;
        for (const QVariant& word : stored(QStringLiteral("SELECT KOMOKU_NAME FROM T_KOMOKU ORDER BY SORT_ID")))
            words << word.toString();
        return words;
    }

    // Reads the field of grid column 0 row by row from the grid's dataset. It shows what the
    // window holds in memory, filtered or not, without looking at the database.
    static QStringList shownWords(const TF_word_list& list)
    {
        const ClientDataset& dataset = *list.grid()->dataset();
        const int field = dataset.field(list.grid()->fieldOf(0));
        QStringList words;
        for (int row = 0; row < dataset.rowCount(); ++row)
            words << dataset.valueAt(row, field).toString();
        return words;
    }

    // Defaults to the items list. EXPECT rather than ASSERT is used because gtest's ASSERT macros
    // cannot be used in a function that returns a value.
    template <class List = TF_komoku_list>
    std::unique_ptr<List> openList()
    {
        auto list = std::make_unique<List>(context, db.connection);
        list->show();
        list->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(list.get()));
        return list;
    }

    // Members are initialised in declaration order, so context must stay below settings, store and
    // prompter, which it is built from.
    test::TempDatabase db;
    test::TempEnv env;
    SettingsRecord settings;
    SettingsStore store{env.path(QStringLiteral("program"))};
    test::AnsweringPrompter prompter;
    WindowContext context{settings, store, prompter};
};

TEST_F(WordListTest, ANewWordAppearsLast)
{
    insertItems({QStringLiteral("仮設工事"), QStringLiteral("解体工事"), QStringLiteral("土工事")});
    auto list = openList();
    // Runs while the dialog opened by F1 is modal: checks its title and mode, types the word, then
    // commits.
    test::ModalAnswerer<TF_word_sub> user({[](TF_word_sub& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("項目登録"));
        EXPECT_EQ(dialog.modePanel()->text(), QStringLiteral("新規"));
        test::commitText(dialog.wordEdit(), QStringLiteral("外構工事"));
        dialog.commitButton()->click();
    }});

    QTest::keyClick(list->grid(), Qt::Key_F1);

    // Fails if the dialog never opened, which would leave the script unrun.
    EXPECT_TRUE(user.done());
    EXPECT_EQ(storedItems(), (QStringList{QStringLiteral("仮設工事"), QStringLiteral("解体工事"),
                                          QStringLiteral("土工事"), QStringLiteral("外構工事")}));
    EXPECT_EQ(shownWords(*list).last(), QStringLiteral("外構工事"));
    // Row 3 is the fourth, zero-based, which is the appended word.
    EXPECT_EQ(list->grid()->dataset()->currentRow(), 3) << "the list moves to the new word";
    EXPECT_EQ(list->statusText(0), QStringLiteral("4 件"));
    EXPECT_TRUE(prompter.shown.empty());
}

// One step of the move test: the row to select first, or -1 to keep the cursor; the arrow key
// pressed with Ctrl+Shift; the order expected afterwards; and the word the cursor should be on.
struct MoveStep {
    int selectRow;   // -1: stay on the current word
    Qt::Key key;
    QStringList order;
    const char* current;
};

TEST_F(WordListTest, MovesExchangePlacesInTheDatabaseAndStopAtTheEnds)
{
    const QString a = QStringLiteral("足場"), b = QStringLiteral("養生"), c = QStringLiteral("清掃"),
                  d = QStringLiteral("運搬");
    insertItems({a, b, c, d});
    auto list = openList();
    list->grid()->setFocus();
    // Traced from a,b,c,d with the cursor on a: Up changes nothing. Down swaps a with b, then with
    // c, and the cursor follows a. Up swaps it back. Finally d, the last row, is selected and Down
    // leaves the order as it was.
    const MoveStep steps[] = {
        {0, Qt::Key_Up, {a, b, c, d}, "足場"},     // the first word cannot go up
        {-1, Qt::Key_Down, {b, a, c, d}, "足場"},
        {-1, Qt::Key_Down, {b, c, a, d}, "足場"},
        {-1, Qt::Key_Up, {b, a, c, d}, "足場"},
        {3, Qt::Key_Down, {b, a, c, d}, "運搬"},   // nor the last one down
    };
    for (const MoveStep& step : steps) {
        if (step.selectRow >= 0)
            list->grid()->dataset()->setCurrentRow(step.selectRow);
        QTest::keyClick(list->grid(), step.key, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(storedItems(), step.order);
        EXPECT_EQ(shownWords(*list), step.order) << "the loaded list takes the new order at once";
        EXPECT_EQ(list->grid()->dataset()->value(QStringLiteral("KOMOKU_NAME")).toString(),
                  QString::fromUtf8(step.current));
    }
    // After all the swaps the SORT_IDs are still exactly 1 to 4. The moves exchange values rather
    // than leaving gaps or renumbering beyond the range. The values are read as Money and compared
    // as text.
    QStringList sortValues;
    for (const QVariant& value : stored(QStringLiteral("SELECT SORT_ID FROM T_KOMOKU ORDER BY SORT_ID")))
        sortValues << value.value<Money>().toString();
    EXPECT_EQ(sortValues, (QStringList{"1", "2", "3", "4"}));
    EXPECT_TRUE(prompter.shown.empty());
}

// One word-list kind: its table, the expected dialog title, and the expected warning for a blank
// word.
struct KindCase {
    WordListKind kind;
    const char* table;
    const char* caption;
    const char* emptyWarning;
};

class WordSubTest : public WordListTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(WordSubTest, ABlankWordAndADuplicateAreRefusedAndTheDialogStaysOpen)
{
    const KindCase& kind = GetParam();
    const QString table = QString::fromLatin1(kind.table);
    // The column comes from wordListTraits, so the seeding follows whatever field the traits name
    // for the kind.
    const QString column = wordListTraits(kind.kind).wordField;
    insertWords(table, column, {QStringLiteral("別途")});
    // The dialog is built on its own with an empty id in New mode; no list window is involved.
    TF_word_sub dialog(kind.kind, context, db.connection, QString(), EditMode::New);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(kind.caption));

    // An ideographic space followed by an ASCII space. The commit must count this as blank and
    // give the kind's empty warning.
    test::commitText(dialog.wordEdit(), QStringLiteral("　 "));
    EXPECT_FALSE(dialog.commit());
    // Selecting all makes the next typed text replace the blank instead of being appended to it.
    dialog.wordEdit()->selectAll();
    test::commitText(dialog.wordEdit(), QStringLiteral("別途"));
    // Same text as the seeded row, so saving fails and the error message is shown.
    EXPECT_FALSE(dialog.commit());

    // Exactly two prompts, in this order: the warning first, then the error.
    EXPECT_EQ(prompter.shown, (std::vector<Shown>{{QStringLiteral("warning"), QString::fromUtf8(kind.emptyWarning)},
                                                  {QStringLiteral("error"), kSaveFailed}}));
    EXPECT_TRUE(dialog.isVisible());
    // Neither refused attempt added a row; only the seeded one remains.
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).value(0).toInt(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    WordLists, WordSubTest,
    ::testing::Values(KindCase{WordListKind::Komoku, "T_KOMOKU", "項目登録", "項目を入力してください。"},
                      KindCase{WordListKind::Shiyo, "T_SHIYO", "規格・摘要登録", "規格・摘要を入力してください。"},
                      KindCase{WordListKind::Tani, "T_TANI", "単位登録", "単位を入力してください。"},
                      KindCase{WordListKind::Tekiyo, "T_TEKIYO", "備考登録", "備考を入力してください。"}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.table); });

TEST_F(WordListTest, TheFilterKeepsTheWordsThatBeginWithTheTypedText)
{
    const QStringList words{QStringLiteral("㈱髙木組"), QStringLiteral("コンクリート"), QStringLiteral("髙橋邸"),
                            QStringLiteral("あコ"), QStringLiteral("㈱山田"), QStringLiteral("ココア"),
                            QStringLiteral("①番")};
    insertItems(words);
    auto list = openList();
    // Matching is by prefix only. "コ" keeps コンクリート and ココア but not あコ, whose コ is not first. "x"
    // matches nothing, and the status then reads "0 件".
    const std::pair<const char*, QStringList> cases[] = {
        {"㈱", {QStringLiteral("㈱髙木組"), QStringLiteral("㈱山田")}},
        {"髙", {QStringLiteral("髙橋邸")}},
        {"コ", {QStringLiteral("コンクリート"), QStringLiteral("ココア")}},
        {"コン", {QStringLiteral("コンクリート")}},
        {"①", {QStringLiteral("①番")}},
        {"x", {}},
    };
    for (const auto& [typed, expected] : cases) {
        // Cleared first so each case is typed alone and not appended to the previous text.
        list->filterBox()->clear();
        test::commitText(list->filterBox(), QString::fromUtf8(typed));
        EXPECT_EQ(shownWords(*list), expected) << typed;
        EXPECT_EQ(list->statusText(0), QStringLiteral("%1 件").arg(expected.size())) << typed;
    }

    // Clicks the first QPushButton child found. The lines after it expect all seven words back in
    // stored order and focus on the filter box.
    list->findChild<QPushButton*>()->click();
    EXPECT_EQ(shownWords(*list), words);
    EXPECT_EQ(QApplication::focusWidget(), list->filterBox());
}

TEST_F(WordListTest, TheCallerMovesToItsWordAndReadsTheChosenOne)
{
    insertWords(QStringLiteral("T_TANI"), QStringLiteral("TANI"),
                {QStringLiteral("式"), QStringLiteral("m2"), QStringLiteral("本")});
    TF_tani_list list(context, db.connection);
    // Called before the window is shown; the position must hold once it appears.
    ASSERT_TRUE(list.moveToWord(QStringLiteral("m2")));
    list.show();
    list.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
    ASSERT_EQ(QApplication::focusWidget(), list.grid());
    // From m2 the cursor moves down one row to 本, which Return then chooses and which closes the
    // list.
    QTest::keyClick(list.grid(), Qt::Key_Down);

    QTest::keyClick(list.grid(), Qt::Key_Return);

    EXPECT_FALSE(list.isVisible());
    EXPECT_TRUE(list.chosen());
    EXPECT_EQ(list.chosenWord(), QStringLiteral("本"));
}

TEST_F(WordListTest, OnlyTheUnitsListLacksTheFilterAndEditsWithoutTheGridsFocus)
{
    insertItems({QStringLiteral("土工事")});
    insertWords(QStringLiteral("T_TANI"), QStringLiteral("TANI"), {QStringLiteral("式")});
    auto items = openList<TF_komoku_list>();
    EXPECT_EQ(items->windowTitle(), QStringLiteral("項目リスト"));
    EXPECT_EQ(items->minimumSize(), QSize(262, 100));
    items->filterBox()->setFocus();
    // With the filter box focused, editing is disabled for the items list; grid focus enables it.
    EXPECT_FALSE(items->A_EDIT->isEnabled());
    items->grid()->setFocus();
    EXPECT_TRUE(items->A_EDIT->isEnabled());
    // Closes the items list before the units list opens, so only one window waits for activation.
    items->reject();

    auto units = openList<TF_tani_list>();
    EXPECT_EQ(units->windowTitle(), QStringLiteral("単位リスト"));
    EXPECT_EQ(units->minimumSize(), QSize(217, 270));
    // The units list has no filter box, and edit and delete stay enabled after the grid loses
    // focus.
    EXPECT_EQ(units->filterBox(), nullptr);
    units->grid()->clearFocus();
    EXPECT_TRUE(units->A_EDIT->isEnabled());
    EXPECT_TRUE(units->A_DELETE->isEnabled());
}

TEST_F(WordListTest, DeletingAsksFirst)
{
    insertItems({QStringLiteral("仮設工事"), QStringLiteral("解体工事")});
    auto list = openList();
    list->grid()->setFocus();
    list->grid()->dataset()->setCurrentRow(1);
    // The question names the current word, so selecting row 1 makes it ask about 解体工事.
    const Shown question{QStringLiteral("question"), QStringLiteral("解体工事 を削除してよろしいですか？")};

    // Answering No must leave both rows; the same question is still recorded.
    prompter.answer = Answer::No;
    QTest::keyClick(list->grid(), Qt::Key_F3);
    EXPECT_EQ(storedItems().size(), 2);

    prompter.answer = Answer::Yes;
    QTest::keyClick(list->grid(), Qt::Key_F3);
    EXPECT_EQ(storedItems(), QStringList{QStringLiteral("仮設工事")});
    EXPECT_EQ(shownWords(*list), QStringList{QStringLiteral("仮設工事")});
    EXPECT_EQ(list->statusText(0), QStringLiteral("1 件"));
    EXPECT_EQ(prompter.shown, (std::vector<Shown>{question, question}));
}

}  // namespace
}  // namespace molvik
