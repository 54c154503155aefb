/*
 * Paints the caption label itself: the gradient over the whole rect, a one-pixel frame in
 * panelBorderColor(), then the text in the title text colour.
 */
#include "kit/ui/title_label.h"

#include <QPainter>

namespace molvik {

TitleLabel::TitleLabel(const QString& text, const TitleColors& colors, QWidget* parent)
    : QLabel(text, parent), colors_(colors)
{
    setAlignment(Qt::AlignCenter);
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
    paintTitleGradient(painter, rect(), colors_);
    painter.setPen(panelBorderColor());
    // Shrunk by one pixel so the right and bottom edges of the outline fall inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setPen(colors_.text);
    painter.drawText(contentsRect(), int(alignment()), text());
}

}  // namespace molvik
