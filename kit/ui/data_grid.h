#pragma once

#include "kit/ui/grid_row_delegate.h"
#include "kit/ui/title_painting.h"
#include "db/dataset_model.h"

#include <QTableView>

#include <vector>

namespace molvik {

class ClientDataset;
class TitleHeaderView;
struct SettingsRecord;

// The read-only grid of every list and pick list: one dataset shown in
// designed columns, whole rows selected, rows and titles drawn in the
// settings' colours. The grid and the dataset share one cursor: moving in
// the grid moves the dataset, and the grid follows the dataset's moves.
//
// Keys: Enter reports the row as chosen (as a double-click does); Insert and
// Ctrl+Delete are swallowed so that no row is added or removed by keyboard;
// Up on the first row is reported, for windows whose focus leaves the grid
// that way; Tab leaves the grid.
class DataGrid : public QTableView {
    Q_OBJECT
public:
    DataGrid(const SettingsRecord& settings, RowColouring colouring, QWidget* parent = nullptr);

    // Shows `dataset` in `columns`, whose widths and visibility are applied.
    void showDataset(ClientDataset& dataset, std::vector<GridColumn> columns);
    DatasetModel* datasetModel() const { return model_; }
    ClientDataset* dataset() const { return dataset_; }

    // After the settings dialog changed the colours.
    void applyColors(const SettingsRecord& settings);
    GridRowDelegate& rowDelegate() const { return *delegate_; }

    // The field a model column shows; empty when there is none.
    QString fieldOf(int column) const;
    // The columns as shown now: in display order, with the current widths
    // and visibility (a hidden column keeps the width it was given).
    std::vector<GridColumn> columnLayout() const;
    // Narrows the column of `stretchField` so that every column fits the
    // grid's width (GRID_COLWIDTH_CONTROL); it is never widened.
    void fitColumn(const QString& stretchField, int margin = 1);

signals:
    // Enter or a double-click on a row.
    void rowActivated();
    void titleClicked(const QString& field);
    void upFromFirstRow();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void followDataset(int row);
    void followGrid(const QModelIndex& current);

    GridRowDelegate* delegate_ = nullptr;
    TitleHeaderView* header_ = nullptr;
    ClientDataset* dataset_ = nullptr;   // a data module's, outliving the grid
    DatasetModel* model_ = nullptr;
    QMetaObject::Connection datasetCursor_;
    bool following_ = false;
};

}  // namespace molvik
