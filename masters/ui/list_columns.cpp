/*
 * Builds the read-only grid columns and the QActions of the master windows and pick lists. Each
 * helper fills in one object and returns it; the window helpers also add the action to the window,
 * so its key works there.
 */
#include "masters/ui/list_columns.h"

#include <QAction>
#include <QWidget>

namespace molvik {

GridColumn listColumn(const char* field, const char* title, int width, Qt::Alignment alignment, const char* display)
{
    GridColumn column;
    column.field = QString::fromUtf8(field);
    column.title = QString::fromUtf8(title);
    column.width = width;
    // A horizontal alignment gets vertical centring added, e.g. AlignRight becomes AlignRight |
    // AlignVCenter; no alignment stays empty and leaves the grid's default.
    column.alignment = alignment ? alignment | Qt::AlignVCenter : Qt::Alignment();
    column.displayFormat = QLatin1String(display);
    column.readOnly = true;
    return column;
}

QAction* windowAction(QWidget* window, const QString& caption, const QString& toolText, QKeySequence key,
                      const QString& hint)
{
    auto* action = new QAction(caption, window);
    action->setIconText(toolText.isEmpty() ? caption : toolText);
    if (!key.isEmpty()) {
        action->setShortcut(key);
        // The key fires only while the focus is inside this window, so the same F-keys in several
        // open windows don't collide.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    // Without a hint the tool tip falls back to the icon text, which itself fell back to the
    // caption.
    action->setToolTip(hint.isEmpty() ? action->iconText() : hint);
    action->setStatusTip(hint);
    window->addAction(action);
    return action;
}

QAction* pickListAction(const QString& text, const QKeySequence& key, const QString& hint, QObject* parent)
{
    auto* action = new QAction(text, parent);
    action->setShortcut(key);
    action->setToolTip(hint);
    action->setStatusTip(hint);
    return action;
}

QAction* disabledAction(QWidget* window, const QString& caption, const QString& toolText, QKeySequence key,
                        const QString& hint)
{
    QAction* action = windowAction(window, caption, toolText, std::move(key), hint);
    action->setEnabled(false);
    return action;
}

}  // namespace molvik
