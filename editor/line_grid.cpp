/*
 * Shows one level's estimate lines in a table. LineGridModel adds per-line rules on top of the
 * dataset model: for each row it reads CDS_MITSUMORI_SUB, finds the row's tree node by M_SUB_ID,
 * and asks the line commands and display helpers for editability, shown sums and colours. LineGrid
 * turns Enter, Tab, Right in the last column and Left in the first into callbacks that the page
 * sets, and swallows Insert and Ctrl+Delete. LineCellDelegate paints the current cell and catches
 * Enter and Tab inside an open cell editor. setLineModel must run before fieldOf, columnOf or
 * columnLayout return anything.
 */
#include "editor/line_grid.h"

#include "settings/settings_record.h"
#include "common/display_format.h"
#include "kit/ui/windows_color.h"
#include "estimate/model/line_commands.h"
#include "estimate/model/line_display.h"
#include "estimate/model/working_set.h"

#include <QApplication>
#include <QBrush>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>

namespace molvik {

LineGridModel::LineGridModel(MitsumoriWorkingSet& workingSet, const MitsumoriLineCommands& commands,
                             const SettingsRecord& settings, std::vector<GridColumn> columns, QObject* parent)
    : DatasetModel(workingSet.CDS_MITSUMORI_SUB, std::move(columns), parent),
      ws_(workingSet),
      commands_(commands),
      settings_(settings)
{
}

MitsumoriNode* LineGridModel::nodeAt(int row) const
{
    const ClientDataset& lines = ws_.CDS_MITSUMORI_SUB;
    // A row outside the dataset gives no node; data() then falls back to the plain dataset value.
    if (row < 0 || row >= lines.rowCount())
        return nullptr;
    // The row is tied to its tree node through its M_SUB_ID value, not through its position.
    return ws_.tree.findBySubId(lines.valueAt(row, ws_.lineFields().M_SUB_ID).toString());
}

Qt::ItemFlags LineGridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = DatasetModel::flags(index);
    // Only the editable flag is cleared, so the cell can still be selected and coloured but typing
    // opens no editor.
    if (!commands_.isEditable(nodeAt(index.row()), columns()[size_t(index.column())].field))
        flags &= ~Qt::ItemIsEditable;
    return flags;
}

QVariant LineGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const GridColumn& column = columns()[size_t(index.column())];
    const MitsumoriNode* node = nodeAt(index.row());
    if (!node)
        return DatasetModel::data(index, role);
    const TMitsumoriTreeData& line = node->data();
    const ClientDataset& lines = ws_.CDS_MITSUMORI_SUB;
    switch (role) {
    case Qt::DisplayRole: {
        // shownField may name another field of the same row to display instead, such as a sum;
        // when it returns the column's own field nothing changes.
        const QString shown = shownField(line, column.field);
        if (shown != column.field) {
            const int field = lines.fieldIndex(shown);
            const QVariant sum = field < 0 ? QVariant() : lines.valueAt(index.row(), field);
            // The other field is used only when it holds a non-null amount; otherwise the column's
            // own value is shown.
            if (sum.isValid() && !moneyOf(sum).isNull())
                return formatMoney(moneyOf(sum), column.displayFormat);
        }
        // The flag shows only "○" or a blank, so any other stored value is never displayed.
        if (column.field == QLatin1String("HIDE_CHILD_FLG"))
            return line.HIDE_CHILD_FLG == QStringLiteral("○") ? QStringLiteral("○") : QString();
        return DatasetModel::data(index, role);
    }
    case Qt::TextAlignmentRole:
        // Subtotal and total lines centre their item name.
        if (column.field == QLatin1String("KOMOKU_NAME")
            && (line.KUBUN_FLG == QStringLiteral("小計") || line.KUBUN_FLG == QStringLiteral("合計")))
            return int(Qt::AlignCenter);
        return DatasetModel::data(index, role);
    case Qt::BackgroundRole: {
        // In print mode only lines left out of the printout get GridColor, and the standard
        // shading is skipped entirely.
        if (colorMode_ == ColorMode::Print)
            return leftOutOfPrint(node, printed_) ? QVariant(QBrush(fromWindowsColor(settings_.GridColor))) : QVariant();
        switch (standardShade(line, node->childCount(), column.field, false)) {
        case CellShade::QuantityDiffers:
            return QBrush(fromWindowsColor(settings_.SuColor));
        case CellShade::Heading:
            return QBrush(fromWindowsColor(settings_.InsRecColor));
        case CellShade::SumLine:
            return QBrush(fromWindowsColor(settings_.RecSumColor));
        default:
            return {};
        }
    }
    case Qt::ForegroundRole: {
        // A cell counts as negative only when its raw value is a Money below zero, e.g. -100;
        // values of other types never do.
        const QVariant raw = DatasetModel::data(index, RawValueRole);
        const bool negative = raw.metaType() == QMetaType::fromType<Money>() && moneyOf(raw) < Money::fromInt(0);
        switch (cellTone(line, node->childCount(), column.field, negative,
                         MitsumoriLineCommands::isComputedColumn(column.field))) {
        case CellTone::Red:
            return QBrush(Qt::red);
        case CellTone::Blue:
            return QBrush(Qt::blue);
        case CellTone::Normal:
            return {};
        }
        return {};
    }
    default:
        return DatasetModel::data(index, role);
    }
}

// ------------------------------------------------------------------ grid

LineGrid::LineGrid(const SettingsRecord& settings, QWidget* parent) : QTableView(parent)
{
    // Single cells are selected. Any key opens an editor, and Tab navigation is off so that Tab
    // reaches focusNextPrevChild. The delegate is parented to the grid.
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                    | QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    // Rows are the font height plus 6 pixels tall.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setItemDelegate(new LineCellDelegate(*this, fromWindowsColor(settings.EnterColor)));
}

void LineGrid::setLineModel(LineGridModel* model)
{
    model_ = model;
    setModel(model);
    // Widths come from the model's columns in logical order, every time a model is set.
    for (int i = 0; i < int(model->columns().size()); ++i)
        setColumnWidth(i, model->columns()[size_t(i)].width);
}

QString LineGrid::fieldOf(int column) const
{
    // Without a model, or for a column out of range, the field is an empty string.
    return model_ && column >= 0 && column < int(model_->columns().size()) ? model_->columns()[size_t(column)].field
                                                                           : QString();
}

int LineGrid::columnOf(const QString& field) const
{
    // Returns the first matching column, or -1 when there is no model or no match.
    for (int i = 0; model_ && i < int(model_->columns().size()); ++i)
        if (model_->columns()[size_t(i)].field == field)
            return i;
    return -1;
}

int LineGrid::firstColumn() const
{
    // Both ends are taken in display order, so after columns are dragged the "first" and "last"
    // are the ones the user sees.
    return horizontalHeader()->logicalIndex(0);
}

int LineGrid::lastColumn() const
{
    return horizontalHeader()->logicalIndex(horizontalHeader()->count() - 1);
}

std::vector<GridColumn> LineGrid::columnLayout() const
{
    std::vector<GridColumn> layout;
    // Walks visual positions so the result is in display order, but reads width and visibility by
    // logical index.
    for (int visual = 0; model_ && visual < horizontalHeader()->count(); ++visual) {
        const int logical = horizontalHeader()->logicalIndex(visual);
        GridColumn column = model_->columns()[size_t(logical)];
        column.width = columnWidth(logical);
        column.visible = !isColumnHidden(logical);
        layout.push_back(column);
    }
    return layout;
}

void LineGrid::commitEdit()
{
    if (!isEditing())
        return;
    // commitData writes the editor's text into the model. closeEditor with NoHint then closes it
    // without moving the cursor.
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

bool LineGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // The text columns take Japanese input, the others plain keys.
    const QString field = fieldOf(index.column());
    // Only the four text columns enable the input method. The attribute is set on the view before
    // the base class opens the editor.
    const bool text = field == QLatin1String("KOMOKU_NAME") || field == QLatin1String("SHIYO")
        || field == QLatin1String("TANI") || field == QLatin1String("TEKIYO");
    setAttribute(Qt::WA_InputMethodEnabled, text);
    return QTableView::edit(index, trigger, event);
}

void LineGrid::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // Swallowed so that the view never inserts or deletes rows by itself.
    if (key == Qt::Key_Insert || (key == Qt::Key_Delete && ctrl))
        return;
    // Enter never reaches the base view, even without a callback. Enter pressed inside an editor
    // goes through the delegate instead, so here no editor was open.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (enterPressed)
            enterPressed(false, false);
        return;
    }
    const int column = currentIndex().column();
    // Without a leaveRight or leaveLeft callback the key falls through to the ordinary view
    // movement.
    if (key == Qt::Key_Right && column == lastColumn() && leaveRight) {
        leaveRight();
        return;
    }
    if (key == Qt::Key_Left && column == firstColumn() && leaveLeft) {
        leaveLeft();
        return;
    }
    QTableView::keyPressEvent(event);
}

// Tab reaches a widget here, before its key handler: without this it would
// leave the grid for the next control of the window.
bool LineGrid::focusNextPrevChild(bool next)
{
    if (!tabPressed)
        return QTableView::focusNextPrevChild(next);
    // Returning true tells Qt that focus was handled, so focus stays in the grid.
    tabPressed(next);
    return true;
}

// -------------------------------------------------------------- delegate

LineCellDelegate::LineCellDelegate(LineGrid& grid, QColor enterColor)
    : QStyledItemDelegate(&grid), grid_(grid), enterColor_(enterColor)
{
}

void LineCellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // The input colour replaces both the selection and the line's colour.
    if (index == grid_.currentIndex() && grid_.hasFocus()) {
        option->backgroundBrush = QBrush(enterColor_);
        option->state &= ~QStyle::State_Selected;
    }
}

bool LineCellDelegate::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Tab and Backtab are caught only when the page set tabPressed. The value is committed and
        // the editor closed before the callback, so the page moves on with the value already
        // stored.
        if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && grid_.tabPressed) {
            auto* editor = qobject_cast<QWidget*>(object);
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            // Backtab and Shift+Tab both give forward = false.
            grid_.tabPressed(key == Qt::Key_Tab && !(static_cast<QKeyEvent*>(event)->modifiers() & Qt::ShiftModifier));
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            auto* editor = qobject_cast<QWidget*>(object);
            auto* line = qobject_cast<QLineEdit*>(object);
            // emptyCell is true only for a line-edit editor whose trimmed text is empty, e.g. "
            // ". It is read before the editor is closed.
            const bool empty = line && line->text().trimmed().isEmpty();
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            if (grid_.enterPressed)
                grid_.enterPressed(true, empty);
            return true;
        }
    }
    // Other keys get the delegate's default handling.
    return QStyledItemDelegate::eventFilter(object, event);
}

}  // namespace molvik
