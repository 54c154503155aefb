#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

class QPainter;
class QRect;

namespace molvik {

struct SettingsRecord;

// Titles of grids and caption panels: a vertical gradient from `from` (top)
// to `to` (bottom) with text in `text`.
struct TitleColors {
    QColor from;
    QColor to;
    QColor text;

    static TitleColors of(const SettingsRecord& settings);
};

// The border of the gradient caption panels: the desktop's colour for the
// frame of an active window.
QColor panelBorderColor();

// A title's lines: ";" separates the levels of a multi-level title, and a
// line break starts a new line as well.
QStringList titleLines(const QString& title);

// Fills `rect` with the gradient.
void paintTitleGradient(QPainter& painter, const QRect& rect, const TitleColors& colors);

// Fills `rect` with the gradient and draws `lines` centred in it.
void paintTitle(QPainter& painter, const QRect& rect, const TitleColors& colors, const QStringList& lines);

}  // namespace molvik
