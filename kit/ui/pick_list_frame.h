#pragma once

#include "kit/ui/saved_grid_layout.h"
#include "kit/ui/window_context.h"

#include <QDialog>

#include <functional>
#include <vector>

class QLabel;
class QStatusBar;
class QVBoxLayout;

namespace molvik {

class ClientDataset;
class DataGrid;

// The frame of the pick lists: a small modal dialog listing master rows for
// choosing a value into another window. Enter or a double-click chooses the
// current row, Esc closes without a choice; Up on the first row leaves the
// grid for the control before it. A title click sorts the loaded rows by the
// clicked column, then by the list's code column, without a new query.
//
// Size and position are kept under the form's name ("Top", "Left", "Width",
// "Height"; 120, 120 when unreadable, or centred on the main window where
// the window asks for it), read when first shown and written on closing;
// the window never gets smaller than its minimum size. The status
// bar shows the count ("1,234 件") and "行ダブルクリックで書込み".
//
// Adding, editing and deleting from a pick list need the main window's
// action for the master to be enabled: mayChange() tells, and says
// "実行する権限がありません。" when it is not.
class PickListFrame : public QDialog {
    Q_OBJECT
public:
    PickListFrame(const WindowContext& context, const QString& formName, QSize minimumSize,
                  QWidget* parent = nullptr);
    ~PickListFrame() override;

    // Shows the list dataset, in the saved layout when there is one; without
    // it `stretchField` is fitted each time the list is shown.
    void setUpGrid(ClientDataset& dataset, const std::vector<GridColumn>& designed, const QString& stretchField,
                   const QString& codeField);
    DataGrid* grid() const { return grid_; }
    const SavedGridLayout& gridLayout() const { return layout_; }

    // Filter boxes and tool bars go above the grid, in the order added; a
    // stretch above 0 lets the widget grow with the window (a pane that
    // takes the grid in).
    void addAboveGrid(QWidget* widget, int stretch = 0);
    QStatusBar* statusBar() const { return statusBar_; }
    // The text of status panel 0 (the count) or 1 (the hint).
    QString statusText(int panel) const;
    void updateCount();
    // A count the window has from elsewhere: a list read in packets, or one
    // whose rows are not what they count.
    void showCount(qint64 count);

    // The test behind mayChange(): whether the master's main-window action is
    // enabled. Without one, changes are allowed.
    void setRights(std::function<bool()> allowed) { allowed_ = std::move(allowed); }
    bool mayChange();

    // A row was chosen in this showing; the caller reads it from the
    // dataset's current row.
    bool chosen() const { return chosen_; }

    void done(int result) override;

protected:
    const WindowContext& context() const { return context_; }
    // Without a remembered position the window opens centred on its
    // parent's top-level window (the main window) instead of at 120, 120.
    void centreWhenUnplaced() { centreWhenUnplaced_ = true; }
    // The field a title click sorts by (a name column sorts by its reading).
    virtual QString sortFieldFor(const QString& clickedField) const { return clickedField; }
    // Enter or a double-click on a row: closes as chosen.
    virtual void choose();
    // A title click: sorts the loaded rows by the column, then by the code.
    virtual void sortBy(const QString& clickedField);

    void showEvent(QShowEvent* event) override;

private:
    void restorePlacement();
    void savePlacement();

    WindowContext context_;
    QString formName_;
    SavedGridLayout layout_;
    QString stretchField_;
    QString codeField_;
    DataGrid* grid_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QStatusBar* statusBar_ = nullptr;
    QLabel* panels_[2] = {};
    std::function<bool()> allowed_;
    bool chosen_ = false;
    bool placed_ = false;
    bool centreWhenUnplaced_ = false;
};

}  // namespace molvik
