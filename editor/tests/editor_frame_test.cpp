/*
 * Tests the editor window as a whole through the fixture. It covers when closing or cancelling
 * asks to save, what undo brings back, how the cover's fields move the focus, when auto-save runs,
 * and how a save that fails on a lost database is rescued by export and import. Prompts are
 * answered by setting prompter.answers for their exact text before the action, and prompter.shown
 * or questions() is checked afterwards.
 */
#include "editor/tests/editor_fixture.h"

#include "editor/breakdown_page.h"
#include "editor/cover_page.h"
#include "editor/line_grid.h"

#include "db/firebird.h"
#include "estimate/model/fields.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTest>

namespace molvik {
namespace {

using test::EditorTest;

// The prompts' texts. prompter.answers is keyed by them, so each must match the editor's text
// exactly for the scripted answer to apply.
const QString kSaveQuestion = QStringLiteral("変更を保存しますか？");
const QString kUndoQuestion = QStringLiteral("直前の操作を行単位で元に戻しますか？\r\n\r\n※やり直し（リドゥ）はできません。");
const QString kExportOffer = QStringLiteral("入力した内容をテキストファイルにエクスポートしますか？");
const QString kImportQuestion = QStringLiteral("データをインポートします。よろしいですか？\r\n\r\n※　現在のデータはクリアされます。");

// The id of the first top-level line; front() needs a non-empty top level.
QString firstLine(MitsumoriWorkingSet& ws)
{
    return ws.tree.topLevel().front()->data().M_SUB_ID;
}

// Opening a new estimate already changed its header and added a line, so
// closing at once asks; the answer decides whether the record stays.
TEST_F(EditorTest, NewEstimateClosedAtOnceAsksAndTheAnswerDecidesThePlaceholder)
{
    // No first, then Yes, each on a fresh placeholder and window. Clearing shown makes the check
    // see only this round's prompts.
    for (const Answer answer : {Answer::No, Answer::Yes}) {
        prompter.shown.clear();
        prompter.answers[kSaveQuestion] = answer;
        const QString id = placeholder();
        auto editor = openEditor(id, OpenMode::New);
        EXPECT_EQ(editor->modePanel()->text(), QStringLiteral("新規"));
        editor->close();
        EXPECT_FALSE(editor->isVisible());
        EXPECT_EQ(prompter.questions(), QStringList{QStringLiteral("question: ") + kSaveQuestion});
        // Answering No removes the placeholder record; Yes keeps it and marks the window saved.
        EXPECT_EQ(module->records.exists(id), answer == Answer::Yes);
        EXPECT_EQ(editor->SavedFlg(), answer == Answer::Yes);
    }
}

TEST_F(EditorTest, CancellingAnUnchangedExistingEstimateAsksNothing)
{
    auto editor = openEditor(storedEstimate(), OpenMode::Modify);
    editor->action(QStringLiteral("A_CANCEL"))->trigger();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(editor->SavedFlg());
}

TEST_F(EditorTest, UndoAfterSaveAndChangeReturnsTheSavedStateAndASecondUndoDoesNothing)
{
    prompter.answers[kUndoQuestion] = Answer::Yes;
    auto editor = openEditor(storedEstimate(), OpenMode::Modify);
    editor->showBreakdown();
    const QString line = firstLine(ws());
    type(line, QStringLiteral("KOMOKU_NAME"), QStringLiteral("基礎工事"));
    editor->save();
    EXPECT_TRUE(editor->statusPanel(6)->text().startsWith(QStringLiteral("保存時刻：　")));
    // Snapshots taken right after the save: the state an undo must return to.
    const auto saved = lineTexts();
    const std::string savedHeader = headerTexts();

    // Nothing changed since the save: nothing to undo.
    editor->undo();
    EXPECT_TRUE(prompter.questions().isEmpty());

    type(line, QStringLiteral("KOMOKU_NAME"), QStringLiteral("仮設工事"));
    ASSERT_NE(lineTexts(), saved);
    // One question, after which the lines and header equal the saved snapshots and nothing stays
    // pending.
    editor->undo();
    EXPECT_EQ(prompter.questions().size(), 1);
    EXPECT_EQ(lineTexts(), saved);
    EXPECT_EQ(headerTexts(), savedHeader);
    EXPECT_FALSE(editor->editing().hasPendingChanges());

    // The second undo finds nothing to undo: no new question and no change.
    editor->undo();
    EXPECT_EQ(prompter.questions().size(), 1);
    EXPECT_EQ(lineTexts(), saved);
    editor->close();
}

TEST_F(EditorTest, UndoRightAfterAnInsertRestoresTheLinesAndAmounts)
{
    prompter.answers[kUndoQuestion] = Answer::Yes;
    auto editor = openEditor(storedEstimate(), OpenMode::Modify);
    editor->showBreakdown();
    const QString line = firstLine(ws());
    type(line, QStringLiteral("M_SU"), moneyValue(Money::fromInt(3)));
    // A non-round price, so the line and header amounts the undo must restore are not simple whole
    // numbers.
    type(line, QStringLiteral("M_TANKA"), moneyValue(*Money::parse(u"333.33")));
    const auto typed = lineTexts();
    const std::string header = headerTexts();

    editor->breakdownPage()->A_INSERT->trigger();
    ASSERT_EQ(lineTexts().size(), typed.size() + 1);

    // Undo removes the inserted line, restores the typed amounts and returns the focus to the
    // typed line.
    editor->undo();
    EXPECT_EQ(lineTexts(), typed);
    EXPECT_EQ(headerTexts(), header);
    EXPECT_EQ(ws().tree.focused()->data().M_SUB_ID, line);
    // Discarding first keeps close from asking the save question, which this test does not answer.
    editor->editing().discard();
    editor->close();
}

// The cover's fields: Enter and Down to the next, Up to the previous, the
// focused one in the input colour; the memo keeps Enter for new lines.
TEST_F(EditorTest, CoverFieldsMoveByEnterAndArrowsAndShowTheFocusColour)
{
    settings.EnterColor = 0x0000FF;  // red, as the setting stores colours (BGR)
    auto editor = openEditor(storedEstimate(), OpenMode::Modify);
    ASSERT_TRUE(editor->coverShown());
    const auto field = [&](const char* name) { return editor->coverPage()->findChild<QWidget*>(QLatin1String(name)); };
    // The Base role of a widget's palette, where the focus colour shows.
    const auto background = [](QWidget* w) { return w->palette().color(QPalette::Base); };
    QWidget* number = field("M_NO");
    QWidget* date = field("M_DATE");
    // Taken before the date field ever has the focus, as the colour of an unfocused field.
    const QColor plain = background(date);
    number->setFocus();
    // Enter moves from number to date; the new field takes the colour and the one left reverts.
    QTest::keyClick(number, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), date);
    EXPECT_EQ(background(date), QColor(Qt::red));
    EXPECT_EQ(background(number), plain);
    QTest::keyClick(date, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), field("CUST_NAME"));
    EXPECT_EQ(background(date), plain);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), date);

    QWidget* memo = field("M_BIKOU");
    memo->setFocus();
    // A character first, then Enter, which adds a line break to M_BIKOU instead of moving on.
    QTest::keyClicks(memo, QStringLiteral("a"));
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), memo);
    EXPECT_EQ(ws().CDS_MITSUMORI.value(QStringLiteral("M_BIKOU")).toString().count(QLatin1Char('\n')), 1);
    editor->editing().discard();
    editor->close();
}

// Auto-save waits while a cell editor is open: saving then would post a
// half-typed value.
TEST_F(EditorTest, AutoSaveSavesPendingChangesByItselfButNeverWhileACellIsEdited)
{
    // A short interval, so the waits below leave auto-save time to run.
    settings.AUTO_SAVE_INTERVAL = 1;
    const QString id = storedEstimate();
    auto editor = openEditor(id, OpenMode::Modify);
    editor->setAutoSave(true);
    EXPECT_EQ(editor->statusPanel(4)->text(), QStringLiteral("自動保存モード"));
    editor->showBreakdown();
    type(firstLine(ws()), QStringLiteral("KOMOKU_NAME"), QStringLiteral("自動保存"));
    ASSERT_TRUE(editor->editing().hasPendingChanges());

    LineGrid* grid = editor->breakdownPage()->DBGrid1;
    // The SHIYO cell of the current row, opened for editing directly so that an editor is open
    // while the timer runs.
    const QModelIndex cell = grid->model()->index(ws().CDS_MITSUMORI_SUB.currentRow(), grid->columnOf(QStringLiteral("SHIYO")));
    grid->setFocus();
    grid->setCurrentIndex(cell);
    static_cast<QAbstractItemView*>(grid)->edit(cell);
    ASSERT_TRUE(editor->breakdownPage()->isCellEditing());
    // 2.5 s with the cell editor open: the changes must still be pending and unsaved.
    QTest::qWait(2500);
    EXPECT_TRUE(editor->editing().hasPendingChanges());
    EXPECT_FALSE(editor->SavedFlg());

    // Enter ends the cell edit, and auto-save must then save by itself within 5 s.
    QTest::keyClick(grid->indexWidget(cell), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !editor->editing().hasPendingChanges(); }, 5000));
    EXPECT_TRUE(editor->SavedFlg());
    // With auto-save on, closing saves without asking.
    editor->close();
    EXPECT_TRUE(prompter.questions().isEmpty());
}

// The rescue when the database goes away under the editor: the changes
// stay pending, and the offered export holds all of them.
TEST_F(EditorTest, AFailedSaveKeepsTheChangesAndItsExportImportsBackCompletely)
{
    prompter.answers[kExportOffer] = Answer::Yes;
    prompter.answers[kImportQuestion] = Answer::Yes;
    const QString id = storedEstimate();
    const QString file = env.path(QStringLiteral("rescue.txt"));
    std::vector<std::string> typedTree;
    std::string typedHeader;
    {
        auto editor = openEditor(id, OpenMode::Modify);
        // The sample holds typed values only; an edited estimate has every amount.
        module->calc.recalculateAll();
        editor->showBreakdown();
        // A quoted name, a decimal quantity and a CR LF memo: the export file must carry all of
        // them back through the import unchanged.
        type(firstLine(ws()), QStringLiteral("KOMOKU_NAME"), QStringLiteral("救出\"テスト\""));
        type(firstLine(ws()), QStringLiteral("M_SU"), moneyValue(*Money::parse(u"2.5")));
        ClientDataset& header = ws().CDS_MITSUMORI;
        header.edit();
        header.setValue(QStringLiteral("M_BIKOU"), QStringLiteral("一行目\r\n二行目"));
        header.post();
        // Snapshots of the typed state, taken before the database goes away; the import is checked
        // against them.
        typedTree = treeTexts();
        typedHeader = headerTexts();
        const auto typedLines = lineTexts();

        // Closing the connection makes the save fail. The answerer names the file for the export
        // that the failure offers.
        db.connection.close();
        test::FileDialogAnswerer answerer(file);
        editor->save();
        EXPECT_TRUE(prompter.shown.contains(QStringLiteral("error: 登録エラーが発生しました。")));
        EXPECT_EQ(answerer.answered, 1);
        EXPECT_TRUE(QFile::exists(file));
        // After the failure the changes stay pending and in the lines, the mode stays 修正, and the
        // window is not marked saved.
        EXPECT_TRUE(editor->editing().hasPendingChanges());
        EXPECT_EQ(lineTexts(), typedLines);
        EXPECT_EQ(editor->modePanel()->text(), QStringLiteral("修正"));
        EXPECT_FALSE(editor->SavedFlg());

        // The database is attached again and the changes discarded, so cancelling closes without a
        // prompt and the reopen reads what was stored.
        db.connection = db.attachAgain();
        editor->editing().discard();
        editor->action(QStringLiteral("A_CANCEL"))->trigger();
    }
    auto editor = openEditor(id, OpenMode::Modify);
    // ASSERT that the stored estimate differs from the typed one, so the import has something to
    // restore.
    ASSERT_NE(treeTexts(), typedTree);
    test::FileDialogAnswerer answerer(file);
    editor->action(QStringLiteral("A_IMPORT"))->trigger();
    EXPECT_EQ(answerer.answered, 1);
    // Tree and header equal the typed snapshots, although the import gave the lines new ids, which
    // treeTexts leaves out.
    EXPECT_EQ(treeTexts(), typedTree);
    EXPECT_EQ(headerTexts(), typedHeader);
    // The import leaves a single undo point.
    EXPECT_TRUE(editor->editing().undoPoints.points().size() == 1);
    editor->editing().discard();
    editor->action(QStringLiteral("A_CANCEL"))->trigger();
}

}  // namespace
}  // namespace molvik
