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
// a modifier is held (Alt+Down opens the list); the input control with the
// focus is painted in the "EnterColor" setting and takes its own colour back
// when left. Read-only controls keep their colour.
class FieldKeys : public QObject {
    Q_OBJECT
public:
    // Which keys move the focus: windows whose Enter presses their default
    // button keep only the arrows, or only the colour.
    enum class Keys { EnterAndArrows, Arrows, None };

    // Belongs to `window`; watches nothing until told.
    FieldKeys(QWidget* window, const QColor& enterColor, Keys keys = Keys::EnterAndArrows);
    // Watches `control` and the widgets it is made of (a combo box's line
    // edit).
    void watch(QWidget* control);
    // Watches every control that the window holds at this point.
    void watchAllControls();
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool keyPressed(QWidget* control, const QKeyEvent& key);
    void paint(QWidget* control);
    void unpaint();

    QWidget* window_;
    QColor enterColor_;
    Keys keys_;
    QPointer<QWidget> painted_;
    QPalette paintedPalette_;
    bool paintedAutoFill_ = false;
};

}  // namespace molvik
