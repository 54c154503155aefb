/*
 * Implements the read-only list grid: a QTableView over a DatasetModel, with rows painted by
 * GridRowDelegate and titles by TitleHeaderView, both coloured from the settings. showDataset
 * swaps in a new model and ties the grid's current row to the dataset's cursor in both directions;
 * following_ stops each side from echoing the other. columnLayout reads the columns back in
 * display order. fitColumn runs GRID_COLWIDTH_CONTROL over that layout and writes the widths back
 * through the header's visual-to-logical mapping. The key override turns Enter into rowActivated,
 * drops Insert and Ctrl+Delete, and reports Up from the first row.
 */
#include "kit/ui/data_grid.h"

#include "kit/ui/title_header_view.h"
#include "db/dataset.h"
#include "kit/grid_layout.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace molvik {

namespace {

// Plain grids get the wider 6/2 margins; every other colouring gets 2/1.
QMargins textMarginsFor(RowColouring colouring)
{
    // Pick lists set their words further in, as their lists are short and wide.
    return colouring == RowColouring::Plain ? QMargins(6, 2, 6, 2) : QMargins(2, 1, 2, 1);
}

}  // namespace

DataGrid::DataGrid(const SettingsRecord& settings, RowColouring colouring, QWidget* parent)
    : QTableView(parent),
      delegate_(new GridRowDelegate(*this, GridColors::of(settings), colouring, textMarginsFor(colouring))),
      header_(new TitleHeaderView(TitleColors::of(settings), this))
{
    setHorizontalHeader(header_);
    // Titles can be dragged, so a column's visual position may differ from its model column;
    // columnLayout and fitColumn translate between the two.
    header_->setSectionsMovable(true);
    header_->setStretchLastSection(false);
    setItemDelegate(delegate_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    // sectionClicked passes the logical index, which fieldOf maps to the model column's field.
    connect(header_, &QHeaderView::sectionClicked, this, [this](int column) { emit titleClicked(fieldOf(column)); });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            emit rowActivated();
    });
}

void DataGrid::showDataset(ClientDataset& dataset, std::vector<GridColumn> columns)
{
    // Cuts the old dataset's cursor link, so a previously shown dataset no longer moves this grid.
    if (dataset_)
        disconnect(datasetCursor_);
    QItemSelectionModel* oldSelection = selectionModel();
    DatasetModel* oldModel = model_;
    dataset_ = &dataset;
    model_ = new DatasetModel(dataset, std::move(columns), this);
    setModel(model_);
    // setModel does not delete the previous selection model, so it and the old model are freed
    // here, after the view has switched over.
    delete oldSelection;
    delete oldModel;

    for (int column = 0; column < int(model_->columns().size()); ++column) {
        const GridColumn& designed = model_->columns()[size_t(column)];
        setColumnWidth(column, designed.width);
        setColumnHidden(column, !designed.visible);
    }
    // setModel created a fresh selection model, so this link has to be made again on each call.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { followGrid(current); });
    datasetCursor_ = connect(&dataset, &ClientDataset::currentRowChanged, this, &DataGrid::followDataset);
    // A reload resets the model and with it the grid's current row.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { followDataset(dataset_->currentRow()); });
    connect(model_, &QAbstractItemModel::rowsInserted, this, [this] { followDataset(dataset_->currentRow()); });
    // An inactive dataset has no current row, so -1 clears the selection.
    followDataset(dataset.isActive() ? dataset.currentRow() : -1);
}

void DataGrid::followDataset(int row)
{
    if (following_ || !model_)
        return;
    // setCurrentIndex below emits currentRowChanged; with following_ set, followGrid returns at
    // once instead of writing the row back into the dataset.
    following_ = true;
    if (row < 0 || row >= model_->rowCount()) {
        selectionModel()->clearCurrentIndex();
        clearSelection();
    } else {
        // Keeps the current column so the view does not jump sideways. Otherwise it uses the first
        // column on screen; logicalIndex gives -1 when there are no columns, hence the max with 0.
        const int column = currentIndex().isValid() ? currentIndex().column() : header_->logicalIndex(0);
        const QModelIndex index = model_->index(row, std::max(column, 0));
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(index);
    }
    following_ = false;
}

void DataGrid::followGrid(const QModelIndex& current)
{
    // Skipping an unchanged row avoids a needless setCurrentRow on the dataset.
    if (following_ || !dataset_ || !current.isValid() || current.row() == dataset_->currentRow())
        return;
    following_ = true;
    dataset_->setCurrentRow(current.row());
    following_ = false;
}

void DataGrid::applyColors(const SettingsRecord& settings)
{
    delegate_->setColors(GridColors::of(settings));
    header_->setColors(TitleColors::of(settings));
    viewport()->update();
}

QString DataGrid::fieldOf(int column) const
{
    if (!model_ || column < 0 || column >= int(model_->columns().size()))
        return {};
    return model_->columns()[size_t(column)].field;
}

std::vector<GridColumn> DataGrid::columnLayout() const
{
    std::vector<GridColumn> layout;
    if (!model_)
        return layout;
    for (int visual = 0; visual < header_->count(); ++visual) {
        const int logical = header_->logicalIndex(visual);
        GridColumn column = model_->columns()[size_t(logical)];
        column.visible = !isColumnHidden(logical);
        // A hidden section reports width 0, so hidden columns keep the width from the model's
        // design instead.
        if (column.visible)
            column.width = columnWidth(logical);
        layout.push_back(column);
    }
    return layout;
}

void DataGrid::fitColumn(const QString& stretchField, int margin)
{
    std::vector<GridColumn> layout = columnLayout();
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // False (for example, when no column is stretchField) leaves every width as it is.
    if (!GRID_COLWIDTH_CONTROL(layout, stretchField, margin, width(), scrollBar))
        return;
    for (int visual = 0; visual < int(layout.size()); ++visual) {
        // layout is in visual order, so each entry goes back to its logical column; hidden columns
        // are not resized.
        if (layout[size_t(visual)].visible)
            setColumnWidth(header_->logicalIndex(visual), layout[size_t(visual)].width);
    }
}

void DataGrid::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Ignoring the keypad flag lets the keypad's Enter and arrows count as the plain keys.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && modifiers == Qt::NoModifier) {
        if (currentIndex().isValid())
            emit rowActivated();
        return;
    }
    if (key == Qt::Key_Insert || (key == Qt::Key_Delete && modifiers == Qt::ControlModifier))
        return;
    // A row of -1 (no current row) also counts as the first row.
    if (key == Qt::Key_Up && modifiers == Qt::NoModifier && currentIndex().row() <= 0) {
        emit upFromFirstRow();
        return;
    }
    QTableView::keyPressEvent(event);
}

// The selected row's colour and frame depend on the focus.
void DataGrid::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    viewport()->update();
}

void DataGrid::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    viewport()->update();
}

}  // namespace molvik
