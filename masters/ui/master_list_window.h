#pragma once

#include "kit/ui/list_window_frame.h"
#include "kit/ui/window_context.h"
#include "postal/zip_dictionary.h"

#include <QString>

#include <functional>

class QMenu;
class QToolBar;

namespace molvik {

class ClientDataset;
class ReadingTabBar;
class TDM_db_lookup;
class TitleLabel;
enum class EditMode;
enum class ImportKind;

// What the customer, employee and vendor windows work with besides the
// window kit: the main database, the shared master lists and the
// postal-code dictionary behind the address fields.
struct MasterWindowContext {
    WindowContext window;
    Connection& connection;
    TDM_db_lookup& lookup;
    ZipDatabase zip;
};

// The frame of the customer, employee and vendor list windows, child
// windows of the main window: the heading, a tool bar, the reading tabs
// above the grid, the window's menu (merged into the main menu bar while it
// is the active child) and the grid's right-click menu 新規 / 編集 / 削除.
//
// The first activation runs the full load (全件, F6): reading tab back to
// "全", query, first row when there had been one else the last (vendors:
// always the last), "抽出中" cleared. A reading tab reloads with its
// condition and shows "抽出中" unless it is "全". 新規 and 編集 open the
// kind's edit dialog modally; after a save the shared lookup list and the
// list are read again and the saved row becomes current.
class MasterListWindow : public ListWindowFrame {
    Q_OBJECT
public:
    ~MasterListWindow() override;

    QAction* const A_CSV_OUT;
    QAction* const A_ALL;
    QAction* const A_CLOSE;

    ReadingTabBar* readingTabs() const { return tabs_; }
    QMenu* menu() const { return menu_; }
    ClientDataset& list() const { return *dataset_; }
    virtual QString currentId() const = 0;

    // The window became the active child.
    virtual void activated();
    // Writes the CSV export to `path`; false, after the message, when it
    // failed or the list is not loaded.
    bool exportCsv(const QString& path);

protected:
    MasterListWindow(const MasterWindowContext& context, const QString& formName, const QString& caption,
                     const QString& kindName, QWidget* parent);

    // Once the subclass's actions and dataset exist: the grid, the tool bar
    // and the menus. `menuActions` may hold null for a separator.
    void setUpWindow(ClientDataset& dataset, const std::vector<GridColumn>& columns, const QString& stretchField,
                     const QList<QAction*>& toolActions, const QList<QAction*>& menuActions, const QString& menuTitle,
                     const QString& gridHint);

    const MasterWindowContext& masters() const { return context_; }

    // ---- what the kind does
    // Runs the list query under `tab` ("全" for all); throws Error.
    virtual void query(const QString& tab) = 0;
    virtual bool moveToId(const QString& id) = 0;
    // The edit dialog; the saved id, empty when nothing was saved.
    virtual QString runEditor(const QString& id, EditMode mode) = 0;
    // Deletes the current row after its own questions and messages.
    virtual bool deleteCurrent() = 0;
    // The shared lookup list of the kind, re-read after a change.
    virtual void refreshLookup() = 0;
    virtual void writeCsv(const QString& path) = 0;
    // A title click: by default the ORDER BY of the column sortColumnFor()
    // gives, reloading.
    virtual void sortBy(const QString& field, const QString& direction);
    virtual QString sortColumnFor(const QString& field) const { return field; }
    // Where a load leaves the cursor.
    virtual bool startsAtFirstRow(bool hadCurrentRow) const { return hadCurrentRow; }
    // Later activations read the list again when AutoRefresh is set.
    virtual bool refreshesOnActivation() const { return true; }

    void showEvent(QShowEvent* event) override;

    void loadAll();
    // インポート: the import dialog for `kind`; after a complete import the
    // shared lookup list and the list are read again.
    void importCsv(ImportKind kind);
    // Runs the query again under the current tab and stands on `id` (the
    // row it was on when empty).
    void refresh(const QString& id);
    QString sortField_;
    QString sortDirection_;

private:
    void loadTab(const QString& tab);
    void showCurrent(bool hadCurrentRow);
    void newRecord();
    void editRecord();
    void deleteRecord();
    void exportWithDialog();
    void afterChange(const QString& id);

    MasterWindowContext context_;
    ClientDataset* dataset_ = nullptr;
    TitleLabel* heading_ = nullptr;
    ReadingTabBar* tabs_ = nullptr;
    QMenu* menu_ = nullptr;
    QString caption_;
    bool firstActivation_ = true;
    bool loadingAll_ = false;
};

}  // namespace molvik
