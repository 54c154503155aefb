/*
 * A QLabel that draws its own text through paintTitle with the colours it holds; setColors swaps
 * them and schedules a repaint.
 */
#include "common/ui/title_label.h"

#include <QPainter>

namespace molvik {

TitleLabel::TitleLabel(const QString& text, const TitleColors& colors, QWidget* parent)
    : QLabel(text, parent), colors_(colors)
{
    setMinimumHeight(fontMetrics().height() + 6);
}

void TitleLabel::setColors(const TitleColors& colors)
{
    colors_ = colors;
    update();
}

void TitleLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintTitle(painter, rect(), colors_, {text()});
}

}  // namespace molvik
