#include "app/ui/hint_switch.h"

#include <QEvent>

namespace molvik {

HintSwitch::HintSwitch(std::function<bool()> hintsShown, QObject* parent)
    : QObject(parent), hintsShown_(std::move(hintsShown))
{
}

bool HintSwitch::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ToolTip && !hintsShown_())
        return true;
    return QObject::eventFilter(watched, event);
}

}  // namespace molvik
