#pragma once

#include <QColor>
#include <QMargins>
#include <QStyledItemDelegate>

#include <functional>

class QTableView;

namespace molvik {

struct SettingsRecord;

// The row colours of the settings.
struct GridColors {
    QColor selected;         // SelectGridColor
    QColor selectedBorder;   // SelectGridBorderColor
    QColor alternate;        // GridColor: the even records of list grids

    static GridColors of(const SettingsRecord& settings);
};

// List grids alternate the window colour (odd records: 1st, 3rd, ...) with
// GridColor (even records) and always show the selected row; pick lists keep
// every row in the window colour and show the selected row only while the
// grid has the focus.
enum class RowColouring { Alternating, Plain };

// Draws a grid's cells the way every list of the program does: the row's
// background, the text inside the cell margins ("&" as a plain character),
// and a 1-pixel frame around the selected row while the grid has the focus.
class GridRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    GridRowDelegate(QTableView& view, const GridColors& colors, RowColouring colouring, QMargins textMargins);

    void setColors(const GridColors& colors) { colors_ = colors; }

    // A window's own text colour for a cell (red for negative amounts, say);
    // an invalid colour keeps the window text colour.
    std::function<QColor(const QModelIndex&)> textColor;
    // A window's own background for a row while it is not drawn selected
    // (unmapped rows, say); an invalid colour keeps the grid's own.
    std::function<QColor(const QModelIndex&)> rowColor;
    // A window's own drawing of a cell's content in place of its text (a
    // check mark, say); returns false to leave the cell to the text.
    std::function<bool(QPainter&, const QRect&, const QModelIndex&)> paintContent;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QColor background(const QModelIndex& index, bool selected) const;
    void paintSelectionFrame(QPainter& painter, const QRect& rect, int column) const;

    QTableView& view_;
    GridColors colors_;
    RowColouring colouring_;
    QMargins textMargins_;
};

}  // namespace molvik
