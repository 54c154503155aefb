/*
 * Draws a horizontal grid header whose sections each show their model title, split into lines by
 * titleLines() and painted by paintTitle() in the stored colours, then edged. sizeHint() asks
 * every section for its lines, so the header grows to the tallest title; setColors() swaps the
 * colours and repaints the viewport.
 */
#include "kit/ui/title_header_view.h"

#include <QPainter>

#include <algorithm>

namespace molvik {

TitleHeaderView::TitleHeaderView(const TitleColors& colors, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), colors_(colors)
{
    // Clicks still reach the view, but highlighting is off so the selected column's title is drawn
    // like every other.
    setSectionsClickable(true);
    setHighlightSections(false);
}

void TitleHeaderView::setColors(const TitleColors& colors)
{
    colors_ = colors;
    viewport()->update();
}

QStringList TitleHeaderView::lines(int logicalIndex) const
{
    if (!model())
        return {};
    return titleLines(model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString());
}

QSize TitleHeaderView::sizeHint() const
{
    // Starts at one, so a header with no sections is still one line tall; e.g. titles "数量;見積" and
    // "単価" give 2 lines, height 2 × font height + 6.
    qsizetype mostLines = 1;
    for (int section = 0; section < count(); ++section)
        mostLines = std::max(mostLines, lines(section).size());
    QSize hint = QHeaderView::sizeHint();
    hint.setHeight(int(mostLines) * fontMetrics().height() + 6);
    return hint;
}

void TitleHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    painter->save();
    paintTitle(*painter, rect, colors_, lines(logicalIndex));
    // Sections are told apart by a darker edge, as raised title cells are.
    painter->setPen(colors_.to.darker(150));
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->restore();
}

}  // namespace molvik
