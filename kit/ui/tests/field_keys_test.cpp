/*
 * Drives FieldKeys on a real dialog of three line edits and a push button, using key clicks and
 * focus changes. It checks the colour the focused field gets, that a read-only field keeps its own
 * colour, and which keys move focus or stay with the control.
 */
#include "kit/ui/field_keys.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace molvik {
namespace {

// FieldKeys is given this colour for the field that has focus. The palette checks compare against
// it exactly.
const QColor kEnter(0, 255, 0);

// What the kit's windows leave to FieldKeys, on a window of plain controls.
TEST(FieldKeysTest, ReadOnlyFieldsKeepTheirColourAndModifiedKeysStayWithTheControl)
{
    QDialog window;
    auto* first = new QLineEdit(&window);
    auto* shown = new QLineEdit(&window);
    shown->setReadOnly(true);
    auto* last = new QLineEdit(&window);
    auto* ok = new QPushButton(QStringLiteral("OK"), &window);
    auto* layout = new QVBoxLayout(&window);
    for (QWidget* control : {static_cast<QWidget*>(first), static_cast<QWidget*>(shown),
                             static_cast<QWidget*>(last), static_cast<QWidget*>(ok)})
        layout->addWidget(control);
    int pressed = 0;
    QObject::connect(ok, &QPushButton::clicked, [&pressed] { ++pressed; });
    auto* keys = new FieldKeys(&window, kEnter);
    keys->watchAllControls();
    // Read before any field has focus. Both the field that loses focus and the read-only field are
    // expected to end up with this colour.
    const QColor base = first->palette().color(QPalette::Base);
    window.show();
    window.activateWindow();
    // Focus and key clicks only take effect once the window is active, so the test stops here if
    // it never gets there.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    first->setFocus();
    EXPECT_EQ(first->palette().color(QPalette::Base), kEnter);
    QTest::keyClick(first, Qt::Key_Down);
    ASSERT_EQ(QApplication::focusWidget(), shown);
    EXPECT_EQ(first->palette().color(QPalette::Base), base);
    EXPECT_EQ(shown->palette().color(QPalette::Base), base);

    // With Shift held, Down is left to the control, so focus stays on the read-only field.
    QTest::keyClick(shown, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), shown);
    // Return moves forward like Down, and Up moves back onto the read-only field.
    QTest::keyClick(shown, Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), last);
    QTest::keyClick(last, Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), shown);

    ok->setFocus();
    // On a push button, Enter clicks it instead of moving focus.
    QTest::keyClick(ok, Qt::Key_Return);
    EXPECT_EQ(pressed, 1) << "Enter presses a push button";
}

}  // namespace
}  // namespace molvik
