/*
 * Gives an input window focus movement by Enter, Down and Up, and paints the focused input control
 * in one colour. One FieldKeys object is the event filter of the controls that watch() or
 * watchAllControls() name; eventFilter() sends key presses to keyPressed(), which turns them into
 * synthetic Tab or Backtab presses, and focus changes to paint() and unpaint(). painted_, the
 * saved palette and the auto-fill flag are shared by paint() and unpaint(), so only one control is
 * painted at a time and each gets its own look back before the next is painted.
 */
#include "kit/ui/field_keys.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QToolButton>

namespace molvik {
namespace {

// The control that the user sees as focused: the inner line edit of a combo
// or spin box stands for its box.
QWidget* inputControl(QWidget* widget)
{
    // Checked first, because the inner line edit of a combo or spin box is itself a QLineEdit and
    // would otherwise be taken as the control.
    QWidget* parent = widget->parentWidget();
    if (parent && (qobject_cast<QComboBox*>(parent) || qobject_cast<QAbstractSpinBox*>(parent)))
        return parent;
    if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QAbstractSpinBox*>(widget) ||
        qobject_cast<QComboBox*>(widget) || qobject_cast<QCheckBox*>(widget) ||
        qobject_cast<QRadioButton*>(widget) || qobject_cast<QPlainTextEdit*>(widget) ||
        qobject_cast<QTextEdit*>(widget))
        return widget;
    // Buttons, labels and other widgets give null, so they are never painted.
    return nullptr;
}

bool isReadOnly(const QWidget* control)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(control))
        return line->isReadOnly();
    // A non-editable combo box has no line edit and counts as writable, so it is painted.
    if (const auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->lineEdit() && combo->lineEdit()->isReadOnly();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(control))
        return spin->isReadOnly();
    if (const auto* memo = qobject_cast<const QPlainTextEdit*>(control))
        return memo->isReadOnly();
    if (const auto* memo = qobject_cast<const QTextEdit*>(control))
        return memo->isReadOnly();
    return false;
}

bool isMemo(QWidget* widget)
{
    // Walks up the parents because key events may arrive at a memo's inner viewport, which watch()
    // also filters, rather than at the memo itself.
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w))
            return true;
    }
    return false;
}

bool dropDownOpen(QWidget* widget)
{
    const QWidget* control = inputControl(widget);
    const auto* combo = qobject_cast<const QComboBox*>(control);
    return combo && combo->view()->isVisible();
}

// Tab and Backtab walk the window's focus chain as the user knows it.
void moveFocus(QWidget* from, bool forward)
{
    // The synthetic press passes through this filter again, but Tab is not a key keyPressed()
    // takes, so it reaches the widget's own focus handling.
    QKeyEvent tab(QEvent::KeyPress, forward ? Qt::Key_Tab : Qt::Key_Backtab, Qt::NoModifier);
    QApplication::sendEvent(from, &tab);
}

}  // namespace

FieldKeys::FieldKeys(QWidget* window, const QColor& enterColor, Keys keys)
    : QObject(window), window_(window), enterColor_(enterColor), keys_(keys)
{
}

void FieldKeys::watch(QWidget* control)
{
    control->installEventFilter(this);
    for (QWidget* part : control->findChildren<QWidget*>())
        part->installEventFilter(this);
}

void FieldKeys::watchAllControls()
{
    for (QWidget* child : window_->findChildren<QWidget*>())
        child->installEventFilter(this);
}

bool FieldKeys::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    // Drop-down lists are windows of their own and keep their keys.
    if (!widget || widget->window() != window_)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        if (keyPressed(widget, *static_cast<QKeyEvent*>(event)))
            return true;
        break;
    case QEvent::FocusIn:
        if (QWidget* control = inputControl(widget); control && !isReadOnly(control))
            paint(control);
        break;
    case QEvent::FocusOut:
        // Opening a drop-down list does not leave the control.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            unpaint();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool FieldKeys::keyPressed(QWidget* control, const QKeyEvent& key)
{
    // The keypad flag is masked out so the keypad's Enter and arrows count as unmodified; any
    // other modifier, an open list or a memo leaves the key to the control.
    if (keys_ == Keys::None || (key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || dropDownOpen(control)
        || isMemo(control))
        return false;
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter moves only under EnterAndArrows and never from a button, where it presses the
        // button; the arrows move under both Arrows and EnterAndArrows.
        if (keys_ != Keys::EnterAndArrows || qobject_cast<QPushButton*>(control) || qobject_cast<QToolButton*>(control))
            return false;
        moveFocus(control, true);
        return true;
    case Qt::Key_Down:
        moveFocus(control, true);
        return true;
    case Qt::Key_Up:
        moveFocus(control, false);
        return true;
    default:
        return false;
    }
}

void FieldKeys::paint(QWidget* control)
{
    // Focus moving between a control's inner parts repaints nothing, so the saved palette stays
    // the control's own.
    if (painted_ == control)
        return;
    unpaint();
    painted_ = control;
    // An inherited palette is given back as inherited, so later changes of
    // the window's palette still reach the control.
    paintedPalette_ = control->testAttribute(Qt::WA_SetPalette) ? control->palette() : QPalette();
    paintedAutoFill_ = control->autoFillBackground();
    QPalette palette = control->palette();
    for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Button, QPalette::Window})
        palette.setColor(role, enterColor_);
    control->setPalette(palette);
    // Check and radio boxes draw no background unless auto-fill is on, so the Window colour would
    // not show.
    if (qobject_cast<QCheckBox*>(control) || qobject_cast<QRadioButton*>(control))
        control->setAutoFillBackground(true);
}

void FieldKeys::unpaint()
{
    if (!painted_)
        return;
    painted_->setPalette(paintedPalette_);
    painted_->setAutoFillBackground(paintedAutoFill_);
    painted_ = nullptr;
}

}  // namespace molvik
