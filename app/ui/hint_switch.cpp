/*
 * Installs an application-wide event filter that drops tool-tip and status-tip events while the
 * callback reports hints as off.
 */
#include "app/ui/hint_switch.h"

#include <QCoreApplication>
#include <QEvent>

namespace molvik {

HintSwitch::HintSwitch(std::function<bool()> hintsShown, QObject* parent)
    : QObject(parent), hintsShown_(std::move(hintsShown))
{
    QCoreApplication::instance()->installEventFilter(this);
}

bool HintSwitch::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // The callback runs on every such event, so a change to the setting applies at once. Returning
    // true stops the event from reaching the widget.
    if ((type == QEvent::ToolTip || type == QEvent::StatusTip) && !hintsShown_())
        return true;
    return QObject::eventFilter(watched, event);
}

}  // namespace molvik
