#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <vector>

namespace molvik {

class ClientDataset;

// One grid column: which field it shows and how.
struct GridColumn {
    QString field;            // dataset field name
    QString title;            // may hold "\n" for two-line titles
    int width = 64;           // pixels
    QString displayFormat;    // numbers: ",0", ",0.####"...; dates and times: a QDate/QDateTime format
    QString editFormat;       // the text offered for editing; the plain value when empty
    bool readOnly = false;
    Qt::Alignment alignment = {};   // empty: numbers right, everything else left
    bool visible = true;            // applied by the view, which owns the column layout
};

// Shows a client dataset's visible rows in a grid and edits them through the
// dataset, so that its hooks and change log see every change a user types.
//
// Roles: DisplayRole is the text formatted for display, EditRole the text
// offered for editing, RawValueRole the stored QVariant. The header offers
// each title and, as SizeHintRole, QSize(width, 0): the height is the
// view's, which knows its font.
//
// setData() takes text (or a value already of the field's type), moves the
// dataset's cursor to the row, starts editing when browsing and sets the
// value. Blank text clears the value. Unreadable text, or an Error thrown by
// a hook, makes it return false with the message kept in lastError().
class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int RawValueRole = Qt::UserRole;

    DatasetModel(ClientDataset& dataset, std::vector<GridColumn> columns, QObject* parent = nullptr);

    const std::vector<GridColumn>& columns() const { return columns_; }
    QString lastError() const { return lastError_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // A dataset read in packets gives its next packet as the view scrolls.
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    void resolveFields();
    bool isCell(const QModelIndex& index) const;   // quietly, unlike checkIndex()
    int fieldOf(int column) const;    // -1 when the dataset has no such field
    int datasetRow(int row) const;    // -1 for a row the dataset no longer has
    QVariant rawValue(int row, int field) const;
    void onRowsInserted(int first, int last);
    void onRowsRemoved(int first, int last);
    void onLayoutReset();

    ClientDataset& dataset_;
    std::vector<GridColumn> columns_;
    std::vector<int> fields_;   // dataset field index per column
    QString lastError_;

    // The dataset reports row changes after making them, while a view must
    // hear of them before. Between the two, rows_ is the count views know and
    // the pending change maps their row numbers onto the dataset's.
    int rows_ = 0;
    int pendingFirst_ = 0;
    int pendingShift_ = 0;   // > 0: rows inserted at pendingFirst_, < 0: removed
};

}  // namespace molvik
