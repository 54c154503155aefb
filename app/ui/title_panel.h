#pragma once

#include <QColor>
#include <QWidget>

namespace molvik {

struct SettingsRecord;

// The border of the gradient title panels: the desktop's colour for the
// frame of an active window.
QColor panelBorderColor();

// A caption panel: a gradient from "TitleFromColor" at the top to
// "TitleColor" at the bottom, the text in "TitleFontColor".
class TitlePanel : public QWidget {
    Q_OBJECT
public:
    TitlePanel(const QString& text, const SettingsRecord& settings, QWidget* parent);
    QString text() const { return text_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QColor from_;
    QColor to_;
    QColor font_;
};

}  // namespace molvik
