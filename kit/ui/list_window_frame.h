#pragma once

#include "kit/ui/saved_grid_layout.h"
#include "kit/ui/window_context.h"

#include <QWidget>

#include <vector>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QStatusBar;
class QVBoxLayout;

namespace molvik {

class ClientDataset;
class DataGrid;

// The frame of the list windows (the estimate register and the master
// lists), child windows of the main window: a read-only grid over the
// window's list dataset with whole-row selection, the actions 新規, 編集 and
// 削除, and a status bar of three panels ("抽出中" while a filter is active,
// the row count and " 件", and "行ダブルクリックで編集").
//
// Enter or a double-click on a row runs 編集 while it is enabled. A title
// click asks the window to sort (it re-queries with ORDER BY): the clicked
// column's field and the next direction, "" or " DESC", which toggles once
// per click whatever column is clicked. The grid's layout is read from the
// form's ".grd" file when the grid is set up and written there on closing;
// without a saved layout the stretch column is narrowed once, when the
// window is first shown. The grid has the keyboard focus when the window
// opens.
class ListWindowFrame : public QWidget {
    Q_OBJECT
public:
    ListWindowFrame(const WindowContext& context, const QString& formName, QWidget* parent = nullptr);
    ~ListWindowFrame() override;

    // Shows the list dataset, in the saved layout when there is one.
    void setUpGrid(ClientDataset& dataset, const std::vector<GridColumn>& designed, const QString& stretchField);
    DataGrid* grid() const { return grid_; }
    const SavedGridLayout& gridLayout() const { return layout_; }

    // Headings, tool bars and tabs go above the grid, in the order added.
    void addAboveGrid(QWidget* widget);
    QStatusBar* statusBar() const { return statusBar_; }
    // The text of status panel 0, 1 or 2.
    QString statusText(int panel) const;

    // 新規 (F1), 編集 (F2) and 削除 (F3). They start disabled; the window
    // gives them their hints and tool-bar places and connects them.
    QAction* const A_INSERT;
    QAction* const A_LOAD;
    QAction* const A_DELETE;

    void setFilterActive(bool active);
    bool filterActive() const { return filterActive_; }
    // After every load, delete or new record: the count panel, 新規 once the
    // list dataset is open, 編集 and 削除 while it has rows.
    void updateCountAndActions();
    // After the settings dialog changed the colours.
    void applyGridColors();

    // The window's own menu, shown in the main window's menu bar (before
    // its window menu) while the window is the active child.
    void setWindowMenu(QMenu* menu) { windowMenu_ = menu; }
    void mergeMenu(QMenuBar* bar, bool merged);

signals:
    void sortRequested(const QString& field, const QString& direction);

protected:
    const WindowContext& context() const { return context_; }
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void requestSort(const QString& field);

    WindowContext context_;
    SavedGridLayout layout_;
    QString stretchField_;
    DataGrid* grid_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QStatusBar* statusBar_ = nullptr;
    QLabel* panels_[3] = {};
    QString nextDirection_;
    bool filterActive_ = false;
    bool shownOnce_ = false;
    QMenu* windowMenu_ = nullptr;
    QAction* mergedMenu_ = nullptr;
};

}  // namespace molvik
