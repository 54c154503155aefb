/*
 * Tests the breakdown page over a new estimate: typed amounts roll up to headings and the header,
 * and the tests cover inserting, deleting, totals and subtotals, subtree copy and paste, clipboard
 * paste, carrying a unit down, search, expense lines, the calculator, per-mode column layouts and
 * cell colours. The fixture opens the page as the editor does, accepts every dialog through
 * runDialog and counts undo points through recordUndoPoint. Questions are answered from the
 * prompter's answer table, keyed on their exact text. Helpers move to a line with showLine and
 * write cells either as typed keys through the cell editor or as setData followed by postPending.
 */
#include "editor/breakdown_page.h"
#include "editor/line_dialogs.h"
#include "editor/tf_calculator.h"
#include "editor/line_tree_model.h"
#include "editor/tests/editor_fixture.h"
#include "kit/ui/windows_color.h"
#include "estimate/model/line_kind.h"

#include <QAction>
#include <QClipboard>
#include <QBrush>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTreeView>

namespace molvik::test {
namespace {

// Appended to a line's caption, this forms the exact question text that lowerLevel answers Yes.
const QString kLowerLevelQuestion = QStringLiteral("　の\n\n内訳（下位の階層）を作成しますか？");

// The breakdown page over a new estimate, as the editor shows it. Every
// question is answered Yes and every dialog with OK, unless a test says
// otherwise.
class BreakdownPageTest : public EditorTest {
protected:
    BreakdownPageTest()
    {
        ClientDataset& company = lookup.CDS_T_KAISYA;
        company.edit();
        // The company's rounding is set before the page opens, since the tests check amounts to
        // the yen.
        company.setValue(QStringLiteral("TAX_KUBUN"), QStringLiteral("四捨五入"));
        company.post();
        settings.GRIDPass = env.path(QStringLiteral("grid"));
        id = placeholder();
        module->records.open(id, OpenMode::New);
        page = std::make_unique<BreakdownPage>(*module, lookup, db.connection, ZipDatabase{db.connection, {}}, context);
        // Counts every undo point, so a test can check that an edit recorded one.
        page->recordUndoPoint = [this] { ++undoPoints; };
        page->runDialog = [](QDialog&) { return int(QDialog::Accepted); };
        page->resize(1000, 600);
        page->show();
        page->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(page.get()));
        // open and then entered run in the order the editor uses when it shows the page.
        page->open();
        page->entered();
    }

    MitsumoriNode* focused() { return ws().tree.focused(); }
    MitsumoriNode* top(int i) { return ws().tree.topLevel().at(size_t(i)); }
    LineGrid* gridOf(const QString& field)
    {
        // A field not in DBGrid1 is looked up in DBGrid2.
        return page->DBGrid1->columnOf(field) >= 0 ? page->DBGrid1 : page->DBGrid2;
    }
    QModelIndex cell(MitsumoriNode* node, const QString& field)
    {
        page->showLine(node->data().M_SUB_ID);
        LineGrid* grid = gridOf(field);
        // showLine moves the dataset cursor to the line, so currentRow is that line's row in the
        // grid.
        const QModelIndex index = grid->model()->index(ws().CDS_MITSUMORI_SUB.currentRow(), grid->columnOf(field));
        grid->setFocus();
        grid->setCurrentIndex(index);
        return index;
    }
    // Types into a cell of the line as a user does: the first key opens the
    // cell editor, Enter closes it.
    void typeInto(MitsumoriNode* node, const QString& field, const QString& text)
    {
        const QModelIndex index = cell(node, field);
        LineGrid* grid = gridOf(field);
        // The first key starts the cell editor; the rest of the text goes to that editor widget,
        // which must exist.
        QTest::keyClicks(grid, text.left(1));
        QWidget* editor = grid->indexWidget(index);
        ASSERT_NE(editor, nullptr) << field.toStdString();
        QTest::keyClicks(editor, text.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
    }
    // A value written as the grid writes a picked or pasted one.
    void set(MitsumoriNode* node, const QString& field, const QString& text)
    {
        const QModelIndex index = cell(node, field);
        // setData skips the cell editor, and postPending then commits the row so that the rollups
        // run.
        ASSERT_TRUE(gridOf(field)->model()->setData(index, text)) << field.toStdString();
        page->postPending();
    }
    QVariant value(MitsumoriNode* node, const QString& field)
    {
        return ws().CDS_MITSUMORI_SUB.valueOf(ws().rowOf(node), ws().CDS_MITSUMORI_SUB.field(field));
    }
    QString money(MitsumoriNode* node, const QString& field) { return moneyOf(value(node, field)).toString(); }
    QString shown(MitsumoriNode* node, const QString& field) { return cell(node, field).data().toString(); }
    // Opens a lower level under the line (question Yes, transfer dialog OK).
    MitsumoriNode* lowerLevel(MitsumoriNode* node)
    {
        page->showLine(node->data().M_SUB_ID);
        // The question names the line, so its caption is needed to build the key.
        prompter.answers.insert(lineCaption(node->data()) + kLowerLevelQuestion, Answer::Yes);
        page->A_VST_DOWN->trigger();
        return focused();
    }
    MitsumoriNode* append(MitsumoriNode* node)
    {
        page->showLine(node->data().M_SUB_ID);
        page->A_APPEND->trigger();
        return focused();
    }
    void select(std::initializer_list<MitsumoriNode*> nodes)
    {
        QItemSelectionModel* selection = page->treeView->selectionModel();
        selection->clearSelection();
        for (MitsumoriNode* node : nodes)
            selection->select(page->treeModel->indexOf(node), QItemSelectionModel::Select);
    }
    void deleteAnsweringYes()
    {
        prompter.answers.insert(QStringLiteral("選択しているデータを削除してよろしいですか？"), Answer::Yes);
        page->A_DELETE->trigger();
    }

    const WindowContext context{settings, store, prompter};
    QString id;
    std::unique_ptr<BreakdownPage> page;
    int undoPoints = 0;
};

TEST_F(BreakdownPageTest, TypedQuantityAndUnitPriceShowAmountHeadingAndTotalsAtOnce)
{
    MitsumoriNode* heading = top(0);
    // lowerLevel returns the new child, which has focus, so a different node proves a level was
    // made.
    MitsumoriNode* line = lowerLevel(heading);
    ASSERT_NE(line, heading);
    EXPECT_EQ(page->levelPanelText(), QStringLiteral("階層レベル:  2"));
    EXPECT_EQ(page->rowPanelText(), QStringLiteral("行:  1 / 1"));

    // 3 × 333.33 = 999.99, rounded half up to 1000 and shown as 1,000; the heading and the header
    // M_KEI take 1000 at once.
    typeInto(line, QStringLiteral("M_SU"), QStringLiteral("3"));
    typeInto(line, QStringLiteral("M_TANKA"), QStringLiteral("333.33"));

    EXPECT_EQ(shown(line, QStringLiteral("M_KEI")), QStringLiteral("1,000"));
    EXPECT_EQ(money(heading, QStringLiteral("M_KEI")), QStringLiteral("1000"));
    const ClientDataset& header = ws().CDS_MITSUMORI;
    EXPECT_EQ(moneyOf(header.value(QStringLiteral("M_KEI"))).toString(), QStringLiteral("1000"));
    EXPECT_FALSE(moneyOf(header.value(QStringLiteral("M_KEI_KOMI"))).isNull());
    EXPECT_GT(undoPoints, 0);
}

TEST_F(BreakdownPageTest, InsertInFrontOfFirstLineKeepsLinkIdsAndChildren)
{
    MitsumoriNode* first = top(0);
    // Three top lines, the first with a child; A_VST_UP goes from the child back to the first
    // line.
    append(append(first));
    lowerLevel(first);
    page->A_VST_UP->trigger();
    ASSERT_EQ(focused(), first);
    QStringList subIds, linkIds;
    for (MitsumoriNode* node : ws().tree.topLevel()) {
        subIds << node->data().M_SUB_ID;
        linkIds << node->data().M_LINK_ID;
    }

    // Inserting before the first line: the new line takes the first line's M_SUB_ID and a fresh
    // link id, the old lines keep their link ids, and the old first line moves to position 1 with
    // its one child.
    page->A_INSERT->trigger();

    const auto& level = ws().tree.topLevel();
    ASSERT_EQ(level.size(), 4u);
    EXPECT_EQ(focused(), level[0]);
    EXPECT_EQ(level[0]->data().M_SUB_ID, subIds[0]);
    EXPECT_FALSE(linkIds.contains(level[0]->data().M_LINK_ID));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(level[size_t(i + 1)]->data().M_LINK_ID, linkIds[i]);
    EXPECT_EQ(level[1]->childCount(), 1);
    EXPECT_GT(level[3]->data().M_SUB_ID, subIds[2]);
    EXPECT_EQ(ws().CDS_MITSUMORI_SUB.rowCount(), 4);   // the grid shows the level
}

TEST_F(BreakdownPageTest, DeletingTheOnlyTopLevelLineLeavesOneEmptyLine)
{
    set(top(0), QStringLiteral("KOMOKU_NAME"), QStringLiteral("仮設工事"));
    const QString oldId = top(0)->data().M_SUB_ID;

    // Deleting the only top line leaves one new, empty line with a fresh id rather than an empty
    // level.
    deleteAnsweringYes();

    ASSERT_EQ(ws().tree.topLevel().size(), 1u);
    EXPECT_NE(top(0)->data().M_SUB_ID, oldId);
    EXPECT_TRUE(top(0)->data().KOMOKU_NAME.isEmpty());
    EXPECT_EQ(ws().tree.nodeCount(), 1);
}

TEST_F(BreakdownPageTest, DeletingTheLastChildTurnsTheHeadingIntoAnOrdinaryLine)
{
    MitsumoriNode* heading = top(0);
    MitsumoriNode* child = lowerLevel(heading);
    typeInto(child, QStringLiteral("M_SU"), QStringLiteral("2"));
    typeInto(child, QStringLiteral("M_TANKA"), QStringLiteral("50"));
    ASSERT_EQ(money(heading, QStringLiteral("M_KEI")), QStringLiteral("100"));

    page->showLine(child->data().M_SUB_ID);
    // Once its last child is gone, the heading has a CHILD_COUNT of 0 and a null M_KEI, and the
    // header total falls to zero.
    deleteAnsweringYes();

    EXPECT_EQ(focused(), heading);
    EXPECT_FALSE(heading->hasChildren());
    EXPECT_EQ(value(heading, QStringLiteral("CHILD_COUNT")).toInt(), 0);
    EXPECT_TRUE(moneyOf(value(heading, QStringLiteral("M_KEI"))).isNull());
    EXPECT_TRUE(moneyOf(ws().CDS_MITSUMORI.value(QStringLiteral("M_KEI"))).orZero().isZero());
}

TEST_F(BreakdownPageTest, HeadingSelectedWithItsChildIsDeletedOnce)
{
    MitsumoriNode* heading = top(0);
    MitsumoriNode* child = lowerLevel(heading);
    MitsumoriNode* second = append(heading);
    const QString kept = second->data().M_SUB_ID;
    page->showLine(child->data().M_SUB_ID);
    // A heading selected with its own child is deleted once, the child going with it, so only the
    // appended second line remains.
    select({heading, child});

    deleteAnsweringYes();

    ASSERT_EQ(ws().tree.nodeCount(), 1);
    EXPECT_EQ(top(0)->data().M_SUB_ID, kept);
    EXPECT_EQ(lineTexts().size(), 1);
}

TEST_F(BreakdownPageTest, OneTotalPerLevelAndNoLineAfterIt)
{
    MitsumoriNode* line = lowerLevel(top(0));
    // The focused line is the new child, so this total goes on the child's level.
    page->A_GOKEI->trigger();
    page->showLine(line->data().M_SUB_ID);
    // A second total on the same level is refused, and the level still has 2 lines.
    page->A_GOKEI->trigger();
    const auto& level = line->siblings();
    ASSERT_EQ(level.size(), 2u);
    EXPECT_EQ(level.back()->data().KUBUN_FLG, kubun::kTotal);

    page->showLine(level.back()->data().M_SUB_ID);
    // Appending below the total is refused, and the warning is shown.
    page->A_APPEND->trigger();
    EXPECT_EQ(level.size(), 2u);
    EXPECT_EQ(prompter.shown.last(), QStringLiteral("warning: 合計より下に行を追加することはできません。"));

    page->showLine(line->data().M_SUB_ID);
    // A subtotal goes in after the line, and the total stays last.
    page->A_SYOKEI->trigger();
    ASSERT_EQ(level.size(), 3u);
    EXPECT_EQ(level[1]->data().KUBUN_FLG, kubun::kSubtotal);
    EXPECT_EQ(level[2]->data().KUBUN_FLG, kubun::kTotal);

    page->showLine(top(0)->data().M_SUB_ID);
    // The top level takes no total at all.
    page->A_GOKEI->trigger();
    EXPECT_EQ(prompter.shown.last(), QStringLiteral("warning: この階層には合計レコードを挿入することはできません。"));
}

TEST_F(BreakdownPageTest, PastingASubtreeCopiesItAndRefusesItsOwnChild)
{
    MitsumoriNode* heading = top(0);
    set(heading, QStringLiteral("KOMOKU_NAME"), QStringLiteral("設備"));
    MitsumoriNode* child = lowerLevel(heading);
    set(child, QStringLiteral("KOMOKU_NAME"), QStringLiteral("配管"));
    MitsumoriNode* plain = append(child);
    MitsumoriNode* grandchild = lowerLevel(child);
    typeInto(grandchild, QStringLiteral("M_SU"), QStringLiteral("4"));
    typeInto(grandchild, QStringLiteral("M_TANKA"), QStringLiteral("250"));
    MitsumoriNode* target = append(heading);

    page->showLine(heading->data().M_SUB_ID);
    select({heading});
    // Copying the heading takes its whole subtree as one copied entry.
    page->A_REC_COPY->trigger();
    ASSERT_EQ(page->copiedLines().size(), 1u);
    page->showLine(target->data().M_SUB_ID);
    // The paste fills target with the heading's values and gives it copies of both children, whose
    // new link ids the copied parent links point to.
    page->A_REC_PASTE->trigger();

    ASSERT_EQ(target->childCount(), 2);
    MitsumoriNode* copiedChild = target->children().front();
    ASSERT_EQ(copiedChild->childCount(), 1);
    MitsumoriNode* copiedGrandchild = copiedChild->children().front();
    EXPECT_EQ(target->data().KOMOKU_NAME, QStringLiteral("設備"));
    EXPECT_EQ(copiedChild->data().KOMOKU_NAME, QStringLiteral("配管"));
    EXPECT_NE(copiedGrandchild->data().M_LINK_ID, grandchild->data().M_LINK_ID);
    EXPECT_EQ(copiedGrandchild->data().P_M_LINK_ID, copiedChild->data().M_LINK_ID);
    EXPECT_EQ(value(copiedChild, QStringLiteral("CHILD_COUNT")).toInt(), 1);
    // The grandchild's 4 × 250 = 1000 rolls up through the copies, so the header doubles to 2000.
    EXPECT_EQ(money(target, QStringLiteral("M_KEI")), QStringLiteral("1000"));
    EXPECT_EQ(moneyOf(ws().CDS_MITSUMORI.value(QStringLiteral("M_KEI"))).toString(), QStringLiteral("2000"));

    page->showLine(plain->data().M_SUB_ID);
    // plain sits under the copied heading, so pasting the heading there would put it inside its
    // own subtree and is refused.
    page->A_REC_PASTE->trigger();
    EXPECT_EQ(prompter.shown.last(), QStringLiteral("warning: 親階層を貼り付けすることはできません。"));
    EXPECT_FALSE(plain->hasChildren());
}

TEST_F(BreakdownPageTest, ClipboardRowAtTheLastLineFillsTwoCellsAndAppendsALine)
{
    MitsumoriNode* line = top(0);
    cell(line, QStringLiteral("M_SU"));
    // A tab-separated row with a thousands separator and a CRLF ending: 1,200 goes to M_SU and 3
    // to the next column NET_SU1, and at the last line a new empty line is appended.
    QGuiApplication::clipboard()->setText(QStringLiteral("1,200\t3\r\n"));

    page->A_CLIPBRD_PASTE->trigger();

    EXPECT_EQ(money(line, QStringLiteral("M_SU")), QStringLiteral("1200"));
    EXPECT_EQ(money(line, QStringLiteral("NET_SU1")), QStringLiteral("3"));
    ASSERT_EQ(ws().tree.topLevel().size(), 2u);
    EXPECT_TRUE(moneyOf(value(top(1), QStringLiteral("M_SU"))).isNull());
}

TEST_F(BreakdownPageTest, EnterInAnEmptyUnitCellCopiesTheUnitFromAboveASubtotal)
{
    MitsumoriNode* first = top(0);
    set(first, QStringLiteral("TANI"), QStringLiteral("m2"));
    page->showLine(first->data().M_SUB_ID);
    // A subtotal after the first line, then a line after the subtotal, makes 3 top lines.
    page->A_SYOKEI->trigger();
    MitsumoriNode* last = append(focused());
    ASSERT_EQ(ws().tree.topLevel().size(), 3u);

    const QModelIndex index = cell(last, QStringLiteral("TANI"));
    // Opening the editor and pressing Enter with no text makes the cell take TANI from the line
    // above the subtotal.
    static_cast<QAbstractItemView*>(page->DBGrid2)->edit(index);
    QWidget* editor = page->DBGrid2->indexWidget(index);
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Return);
    page->postPending();

    EXPECT_EQ(value(last, QStringLiteral("TANI")).toString(), QStringLiteral("m2"));
}

TEST_F(BreakdownPageTest, SearchFindsLinesInCollapsedBranches)
{
    MitsumoriNode* heading = top(0);
    MitsumoriNode* child = lowerLevel(heading);
    MitsumoriNode* deep = lowerLevel(append(child));
    set(deep, QStringLiteral("KOMOKU_NAME"), QStringLiteral("給水管"));
    page->showLine(heading->data().M_SUB_ID);
    // The branches are collapsed, so the search has to open them to reach deep.
    page->A_FULLCOLLAPSE->trigger();

    // The found line gets focus, and the grid then shows deep's level, which holds one line.
    EXPECT_EQ(page->search(QStringLiteral("KOMOKU_NAME"), QStringLiteral("管"), true), deep);
    EXPECT_EQ(focused(), deep);
    EXPECT_EQ(ws().CDS_MITSUMORI_SUB.rowCount(), 1);
    // Searching on from deep finds no further match and reports the end.
    EXPECT_EQ(page->search(QStringLiteral("KOMOKU_NAME"), QStringLiteral("管"), false), nullptr);
    EXPECT_EQ(prompter.shown.last(), QStringLiteral("information: 最後まで検索しました。"));
    EXPECT_EQ(page->search(QStringLiteral("KOMOKU_NAME"), QStringLiteral("鉄"), true), nullptr);
    EXPECT_EQ(prompter.shown.last(), QStringLiteral("information: 内訳にありません。"));
}

TEST_F(BreakdownPageTest, ExpenseLineWithoutQuantityTakesItsShareOfTheLevel)
{
    MitsumoriNode* heading = top(0);
    MitsumoriNode* line = lowerLevel(heading);
    typeInto(line, QStringLiteral("M_SU"), QStringLiteral("2"));
    typeInto(line, QStringLiteral("M_TANKA"), QStringLiteral("100"));
    // The expense dialog gets no quantity, a 10% rate and the level range, and is accepted only if
    // its own check passes.
    page->runDialog = [](QDialog& dialog) {
        auto& expense = dynamic_cast<TF_mitsumori_keihi&>(dialog);
        expense.E_KOMOKU_NAME->setText(QStringLiteral("諸経費"));
        expense.E_SU->clear();
        expense.E_KEIHI_RITSU->setText(QStringLiteral("10"));
        expense.E_KEIHI_RIEKI_RITSU->setText(QStringLiteral("80"));
        expense.RB_KAISO->setChecked(true);
        return expense.check().isEmpty() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    page->showLine(line->data().M_SUB_ID);
    page->A_SYOKEIHI->trigger();

    ASSERT_EQ(line->siblings().size(), 2u);
    MitsumoriNode* expense = line->siblings().back();
    EXPECT_EQ(expense->data().KUBUN_FLG, kubun::kExpenseLevelRange);
    EXPECT_TRUE(moneyOf(value(expense, QStringLiteral("M_SU"))).isNull());
    EXPECT_TRUE(moneyOf(value(expense, QStringLiteral("NET_SU1"))).isNull());
    // Without a quantity, the expense line takes 10% of the level's 2 × 100 = 200, which is 20;
    // the heading becomes 220.
    EXPECT_EQ(money(expense, QStringLiteral("M_KEI")), QStringLiteral("20"));
    EXPECT_EQ(money(heading, QStringLiteral("M_KEI")), QStringLiteral("220"));
    // On an expense line, the list action is off and the expense load action is on.
    EXPECT_FALSE(page->A_LIST->isEnabled());
    EXPECT_TRUE(page->A_SYOKEIHI_LOAD->isEnabled());
}

TEST_F(BreakdownPageTest, CalculatorOnAUnitPriceIsRoundedToWholeYen)
{
    MitsumoriNode* line = top(0);
    cell(line, QStringLiteral("M_TANKA"));
    QStringList titles;
    // Every dialog's title is recorded, and only the calculator gets an expression.
    page->runDialog = [&](QDialog& dialog) {
        titles << dialog.windowTitle();
        if (auto* calc = dynamic_cast<TF_calculator*>(&dialog))
            calc->E_EXPRESSION->setText(QStringLiteral("1000/3"));
        return int(QDialog::Accepted);
    };
    page->A_LIST->trigger();

    EXPECT_EQ(titles, (QStringList{QStringLiteral("電卓"), QStringLiteral("丸め処理")}));
    // 1000/3 = 333.33…, and the rounding dialog that follows makes it 333 whole yen.
    EXPECT_EQ(money(line, QStringLiteral("M_TANKA")), QStringLiteral("333"));
}

TEST_F(BreakdownPageTest, EachGridModeKeepsItsOwnColumnLayout)
{
    LineGrid* grid = page->DBGrid2;
    // In the starting mode, NET_SU1 is the second column of DBGrid2.
    EXPECT_EQ(grid->columnOf(QStringLiteral("NET_SU1")), 1);
    grid->setColumnWidth(grid->columnOf(QStringLiteral("M_SU")), 77);

    // Switching to quoted mode writes the current layout to its own .grd file under GRIDPass and
    // loads the quoted layout, where NET_SU1 is hidden and M_SU is 40 wide.
    page->A_MODE_M->trigger();
    EXPECT_EQ(page->gridMode(), GridMode::Quoted);
    EXPECT_EQ(grid->columnOf(QStringLiteral("NET_SU1")), -1);
    EXPECT_EQ(grid->columnWidth(grid->columnOf(QStringLiteral("M_SU"))), 40);
    EXPECT_TRUE(QFile::exists(settings.GRIDPass + QStringLiteral("/F_mitsumori_sub_GRID2_UCHWAKE_A.grd")));

    // Going back restores the 77-pixel width set before the switch.
    page->A_MODE_A->trigger();
    EXPECT_EQ(grid->columnWidth(grid->columnOf(QStringLiteral("M_SU"))), 77);
    page->A_MODE_Y->trigger();
    EXPECT_EQ(grid->columnOf(QStringLiteral("M_SU")), -1);
    EXPECT_EQ(page->modeLabel->text(), QStringLiteral("実行予算モード"));
}

TEST_F(BreakdownPageTest, CellsTakeTheColoursOfTheirLineKind)
{
    MitsumoriNode* heading = top(0);
    MitsumoriNode* line = lowerLevel(heading);
    typeInto(line, QStringLiteral("M_SU"), QStringLiteral("-2"));
    typeInto(line, QStringLiteral("NET_SU1"), QStringLiteral("3"));
    page->showLine(line->data().M_SUB_ID);
    page->A_SYOKEI->trigger();
    MitsumoriNode* subtotal = focused();
    ASSERT_EQ(subtotal->data().KUBUN_FLG, kubun::kSubtotal);

    const auto background = [&](MitsumoriNode* node, const char* field) {
        const QModelIndex index = cell(node, QLatin1String(field));
        page->treeView->setFocus();   // the focused cell itself takes the input colour
        return index.data(Qt::BackgroundRole).value<QBrush>().color();
    };
    const auto text = [&](MitsumoriNode* node, const char* field) {
        return cell(node, QLatin1String(field)).data(Qt::ForegroundRole).value<QBrush>().color();
    };
    // Background colours come from the settings for each line kind: heading, quantity cell,
    // subtotal.
    EXPECT_EQ(background(heading, "KOMOKU_NAME"), fromWindowsColor(settings.InsRecColor));
    EXPECT_EQ(background(line, "NET_SU1"), fromWindowsColor(settings.SuColor));
    EXPECT_EQ(background(subtotal, "KOMOKU_NAME"), fromWindowsColor(settings.RecSumColor));
    // A negative quantity is red, while the subtotal's name and a computed amount are blue.
    EXPECT_EQ(text(line, "M_SU"), QColor(Qt::red));
    EXPECT_EQ(text(subtotal, "KOMOKU_NAME"), QColor(Qt::blue));
    EXPECT_EQ(text(line, "M_KEI"), QColor(Qt::blue));
    // A subtotal's name is centred, and its quantity cell can't be edited.
    EXPECT_EQ(cell(subtotal, QStringLiteral("KOMOKU_NAME")).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    EXPECT_FALSE(cell(subtotal, QStringLiteral("M_SU")).flags() & Qt::ItemIsEditable);
}

}  // namespace
}  // namespace molvik::test
