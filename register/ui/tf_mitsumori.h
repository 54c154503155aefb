#pragma once

#include "kit/ui/list_window_frame.h"
#include "kit/ui/window_context.h"
#include "db/dataset.h"
#include "estimate/model/records.h"
#include "postal/zip_dictionary.h"
#include "register/estimate_search.h"

#include <QString>

#include <functional>
#include <memory>

class QMenu;
class QToolBar;

namespace molvik {

class Connection;
class MitsumoriModule;
class TDM_db_lookup;
class TitleLabel;
class TF_mitsumori_sql;
class TF_mitsumori_sub;

// What the register needs besides the window kit: the main database, the
// masters, and what the estimate editor it opens needs.
struct MitsumoriRegisterContext {
    WindowContext window;
    Connection& connection;
    TDM_db_lookup& lookup;
    QString manualFolder;
    QString templatesFolder;
    std::function<void(QWidget* parent)> chooseAutoSave;
    ZipDatabase zip;
};

// The estimate register "見積書" (form F_mitsumori): every stored estimate,
// one row each, read-only; new, copied and opened estimates go through the
// estimate editor, shown modally, and deletions through the estimate
// records. After each of them the list is read again and stands on the
// estimate concerned. The window's menu "見積書(&A)" joins the main menu bar
// while it is the active child.
class TF_mitsumori : public ListWindowFrame {
    Q_OBJECT
public:
    explicit TF_mitsumori(const MitsumoriRegisterContext& context, QWidget* parent = nullptr);
    ~TF_mitsumori() override;

    // The list dataset (CDS_Q_MITSUMORI).
    ClientDataset& list() { return CDS_Q_MITSUMORI; }
    const QString& sortClause() const { return sortClause_; }
    // M_ID of the current row; empty when there is none.
    QString currentId() const;

    // The settings dialog was confirmed: amount column, title colours, hints.
    void applySettings();
    // The window became the active child: hints, and with "AutoRefresh" the
    // list read again on the same row.
    void activated();
    // Writes the marked fields of the list to `path` and says so; false,
    // after the message, when it failed or the list is not loaded.
    bool exportCsv(const QString& path);

    QAction* const A_INS_COPY;
    QAction* const A_SQL;
    QAction* const A_EXCEL;
    QAction* const A_P_ICHIRAN;
    QAction* const A_CSV_OUT;
    QAction* const A_CLOSE;
    QAction* const A_ALL;
    // The filtered load with the search-condition window's rows.
    QAction* const A_EXECSQL;
    // The search-condition window, which lives as long as the register.
    TF_mitsumori_sql* searchWindow() const { return searchWindow_; }
    QMenu* menu() const { return menu_; }
    QMenu* gridMenu() const { return gridMenu_; }

    static const QString kForm;   // "F_mitsumori"

signals:
    // The editor is about to be shown modally (tests drive it from here).
    void editorOpening(TF_mitsumori_sub& editor);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createActions();
    void createMenus();
    void applyAmountColumn();
    void applyHints();
    void firstLoad();
    void loadAll();
    void showSearch();
    void loadFiltered();
    void sortBy(const QString& field, const QString& direction);
    // Reads the list again with the same query; stands on `id` when it is
    // there, else on the row it was on.
    void refresh(const QString& id);
    void reopen();
    void afterChange();
    // A new placeholder estimate; empty, after the message, when none was had.
    QString newEstimateId();
    void insertNew();
    void insertCopy();
    void loadSelected();
    void deleteSelected();
    void exportWithDialog();
    // Shows the editor modally (the busy cursor is not over it); true when it saved. `loadedId` receives the
    // estimate it had loaded.
    bool runEditor(const QString& id, OpenMode mode, bool copy, const QString& sourceId, QString* loadedId);
    QColor cellTextColor(const QModelIndex& index) const;

    MitsumoriRegisterContext context_;
    std::unique_ptr<MitsumoriModule> module_;
    ClientDataset CDS_Q_MITSUMORI;
    QString sortClause_;
    QString sql_;
    // The filtered load in force; reading the list again repeats it.
    std::unique_ptr<EstimateSearch> search_;
    TF_mitsumori_sql* searchWindow_ = nullptr;
    TitleLabel* heading_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QMenu* menu_ = nullptr;
    QMenu* gridMenu_ = nullptr;
    bool firstShowing_ = false;
};

}  // namespace molvik
