/*
 * Tests the editor's reuse of other estimates: reading lines in through TF_mitsumori_read, the
 * TF_mitsumori_list pick list, the TF_mitsumori_kanri properties dialog and the TF_komoku_rireki
 * item history. ReadTest saves fully recalculated sample estimates. Its answerRead installs a
 * runDialog handler that types a number, ticks lines and runs the read, recording the shapes of
 * the ticked subtrees. lineShape and subtreeShape flatten a subtree into strings for comparison.
 * Modal dialogs that do not go through runDialog are driven from a zero-delay timer that fires
 * once their event loop runs.
 */
#include "editor/tests/editor_fixture.h"

#include "editor/breakdown_page.h"
#include "editor/tf_komoku_rireki.h"
#include "editor/tf_mitsumori_kanri.h"
#include "editor/tf_mitsumori_list.h"
#include "editor/tf_mitsumori_read.h"
#include "estimate/model/fields.h"
#include "estimate/model/line_kind.h"
#include "estimate/model/mitsumori_editing.h"
#include "estimate/model/sample_estimate.h"
#include "kit/ui/data_grid.h"

#include <QApplication>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace molvik {
namespace {

using test::EditorTest;

// Must match the question text exactly, because prompter.answers is keyed by it.
const QString kUndoQuestion = QStringLiteral("直前の操作を行単位で元に戻しますか？\r\n\r\n※やり直し（リドゥ）はできません。");

// A line as a reader sees it: level, kind, names, typed values and amounts.
std::string lineShape(const MitsumoriNode* node, int baseLevel)
{
    const TMitsumoriTreeData& d = node->data();
    // The level is taken relative to baseLevel, so a subtree compares equal wherever it lands: a
    // heading at level 2 with base 2 gives 0 and its children 1.
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
        .arg(node->level() - baseLevel)
        .arg(d.KUBUN_FLG, d.KOMOKU_NAME, d.M_SU.toString(), d.M_TANKA.toString(), d.M_KEI.toString(),
             d.M_SYOKEI.toString(), d.NET_KEI1.toString())
        .toStdString();
}

std::vector<std::string> subtreeShape(const MitsumoriNode* top)
{
    // Pre-order walk: children are pushed reversed so the first is popped first. For top with
    // children A (holding A1) and B, this gives top, A, A1, B.
    std::vector<std::string> shape{lineShape(top, top->level())};
    // The stack is seeded with top's children reversed, for the same reason as below.
    std::vector<const MitsumoriNode*> stack(top->children().rbegin(), top->children().rend());
    while (!stack.empty()) {
        const MitsumoriNode* node = stack.back();
        stack.pop_back();
        shape.push_back(lineShape(node, top->level()));
        stack.insert(stack.end(), node->children().rbegin(), node->children().rend());
    }
    return shape;
}

class ReadTest : public EditorTest {
protected:
    // A saved estimate whose amounts are all computed, as the editor leaves one.
    QString savedEstimate(unsigned seed)
    {
        // Reopening, fully recalculating and saving stores the amounts the editor computes.
        const QString id = writeSampleEstimate(db.connection, {{3, 1}, {2, 0}}, true, seed);
        MitsumoriEditing editing(*module, lookup);
        editing.open(id, OpenMode::Modify);
        module->calc.recalculateAll();
        // EXPECT is used rather than ASSERT because gtest's ASSERT cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(editing.save().ok);
        editing.close();
        return id;
    }

    // Drives the read window as the user does: the number typed, Enter to
    // leave the box, the lines ticked with Space, 読込実行 clicked.
    void answerRead(BreakdownPage& page, const QString& number, std::function<std::vector<QString>(const MitsumoriWorkingSet&)> tick)
    {
        // number and tick are captured by value because the handler runs later, when the page
        // opens its dialog.
        page.runDialog = [this, number, tick](QDialog& dialog) {
            auto* read = qobject_cast<TF_mitsumori_read*>(&dialog);
            // Any other dialog is rejected untouched.
            if (!read)
                return int(QDialog::Rejected);
            read->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(read));
            // The number box must hold the focus when the window appears.
            EXPECT_EQ(QApplication::focusWidget(), read->E_M_NO);
            QTest::keyClicks(read->E_M_NO, number);
            // Return leaves the box, loading that estimate into read->source() before anything is
            // ticked.
            QTest::keyClick(read->E_M_NO, Qt::Key_Return);
            // tick is called twice, once to tick and once to record, so it must return the same
            // lines both times; the first test's tick also fills expected.
            for (const QString& linkId : tick(read->source())) {
                QTreeWidgetItem* item = read->itemOf(linkId);
                if (!item) {
                    ADD_FAILURE() << "no item for " << linkId.toStdString();
                    continue;
                }
                read->TreeView->setCurrentItem(item);
                QTest::keyClick(read->TreeView, Qt::Key_Space);
            }
            sourceTree = &read->source();
            // One entry is made per run of the handler, which lets tests check that exactly one
            // read ran.
            readCalls.push_back(std::vector<std::string>());
            // Records the source shapes of the ticked subtrees before 読込実行 is clicked.
            for (const QString& linkId : tick(read->source()))
                for (const std::string& s : subtreeShape(findLinkId(read->source().tree, linkId)))
                    readCalls.back().push_back(s);
            QTest::mouseClick(read->B_EXEC, Qt::LeftButton);
            return read->result();
        };
    }

    const MitsumoriWorkingSet* sourceTree = nullptr;
    std::vector<std::vector<std::string>> readCalls;
};

// Japanese text arrives as the input method commits it.
void commitText(QWidget* widget, const QString& text)
{
    // Sends the whole text as one committed input-method event instead of key presses.
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(widget, &event);
}

// Returns the first top-level node with children, or nullptr; callers dereference the result, so
// the estimate must have such a heading.
const MitsumoriNode* topHeading(const MitsumoriWorkingSet& ws)
{
    for (const MitsumoriNode* node : ws.tree.topLevel())
        if (node->hasChildren())
            return node;
    return nullptr;
}

// Reading lines: what is ticked decides what comes, in front of the
// focused line; totals never come alone; every copy gets node ids of its
// own; the header's totals are what a full recalculation gives; one undo
// takes it all back.
TEST_F(ReadTest, TickedLinesArriveWithEverythingBelowThemAndOneUndoTakesThemBack)
{
    // Answering Yes lets editor->undo() below go ahead.
    prompter.answers[kUndoQuestion] = Answer::Yes;
    savedEstimate(11);   // numbered G11
    struct Case {
        const char* name;
        // The ticked source lines; `expected` their shapes as they arrive.
        std::function<std::vector<QString>(const MitsumoriWorkingSet&)> tick;
        std::function<std::vector<std::string>(const MitsumoriWorkingSet&)> expected;
    };
    // The lines directly under the source's first heading.
    const auto childrenOf = [](const MitsumoriWorkingSet& source) { return topHeading(source)->children(); };
    const std::vector<Case> cases = {
        {"a ticked heading brings every line below it",
         [](const MitsumoriWorkingSet& s) { return std::vector<QString>{topHeading(s)->data().M_LINK_ID}; },
         [](const MitsumoriWorkingSet& s) { return subtreeShape(topHeading(s)); }},
        {"two lines and the total of an unticked heading: the lines alone, at the edited level",
         [childrenOf](const MitsumoriWorkingSet& s) {
             // Ticks the first two lines and the last line under the heading; the expected list
             // holds only the first two.
             const auto level = childrenOf(s);
             return std::vector<QString>{level.front()->data().M_LINK_ID, level.at(1)->data().M_LINK_ID,
                                         level.back()->data().M_LINK_ID};
         },
         [childrenOf](const MitsumoriWorkingSet& s) {
             const auto level = childrenOf(s);
             // Confirms the last line is a total; otherwise the case would not show that totals
             // are dropped.
             EXPECT_EQ(level.back()->data().KUBUN_FLG, kubun::kTotal);
             std::vector<std::string> shape;
             for (const MitsumoriNode* node : {level.front(), level.at(1)})
                 for (const std::string& line : subtreeShape(node))
                     shape.push_back(line);
             return shape;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.shown.clear();
        // Each case gets a freshly saved estimate, so one case's read cannot leak into the next.
        const QString id = savedEstimate(7);
        auto editor = openEditor(id, OpenMode::Modify);
        editor->showBreakdown();
        BreakdownPage& page = *editor->breakdownPage();
        // Focuses the third top-level line, so the copies must appear at index 2.
        MitsumoriNode* focused = ws().tree.topLevel().at(2);
        page.showLine(focused);
        const int focusedIndex = focused->index();
        const auto linesBefore = lineTexts();
        const auto headerBefore = headerTexts();
        QSet<QString> linkIdsBefore;
        for (const MitsumoriNode* node : ws().tree.inTreeOrder())
            linkIdsBefore.insert(node->data().M_LINK_ID);
        // The read must add exactly one undo point.
        const int pointsBefore = int(editor->editing().undoPoints.points().size());

        readCalls.clear();
        std::vector<std::string> expected;
        // expected is filled inside tick because the source's link ids exist only once the window
        // has loaded it.
        answerRead(page, QStringLiteral("G11"), [&](const MitsumoriWorkingSet& source) {
            expected = c.expected(source);
            return c.tick(source);
        });
        page.A_MITSUMORI_READ->trigger();
        ASSERT_EQ(readCalls.size(), 1u);
        EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.shown.join(u'\n').toStdString();

        // The copies stand in front of the focused line, in tree order.
        std::vector<std::string> arrived;
        const auto& level = ws().tree.topLevel();
        // The distance the focused line moved equals the number of top-level copies: index 2
        // before and 4 after means copies at 2 and 3.
        const int copies = int(std::find(level.begin(), level.end(), focused) - level.begin()) - focusedIndex;
        ASSERT_GT(copies, 0);
        for (int i = focusedIndex; i < focusedIndex + copies; ++i)
            for (const std::string& line : subtreeShape(level.at(size_t(i))))
                arrived.push_back(line);
        // Amounts of the copied lines stay as they were; the levels from the
        // insertion point up are rolled up.
        EXPECT_EQ(arrived, expected);
        // If every copy got a new M_LINK_ID, the count of distinct ids equals the node count.
        QSet<QString> linkIds;
        int nodes = 0;
        for (const MitsumoriNode* node : ws().tree.inTreeOrder()) {
            linkIds.insert(node->data().M_LINK_ID);
            ++nodes;
        }
        EXPECT_EQ(linkIds.size(), nodes) << "node ids are unique";
        EXPECT_TRUE(page.copiedLines().empty());
        EXPECT_EQ(int(editor->editing().undoPoints.points().size()), pointsBefore + 1);

        const auto linesRead = lineTexts();
        const auto headerRead = headerTexts();
        // The totals must change. A full recalculation afterwards must then leave the header and
        // lines exactly as the read left them.
        EXPECT_NE(headerRead, headerBefore);
        module->calc.recalculateAll();
        EXPECT_EQ(headerTexts(), headerRead) << "the header's totals are a full recalculation's";
        EXPECT_EQ(lineTexts(), linesRead);

        // One undo restores both lines and header to their state before the read.
        editor->undo();
        EXPECT_EQ(lineTexts(), linesBefore);
        EXPECT_EQ(headerTexts(), headerBefore);
        editor->editing().discard();
        editor->close();
    }
}

// The estimate's own saved lines can be named by number: a line cannot be
// read in under itself, and nothing is changed then. The two refusals of
// 読込実行 keep the window open.
TEST_F(ReadTest, AParentOfTheFocusedLineIsRefusedAndEmptyChoicesKeepTheWindowOpen)
{
    const QString id = savedEstimate(7);
    auto editor = openEditor(id, OpenMode::Modify);
    editor->showBreakdown();
    BreakdownPage& page = *editor->breakdownPage();
    // Focuses a child of the top heading, so ticking that heading in the same estimate would read
    // a line in under itself.
    page.showLine(topHeading(ws())->children().front());
    const auto before = lineTexts();
    answerRead(page, QStringLiteral("G7"),
               [](const MitsumoriWorkingSet& s) { return std::vector<QString>{topHeading(s)->data().M_LINK_ID}; });
    page.A_MITSUMORI_READ->trigger();
    // The refusal is a single warning and no line changes.
    EXPECT_EQ(prompter.shown, QStringList{QStringLiteral("warning: 親階層を貼り付けすることはできません。")});
    EXPECT_EQ(lineTexts(), before);

    prompter.shown.clear();
    // Built directly, outside runDialog, so its button can be clicked several times while it stays
    // open.
    TF_mitsumori_read read(WindowContext{settings, store, prompter}, db.connection, ZipDatabase{db.connection, {}}, lookup, id);
    read.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&read));
    // With no estimate chosen, clicking warns and sends focus back to the number box.
    QTest::mouseClick(read.B_EXEC, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), read.E_M_NO);
    QTest::keyClicks(read.E_M_NO, QStringLiteral("G7"));
    // Typing the number chooses that estimate at once and shows its name.
    EXPECT_EQ(read.L_KOJI_NAME->text(), QStringLiteral("生成された見積"));
    // A number that matches nothing leaves the choice as it was.
    QTest::keyClicks(read.E_M_NO, QStringLiteral("9"));
    // G79 matches nothing, so the choice stays on the edited estimate's id.
    EXPECT_EQ(read.sourceMId(), id);
    QTest::keyClick(read.E_M_NO, Qt::Key_Backspace);
    // Backspace restores G7 and Return loads its lines into the tree.
    QTest::keyClick(read.E_M_NO, Qt::Key_Return);
    ASSERT_GT(read.TreeView->topLevelItemCount(), 0);
    // With lines loaded but none ticked, the second warning comes and focus moves to the tree.
    QTest::mouseClick(read.B_EXEC, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), read.TreeView);
    EXPECT_EQ(prompter.shown, (QStringList{QStringLiteral("warning: 読み込む見積書を選択してください。"),
                                           QStringLiteral("warning: 読み込む行を選択してください。")}));
    EXPECT_TRUE(read.isVisible());
    // すべて選択 ticks every line, a heading's lines with it.
    read.A_ALL_CHECK->trigger();
    // Source and editor hold the same estimate, so the ticked count matches the editor's top-level
    // count.
    EXPECT_EQ(read.ticked().size(), ws().tree.topLevel().size());
    editor->editing().discard();
    editor->close();
}

// The pick list never lists the estimate being edited, stands on the
// estimate given, narrows by customer on decoded text, and hands back the
// chosen estimate on Enter.
TEST_F(ReadTest, PickListLeavesOutTheEditedEstimateAndNarrowsByCustomer)
{
    const QString edited = savedEstimate(7);
    const QString other = savedEstimate(11);
    const QString third = savedEstimate(12);
    // The two names differ only in 髙 versus 高 and ㈱ versus ①, so narrowing must tell these
    // characters apart.
    for (const auto& [id, customer] : {std::pair{other, QStringLiteral("髙橋建設㈱")}, std::pair{third, QStringLiteral("高橋建設①")}})
        executeInOwnTransaction(db.connection, QStringLiteral("UPDATE T_MITSUMORI SET CUST_NAME = ? WHERE M_ID = ?"),
                                {customer, id});
    TF_mitsumori_list list(WindowContext{settings, store, prompter}, db.connection, ZipDatabase{db.connection, {}}, lookup);
    // excludedMId keeps the edited estimate out of the list; standOnMId sets the row that is
    // current when the list opens.
    list.excludedMId = edited;
    list.standOnMId = other;
    // exec() blocks, so the checks run from a zero-delay timer once its loop has started.
    QTimer::singleShot(0, &list, [&] {
        const auto listed = [&] {
            QStringList ids;
            for (int row = 0; row < list.CDS_MITSUMORI_LIST.rowCount(); ++row)
                ids << list.CDS_MITSUMORI_LIST.valueAt(row, list.CDS_MITSUMORI_LIST.field(QStringLiteral("M_ID"))).toString();
            return ids;
        };
        EXPECT_TRUE(QTest::qWaitForWindowActive(&list));
        EXPECT_EQ(listed(), (QStringList{other, third}));
        EXPECT_EQ(list.chosenValue(QStringLiteral("M_ID")), other);
        // ㈱ appears only in the first customer's name.
        commitText(list.E_CUST_NAME, QStringLiteral("㈱"));
        EXPECT_EQ(listed(), QStringList{other});
        list.E_CUST_NAME->clear();
        // 髙橋 matches 髙橋建設㈱ but not 高橋建設①.
        commitText(list.E_CUST_NAME, QStringLiteral("髙橋"));
        EXPECT_EQ(listed(), QStringList{other});
        list.E_CUST_NAME->clear();
        // Month 13 is no date, so the dataset is closed instead of listing every row.
        QTest::keyClicks(list.E_S_DATE, QStringLiteral("2026/13"));
        EXPECT_FALSE(list.CDS_MITSUMORI_LIST.isActive()) << "a date box that is no date leaves the list empty";
        list.E_S_DATE->clear();
        // Clearing the date box brings both estimates back.
        EXPECT_EQ(listed(), (QStringList{other, third}));
        // locate moves to third, and Return on the grid chooses it; its number is G12.
        list.CDS_MITSUMORI_LIST.locate(QStringLiteral("M_ID"), third);
        list.grid()->setFocus();
        QTest::keyClick(list.grid(), Qt::Key_Return);
    });
    list.exec();
    EXPECT_TRUE(list.chosen());
    EXPECT_EQ(list.chosenValue(QStringLiteral("M_NO")), QStringLiteral("G12"));
}

// プロパティ: dates, number, id and the count of every line of the working
// set, whatever level the editor shows.
TEST_F(ReadTest, PropertiesShowTheEstimateAndCountEveryLine)
{
    const QString id = savedEstimate(7);
    auto editor = openEditor(id, OpenMode::Modify);
    editor->showBreakdown();
    // Shows a line below the top level, to check the count still covers the whole tree.
    editor->breakdownPage()->showLine(topHeading(ws())->children().front());
    QString count, number, shownId;
    // The properties dialog is modal, so it is found through activeModalWidget from a timer and
    // closed with Escape.
    QTimer::singleShot(0, editor.get(), [&] {
        auto* dialog = qobject_cast<TF_mitsumori_kanri*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        count = dialog->shown(QStringLiteral("行数"));
        number = dialog->shown(QStringLiteral("No"));
        shownId = dialog->shown(QStringLiteral("ID"));
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    editor->action(QStringLiteral("A_MEMO"))->trigger();
    // The shown count must equal nodeCount of the whole tree.
    EXPECT_EQ(count, QString::number(ws().tree.nodeCount()));
    EXPECT_EQ(number, QStringLiteral("G7"));
    EXPECT_EQ(shownId, id);
    editor->editing().discard();
    editor->close();
}

// The item history from the editor: a search for 髙 finds only its line
// among 高 and ㈱ ones; セルを転記 asks before overwriting, 行を転記 writes
// the found row and the amounts follow, 見積書を起動 starts the program on
// the found estimate at the found line.
TEST_F(ReadTest, ItemHistoryCopiesFoundCellsAndRowsIntoTheCurrentLine)
{
    const QString id = savedEstimate(7);
    const QString other = savedEstimate(11);
    QString foundLine;
    {
        Transaction transaction(db.connection);
        // Plain leaf lines of the other estimate, with no KUBUN_FLG and no children, in id order.
        Statement lines(transaction, QStringLiteral("SELECT M_SUB_ID FROM T_MITSUMORI_SUB WHERE M_ID = ? AND KUBUN_FLG IS NULL"
                                                    " AND CHILD_COUNT = 0 ORDER BY M_SUB_ID"));
        lines.open({other});
        Statement update(transaction, QStringLiteral("UPDATE T_MITSUMORI_SUB SET KOMOKU_NAME = ?, SHIYO = ?, TANI = ?,"
                                                     " M_SU = ?, NET_SU1 = ?, M_TANKA = ?, NET_TANKA1 = ?, TEKIYO = ?"
                                                     " WHERE M_SUB_ID = ?"));
        // Overwrites the first three such lines with names that differ only in 髙, 高 and ㈱, and
        // remembers the first as the line the search must find.
        for (const QString& name : {QStringLiteral("髙橋ボルト"), QStringLiteral("高橋ボルト"), QStringLiteral("㈱ボルト")}) {
            // Fails the test if the other estimate has fewer than three such lines.
            ASSERT_TRUE(lines.fetch());
            if (foundLine.isEmpty())
                foundLine = lines.value(0).toString();
            // Quantities 3 and 2 and unit prices 150 and 120 give the 450 and 240 checked at the
            // end.
            update.execute({name, QStringLiteral("M12"), QStringLiteral("本"), 3.0, 2.0, 150.0, 120.0,
                            QStringLiteral("①髙野"), lines.value(0)});
        }
        transaction.commit();
    }
    auto editor = openEditor(id, OpenMode::Modify);
    editor->showBreakdown();
    BreakdownPage& page = *editor->breakdownPage();
    MitsumoriNode* line = nullptr;
    // The first top-level leaf with no KUBUN_FLG and a zero or empty KEIHI_RITSU.
    for (MitsumoriNode* node : ws().tree.topLevel())
        if (!node->hasChildren() && node->data().KUBUN_FLG.isEmpty() && node->data().KEIHI_RITSU.orZero().isZero()) {
            line = node;
            break;
        }
    ASSERT_NE(line, nullptr);
    // The unit is set to 個 so the found 本 has a different value to overwrite, which makes the
    // history ask.
    type(line->data().M_SUB_ID, QStringLiteral("TANI"), QStringLiteral("個"));
    page.showLine(line);
    QStringList questions;
    QStringList started;
    // Records the program's file name and its arguments instead of starting anything.
    page.startProgram = [&](const QString& program, const QStringList& arguments) {
        started << QFileInfo(program).fileName() << arguments;
    };
    page.runDialog = [&](QDialog& dialog) {
        auto* history = qobject_cast<TF_komoku_rireki*>(&dialog);
        if (!history)
            return int(QDialog::Rejected);
        // Answers every question yes and keeps its text.
        history->ask = [&](const QString& question) {
            questions << question;
            return true;
        };
        history->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(history));
        EXPECT_EQ(history->box(QStringLiteral("KOMOKU_NAME"))->text(), line->data().KOMOKU_NAME);
        EXPECT_FALSE(history->box(QStringLiteral("M_SU"))->isEnabled()) << "部分一致 greys the number boxes";
        // The TANI search box must line up with its grid column in left edge and width.
        const auto [box, column] = history->boxAndColumn(QStringLiteral("TANI"));
        EXPECT_EQ(box.left(), column.left());
        EXPECT_EQ(box.width(), column.width());

        // Clearing spec and name leaves 髙橋 as the only condition; the count stays 0 until B_SEARCH
        // is clicked.
        history->box(QStringLiteral("SHIYO"))->clear();
        QLineEdit* name = history->box(QStringLiteral("KOMOKU_NAME"));
        name->clear();
        commitText(name, QStringLiteral("髙橋"));
        EXPECT_EQ(history->statusText(0), QStringLiteral("0 件"));
        QTest::mouseClick(history->B_SEARCH, Qt::LeftButton);
        // Only 髙橋ボルト matches, not 高橋ボルト or ㈱ボルト, and focus moves to the grid.
        EXPECT_EQ(history->statusText(0), QStringLiteral("1 件"));
        EXPECT_EQ(QApplication::focusWidget(), history->DBGrid);

        DataGrid* grid = history->DBGrid;
        int unitColumn = -1;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (grid->fieldOf(c) == QLatin1String("TANI"))
                unitColumn = c;
        // Ctrl+Return on the TANI cell transfers that single cell after asking.
        grid->setCurrentIndex(grid->model()->index(0, unitColumn));
        QTest::keyClick(grid, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(ws().tree.focused()->data().TANI, QStringLiteral("本"));
        grid->setFocus();
        // After F7 the window is still visible; after F5 it is not.
        QTest::keyClick(grid, Qt::Key_F7);
        EXPECT_TRUE(history->isVisible());
        QTest::keyClick(grid, Qt::Key_F5);
        EXPECT_FALSE(history->isVisible());
        return history->result();
    };
    page.A_RIREKI_LIST->trigger();

    // Exactly one question was asked, for the unit cell, showing the old 個 and the new 本.
    EXPECT_EQ(questions, QStringList{QStringLiteral("見積書の　単位　を上書きしてよろしいですか？\n\n現在の値：　個\n新しい値：　本")});
    const QWidget* main = editor->window();
    // The arguments are the other estimate's id, the main window's top and left each plus 30, its
    // width and height, and the found line's id.
    EXPECT_EQ(started, (QStringList{QStringLiteral("molvik"), other, QString::number(main->geometry().top() + 30),
                                    QString::number(main->geometry().left() + 30), QString::number(main->geometry().width()),
                                    QString::number(main->geometry().height()), foundLine}));
    const TMitsumoriTreeData& written = ws().tree.focused()->data();
    EXPECT_EQ(written.KOMOKU_NAME, QStringLiteral("髙橋ボルト"));
    EXPECT_EQ(written.SHIYO, QStringLiteral("M12"));
    EXPECT_EQ(written.TEKIYO, QStringLiteral("①髙野"));
    // 3 × 150 = 450 and 2 × 120 = 240, recomputed from the written quantities and unit prices.
    EXPECT_EQ(written.M_SU, Money::fromInt(3));
    EXPECT_EQ(written.NET_TANKA1, Money::fromInt(120));
    EXPECT_EQ(written.M_KEI, Money::fromInt(450)) << "the amount follows as after typing";
    EXPECT_EQ(written.NET_KEI1, Money::fromInt(240));
    editor->editing().discard();
    editor->close();
}

}  // namespace
}  // namespace molvik
