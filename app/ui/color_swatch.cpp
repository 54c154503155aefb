/*
 * Moves the colour picker's shared custom colours between settings lines and QColorDialog, and
 * implements the clickable swatch used on the colour page. A line's position, not its name,
 * chooses the picker slot. Values are the hexadecimal text of a Windows colour integer.
 */
#include "app/ui/color_swatch.h"

#include "kit/ui/windows_color.h"

#include <QColorDialog>
#include <QMouseEvent>

namespace molvik {

void setPickerCustomColors(const QStringList& lines)
{
    // Lines past the picker's slot count are ignored. A line whose text after '=' does not parse
    // as hexadecimal leaves that slot as it was.
    for (int i = 0; i < lines.size() && i < QColorDialog::customCount(); ++i) {
        bool ok = false;
        const int value = lines[i].section(QLatin1Char('='), 1).toInt(&ok, 16);
        if (ok)
            QColorDialog::setCustomColor(i, fromWindowsColor(value));
    }
}

QStringList pickerCustomColors(const QStringList& lines)
{
    QStringList taken;
    for (int i = 0; i < lines.size() && i < QColorDialog::customCount(); ++i) {
        // Padded to six upper-case hex digits. Blue 0x0000FF, for example, becomes
        // toWindowsColor's integer written as six digits, such as "FF0000" for an 0x00BBGGRR
        // layout.
        const QString value = QStringLiteral("%1").arg(toWindowsColor(QColorDialog::customColor(i)), 6, 16, QLatin1Char('0'));
        // Keeps each line's name before '=' and replaces only the value. The result has as many
        // lines as `lines`, capped at the slot count.
        taken << lines[i].section(QLatin1Char('='), 0, 0) + QLatin1Char('=') + value.toUpper();
    }
    return taken;
}

ColorSwatch::ColorSwatch(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setCursor(Qt::PointingHandCursor);
    // The background is filled from the palette's Window colour, which setColor sets.
    setAutoFillBackground(true);
    setFixedSize(60, 24);
}

void ColorSwatch::setColor(const QColor& color)
{
    color_ = color;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, color);
    setPalette(palette);
}

void ColorSwatch::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    // Only a left-button release that is still inside the swatch opens the picker. A press dragged
    // off it does nothing.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    const QColor chosen = QColorDialog::getColor(color_, this);
    // A cancelled picker returns an invalid colour, which leaves the swatch unchanged.
    if (chosen.isValid())
        setColor(chosen);
}

}  // namespace molvik
