/*
 * Paints every cell of a table view itself: the row's background, the text or a window's own
 * content, and a frame around the selected row while the view has the focus. The colours come from
 * the settings through GridColors::of, and the three public callbacks, consulted per cell in
 * paint(), let a window override text colour, row background and content.
 */
#include "kit/ui/grid_row_delegate.h"

#include "settings/settings_record.h"
#include "kit/ui/windows_color.h"

#include <QHeaderView>
#include <QPainter>
#include <QTableView>

namespace molvik {

GridColors GridColors::of(const SettingsRecord& settings)
{
    return {fromWindowsColor(settings.SelectGridColor), fromWindowsColor(settings.SelectGridBorderColor),
            fromWindowsColor(settings.GridColor)};
}

GridRowDelegate::GridRowDelegate(QTableView& view, const GridColors& colors, RowColouring colouring,
                                 QMargins textMargins)
    : QStyledItemDelegate(&view), view_(view), colors_(colors), colouring_(colouring), textMargins_(textMargins)
{
}

QColor GridRowDelegate::background(const QModelIndex& index, bool selected) const
{
    const bool plain = colouring_ == RowColouring::Plain;
    // Selection wins over everything; in Plain colouring a selected row looks like any other once
    // the grid loses the focus.
    if (selected && (!plain || view_.hasFocus()))
        return colors_.selected;
    if (rowColor) {
        const QColor own = rowColor(index);
        if (own.isValid())
            return own;
    }
    // Rows count from zero, so row 1 is the second, even record: rows 0, 2, 4 get the window
    // colour and 1, 3, 5 GridColor.
    const bool evenRecord = index.row() % 2 == 1;
    return !plain && evenRecord ? colors_.alternate : view_.palette().color(QPalette::Base);
}

void GridRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    painter->fillRect(option.rect, background(index, selected));

    QColor textColour = textColor ? textColor(index) : QColor();
    if (!textColour.isValid())
        textColour = view_.palette().color(QPalette::Text);
    painter->setPen(textColour);
    painter->setFont(option.font);
    if (!paintContent || !paintContent(*painter, option.rect, index)) {
        const auto alignment = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
        // No mnemonic flag is passed, so "&" is drawn as a plain character.
        painter->drawText(option.rect.marginsRemoved(textMargins_), int(alignment) | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
    }

    if (selected && view_.hasFocus())
        paintSelectionFrame(*painter, option.rect, index.column());
    painter->restore();
}

// The frame goes around the whole row: every cell draws its top and bottom
// edge, the first and last shown columns their outer edges.
void GridRowDelegate::paintSelectionFrame(QPainter& painter, const QRect& rect, int column) const
{
    const QHeaderView& header = *view_.horizontalHeader();
    int first = -1;
    int last = -1;
    // Columns are walked in visual order with hidden ones skipped: logical columns shown as 2, 0,
    // 1, 3 with 3 hidden give first 2 and last 1.
    for (int visual = 0; visual < header.count(); ++visual) {
        const int logical = header.logicalIndex(visual);
        if (header.isSectionHidden(logical))
            continue;
        if (first < 0)
            first = logical;
        last = logical;
    }
    painter.setPen(colors_.selectedBorder);
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    if (column == first)
        painter.drawLine(rect.topLeft(), rect.bottomLeft());
    if (column == last)
        painter.drawLine(rect.topRight(), rect.bottomRight());
}

}  // namespace molvik
