#include "masters/ui/list_columns.h"

#include <QAction>
#include <QWidget>

namespace molvik {

GridColumn listColumn(const char* field, const char* title, int width, Qt::Alignment alignment)
{
    GridColumn column;
    column.field = QString::fromUtf8(field);
    column.title = QString::fromUtf8(title);
    column.width = width;
    column.alignment = alignment ? alignment | Qt::AlignVCenter : Qt::Alignment();
    column.readOnly = true;
    return column;
}

QAction* disabledAction(QWidget* window, const QString& caption, const QString& toolText, QKeySequence key,
                        const QString& hint)
{
    auto* action = new QAction(caption, window);
    action->setIconText(toolText.isEmpty() ? caption : toolText);
    if (!key.isEmpty()) {
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    action->setToolTip(hint.isEmpty() ? action->iconText() : hint);
    action->setStatusTip(hint);
    action->setEnabled(false);
    window->addAction(action);
    return action;
}

}  // namespace molvik
