/*
 * Tests reading lines from another saved estimate into the one being edited, plus the estimate
 * pick list and the properties dialog, by driving the real windows with simulated keys, clicks and
 * committed text. ReadTest saves sample estimates with recalculated amounts. answerRead swaps the
 * page's modal run for a handler that fills in the read window and ticks lines. The handler also
 * records, in readCalls, the source shape of every ticked subtree. Each test then compares the
 * lines that arrived with those shapes and checks node-id uniqueness, header totals against a full
 * recalculation, and undo. The prompter's answers and shown messages are fixture state shared
 * across cases.
 */
#include "estimate/editor/tests/editor_fixture.h"

#include "estimate/editor/breakdown_page.h"
#include "estimate/editor/tf_mitsumori_kanri.h"
#include "estimate/editor/tf_mitsumori_list.h"
#include "estimate/editor/tf_mitsumori_read.h"
#include "estimate/model/line_kind.h"
#include "estimate/model/mitsumori_editing.h"
#include "estimate/model/sample_estimate.h"
#include "kit/ui/data_grid.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace molvik {
namespace {

using test::EditorTest;

// The undo prompt's exact text. The prompter answers Yes by matching this string, so the test only
// keeps working while the prompt text matches it.
const QString kUndoQuestion = QStringLiteral("直前の操作を行単位で元に戻しますか？\r\n\r\n※やり直し（リドゥ）はできません。");

// A line as a reader sees it: level, kind, names, typed values and amounts.
std::string lineShape(const MitsumoriNode* node, int baseLevel)
{
    // Levels are made relative to baseLevel, so a subtree copied to another depth compares equal
    // to its source.
    const TMitsumoriTreeData& d = node->data();
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
        .arg(node->level() - baseLevel)
        .arg(d.KUBUN_FLG, d.KOMOKU_NAME, d.M_SU.toString(), d.M_TANKA.toString(), d.M_KEI.toString(),
             d.M_SYOKEI.toString(), d.NET_KEI1.toString())
        .toStdString();
}

std::vector<std::string> subtreeShape(const MitsumoriNode* top)
{
    // A preorder walk with an explicit stack. Children are pushed in reverse so the first child is
    // popped first, giving the top, then each child followed by all its lines.
    std::vector<std::string> shape{lineShape(top, top->level())};
    std::vector<const MitsumoriNode*> stack(top->children().rbegin(), top->children().rend());
    while (!stack.empty()) {
        const MitsumoriNode* node = stack.back();
        stack.pop_back();
        shape.push_back(lineShape(node, top->level()));
        // Reversed again so the next pop is this node's first child, before any of its later
        // siblings.
        stack.insert(stack.end(), node->children().rbegin(), node->children().rend());
    }
    return shape;
}

// sourceTree and readCalls are filled by the handler from answerRead during a read and are
// inspected after the triggering action returns.
class ReadTest : public EditorTest {
protected:
    // A saved estimate whose amounts are all computed, as the editor leaves one.
    QString savedEstimate(unsigned seed)
    {
        // The seed also decides the estimate number, as the tests rely on: seed 7 is looked up as
        // G7 and seed 12 comes back as G12.
        const QString id = writeSampleEstimate(db.connection, {{3, 1}, {2, 0}}, true, seed);
        MitsumoriEditing editing(*module, lookup);
        editing.open(id, OpenMode::Modify);
        // Amounts are recalculated before saving, so the stored values are what the editor
        // computes. Without this, the shapes compared after a read could carry the sample's raw
        // amounts.
        module->calc.recalculateAll();
        EXPECT_TRUE(editing.save().ok);
        editing.close();
        return id;
    }

    // Drives the read window as the user does: the number typed, Enter to
    // leave the box, the lines ticked with Space, 読込実行 clicked.
    void answerRead(BreakdownPage& page, const QString& number, std::function<std::vector<QString>(const MitsumoriWorkingSet&)> tick)
    {
        // Any dialog other than the read window is rejected at once, so only the read command is
        // scripted by this handler.
        page.runDialog = [this, number, tick](QDialog& dialog) {
            auto* read = qobject_cast<TF_mitsumori_read*>(&dialog);
            if (!read)
                return int(QDialog::Rejected);
            read->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(read));
            // The number box must hold focus on opening, or the typed number would land elsewhere.
            EXPECT_EQ(QApplication::focusWidget(), read->E_M_NO);
            QTest::keyClicks(read->E_M_NO, number);
            QTest::keyClick(read->E_M_NO, Qt::Key_Return);
            // tick runs twice, here and below, and must name the same ids both times. The first
            // test's tick also fills `expected` as a side effect.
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
            // One entry per read: the shapes of every ticked subtree in tick order, taken from the
            // source before 読込実行 is clicked.
            readCalls.push_back(std::vector<std::string>());
            for (const QString& linkId : tick(read->source()))
                for (const std::string& s : subtreeShape(findLinkId(read->source().tree, linkId)))
                    readCalls.back().push_back(s);
            QTest::mouseClick(read->B_EXEC, Qt::LeftButton);
            // The window's own result is returned, so the page goes on exactly as after a real
            // modal run.
            return read->result();
        };
    }

    const MitsumoriWorkingSet* sourceTree = nullptr;
    std::vector<std::vector<std::string>> readCalls;
};

// Japanese text arrives as the input method commits it.
void commitText(QWidget* widget, const QString& text)
{
    // The event carries only a commit string, so the widget sees finished text as an input method
    // delivers it, rather than key presses.
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(widget, &event);
}

// Returns null when no top-level line has children. Callers dereference the result without
// checking, so the sample must contain a heading.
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
    // Given before each case's editor->undo() at the end, which asks this question.
    prompter.answers[kUndoQuestion] = Answer::Yes;
    // The source estimate G11. Each case then edits a fresh seed-7 estimate.
    savedEstimate(11);   // numbered G11
    struct Case {
        const char* name;
        // The ticked source lines; `expected` their shapes as they arrive.
        std::function<std::vector<QString>(const MitsumoriWorkingSet&)> tick;
        std::function<std::vector<std::string>(const MitsumoriWorkingSet&)> expected;
    };
    const auto childrenOf = [](const MitsumoriWorkingSet& source) { return topHeading(source)->children(); };
    const std::vector<Case> cases = {
        {"a ticked heading brings every line below it",
         [](const MitsumoriWorkingSet& s) { return std::vector<QString>{topHeading(s)->data().M_LINK_ID}; },
         [](const MitsumoriWorkingSet& s) { return subtreeShape(topHeading(s)); }},
        {"two lines and the total of an unticked heading: the lines alone, at the edited level",
         [childrenOf](const MitsumoriWorkingSet& s) {
             // front, at(1) and back: the expected function checks that back is a total line,
             // which must not arrive without its heading.
             const auto level = childrenOf(s);
             return std::vector<QString>{level.front()->data().M_LINK_ID, level.at(1)->data().M_LINK_ID,
                                         level.back()->data().M_LINK_ID};
         },
         [childrenOf](const MitsumoriWorkingSet& s) {
             const auto level = childrenOf(s);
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
        const QString id = savedEstimate(7);
        auto editor = openEditor(id, OpenMode::Modify);
        editor->showBreakdown();
        BreakdownPage& page = *editor->breakdownPage();
        // The third top-level line of the edited estimate; the copies should land in front of it.
        MitsumoriNode* focused = ws().tree.topLevel().at(2);
        page.showLine(focused);
        // Taken before the read. The focused node's index afterwards, minus this one, counts the
        // top-level copies.
        const int focusedIndex = focused->index();
        const auto linesBefore = lineTexts();
        const auto headerBefore = headerTexts();
        QSet<QString> linkIdsBefore;
        for (const MitsumoriNode* node : ws().tree.inTreeOrder())
            linkIdsBefore.insert(node->data().M_LINK_ID);
        // Exactly one undo point must be added by the whole read, checked below.
        const int pointsBefore = int(editor->editing().undoPoints.points().size());

        readCalls.clear();
        std::vector<std::string> expected;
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
        // For example, if the focused line was at index 2 and now stands at 4, two copies arrived,
        // at indexes 2 and 3.
        const int copies = int(std::find(level.begin(), level.end(), focused) - level.begin()) - focusedIndex;
        ASSERT_GT(copies, 0);
        for (int i = focusedIndex; i < focusedIndex + copies; ++i)
            for (const std::string& line : subtreeShape(level.at(size_t(i))))
                arrived.push_back(line);
        // Amounts of the copied lines stay as they were; the levels from the
        // insertion point up are rolled up.
        EXPECT_EQ(arrived, expected);
        QSet<QString> linkIds;
        int nodes = 0;
        for (const MitsumoriNode* node : ws().tree.inTreeOrder()) {
            linkIds.insert(node->data().M_LINK_ID);
            ++nodes;
        }
        // Every id occurs once only if each copied node got an id of its own.
        EXPECT_EQ(linkIds.size(), nodes) << "node ids are unique";
        EXPECT_TRUE(page.copiedLines().empty());
        EXPECT_EQ(int(editor->editing().undoPoints.points().size()), pointsBefore + 1);

        const auto linesRead = lineTexts();
        const auto headerRead = headerTexts();
        // The read added amounts, so the header must have changed.
        EXPECT_NE(headerRead, headerBefore);
        // A full recalculation must change neither the header nor the lines, which shows the read
        // left them consistent.
        module->calc.recalculateAll();
        EXPECT_EQ(headerTexts(), headerRead) << "the header's totals are a full recalculation's";
        EXPECT_EQ(lineTexts(), linesRead);

        // One undo must restore both the lines and the header exactly.
        editor->undo();
        EXPECT_EQ(lineTexts(), linesBefore);
        EXPECT_EQ(headerTexts(), headerBefore);
        // Discarded so the next case starts from an unchanged estimate.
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
    // The focus is on a child of the top heading, and that same heading is then ticked in the
    // estimate itself (G7 is the edited one).
    page.showLine(topHeading(ws())->children().front());
    const auto before = lineTexts();
    answerRead(page, QStringLiteral("G7"),
               [](const MitsumoriWorkingSet& s) { return std::vector<QString>{topHeading(s)->data().M_LINK_ID}; });
    page.A_MITSUMORI_READ->trigger();
    // The refusal shows exactly one warning and leaves every line as it was.
    EXPECT_EQ(prompter.shown, QStringList{QStringLiteral("warning: 親階層を貼り付けすることはできません。")});
    EXPECT_EQ(lineTexts(), before);

    prompter.shown.clear();
    // Opened directly, without the page, to check the window's own refusals.
    TF_mitsumori_read read(WindowContext{settings, store, prompter}, db.connection, lookup, id);
    read.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&read));
    // Executing with no estimate chosen warns and puts the focus back in the number box.
    QTest::mouseClick(read.B_EXEC, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), read.E_M_NO);
    QTest::keyClicks(read.E_M_NO, QStringLiteral("G7"));
    EXPECT_EQ(read.L_KOJI_NAME->text(), QStringLiteral("生成された見積"));
    // A number that matches nothing leaves the choice as it was.
    QTest::keyClicks(read.E_M_NO, QStringLiteral("9"));
    EXPECT_EQ(read.sourceMId(), id);
    QTest::keyClick(read.E_M_NO, Qt::Key_Backspace);
    QTest::keyClick(read.E_M_NO, Qt::Key_Return);
    ASSERT_GT(read.TreeView->topLevelItemCount(), 0);
    // Executing with nothing ticked warns and moves the focus to the tree, and the window stays
    // open.
    QTest::mouseClick(read.B_EXEC, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), read.TreeView);
    EXPECT_EQ(prompter.shown, (QStringList{QStringLiteral("warning: 読み込む見積書を選択してください。"),
                                           QStringLiteral("warning: 読み込む行を選択してください。")}));
    EXPECT_TRUE(read.isVisible());
    // すべて選択 ticks every line, a heading's lines with it.
    read.A_ALL_CHECK->trigger();
    // Source and edited estimate are the same here, so the edited set's top-level count is the
    // source's.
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
    // Customer names are written straight into the table, so the two estimates differ only in the
    // characters the filter must tell apart.
    for (const auto& [id, customer] : {std::pair{other, QStringLiteral("髙橋建設㈱")}, std::pair{third, QStringLiteral("高橋建設①")}})
        executeInOwnTransaction(db.connection, QStringLiteral("UPDATE T_MITSUMORI SET CUST_NAME = ? WHERE M_ID = ?"),
                                {customer, id});
    TF_mitsumori_list list(WindowContext{settings, store, prompter}, db.connection, lookup);
    list.excludedMId = edited;
    list.standOnMId = other;
    // Runs once exec() has started its modal loop, since the checks need the window active. Return
    // at the end closes the window and lets exec() return.
    QTimer::singleShot(0, &list, [&] {
        const auto listed = [&] {
            QStringList ids;
            for (int row = 0; row < list.CDS_MITSUMORI_LIST.rowCount(); ++row)
                ids << list.CDS_MITSUMORI_LIST.valueAt(row, list.CDS_MITSUMORI_LIST.field(QStringLiteral("M_ID"))).toString();
            return ids;
        };
        EXPECT_TRUE(QTest::qWaitForWindowActive(&list));
        // The edited estimate is left out, and the list stands on `other` as asked.
        EXPECT_EQ(listed(), (QStringList{other, third}));
        EXPECT_EQ(list.chosenValue(QStringLiteral("M_ID")), other);
        // ㈱ occurs only in other's customer name.
        commitText(list.E_CUST_NAME, QStringLiteral("㈱"));
        EXPECT_EQ(listed(), QStringList{other});
        list.E_CUST_NAME->clear();
        // 髙橋 matches other's name but not third's, which is written with 高.
        commitText(list.E_CUST_NAME, QStringLiteral("髙橋"));
        EXPECT_EQ(listed(), QStringList{other});
        list.E_CUST_NAME->clear();
        // An impossible month leaves the dataset inactive rather than unfiltered.
        QTest::keyClicks(list.E_S_DATE, QStringLiteral("2026/13"));
        EXPECT_FALSE(list.CDS_MITSUMORI_LIST.isActive()) << "a date box that is no date leaves the list empty";
        list.E_S_DATE->clear();
        EXPECT_EQ(listed(), (QStringList{other, third}));
        // Moves to `third` before Return, so the chosen number checked below is G12.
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
    editor->breakdownPage()->showLine(topHeading(ws())->children().front());
    QString count, number, shownId;
    // The properties dialog is modal, so the checks run from a zero timer once it is the active
    // modal widget. Escape closes it so that trigger() returns.
    QTimer::singleShot(0, editor.get(), [&] {
        auto* dialog = qobject_cast<TF_mitsumori_kanri*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        count = dialog->shown(QStringLiteral("行数"));
        number = dialog->shown(QStringLiteral("No"));
        shownId = dialog->shown(QStringLiteral("ID"));
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    editor->action(QStringLiteral("A_MEMO"))->trigger();
    // The count covers the whole tree, although the editor shows a lower level.
    EXPECT_EQ(count, QString::number(ws().tree.nodeCount()));
    EXPECT_EQ(number, QStringLiteral("G7"));
    EXPECT_EQ(shownId, id);
    editor->editing().discard();
    editor->close();
}

}  // namespace
}  // namespace molvik
