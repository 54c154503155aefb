#pragma once

#include "editor/breakdown_view.h"
#include "editor/line_grid.h"
#include "estimate/model/line_commands.h"
#include "estimate/model/line_display.h"
#include "postal/zip_dictionary.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QDialog;
class QLabel;
class QMenu;
class QSplitter;
class QTreeView;

namespace molvik {

class Connection;
class LineTreeModel;
class MitsumoriLineTools;
class MitsumoriModule;
class MitsumoriNode;
class TDM_db_lookup;
class TF_buzai_list;
class TF_mitsumori_komoku_no;
class TF_mitsumori_su;
class TF_mitsumori_tanka;
struct WindowContext;

// The grid modes: which columns the right grid shows.
enum class GridMode { All, Quoted, Budget };   // 全項目表示, 見積項目のみ, 実行予算モード
QString gridModeText(GridMode mode);
GridMode gridModeFromText(const QString& text);

// The breakdown page (内訳) of the estimate editor: the line tree on the
// left; on the right the header label with the ancestors' path and the
// lines of one level in two grids that act as one row. Its commands are
// public actions the frame puts into its menus and tool bar; each runs a
// rule of the estimate model and shows the result. The frame owns the
// cover page, the totals footer, saving and undo: the page asks it for an
// undo point before every change (recordUndoPoint) and tells it when lines
// changed.
class BreakdownPage : public QWidget, public BreakdownView {
    Q_OBJECT
public:
    BreakdownPage(MitsumoriModule& module, TDM_db_lookup& lookup, Connection& connection, ZipDatabase zip,
                  const WindowContext& context, QWidget* parent = nullptr);
    ~BreakdownPage() override;

    // The frame's view of the page.
    QWidget* widget() override { return this; }
    QList<QAction*> commands() const override { return actions(); }
    bool isCellEditing() const override { return isEditing(); }
    void treeRebuilt() override { refresh(); }
    bool showLine(const QString& subId) override;
    void entered() override;
    void saveLayouts() override { saveGridLayouts(); }

    // Once the estimate is open in the working set with its tree built:
    // shows the focused line's level.
    void open();
    // After lines changed outside the page (undo, import): tree and level anew.
    void refresh();
    // Focuses a line and shows its level.
    void showLine(MitsumoriNode* line);
    void postPending();
    bool isEditing() const;
    // The cover page is shown instead of this one: line commands are off.
    void setCoverShown(bool coverShown);
    // Shown at the right of the header label.
    void setConstructionName(const QString& name);

    GridMode gridMode() const { return gridMode_; }
    void setGridMode(GridMode mode);
    ColorMode colorMode() const { return colorMode_; }
    void setColorMode(ColorMode mode);
    bool treeShown() const;
    void setTreeShown(bool shown);
    TreeTextFlags treeTextFlags() const;

    // The frame's status bar panels 1 and 2.
    QString levelPanelText() const;
    QString rowPanelText() const;

    // The editor's values under "F_mitsumori_sub" that belong to this page.
    void saveSettings();
    // The column layouts of the current mode, while "GridSave" is "True".
    void saveGridLayouts();

    // 検索 from the first line or after the focused one; the hit is focused
    // and shown, with the cursor in its column. Messages as the window shows them.
    MitsumoriNode* search(const QString& field, const QString& text, bool fromTop);

    const std::vector<CopiedLine>& copiedLines() const { return copied_; }
    MitsumoriLineCommands& lineCommands() { return *commands_; }
    // The materials list of this editor, made when first needed.
    TF_buzai_list& materialsList();
    // The bulk tools' dialogs, made with the page and kept while it lives.
    TF_mitsumori_komoku_no& numberingDialog() { return *numbering_; }
    TF_mitsumori_su& quantityDialog() { return *quantities_; }
    TF_mitsumori_tanka& unitPriceDialog() { return *unitPrices_; }

    // Asked before every change of the lines.
    std::function<void()> recordUndoPoint;
    // Runs a modal dialog; tests answer it instead.
    std::function<int(QDialog&)> runDialog;
    // Starts a program without waiting for it (見積書を起動 of the item
    // history); tests look at the arguments instead.
    std::function<void(const QString& program, const QStringList& arguments)> startProgram;

    QTreeView* treeView = nullptr;
    LineTreeModel* treeModel = nullptr;
    QSplitter* splitter = nullptr;
    QLabel* headerLabel = nullptr;
    QLabel* modeLabel = nullptr;
    LineGrid* DBGrid1 = nullptr;
    LineGrid* DBGrid2 = nullptr;

    QAction* A_VST_UP;
    QAction* A_VST_DOWN;
    QAction* A_UCHIWAKE_PRIOR;
    QAction* A_UCHIWAKE_NEXT;
    QAction* A_INSERT;
    QAction* A_APPEND;
    QAction* A_DELETE;
    QAction* A_LIST;
    QAction* A_KEI_POPUP;
    QAction* A_SYOKEIHI;
    QAction* A_SYOKEI;
    QAction* A_GOKEI;
    QAction* A_BUZAI_LIST;
    QAction* A_IKKATSU;
    QAction* A_KOMOKU_NO;
    QAction* A_SU_CHANGE;
    QAction* A_TANKA_CHANGE;
    QAction* A_COPY;
    QAction* A_MOVE_UP;
    QAction* A_MOVE_DOWN;
    QAction* A_REC_COPY;
    QAction* A_REC_PASTE;
    QAction* A_REC_COPY_INSERT;
    QAction* A_CLIPBRD_PASTE;
    QAction* A_EDIT;
    QAction* A_SYOKEIHI_LOAD;
    QAction* A_TENKI_KUBUN_EDIT;
    QAction* A_BUZAI_APPEND;
    QAction* A_CALCULATOR;
    QAction* A_SERCH;
    QAction* A_FULLEXPAND;
    QAction* A_FULLCOLLAPSE;
    QAction* A_TREE_VISIBLE;
    QAction* A_TOTAL_VISIBLE;
    QAction* A_MODE_A;
    QAction* A_MODE_M;
    QAction* A_MODE_Y;
    QAction* A_DEFAULT_COLOR;
    QAction* A_PRINT_COLOR;
    QAction* A_TREE_KOMOKU;
    QAction* A_MITSUMORI_READ;
    QAction* A_RIREKI_LIST;

signals:
    // A_VST_UP on the top level.
    void coverRequested();
    // A_VST_DOWN while the cover page is shown.
    void breakdownRequested();
    // Lines or amounts changed: the footer shows the header's totals anew.
    void linesChanged();
    // The focused line, level or page panels changed.
    void statusChanged();
    // The user moved to another line (the frame's undo point on scroll).
    void lineLeft();

private:
    QAction* action(const QString& caption, const QKeySequence& key, void (BreakdownPage::*slot)());
    void createActions();
    void updateActions();

    MitsumoriNode* focused() const;
    std::vector<MitsumoriNode*> selectedNodes() const;
    LineGrid* currentGrid() const;
    QString currentField() const;
    // Runs a command that reshapes the tree, then shows the focused level.
    void reshape(const std::function<void()>& command);
    void showLevel(MitsumoriNode* line, bool force);
    void followCursor();
    void rebuildTree();
    void onGridRow(LineGrid* grid, int row);
    void onTreeCurrent(const QModelIndex& index);
    void onEnter(bool wasEditing, bool emptyCell);
    void nextCell();
    void previousCell();
    void moveToCell(LineGrid* grid, int row, int column);
    void showResult(LineCommandResult result);
    bool ask(const QString& question);
    void undoPoint();
    int exec(QDialog& dialog);
    void applyGridColumns();

    // Commands.
    void levelUp();
    void levelDown();
    void priorBreakdown();
    void nextBreakdown();
    void insertLine();
    void appendLine();
    void deleteLines();
    void pickList();
    void calculator();
    bool calculatorApplies() const;
    void sumPopup();
    void expenseLine();
    void editExpenseLine();
    void subtotal();
    void total();
    void copyFromAbove();
    void moveUp();
    void moveDown();
    void copyLines();
    void pasteLine();
    void insertCopies();
    void pasteClipboard();
    void editLine();
    void headingSettings();
    void openSearch();
    void chooseMaterial();
    void writeMaterial(const QVariantMap& values);
    void writeNextMaterial(const QVariantMap& values, bool afterPrevious);
    void registerMaterial();
    void expandAll();
    void collapseAll();
    void toggleTree();
    void chooseTreeTexts();
    void bulkMenu();
    void bulkNumbering();
    void bulkQuantities();
    void bulkUnitPrices();
    void readOtherEstimate();
    void searchHistory();
    void writeFoundValues(const std::vector<std::pair<QString, QVariant>>& values);
    void openFoundEstimate(const QString& mId, const QString& subId);

    MitsumoriModule& module_;
    TDM_db_lookup& lookup_;
    Connection& connection_;
    ZipDatabase zip_;
    const WindowContext& context_;
    std::unique_ptr<MitsumoriLineCommands> commands_;
    std::vector<CopiedLine> copied_;
    std::unique_ptr<TF_buzai_list> materials_;
    std::unique_ptr<MitsumoriLineTools> tools_;
    std::unique_ptr<TF_mitsumori_komoku_no> numbering_;
    std::unique_ptr<TF_mitsumori_su> quantities_;
    std::unique_ptr<TF_mitsumori_tanka> unitPrices_;
    QMenu* bulkMenu_ = nullptr;
    GridMode gridMode_ = GridMode::All;
    ColorMode colorMode_ = ColorMode::Standard;
    int treeWidth_ = 196;
    bool coverShown_ = false;
    bool following_ = false;
    const MitsumoriNode* shownParent_ = nullptr;
    bool levelShown_ = false;
    QLabel* nameLabel_ = nullptr;
    LineGrid* lastGrid_ = nullptr;   // the grid last moved into, while neither has the focus
    QString searchField_ = QStringLiteral("KOMOKU_NAME");
    QString searchText_;
    QMetaObject::Connection focusFollower_;
};

}  // namespace molvik
