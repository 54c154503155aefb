#pragma once

#include <QColor>
#include <QFrame>
#include <QStringList>

namespace molvik {

// The colour picker's sixteen custom colours are shared by the whole
// program; the settings keep them as "ColorA=E0E1FC" lines, the hexadecimal
// text of a Windows colour integer.
void setPickerCustomColors(const QStringList& lines);
// The picker's custom colours as such lines, named as in `lines`.
QStringList pickerCustomColors(const QStringList& lines);

// A patch of colour that opens the colour picker when clicked and takes the
// colour the user confirms.
class ColorSwatch : public QFrame {
    Q_OBJECT
public:
    explicit ColorSwatch(QWidget* parent);
    QColor color() const { return color_; }
    void setColor(const QColor& color);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QColor color_;
};

}  // namespace molvik
