#pragma once

#include "estimate/model/line_commands.h"
#include "estimate/model/working_set.h"
#include "kit/ui/window_context.h"
#include "postal/zip_dictionary.h"

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace molvik {

class Connection;
class TDM_db_lookup;
class TF_mitsumori_list;

// "他の見積書から内訳を読込み" (form F_mitsumori_read): chooses a saved
// estimate by its number or from the estimate pick list, shows its
// breakdown as a tree with a tick box on every line (a heading's box ticks
// everything below it), and on 読込実行 closes accepted. The editor then
// takes ticked() and source() before the window goes.
class TF_mitsumori_read : public QDialog {
    Q_OBJECT
public:
    // `editedMId`: the estimate being edited, which the pick list leaves out.
    TF_mitsumori_read(const WindowContext& context, Connection& connection, ZipDatabase zip, TDM_db_lookup& lookup,
                      const QString& editedMId, QWidget* parent = nullptr);
    ~TF_mitsumori_read() override;

    // The ticked lines without a ticked line above them, in tree order.
    std::vector<CopiedLine> ticked() const;
    // The source estimate's lines and their tree, as loaded.
    const MitsumoriWorkingSet& source() const { return source_; }
    QString sourceMId() const { return sourceMId_; }

    // The pick list, made when first needed.
    TF_mitsumori_list& pickList();
    // Runs a modal dialog; tests answer it instead.
    std::function<int(QDialog&)> runDialog;

    QLineEdit* E_M_NO = nullptr;
    QPushButton* B_LIST = nullptr;
    QLabel* L_KOJI_NAME = nullptr;
    QTreeWidget* TreeView = nullptr;
    QPushButton* B_EXEC = nullptr;
    QPushButton* B_CANCEL = nullptr;
    QAction* A_ALL_CHECK;
    QAction* A_ALL_UNCHECK;
    QAction* A_FULLEXPAND;
    QAction* A_FULLCOLLAPSE;

    // The tree item of a source line.
    QTreeWidgetItem* itemOf(const QString& linkId) const;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void numberTyped(const QString& text);
    void openPickList();
    void loadLines();
    void buildTree();
    void fillItem(QTreeWidgetItem* item, const MitsumoriNode* node);
    void paintTicked(QTreeWidgetItem* item);
    void setAllTicks(bool ticked);
    void runRead();

    WindowContext context_;
    Connection& connection_;
    TDM_db_lookup& lookup_;
    ZipDatabase zip_;
    QString editedMId_;
    QString sourceMId_;
    QString loadedMId_;
    bool loaded_ = false;
    MitsumoriWorkingSet source_;
    std::unique_ptr<TF_mitsumori_list> pickList_;
};

}  // namespace molvik
