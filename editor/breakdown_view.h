#pragma once

#include <QList>
#include <QString>

class QAction;
class QWidget;

namespace molvik {

// What the editor frame needs of its breakdown page (内訳): the widget, its
// commands for the menus and tool bar, whether a grid cell is being typed
// into (auto-save waits), and showing the tree again after the working set
// rebuilt it (undo, import) or on request (a line to open on).
class BreakdownView {
public:
    virtual ~BreakdownView() = default;

    virtual QWidget* widget() = 0;
    virtual QList<QAction*> commands() const = 0;
    virtual bool isCellEditing() const = 0;
    // The tree was rebuilt from the rows: show it again, on the focused node.
    virtual void treeRebuilt() = 0;
    // Shows the level of the line with this M_SUB_ID, cursor in the left
    // grid; false when there is no such line.
    virtual bool showLine(const QString& subId) = 0;
    // The page becomes visible: cursor into the left grid, status panels.
    virtual void entered() = 0;
    // The editor closes: the grid layouts are kept.
    virtual void saveLayouts() = 0;
};

}  // namespace molvik
