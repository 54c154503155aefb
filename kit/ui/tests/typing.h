#pragma once

#include <QApplication>
#include <QInputMethodEvent>
#include <QString>
#include <QWidget>

namespace molvik::test {

// Japanese text reaches a field the way the input method delivers it: as a
// committed string (key clicks only carry Latin letters).
inline void commitText(QWidget* field, const QString& text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(field, &event);
}

}  // namespace molvik::test
