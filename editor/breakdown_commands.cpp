/*
 * The commands of the page share one shape. Each returns early when the cover page is shown, when
 * a cell is being edited or when the focused line does not suit. It then posts any pending grid
 * edit, asks for confirmation or dialog input, records an undo point and runs the model change
 * inside reshape, which rebuilds the tree and shows the level again. The undo point comes only
 * after every question is answered, so a cancel leaves no undo step. Navigation commands change no
 * lines and only call showLevel. The input aids move the grid cursor with nextCell, previousCell
 * and moveToCell, and write chosen values through the grid's model into the current cell.
 */
#include "editor/breakdown_page.h"

#include "common/prompter.h"
#include "settings/settings_record.h"
#include "kit/ui/window_context.h"
#include "db/dm_db_lookup.h"
#include "editor/bulk_dialogs.h"
#include "editor/line_dialogs.h"
#include "editor/tf_calculator.h"
#include "estimate/model/line_kind.h"
#include "estimate/model/line_tools.h"
#include "estimate/model/mitsumori_module.h"
#include "masters/ui/tf_word_list.h"
#include "materials/records.h"
#include "materials/ui/tf_buzai_list.h"
#include "materials/ui/tf_buzai_sub.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>

// The commands of the breakdown page: each checks what the page shows,
// asks what it must ask, and leaves the change to the estimate model.
namespace molvik {

// ---------------------------------------------------------- navigation

void BreakdownPage::levelUp()
{
    // On the cover page there is no level to leave, so the command does nothing.
    if (coverShown_)
        return;
    // The row being left is posted before the tree focus moves, so its typed values land in the
    // line they belong to.
    postPending();
    MitsumoriNode* node = focused();
    // With no focused line, or a top-level line with no parent, going up leads out to the cover
    // page through the signal instead of to a higher level.
    if (!node || !node->parent()) {
        emit coverRequested();
        return;
    }
    // Showing the parent fills the grids with the parent's own siblings, which is the level above.
    showLevel(node->parent(), false);
}

void BreakdownPage::levelDown()
{
    // From the cover, going down asks the owner to show the breakdown again.
    if (coverShown_) {
        emit breakdownRequested();
        return;
    }
    MitsumoriNode* node = focused();
    if (!node)
        return;
    postPending();
    // A line that already has children opens the level of its first child, and no question is
    // asked.
    if (node->hasChildren()) {
        showLevel(node->children().front(), false);
        return;
    }
    const TMitsumoriTreeData& d = node->data();
    // A new level is made only under a line whose PAGE_KUBUN is the breakdown kind, whose
    // KUBUN_FLG is empty and whose KEIHI_RITSU is zero or unset. Any other line refuses silently.
    if (d.PAGE_KUBUN != kubun::kBreakdown || !d.KUBUN_FLG.isEmpty() || !d.KEIHI_RITSU.orZero().isZero())
        return;
    QString name = lineCaption(d);
    if (!ask(name + QStringLiteral("　の\n\n内訳（下位の階層）を作成しますか？")))
        return;
    TF_tenki dialog(context_, this);
    // The hide box is cleared before the dialog shows, so a new level starts visible unless the
    // user ticks it.
    dialog.CB_HIDE->setChecked(false);
    if (exec(dialog) != QDialog::Accepted)
        return;
    // The choices are read from the dialog before the undo point and the reshape, while the dialog
    // still exists.
    const QString tenki = dialog.tenkiKubun();
    const bool hidden = dialog.hiddenLevel();
    undoPoint();
    reshape([&] { module_.slotRules.addFirstChild(node, tenki, hidden); });
    // After the reshape the grid cursor goes to the dataset's current row, in the left grid's
    // first column, so typing can start at once.
    moveToCell(DBGrid1, module_.workingSet.CDS_MITSUMORI_SUB.currentRow(), DBGrid1->firstColumn());
}

void BreakdownPage::priorBreakdown()
{
    MitsumoriNode* node = focused();
    if (!node || !node->parent())
        return;
    // Walks back through the parent's earlier siblings and opens the first child of the nearest
    // one that has children. Siblings without children are skipped, and nothing happens if none
    // before has any. Example: the parent is the 4th sibling, the 3rd has no children and the 2nd
    // has some, so the 2nd's first child is shown.
    for (MitsumoriNode* up = node->parent()->previousSibling(); up; up = up->previousSibling())
        if (up->hasChildren())
            return showLevel(up->children().front(), false);
}

void BreakdownPage::nextBreakdown()
{
    MitsumoriNode* node = focused();
    if (!node || !node->parent())
        return;
    // Mirror of priorBreakdown: walks forward through the parent's later siblings and opens the
    // level of the nearest one with children. A level with no later breakdown stays as it is.
    for (MitsumoriNode* down = node->parent()->nextSibling(); down; down = down->nextSibling())
        if (down->hasChildren())
            return showLevel(down->children().front(), false);
}

// ------------------------------------------------------------- lines

void BreakdownPage::insertLine()
{
    if (isEditing() || coverShown_)
        return;
    MitsumoriNode* node = focused();
    // With no focused line the command passes to appendLine, which also needs a focused line and
    // so returns without a change.
    if (!node)
        return appendLine();
    postPending();
    undoPoint();
    // The new line goes in before the focused one; the cursor then follows the dataset's current
    // row.
    reshape([&] { module_.slotRules.insertLine(node); });
    moveToCell(DBGrid1, module_.workingSet.CDS_MITSUMORI_SUB.currentRow(), DBGrid1->firstColumn());
}

void BreakdownPage::appendLine()
{
    MitsumoriNode* node = focused();
    if (isEditing() || coverShown_ || !node)
        return;
    postPending();
    undoPoint();
    bool refused = false;
    // The slot rules return a falsy result when they refuse to add a line; the refusal is reported
    // below with the after-total message.
    reshape([&] { refused = !module_.slotRules.appendLine(node); });
    if (refused)
        return showResult(LineCommandResult::AfterTotal);
    // The new line is typed from its first column on.
    moveToCell(DBGrid1, module_.workingSet.CDS_MITSUMORI_SUB.currentRow(), DBGrid1->firstColumn());
}

void BreakdownPage::deleteLines()
{
    if (isEditing() || coverShown_)
        return;
    // Pending edits are posted before the focus check, so a row typed just before deleting is
    // saved first.
    postPending();
    if (!focused())
        return;
    if (!ask(QStringLiteral("選択しているデータを削除してよろしいですか？")))
        return;
    undoPoint();
    // The lines come from the tree selection and from both grids together, and fall back to the
    // focused line when nothing is selected.
    const std::vector<MitsumoriNode*> selected = selectedNodes();
    reshape([&] { commands_->deleteLines(selected); });
}

void BreakdownPage::subtotal()
{
    MitsumoriNode* node = focused();
    // A total line cannot take a subtotal, so the command is ignored on it.
    if (!node || isTotalLine(node))
        return;
    postPending();
    undoPoint();
    reshape([&] { commands_->addSubtotal(node); });
}

void BreakdownPage::total()
{
    MitsumoriNode* node = focused();
    if (!node)
        return;
    // A top-level line has no level above it to total; this case is reported as a warning instead
    // of being ignored.
    if (!node->parent())
        return showResult(LineCommandResult::TotalOnTopLevel);
    postPending();
    undoPoint();
    reshape([&] { commands_->addTotal(node); });
}

void BreakdownPage::sumPopup()
{
    QMenu menu(this);
    menu.addAction(A_SYOKEIHI);
    menu.addAction(A_SYOKEI);
    menu.addAction(A_GOKEI);
    LineGrid* grid = currentGrid();
    // The menu opens under the current cell: the cell's bottom-left corner is mapped from viewport
    // coordinates to the screen.
    menu.exec(grid->viewport()->mapToGlobal(grid->visualRect(grid->currentIndex()).bottomLeft()));
}

void BreakdownPage::expenseLine()
{
    MitsumoriNode* node = focused();
    if (!node || isTotalLine(node))
        return;
    postPending();
    // The expense dialog opens in insert mode. The false passed to writeExpense below marks a new
    // expense line, and editExpenseLine passes true.
    TF_mitsumori_keihi dialog(TF_mitsumori_keihi::Mode::Insert, context_, &connection_, this);
    if (exec(dialog) != QDialog::Accepted)
        return;
    const ExpenseLineValues values = dialog.values();
    undoPoint();
    reshape([&] { commands_->writeExpense(node, values, false); });
}

void BreakdownPage::editExpenseLine()
{
    MitsumoriNode* node = focused();
    // Only an expense line can be edited this way; any other line, or no line, returns at once.
    if (!isExpenseLine(node))
        return;
    postPending();
    // The dialog is filled from the line's stored fields. Quantity and rates go as text, so an
    // unset value gives whatever text its toString returns.
    const TMitsumoriTreeData& d = node->data();
    ExpenseLineValues v;
    v.KOMOKU_NO = d.KOMOKU_NO;
    v.KOMOKU_NAME = d.KOMOKU_NAME;
    v.SHIYO = d.SHIYO;
    v.quantity = d.M_SU.toString();
    v.TANI = d.TANI;
    v.KEIHI_RITSU = d.KEIHI_RITSU.toString();
    v.KEIHI_RIEKI_RITSU = d.KEIHI_RIEKI_RITSU.toString();
    v.TEKIYO = d.TEKIYO;
    // The subtotal-range box is ticked exactly when KUBUN_FLG equals the expense subtotal-range
    // kind.
    v.subtotalRange = d.KUBUN_FLG == kubun::kExpenseSubtotalRange;
    // KEIHI_MARUME is kept in Money units and becomes whole units here, with an unset value
    // counting as zero. Integer division drops any fraction, so a stored value of 2.5 whole units
    // shows as 2.
    v.unit = int(d.KEIHI_MARUME.orZero().units() / Money::kUnitsPerWhole);
    v.roundingMode = d.KEIHI_HASU_SYORI;
    TF_mitsumori_keihi dialog(TF_mitsumori_keihi::Mode::Edit, context_, &connection_, this);
    dialog.setValues(v);
    if (exec(dialog) != QDialog::Accepted)
        return;
    const ExpenseLineValues values = dialog.values();
    undoPoint();
    reshape([&] { commands_->writeExpense(node, values, true); });
}

void BreakdownPage::headingSettings()
{
    MitsumoriNode* node = focused();
    if (!isHeading(node))
        return;
    postPending();
    TF_tenki dialog(context_, this);
    // The dialog opens preset to the heading's current TENKI_KUBUN, and its hide box is ticked
    // when HIDE_CHILD_FLG equals the hidden kind.
    dialog.setChoice(node->data().TENKI_KUBUN, node->data().HIDE_CHILD_FLG == kubun::kHidden);
    if (exec(dialog) != QDialog::Accepted)
        return;
    const QString tenki = dialog.tenkiKubun();
    const bool hidden = dialog.hiddenLevel();
    undoPoint();
    reshape([&] { commands_->setHeadingSettings(node, tenki, hidden); });
}

void BreakdownPage::editLine()
{
    // Expense lines are checked first, so a line that passes both tests opens the expense dialog.
    if (isExpenseLine(focused()))
        editExpenseLine();
    else if (isHeading(focused()))
        headingSettings();
}

void BreakdownPage::moveUp()
{
    MitsumoriNode* node = focused();
    // Total lines never move, and the first line of a level cannot move up.
    if (!node || isTotalLine(node) || !node->previousSibling())
        return;
    postPending();
    undoPoint();
    reshape([&] { module_.slotRules.moveLine(node, MitsumoriSlots::Direction::Up); });
}

void BreakdownPage::moveDown()
{
    MitsumoriNode* node = focused();
    // A line cannot move down past the last position or past a following total line, so totals
    // stay below the lines they follow.
    if (!node || isTotalLine(node) || !node->nextSibling() || isTotalLine(node->nextSibling()))
        return;
    postPending();
    undoPoint();
    reshape([&] { module_.slotRules.moveLine(node, MitsumoriSlots::Direction::Down); });
}

// ------------------------------------------------------- copy and paste

void BreakdownPage::copyLines()
{
    postPending();
    // A new copy replaces the held lines. No undo point is taken, because the model does not
    // change. The paste actions depend on copied_, so they are enabled again.
    copied_ = commands_->copyLines(selectedNodes());
    updateActions();
}

void BreakdownPage::pasteLine()
{
    MitsumoriNode* node = focused();
    if (copied_.empty() || !node)
        return;
    postPending();
    // Only the last copied line is pasted over the focused one. checkPaste is asked first, so a
    // refusal shows its message without recording an undo point.
    const CopiedLine entry = copied_.back();
    const LineCommandResult check = commands_->checkPaste(node, entry);
    if (check != LineCommandResult::Done)
        return showResult(check);
    undoPoint();
    reshape([&] { commands_->pasteOver(node, entry); });
}

void BreakdownPage::insertCopies()
{
    MitsumoriNode* node = focused();
    if (copied_.empty() || !node)
        return;
    postPending();
    undoPoint();
    LineCommandResult result = LineCommandResult::Done;
    // All held lines are inserted. The result is shown after the reshape, and showResult stays
    // silent when its message is empty.
    reshape([&] { result = commands_->insertCopies(node, copied_); });
    showResult(result);
}

void BreakdownPage::pasteClipboard()
{
    MitsumoriNode* node = focused();
    if (!node || isEditing())
        return;
    LineGrid* grid = currentGrid();
    QStringList fields;
    int first = -1;
    // The visible fields of both grids are listed in one sequence, left grid first. first is the
    // current cell's position in it. Example: left shows KOMOKU_NO, KOMOKU_NAME and SHIYO, right
    // shows M_SU, NET_SU1 and TANI, and the cursor is on TANI: first = 3 + 2 = 5.
    for (LineGrid* g : {DBGrid1, DBGrid2})
        for (const GridColumn& c : g->columnLayout()) {
            if (!c.visible)
                continue;
            if (g == grid && c.field == currentField())
                first = int(fields.size());
            fields << c.field;
        }
    // If the current field is hidden or not found, nothing is pasted.
    if (first < 0)
        return;
    const QString text = QGuiApplication::clipboard()->text();
    postPending();
    undoPoint();
    LineCommandResult result = LineCommandResult::Done;
    // The current column is remembered before the reshape, which shows the level again and may
    // move the grids' current index. The cursor is then put back on it.
    const int column = grid->currentIndex().column();
    reshape([&] { result = commands_->pasteText(node, fields, first, text); });
    moveToCell(grid, module_.workingSet.CDS_MITSUMORI_SUB.currentRow(), column);
    showResult(result);
}

// ------------------------------------------------------- input aids

void BreakdownPage::copyFromAbove()
{
    MitsumoriNode* node = focused();
    if (!node || isSumLine(node->data()))
        return;
    LineGrid* grid = currentGrid();
    // Only a cell being edited is posted, so the copy reads the value already committed.
    if (grid->isEditing())
        postPending();
    commands_->copyFromAbove(node, currentField());
    // The cursor moves on after copying only when the Enter-key copy setting is off; with it on,
    // the cursor stays on the copied cell.
    if (context_.settings.EnterKeyCopyFlg != QLatin1String("True"))
        nextCell();
}

void BreakdownPage::onEnter(bool wasEditing, bool emptyCell)
{
    MitsumoriNode* node = focused();
    // Enter on a total line does nothing.
    if (!node || isTotalLine(node))
        return;
    LineGrid* grid = currentGrid();
    const int row = grid->currentIndex().row();
    // On a sum line Enter moves straight down in the same column. On the last line of a level it
    // appends a new line and goes to logical column 1 of the left grid, not to firstColumn().
    if (isSumLine(node->data())) {
        if (node->nextSibling())
            return moveToCell(grid, row + 1, grid->currentIndex().column());
        undoPoint();
        bool added = false;
        reshape([&] { added = module_.slotRules.appendLine(node) != nullptr; });
        if (added)
            moveToCell(DBGrid1, module_.workingSet.CDS_MITSUMORI_SUB.currentRow(), 1);
        return;
    }
    const QString field = currentField();
    // Copy-from-above on Enter happens only when the cell was being edited, was left empty and the
    // Enter-key copy setting is "True".
    if (wasEditing && emptyCell && context_.settings.EnterKeyCopyFlg == QLatin1String("True"))
        commands_->copyFromAbove(node, field);
    nextCell();
}

// The first column from `visual` on in the direction `step` that is shown
// and typed into; -1 when there is none.
static int enterableColumn(const LineGrid* grid, int visual, int step)
{
    // The search walks visual positions, the order the user sees after moving columns, and returns
    // the logical index. Hidden and computed columns are skipped. A start outside 0..count-1 fails
    // the loop test at once; for example visual -1 returns -1.
    const QHeaderView* header = grid->horizontalHeader();
    for (; visual >= 0 && visual < header->count(); visual += step) {
        const int logical = header->logicalIndex(visual);
        if (!grid->isColumnHidden(logical) && !MitsumoriLineCommands::isComputedColumn(grid->fieldOf(logical)))
            return logical;
    }
    return -1;
}

void BreakdownPage::nextCell()
{
    LineGrid* grid = currentGrid();
    const int row = grid->currentIndex().row();
    // The search starts one visual place to the right of the current column.
    const int next = enterableColumn(grid, grid->horizontalHeader()->visualIndex(grid->currentIndex().column()) + 1, 1);
    if (next >= 0)
        return moveToCell(grid, row, next);
    // At the end of the left grid, the cursor moves on in the right grid's first column of the
    // same row.
    if (grid == DBGrid1)
        return moveToCell(DBGrid2, row, DBGrid2->firstColumn());
    // At the end of the right grid the cursor wraps to the next row's first left column. On the
    // last row it stays where it is.
    if (row + 1 < grid->model()->rowCount())
        moveToCell(DBGrid1, row + 1, DBGrid1->firstColumn());
}

void BreakdownPage::previousCell()
{
    LineGrid* grid = currentGrid();
    const int row = grid->currentIndex().row();
    const int previous = enterableColumn(grid, grid->horizontalHeader()->visualIndex(grid->currentIndex().column()) - 1, -1);
    if (previous >= 0)
        return moveToCell(grid, row, previous);
    // At the start of the right grid the cursor goes back to the last enterable left column of the
    // same row. moveToCell ignores a -1 column when there is none.
    if (grid == DBGrid2)
        return moveToCell(DBGrid1, row, enterableColumn(DBGrid1, DBGrid1->horizontalHeader()->count() - 1, -1));
    // At the start of the left grid the cursor goes to the last enterable right column of the row
    // above. On the first row nothing happens.
    if (row > 0)
        moveToCell(DBGrid2, row - 1, enterableColumn(DBGrid2, DBGrid2->horizontalHeader()->count() - 1, -1));
}

void BreakdownPage::pickList()
{
    MitsumoriNode* node = focused();
    if (!node || isSumLine(node->data()))
        return;
    const QString field = currentField();
    const bool breakdown = node->data().PAGE_KUBUN == kubun::kBreakdown;
    WordListKind kind;
    // The list key on No in a breakdown line opens the materials list instead of a word list.
    if (field == QLatin1String("KOMOKU_NO") && breakdown)
        return chooseMaterial();
    // Word lists are chosen by field. TANI offers a list on any line; the other text fields offer
    // one only on breakdown lines. Number columns open the calculator, and any other field does
    // nothing.
    if (field == QLatin1String("KOMOKU_NAME") && breakdown)
        kind = WordListKind::Komoku;
    else if (field == QLatin1String("SHIYO") && breakdown)
        kind = WordListKind::Shiyo;
    else if (field == QLatin1String("TANI"))
        kind = WordListKind::Tani;
    else if (field == QLatin1String("TEKIYO") && breakdown)
        kind = WordListKind::Tekiyo;
    else if (MitsumoriLineCommands::isNumberColumn(field))
        return calculator();
    else
        return;
    postPending();
    TF_word_list list(kind, context_, connection_, this);
    const RowId row = module_.workingSet.rowOf(node);
    // The list opens at the cell's current value, read from the focused node's row in the dataset.
    list.moveToWord(module_.workingSet.CDS_MITSUMORI_SUB.valueOf(row, module_.workingSet.CDS_MITSUMORI_SUB.field(field)).toString());
    if (exec(list) != QDialog::Accepted || !list.chosen())
        return;
    LineGrid* grid = currentGrid();
    // The chosen word is written through the grid's model into the current cell, and the cursor
    // moves on.
    grid->model()->setData(grid->currentIndex(), list.chosenWord());
    nextCell();
}

TF_buzai_list& BreakdownPage::materialsList()
{
    // The list is built on first use and kept for the page's life, so its callbacks are wired only
    // once.
    if (!materials_) {
        materials_ = std::make_unique<TF_buzai_list>(context_, connection_, this);
        materials_->writeContinuously = [this](const QVariantMap& values, bool afterPrevious) {
            writeNextMaterial(values, afterPrevious);
        };
        // New or changed material categories reload the lookup's category dataset.
        materials_->categoriesChanged = [this] { lookup_.refresh(connection_, lookup_.CDS_T_B_KUBUN); };
    }
    return *materials_;
}

void BreakdownPage::chooseMaterial()
{
    MitsumoriNode* node = focused();
    if (isEditing() || coverShown_ || !node || isSumLine(node->data()))
        return;
    postPending();
    TF_buzai_list& list = materialsList();
    if (exec(list) != QDialog::Accepted || !list.chosen())
        return;
    writeMaterial(list.chosenValues());
}

void BreakdownPage::writeMaterial(const QVariantMap& values)
{
    MitsumoriNode* node = focused();
    if (!node)
        return;
    undoPoint();
    reshape([&] { commands_->writeMaterial(node, values); });
}

// Continuous writing: the first material goes into the line focused when
// the list was shown, each further one into a new line right after the
// line last written.
void BreakdownPage::writeNextMaterial(const QVariantMap& values, bool afterPrevious)
{
    MitsumoriNode* node = focused();
    if (!node)
        return;
    if (afterPrevious) {
        // When a next sibling exists, focusing it and inserting before it places the new line
        // right after node. At the end of the level a line is appended instead.
        if (MitsumoriNode* next = node->nextSibling()) {
            showLine(next);
            insertLine();
        } else {
            appendLine();
        }
        // If the focus is still on node after this, no line was added, so the material is not
        // written over the previous one.
        if (focused() == node)
            return;   // no line could be added (after a total line)
    }
    writeMaterial(values);
}

void BreakdownPage::registerMaterial()
{
    MitsumoriNode* node = focused();
    if (isEditing() || coverShown_ || !node || isSumLine(node->data()))
        return;
    // Only one material registration dialog may be open at a time; a second request just shows a
    // warning.
    if (TF_buzai_sub::isOpen()) {
        context_.prompter.message(MessageKind::Warning, TF_buzai_sub::alreadyOpenMessage());
        return;
    }
    postPending();
    const ClientDataset& lines = module_.workingSet.CDS_MITSUMORI_SUB;
    const RowId row = module_.workingSet.rowOf(node);
    QVariantMap values;
    // The new material starts from the focused line's values, taken from its dataset row for each
    // field in materialLineFields.
    for (const QString& field : materialLineFields())
        values.insert(field, lines.valueOf(row, lines.field(field)));
    // An error while building or running the dialog is shown as an error message and does not
    // leave the command.
    try {
        TF_buzai_sub dialog(context_, connection_, rootCategoryId(), QString(), values,
                            materialsList().categories(), EditMode::New, this);
        exec(dialog);
    } catch (const Error& error) {
        context_.prompter.message(MessageKind::Error, error.message());
    }
}

bool BreakdownPage::calculatorApplies() const
{
    const MitsumoriNode* node = focused();
    const QString field = currentField();
    // The calculator applies only in the right grid, on a line with no children, in a number
    // column that the commands allow to be edited.
    return node && currentGrid() == DBGrid2 && !node->hasChildren() && MitsumoriLineCommands::isNumberColumn(field)
        && commands_->isEditable(node, field);
}

void BreakdownPage::calculator()
{
    if (!calculatorApplies())
        return;
    postPending();
    MitsumoriNode* node = focused();
    const QString field = currentField();
    const ClientDataset& lines = module_.workingSet.CDS_MITSUMORI_SUB;
    // The calculator starts from the cell's stored value, read from the focused node's dataset row
    // and converted to Money.
    TF_calculator calc(moneyOf(lines.valueOf(module_.workingSet.rowOf(node), lines.field(field))), this);
    // A cancelled calculator, or one that returns no value, leaves the cell as it was.
    if (exec(calc) != QDialog::Accepted || !calc.value())
        return;
    // The result then passes through the rounding dialog, whose starting mode follows the
    // company's TAX_KUBUN.
    TF_marume rounding(context_, companyDialogMode(module_.workingSet.companyValue(QStringLiteral("TAX_KUBUN"))), this);
    rounding.setValue(*calc.value());
    // For the two unit-price columns the rounding dialog starts at unit index 1; other fields keep
    // the dialog's default.
    if (field == QLatin1String("M_TANKA") || field == QLatin1String("NET_TANKA1"))
        rounding.setUnitIndex(1);
    if (exec(rounding) != QDialog::Accepted)
        return;
    LineGrid* grid = currentGrid();
    // The rounded value is written as text and posted at once, so the row is saved before the
    // cursor leaves it.
    grid->model()->setData(grid->currentIndex(), rounding.result().toString());
    postPending();
    nextCell();
}

// ------------------------------------------------------------ bulk tools

void BreakdownPage::bulkMenu()
{
    if (!focused() || coverShown_)
        return;
    LineGrid* grid = currentGrid();
    // The bulk menu opens under the current cell, like the sum popup.
    bulkMenu_->exec(grid->viewport()->mapToGlobal(grid->visualRect(grid->currentIndex()).bottomLeft()));
}

// Each bulk tool works on the shown level; its dialog keeps its choices
// between uses, and the change is one undo point.
void BreakdownPage::bulkNumbering()
{
    MitsumoriNode* node = focused();
    if (!node || coverShown_)
        return;
    postPending();
    // The numbering dialog is told the focused line's level before it shows.
    numbering_->setLevel(node->level());
    if (exec(*numbering_) != QDialog::Accepted)
        return;
    const NumberingSeries series = numbering_->series();
    const NumberedLines lines = numbering_->lines();
    undoPoint();
    reshape([&] { tools_->numberLines(node, series, lines); });
}

void BreakdownPage::bulkQuantities()
{
    MitsumoriNode* node = focused();
    if (!node || coverShown_)
        return;
    postPending();
    if (exec(*quantities_) != QDialog::Accepted)
        return;
    // The change is read from the dialog before the undo point; a cancel returns earlier and
    // records none.
    const QuantityChange change = quantities_->change();
    undoPoint();
    reshape([&] { tools_->changeQuantities(node, change); });
}

void BreakdownPage::bulkUnitPrices()
{
    MitsumoriNode* node = focused();
    if (!node || coverShown_)
        return;
    postPending();
    if (exec(*unitPrices_) != QDialog::Accepted)
        return;
    // As with quantities: the dialog's change is applied to the shown level in one reshape, after
    // one undo point.
    const UnitPriceChange change = unitPrices_->change();
    undoPoint();
    reshape([&] { tools_->changeUnitPrices(node, change); });
}

}  // namespace molvik
