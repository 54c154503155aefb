/*
 * Draws a fixed-height caption bar: a vertical gradient between two colours from the settings
 * record, a one-pixel frame in the palette's active Dark colour, and bold text inset 10 pixels and
 * centred vertically. The size hint leaves 12 pixels around the text on each side and 6 above and
 * below.
 */
#include "app/ui/title_panel.h"

#include "app/settings_record.h"
#include "app/ui/color_ref.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>

namespace molvik {

QColor panelBorderColor()
{
    return QApplication::palette().color(QPalette::Active, QPalette::Dark);
}

TitlePanel::TitlePanel(const QString& text, const SettingsRecord& settings, QWidget* parent)
    : QWidget(parent),
      text_(text),
      from_(fromColorRef(settings.TitleFromColor)),
      to_(fromColorRef(settings.TitleColor)),
      font_(fromColorRef(settings.TitleFontColor))
{
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize TitlePanel::sizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(text_) + 24, metrics.height() + 12);
}

void TitlePanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, from_);
    gradient.setColorAt(1, to_);
    painter.fillRect(rect(), gradient);
    painter.setPen(panelBorderColor());
    // Shrunk by one pixel so the right and bottom edges of the one-pixel pen fall inside the
    // widget rather than just outside it.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setPen(font_);
    painter.drawText(rect().adjusted(10, 0, -10, 0), Qt::AlignLeft | Qt::AlignVCenter, text_);
}

}  // namespace molvik
