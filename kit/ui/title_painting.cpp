/*
 * Shared drawing helpers for grid titles and caption panels: TitleColors::of() converts the
 * settings record's three Windows colour integers, and paintTitle() layers centred text over
 * paintTitleGradient()'s fill.
 */
#include "kit/ui/title_painting.h"

#include "settings/settings_record.h"
#include "kit/ui/windows_color.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPalette>
#include <QPainter>
#include <QRect>
#include <QRegularExpression>

namespace molvik {

TitleColors TitleColors::of(const SettingsRecord& settings)
{
    // Order follows the struct: TitleFromColor is the top colour, TitleColor the bottom one,
    // TitleFontColor the text.
    return {fromWindowsColor(settings.TitleFromColor), fromWindowsColor(settings.TitleColor),
            fromWindowsColor(settings.TitleFontColor)};
}

QColor panelBorderColor()
{
    return QApplication::palette().color(QPalette::Active, QPalette::Dark);
}

QStringList titleLines(const QString& title)
{
    static const QRegularExpression separators(QStringLiteral("[;\\n]"));
    // Either separator splits and empty parts are kept: "数量;;見積" gives three lines, the middle one
    // blank.
    return title.split(separators);
}

void paintTitleGradient(QPainter& painter, const QRect& rect, const TitleColors& colors)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, colors.from);
    gradient.setColorAt(1, colors.to);
    painter.fillRect(rect, gradient);
}

void paintTitle(QPainter& painter, const QRect& rect, const TitleColors& colors, const QStringList& lines)
{
    paintTitleGradient(painter, rect, colors);
    painter.setPen(colors.text);
    painter.drawText(rect, Qt::AlignCenter, lines.join(u'\n'));
}

}  // namespace molvik
