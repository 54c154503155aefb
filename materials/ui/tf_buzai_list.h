#pragma once

#include "kit/ui/pick_list_frame.h"
#include "materials/catalogue.h"

#include <QVariantMap>

#include <functional>
#include <vector>

class QAction;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace molvik {

class Connection;
enum class EditMode;

// The materials list "部材リスト", owned by an estimate editor and shown
// modally for its 部材 command: the category tree on the left, the
// materials of the focused category on the right (read in packets, with a
// count of its own), narrowed by code, item and 仕様 (SHIYO) boxes. The
// boxes and the focused category reload the list only while the window is
// active. Without a remembered position it opens centred on the main
// window.
//
// A double-click or Enter on a material chooses it: the list closes and the
// editor reads chosenValues(); with 連続書込み ticked the list stays open
// and hands each chosen material to writeContinuously, the first into the
// line focused when the list was shown and each further one into a new line
// after the previous one.
//
// The catalogue is maintained here as well: materials (新規, 編集, 削除,
// コピー, すべて削除, エクスポート, インポート, dragging onto a category) and
// categories (新規, 編集, 削除, 上へ移動, 下へ移動, dragging onto another).
class TF_buzai_list : public PickListFrame {
    Q_OBJECT
public:
    TF_buzai_list(const WindowContext& context, Connection& connection, QWidget* parent = nullptr);
    ~TF_buzai_list() override;

    MaterialsCatalogue& catalogue() { return catalogue_; }
    const std::vector<CategoryNode>& categories() const { return nodes_; }
    // The chosen material's values for the editor's line.
    QVariantMap chosenValues() const;

    // In continuous mode: writes a material into the editor's lines; with
    // `afterPrevious` into a new line after the one last written.
    std::function<void(const QVariantMap& values, bool afterPrevious)> writeContinuously;
    // The categories changed: shared look-up lists are read again.
    std::function<void()> categoriesChanged;
    // Runs a modal dialog; tests answer it instead.
    std::function<int(QDialog&)> runDialog;

    // The focused category (the root when none is).
    const CategoryNode* focusedCategory() const;
    // Focuses a category and lists its materials at once.
    bool focusCategory(const QString& kubunId);
    // Lists the focused category's materials as the boxes narrow them.
    void loadList();
    // What the drops do: false (with the message shown) when refused or failed.
    bool dropMaterial(const QString& buzaiId, int node);
    bool dropCategory(int dragged, int target);

    QTreeWidget* tree() const { return TV_KUBUN; }
    QLineEdit* codeBox() const { return E_BUZAI_CD; }
    QLineEdit* itemBox() const { return E_KOMOKU_NAME; }
    QLineEdit* specBox() const { return E_SHIYO; }
    QCheckBox* continuousBox() const { return CB_RENZOKU; }

    QAction* const A_INSERT;
    QAction* const A_LOAD;
    QAction* const A_DELETE;
    QAction* const A_INS_COPY;
    QAction* const A_EXPORT;
    QAction* const A_IMPORT;
    QAction* const A_ALL_DELETE;
    QAction* const A_EXCEL;
    QAction* const A_KUBUN_INSERT;
    QAction* const A_KUBUN_LOAD;
    QAction* const A_KUBUN_DELETE;
    QAction* const A_UP;
    QAction* const A_DOWN;
    QAction* const A_FULLEXPAND;
    QAction* const A_FULLCOLLAPSE;

protected:
    void choose() override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layOut();
    void connectActions();
    void rebuildTree(const QString& reselect);
    void treeFocusMoved();
    void updateMaterialActions();
    void updateCategoryActions();
    void layOutFilterBoxes();
    void clearFilters();
    int exec(QDialog& dialog);
    void error(const QString& message);

    void newMaterial();
    void copyMaterial();
    void editMaterial();
    void openMaterialDialog(const QString& buzaiId, EditMode mode, const QString& categoryId,
                            const QVariantMap& copyFrom);
    void deleteMaterial();
    void deleteAllMaterials();
    void exportList();
    void importList();
    void newCategory();
    void editCategory();
    void deleteCategory();
    void moveCategory(bool up);
    void afterCategoriesChanged(const QString& reselect);
    void refreshLookups();

    Connection& connection_;
    MaterialsCatalogue catalogue_;
    std::vector<CategoryNode> nodes_;
    std::vector<QTreeWidgetItem*> items_;
    int packetRecords_ = 100;
    bool written_ = false;
    bool shownBefore_ = false;
    bool building_ = false;
    QTimer* treeTimer_ = nullptr;
    QTreeWidget* TV_KUBUN = nullptr;
    QLineEdit* E_BUZAI_CD = nullptr;
    QLineEdit* E_KOMOKU_NAME = nullptr;
    QLineEdit* E_SHIYO = nullptr;
    QPushButton* B_CLEAR = nullptr;
    QCheckBox* CB_RENZOKU = nullptr;
    QPoint dragStart_;
};

}  // namespace molvik
