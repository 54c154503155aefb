#pragma once

#include <QColor>
#include <QObject>
#include <QPalette>
#include <QPointer>

class QKeyEvent;
class QWidget;

namespace molvik {

// The keys and focus colour of input windows. Enter moves to the next
// control (push buttons keep it, memos keep it for new lines); Down and Up
// move to the next and previous control unless a drop-down list is open or
// Alt is held; the input control with the focus is painted in the
// "EnterColor" setting and takes its own colour back when left.
class FieldKeys : public QObject {
    Q_OBJECT
public:
    // Watches every control that `window` holds at this point.
    FieldKeys(QWidget* window, const QColor& enterColor);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool keyPressed(QWidget* control, const QKeyEvent& key);
    void paint(QWidget* control);
    void unpaint();

    QWidget* window_;
    QColor enterColor_;
    QPointer<QWidget> painted_;
    QPalette paintedPalette_;
    bool paintedAutoFill_ = false;
};

}  // namespace molvik
