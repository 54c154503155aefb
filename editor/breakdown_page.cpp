/*
 * Builds the breakdown page: a tree of estimate lines in one side of a splitter, and two
 * row-aligned grids in the other. Both grids show CDS_MITSUMORI_SUB filtered to the siblings of
 * the focused line; the left holds No, name and spec columns, the right the quantities, prices and
 * amounts. The tree focus, the dataset cursor, the tree selection and both grids' current rows are
 * kept in step by showLevel, followCursor and onGridRow. The following_ flag stops the selection
 * signals they raise from coming back in. Window choices are read from the settings store in the
 * constructor and written by saveSettings and chooseTreeTexts, while column layouts are loaded and
 * saved per column mode. Every change to lines runs through reshape, which rebuilds the tree and
 * shows the level again.
 */
#include "editor/breakdown_page.h"

#include "common/prompter.h"
#include "settings/settings_record.h"
#include "settings/settings_store.h"
#include "kit/ui/title_header_view.h"
#include "kit/ui/title_painting.h"
#include "kit/ui/window_context.h"
#include "db/dm_db_lookup.h"
#include "kit/grid_layout.h"
#include "editor/bulk_dialogs.h"
#include "editor/line_dialogs.h"
#include "editor/line_tree_model.h"
#include "estimate/model/flag_guard.h"
#include "estimate/model/line_kind.h"
#include "estimate/model/line_tools.h"
#include "estimate/model/mitsumori_module.h"
#include "materials/ui/tf_buzai_list.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QSplitter>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

namespace molvik {
namespace {

// The name under which this page's window settings and saved grid layouts are stored.
const QString kForm = QStringLiteral("F_mitsumori_sub");

// Builds one column description. Empty format strings mean the grid applies no format, and columns
// are editable unless readOnly is given.
GridColumn column(const char* field, const char* title, int width, const char* display = "",
                  const char* edit = "", bool readOnly = false)
{
    GridColumn c;
    c.field = QLatin1String(field);
    c.title = QString::fromUtf8(title);
    c.width = width;
    c.displayFormat = QLatin1String(display);
    c.editFormat = QLatin1String(edit);
    c.readOnly = readOnly;
    return c;
}

std::vector<GridColumn> leftColumns()
{
    // The left grid always has the same three columns, whatever the mode.
    return {column("KOMOKU_NO", "No", 35), column("KOMOKU_NAME", "項目", 145), column("SHIYO", "規格・摘要", 124)};
}

std::vector<GridColumn> rightColumns(GridMode mode)
{
    // Quoted mode shows only the estimate columns (M_*), Budget only the execution ones (NET_*,
    // RIEKI*), and All both. Example: Budget gives NET_SU1, TANI, NET_TANKA1, NET_KEI1,
    // RIEKI_RITSU1, RIEKI1, TEKIYO and HIDE_CHILD_FLG, 8 columns in all.
    const bool quoted = mode != GridMode::Budget;
    const bool execution = mode != GridMode::Quoted;
    std::vector<GridColumn> columns;
    if (quoted)
        columns.push_back(column("M_SU", "見積;数量", 40, ",0.####", "0.####"));
    if (execution)
        columns.push_back(column("NET_SU1", "実行;数量", 40, ",0.####", "0.####"));
    columns.push_back(column("TANI", "単位;", 40));
    if (quoted)
        columns.push_back(column("M_TANKA", "見積単価;", 60, ",0.##", "0.##"));
    if (execution)
        columns.push_back(column("NET_TANKA1", "実行単価;", 60, ",0.##", "0.##"));
    // Amount, profit and hide columns are read-only, since they are not typed into.
    if (quoted)
        columns.push_back(column("M_KEI", "見積金額;", 65, ",0", "", true));
    if (execution) {
        columns.push_back(column("NET_KEI1", "実行金額;", 65, ",0", "", true));
        columns.push_back(column("RIEKI_RITSU1", "利益;率", 35, ",0", "", true));
        columns.push_back(column("RIEKI1", "粗利益;", 60, ",0", "", true));
    }
    columns.push_back(column("TEKIYO", "備考;", 150));
    columns.push_back(column("HIDE_CHILD_FLG", "隠;し", 20, "", "", true));
    return columns;
}

QString layoutSuffix(GridMode mode)
{
    // One letter per mode, so each column mode has its own saved layout files.
    switch (mode) {
    case GridMode::Quoted:
        return QStringLiteral("M");
    case GridMode::Budget:
        return QStringLiteral("Y");
    case GridMode::All:
        break;
    }
    return QStringLiteral("A");
}

bool flagOf(const SettingsStore& store, const char* name, bool fallback)
{
    // A setting that was never stored gives the fallback; any stored text other than "True" reads
    // as false.
    const QVariant value = store.windowValue(kForm, QLatin1String(name));
    return value.isValid() ? value.toString() == QLatin1String("True") : fallback;
}

QString trueFalse(bool value)
{
    // Writes booleans as the same text flagOf reads back.
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

}  // namespace

QString gridModeText(GridMode mode)
{
    // These texts are both the label above the tree and the value stored as GRID_MODE, so they
    // must match gridModeFromText.
    switch (mode) {
    case GridMode::Quoted:
        return QStringLiteral("見積項目のみ");
    case GridMode::Budget:
        return QStringLiteral("実行予算モード");
    case GridMode::All:
        break;
    }
    return QStringLiteral("全項目表示");
}

GridMode gridModeFromText(const QString& text)
{
    // Unknown or empty text, as on first use, gives All.
    if (text == gridModeText(GridMode::Quoted))
        return GridMode::Quoted;
    if (text == gridModeText(GridMode::Budget))
        return GridMode::Budget;
    return GridMode::All;
}

BreakdownPage::BreakdownPage(MitsumoriModule& module, TDM_db_lookup& lookup, Connection& connection, ZipDatabase zip,
                             const WindowContext& context, QWidget* parent)
    : QWidget(parent),
      module_(module),
      lookup_(lookup),
      connection_(connection),
      zip_(std::move(zip)),
      context_(context),
      commands_(std::make_unique<MitsumoriLineCommands>(module.workingSet, module.calc, module.slotRules))
{
    // The stored window choices are read first, because the tree model, the splitter and the
    // actions below are built from them.
    const SettingsStore& store = context_.store;
    TreeTextFlags flags;
    flags.komokuName = flagOf(store, "V_KOMOKU_NAME_FLG", true);
    flags.shiyo = flagOf(store, "V_SHIYO_FLG", false);
    flags.quantity = flagOf(store, "V_M_SU_FLG", false);
    flags.amount = flagOf(store, "V_M_KEI_FLG", false);
    treeWidth_ = store.windowInt(kForm, QStringLiteral("P_VST_WIDTH"), 196);
    gridMode_ = gridModeFromText(store.windowValue(kForm, QStringLiteral("GRID_MODE")).toString());
    // The colour mode is stored as text; only the print text selects Print, and anything else
    // gives Standard.
    colorMode_ = store.windowValue(kForm, QStringLiteral("COLOR_MODE")).toString() == QStringLiteral("印刷")
        ? ColorMode::Print
        : ColorMode::Standard;

    modeLabel = new QLabel(this);
    treeView = new QTreeView(this);
    treeModel = new LineTreeModel(module_.workingSet.tree, this);
    treeModel->setTextFlags(flags);
    treeView->setModel(treeModel);
    treeView->setHeaderHidden(true);
    treeView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    treeView->setUniformRowHeights(true);
    // Expansion is mirrored into the model, so rebuildTree can expand the same nodes again after a
    // reset.
    connect(treeView, &QTreeView::expanded, this, [this](const QModelIndex& i) { treeModel->setExpanded(i, true); });
    connect(treeView, &QTreeView::collapsed, this, [this](const QModelIndex& i) { treeModel->setExpanded(i, false); });
    // Moving the tree's current item shows that line's level, through onTreeCurrent.
    connect(treeView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { onTreeCurrent(current); });

    auto* treeSide = new QWidget(this);
    auto* treeLayout = new QVBoxLayout(treeSide);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    treeLayout->addWidget(modeLabel);
    treeLayout->addWidget(treeView);

    headerLabel = new QLabel(this);
    nameLabel_ = new QLabel(this);
    nameLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* header = new QHBoxLayout;
    header->addWidget(headerLabel, 1);
    header->addWidget(nameLabel_);

    const SettingsRecord& settings = context_.settings;
    DBGrid1 = new LineGrid(settings, this);
    DBGrid2 = new LineGrid(settings, this);
    // The left grid is the default until a grid takes the focus, so currentGrid always has an
    // answer.
    lastGrid_ = DBGrid1;
    for (LineGrid* grid : {DBGrid1, DBGrid2})
        grid->setHorizontalHeader(new TitleHeaderView(TitleColors::of(settings), grid));
    DBGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DBGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // This first model is replaced in applyGridColumns below, whose install step deletes the old
    // one later.
    DBGrid1->setLineModel(new LineGridModel(module_.workingSet, *commands_, settings, leftColumns(), this));
    int leftWidth = 2;
    for (const GridColumn& c : leftColumns())
        leftWidth += c.width;
    // The left grid's width is its column widths plus 2, plus room equal to the right grid's
    // scroll bar. Example: 35 + 145 + 124 + 2 = 306 pixels before the scroll bar.
    DBGrid1->setFixedWidth(leftWidth + DBGrid2->verticalScrollBar()->sizeHint().width());
    // The scroll bars follow each other both ways, so rows stay level. setValue emits valueChanged
    // only when the value changes, so the pair settles without a loop.
    connect(DBGrid2->verticalScrollBar(), &QScrollBar::valueChanged, DBGrid1->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(DBGrid1->verticalScrollBar(), &QScrollBar::valueChanged, DBGrid2->verticalScrollBar(),
            &QScrollBar::setValue);
    // A cursor leaving past the inner edge of one grid carries on in the other grid, on the same
    // row.
    DBGrid1->leaveRight = [this] { moveToCell(DBGrid2, DBGrid1->currentIndex().row(), DBGrid2->firstColumn()); };
    DBGrid2->leaveLeft = [this] { moveToCell(DBGrid1, DBGrid2->currentIndex().row(), DBGrid1->lastColumn()); };
    for (LineGrid* grid : {DBGrid1, DBGrid2}) {
        grid->enterPressed = [this](bool wasEditing, bool empty) { onEnter(wasEditing, empty); };
        grid->tabPressed = [this](bool forward) { forward ? nextCell() : previousCell(); };
        // A double click opens the expense dialog only on expense lines; other lines keep the
        // grid's own double-click behaviour.
        connect(grid, &QAbstractItemView::doubleClicked, this, [this] {
            if (isExpenseLine(focused()))
                editExpenseLine();
        });
    }
    // Installs the column models for the stored mode, and with them the selection connections that
    // drive onGridRow.
    applyGridColumns();

    auto* grids = new QHBoxLayout;
    grids->setSpacing(0);
    grids->addWidget(DBGrid1);
    grids->addWidget(DBGrid2, 1);
    auto* gridSide = new QWidget(this);
    auto* gridLayout = new QVBoxLayout(gridSide);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->addLayout(header);
    gridLayout->addLayout(grids, 1);

    splitter = new QSplitter(this);
    splitter->addWidget(treeSide);
    splitter->addWidget(gridSide);
    splitter->setStretchFactor(1, 1);
    // The tree starts at its stored width; the stretch factor gives any extra room to the grids.
    splitter->setSizes({treeWidth_, 800});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    createActions();
    // The bulk dialogs keep what was typed into them while the editor is open.
    const RoundingMode startMode = companyDialogMode(module_.workingSet.companyValue(QStringLiteral("TAX_KUBUN")));
    tools_ = std::make_unique<MitsumoriLineTools>(module_.workingSet, module_.calc);
    numbering_ = std::make_unique<TF_mitsumori_komoku_no>(context_, this);
    quantities_ = std::make_unique<TF_mitsumori_su>(context_, startMode, this);
    unitPrices_ = std::make_unique<TF_mitsumori_tanka>(context_, startMode, this);
    // クリップボードから貼り付け follows the grids' focus.
    focusFollower_ = connect(qApp, &QApplication::focusChanged, this, [this] { updateActions(); });
    // The tree is hidden only when "False" was stored; a missing setting leaves it shown.
    if (store.windowValue(kForm, QStringLiteral("Tree")).toString() == QLatin1String("False"))
        setTreeShown(false);
    // Applied last, because it sets the checks on actions from createActions and needs the grid
    // models from applyGridColumns.
    setColorMode(colorMode_);
}

BreakdownPage::~BreakdownPage()
{
    // The grids give up the focus while they are destroyed, after this.
    disconnect(focusFollower_);
    // The working set is held by reference and not owned, so its tree's nodeChanged callback is
    // cleared here and holds nothing of this page after it is gone.
    module_.workingSet.tree.nodeChanged = nullptr;
}

// -------------------------------------------------------------- actions

QAction* BreakdownPage::action(const QString& caption, const QKeySequence& key, void (BreakdownPage::*slot)())
{
    auto* a = new QAction(caption, this);
    // The shortcut fires only while the focus is inside this page, so another window's keys do not
    // reach it.
    if (!key.isEmpty()) {
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    // A null slot leaves the connection to the caller: the mode and colour actions connect their
    // own lambdas, and A_TOTAL_VISIBLE is given none here.
    if (slot)
        connect(a, &QAction::triggered, this, slot);
    // The action must be added to the widget for its shortcut to work.
    addAction(a);
    return a;
}

void BreakdownPage::createActions()
{
    A_VST_UP = action(QStringLiteral("上位の階層へ移動"), QKeySequence(Qt::SHIFT | Qt::Key_Left), &BreakdownPage::levelUp);
    A_VST_DOWN = action(QStringLiteral("下位の階層へ移動"), QKeySequence(Qt::SHIFT | Qt::Key_Right),
                        &BreakdownPage::levelDown);
    A_UCHIWAKE_PRIOR = action(QStringLiteral("前の内訳へ移動"), QKeySequence(Qt::SHIFT | Qt::Key_Up),
                              &BreakdownPage::priorBreakdown);
    A_UCHIWAKE_NEXT = action(QStringLiteral("次の内訳へ移動"), QKeySequence(Qt::SHIFT | Qt::Key_Down),
                             &BreakdownPage::nextBreakdown);
    A_INSERT = action(QStringLiteral("行の挿入"), QKeySequence(Qt::Key_F1), &BreakdownPage::insertLine);
    A_APPEND = action(QStringLiteral("行の追加"), QKeySequence(Qt::Key_F2), &BreakdownPage::appendLine);
    A_DELETE = action(QStringLiteral("行の削除"), QKeySequence(Qt::Key_F3), &BreakdownPage::deleteLines);
    A_LIST = action(QStringLiteral("マスタリスト・電卓"), QKeySequence(Qt::Key_F4), &BreakdownPage::pickList);
    A_KEI_POPUP = action(QStringLiteral("計の追加"), QKeySequence(Qt::Key_F5), &BreakdownPage::sumPopup);
    A_SYOKEIHI = action(QStringLiteral("諸経費"), {}, &BreakdownPage::expenseLine);
    A_SYOKEI = action(QStringLiteral("小計"), {}, &BreakdownPage::subtotal);
    A_GOKEI = action(QStringLiteral("合計"), {}, &BreakdownPage::total);
    A_BUZAI_LIST = action(QStringLiteral("部材リスト"), QKeySequence(Qt::Key_F6), &BreakdownPage::chooseMaterial);
    A_IKKATSU = action(QStringLiteral("一括設定"), QKeySequence(Qt::Key_F7), &BreakdownPage::bulkMenu);
    A_KOMOKU_NO = action(QStringLiteral("No"), QKeySequence(Qt::CTRL | Qt::Key_N), &BreakdownPage::bulkNumbering);
    A_SU_CHANGE = action(QStringLiteral("数量"), QKeySequence(Qt::CTRL | Qt::Key_Q), &BreakdownPage::bulkQuantities);
    A_TANKA_CHANGE = action(QStringLiteral("単価"), QKeySequence(Qt::CTRL | Qt::Key_T), &BreakdownPage::bulkUnitPrices);
    // The bulk tools appear both as shortcuts and in this menu, which also hangs under A_IKKATSU.
    bulkMenu_ = new QMenu(this);
    bulkMenu_->addActions({A_KOMOKU_NO, A_SU_CHANGE, A_TANKA_CHANGE});
    A_IKKATSU->setMenu(bulkMenu_);
    A_COPY = action(QStringLiteral("複写"), QKeySequence(Qt::Key_F8), &BreakdownPage::copyFromAbove);
    A_MOVE_UP = action(QStringLiteral("行を上へ移動"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Up),
                       &BreakdownPage::moveUp);
    A_MOVE_DOWN = action(QStringLiteral("行を下へ移動"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Down),
                         &BreakdownPage::moveDown);
    A_REC_COPY = action(QStringLiteral("行のコピー"), {}, &BreakdownPage::copyLines);
    A_REC_PASTE = action(QStringLiteral("コピーした行の貼り付け"), {}, &BreakdownPage::pasteLine);
    A_REC_COPY_INSERT = action(QStringLiteral("コピーした行の挿入"), {}, &BreakdownPage::insertCopies);
    A_CLIPBRD_PASTE = action(QStringLiteral("クリップボードから貼り付け"), {}, &BreakdownPage::pasteClipboard);
    A_EDIT = action(QStringLiteral("編集"), {}, &BreakdownPage::editLine);
    A_SYOKEIHI_LOAD = action(QStringLiteral("諸経費行の修正"), {}, &BreakdownPage::editExpenseLine);
    A_TENKI_KUBUN_EDIT = action(QStringLiteral("下層金額の転記先を変更"), {}, &BreakdownPage::headingSettings);
    A_BUZAI_APPEND = action(QStringLiteral("部材マスタへ登録"), {}, &BreakdownPage::registerMaterial);
    A_CALCULATOR = action(QStringLiteral("電卓"), {}, &BreakdownPage::calculator);
    A_SERCH = action(QStringLiteral("検索"), QKeySequence(Qt::CTRL | Qt::Key_F), &BreakdownPage::openSearch);
    A_FULLEXPAND = action(QStringLiteral("ツリーをすべて展開"), {}, &BreakdownPage::expandAll);
    A_FULLCOLLAPSE = action(QStringLiteral("ツリーを折りたたむ"), {}, &BreakdownPage::collapseAll);
    A_TREE_VISIBLE = action(QStringLiteral("ツリー"), {}, &BreakdownPage::toggleTree);
    A_TOTAL_VISIBLE = action(QStringLiteral("値引・合計"), {}, nullptr);
    A_MODE_A = action(QStringLiteral("列 - 全項目"), {}, nullptr);
    A_MODE_M = action(QStringLiteral("列 - 見積項目"), {}, nullptr);
    A_MODE_Y = action(QStringLiteral("実行予算モード"), {}, nullptr);
    A_DEFAULT_COLOR = action(QStringLiteral("色 - 標準"), {}, nullptr);
    A_PRINT_COLOR = action(QStringLiteral("色 - 印刷"), {}, nullptr);
    A_TREE_KOMOKU = action(QStringLiteral("ツリーの表示項目"), {}, &BreakdownPage::chooseTreeTexts);
    A_MITSUMORI_READ = action(QStringLiteral("他の見積書から内訳を読込み"), {}, &BreakdownPage::readOtherEstimate);
    A_RIREKI_LIST = action(QStringLiteral("履歴の検索"), QKeySequence(Qt::CTRL | Qt::Key_H), &BreakdownPage::searchHistory);
    // Hints go to the tooltip and the status bar, and only when the ShowHint setting is true.
    if (isTrue(context_.settings.ShowHint)) {
        for (auto [a, hint] : {std::pair{A_KOMOKU_NO, "Noに連番を振ります。"}, std::pair{A_SU_CHANGE, "数量を一括設定します。"},
                               std::pair{A_TANKA_CHANGE, "利益率を指定して単価、NET単価を一括設定します。"},
                               std::pair{A_TREE_KOMOKU, "ツリーに表示する項目を設定します。"},
                               std::pair{A_MITSUMORI_READ, "他の見積書から内訳データを読込みます。"},
                               std::pair{A_RIREKI_LIST, "他の見積書からデータを検索します。"}}) {
            a->setToolTip(QString::fromUtf8(hint));
            a->setStatusTip(QString::fromUtf8(hint));
        }
    }
    // Both toggles start checked; setTreeShown later clears the tree check if the stored choice
    // hides the tree.
    for (QAction* a : {A_TREE_VISIBLE, A_TOTAL_VISIBLE})
        a->setCheckable(true);
    A_TREE_VISIBLE->setChecked(true);
    A_TOTAL_VISIBLE->setChecked(true);

    auto* modes = new QActionGroup(this);
    // Each group makes its modes exclusive. mode = mode copies the structured binding, which a
    // lambda could not capture directly before C++20.
    for (auto [a, mode] : {std::pair{A_MODE_A, GridMode::All}, std::pair{A_MODE_M, GridMode::Quoted},
                           std::pair{A_MODE_Y, GridMode::Budget}}) {
        a->setCheckable(true);
        a->setChecked(mode == gridMode_);
        modes->addAction(a);
        connect(a, &QAction::triggered, this, [this, mode = mode] { setGridMode(mode); });
    }
    auto* colors = new QActionGroup(this);
    for (auto [a, mode] : {std::pair{A_DEFAULT_COLOR, ColorMode::Standard}, std::pair{A_PRINT_COLOR, ColorMode::Print}}) {
        a->setCheckable(true);
        a->setChecked(mode == colorMode_);
        colors->addAction(a);
        connect(a, &QAction::triggered, this, [this, mode = mode] { setColorMode(mode); });
    }
}

void BreakdownPage::updateActions()
{
    // On the cover page the node counts as null, so every line command turns off.
    MitsumoriNode* node = coverShown_ ? nullptr : focused();
    const bool line = node != nullptr;
    const bool sumLine = line && isSumLine(node->data());
    const bool total = isTotalLine(node);
    const bool below = line && node->parent();
    // A grid counts as focused when it or any child of it, such as an open cell editor, has the
    // focus.
    const bool gridFocus = DBGrid1->hasFocus() || DBGrid2->hasFocus() || (QApplication::focusWidget()
        && (DBGrid1->isAncestorOf(QApplication::focusWidget()) || DBGrid2->isAncestorOf(QApplication::focusWidget())));

    A_VST_UP->setEnabled(!coverShown_);
    // Going down works from the cover, to return to the breakdown, and on any line.
    A_VST_DOWN->setEnabled(coverShown_ || line);
    A_UCHIWAKE_PRIOR->setEnabled(below);
    A_UCHIWAKE_NEXT->setEnabled(below);
    for (QAction* a : {A_INSERT, A_APPEND, A_DELETE, A_KEI_POPUP, A_SYOKEI, A_GOKEI, A_SYOKEIHI, A_IKKATSU,
                       A_KOMOKU_NO, A_SU_CHANGE, A_TANKA_CHANGE})
        a->setEnabled(line);
    A_LIST->setEnabled(line && !sumLine);
    A_BUZAI_LIST->setEnabled(line && !sumLine);
    A_BUZAI_APPEND->setEnabled(line && !sumLine);
    A_COPY->setEnabled(line && !sumLine);
    A_REC_COPY->setEnabled(line && !total);
    // Paste over is offered only when the commands accept the held lines on this node.
    A_REC_PASTE->setEnabled(line && commands_->canPasteOver(node, copied_));
    A_REC_COPY_INSERT->setEnabled(line && !copied_.empty());
    A_TENKI_KUBUN_EDIT->setEnabled(isHeading(node) && !sumLine);
    A_SYOKEIHI_LOAD->setEnabled(isExpenseLine(node));
    A_EDIT->setEnabled(isExpenseLine(node) || (isHeading(node) && !sumLine));
    A_MOVE_UP->setEnabled(line && !total);
    A_MOVE_DOWN->setEnabled(line && !total);
    A_CLIPBRD_PASTE->setEnabled(line && gridFocus);
    A_CALCULATOR->setEnabled(line && calculatorApplies());
    A_FULLEXPAND->setEnabled(treeShown());
    A_FULLCOLLAPSE->setEnabled(treeShown());
    A_MITSUMORI_READ->setEnabled(!coverShown_);
    // History search needs a plain line: empty KUBUN_FLG and zero or unset KEIHI_RITSU, the same
    // test levelDown uses before making a level.
    A_RIREKI_LIST->setEnabled(line && node->data().KUBUN_FLG.isEmpty() && node->data().KEIHI_RITSU.orZero().isZero());
}

// ------------------------------------------------------------ showing

MitsumoriNode* BreakdownPage::focused() const
{
    // The focused line belongs to the working set's tree, not to any widget, so it outlives the
    // models rebuilt here.
    return module_.workingSet.tree.focused();
}

void BreakdownPage::open()
{
    // Amounts typed into a line are posted and rolled up at once.
    module_.workingSet.AutoPostFlg = true;
    // Showing the page resets the tree and the filter from the working set.
    refresh();
}

void BreakdownPage::refresh()
{
    rebuildTree();
    MitsumoriNode* node = focused();
    // Without a focused line the first top-level line is used. An empty tree passes null, and
    // showLevel then returns without changes.
    if (!node && !module_.workingSet.tree.topLevel().empty())
        node = module_.workingSet.tree.topLevel().front();
    showLevel(node, true);
}

void BreakdownPage::rebuildTree()
{
    // Expanded nodes are taken from the tree as it is now, before the reset drops the view's
    // expansion. Nodes removed by a command are no longer among them.
    std::vector<const MitsumoriNode*> open;
    const std::vector<MitsumoriNode*> nodes = module_.workingSet.tree.inTreeOrder();
    for (const MitsumoriNode* node : nodes)
        if (treeModel->isExpanded(node))
            open.push_back(node);
    treeModel->reset();
    for (const MitsumoriNode* node : open)
        treeView->expand(treeModel->indexOf(node));
}

void BreakdownPage::showLine(MitsumoriNode* line)
{
    // Not forced: the filter is rebuilt only when the line lies in another level.
    showLevel(line, false);
}

bool BreakdownPage::showLine(const QString& subId)
{
    MitsumoriNode* node = module_.workingSet.tree.findBySubId(subId);
    // An unknown M_SUB_ID returns false and leaves the view as it was.
    if (!node)
        return false;
    // Forced, so the filter is built again even if the level looks unchanged.
    showLevel(node, true);
    moveToCell(DBGrid1, module_.workingSet.CDS_MITSUMORI_SUB.currentRow(), DBGrid1->firstColumn());
    return true;
}

void BreakdownPage::entered()
{
    setCoverShown(false);
    // The first entry opens the working set; later entries keep the level that was shown.
    if (!levelShown_)
        open();
    moveToCell(DBGrid1, module_.workingSet.CDS_MITSUMORI_SUB.currentRow(), DBGrid1->firstColumn());
    emit statusChanged();
}

void BreakdownPage::showLevel(MitsumoriNode* line, bool force)
{
    MitsumoriWorkingSet& ws = module_.workingSet;
    // There is nothing to show without a line or while the working set is closed.
    if (!line || !ws.isOpen())
        return;
    // Edits are posted before the filter changes, because the edited row may leave the shown set.
    postPending();
    // following_ stays set for the whole call, so the selection changes below do not call
    // onGridRow or onTreeCurrent back.
    FlagGuard quiet(following_, true);
    ws.tree.setFocused(line);
    ClientDataset& lines = ws.CDS_MITSUMORI_SUB;
    // The filter is rebuilt on force, on the first show or when the line's parent differs from the
    // shown one. Moving within the level only moves the cursor.
    if (force || !levelShown_ || shownParent_ != line->parent()) {
        QSet<QString> ids;
        for (const MitsumoriNode* sibling : line->siblings())
            ids.insert(sibling->data().M_SUB_ID);
        const int subId = ws.lineFields().M_SUB_ID;
        // The row filter keeps rows whose M_SUB_ID is one of the siblings' ids. ids and the field
        // index are copied in, because the filter outlives this call.
        lines.setFilter([ids, subId](const RowView& row) { return ids.contains(row.value(subId).toString()); });
        shownParent_ = line->parent();
        levelShown_ = true;
        headerLabel->setText(levelPath(line));
        const bool scrolls = line->siblings().size() > 1;
        // The right grid's scroll bar appears only for a level of more than one line; the left
        // grid never has one and follows it.
        DBGrid2->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    }
    // The dataset cursor moves first, then both grids and the tree follow it.
    ws.moveCursorTo(line);
    followCursor();
    const QModelIndex index = treeModel->indexOf(line);
    treeView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    treeView->scrollTo(index);
    updateActions();
    emit statusChanged();
}

// The grids show the dataset's cursor row, each in its own column.
void BreakdownPage::followCursor()
{
    FlagGuard quiet(following_, true);
    const int row = module_.workingSet.CDS_MITSUMORI_SUB.currentRow();
    for (LineGrid* grid : {DBGrid1, DBGrid2}) {
        // Each grid keeps its own column, but never left of its first column; with no current
        // index the column is -1, so firstColumn is used.
        const int column = std::max(grid->currentIndex().column(), grid->firstColumn());
        grid->selectionModel()->setCurrentIndex(grid->model()->index(row, column),
                                                QItemSelectionModel::ClearAndSelect);
    }
}

void BreakdownPage::onGridRow(LineGrid* grid, int row)
{
    // Row changes made by the page itself are ignored.
    if (following_)
        return;
    MitsumoriNode* node = grid->lineModel()->nodeAt(row);
    // A row with no node, or the line already focused, needs nothing more.
    if (!node || node == focused())
        return;
    lastGrid_ = grid;
    FlagGuard quiet(following_, true);
    // The row being left is posted while its own node still has the focus:
    // the before-post rules copy a row into the focused node.
    postPending();
    MitsumoriWorkingSet& ws = module_.workingSet;
    ws.tree.setFocused(node);
    // The dataset row follows the tree focus, after the post above.
    ws.CDS_MITSUMORI_SUB.setCurrentRow(row);
    emit lineLeft();
    LineGrid* other = grid == DBGrid1 ? DBGrid2 : DBGrid1;
    // The other grid is moved to the same row, keeping its own column.
    const int column = std::max(other->currentIndex().column(), other->firstColumn());
    other->selectionModel()->setCurrentIndex(other->model()->index(row, column), QItemSelectionModel::ClearAndSelect);
    const QModelIndex index = treeModel->indexOf(node);
    treeView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    updateActions();
    emit statusChanged();
}

void BreakdownPage::onTreeCurrent(const QModelIndex& index)
{
    if (following_)
        return;
    // Items with no node behind them are ignored.
    if (MitsumoriNode* node = LineTreeModel::nodeOf(index)) {
        showLevel(node, false);
        emit lineLeft();
    }
}

void BreakdownPage::postPending()
{
    // Open cell editors are committed into the dataset first; the row is then posted only if it is
    // in edit or insert state, and a browsing row is left alone.
    for (LineGrid* grid : {DBGrid1, DBGrid2})
        grid->commitEdit();
    ClientDataset& lines = module_.workingSet.CDS_MITSUMORI_SUB;
    if (lines.state() == DatasetState::Edit || lines.state() == DatasetState::Insert)
        lines.post();
}

bool BreakdownPage::isEditing() const
{
    return DBGrid1->isEditing() || DBGrid2->isEditing();
}

void BreakdownPage::setCoverShown(bool coverShown)
{
    coverShown_ = coverShown;
    updateActions();
}

void BreakdownPage::setConstructionName(const QString& name)
{
    nameLabel_->setText(name);
}

QString BreakdownPage::levelPanelText() const
{
    const MitsumoriNode* node = focused();
    if (coverShown_ || !node)
        return {};
    // Levels count from 0 in the tree and from 1 on screen.
    return QStringLiteral("階層レベル:  ") + QString::number(node->level() + 1);
}

QString BreakdownPage::rowPanelText() const
{
    const MitsumoriNode* node = focused();
    if (coverShown_ || !node)
        return {};
    // English number formatting adds thousands separators to the counts, as in 1,234 / 2,000.
    const QLocale english(QLocale::English);
    return QStringLiteral("行:  ") + english.toString(node->index() + 1) + QStringLiteral(" / ")
        + english.toString(qlonglong(node->siblings().size()));
}

// --------------------------------------------------------- modes, layout

void BreakdownPage::applyGridColumns()
{
    const SettingsRecord& settings = context_.settings;
    // Saved layouts are used only when the GridSave setting is "True" and a layout folder is set.
    const bool saved = settings.GridSave == QLatin1String("True") && !settings.GRIDPass.isEmpty();
    const QString suffix = layoutSuffix(gridMode_);
    std::vector<GridColumn> left = leftColumns();
    std::vector<GridColumn> right = rightColumns(gridMode_);
    // Amount and unit-price columns hold hundreds of millions in the grid's
    // own font (a heading's unit price is often its whole amount).
    const int margins = 2 * (DBGrid2->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, DBGrid2) + 1) + 1;
    // Amount and unit-price columns are widened to fit "-999,999,999" in the right grid's font.
    // Example: 80 pixels of text plus a margin of 7 gives at least 87. The rate column
    // RIEKI_RITSU1 keeps its width.
    const int amountWidth = DBGrid2->fontMetrics().horizontalAdvance(QStringLiteral("-999,999,999")) + margins;
    for (GridColumn& c : right)
        if ((c.displayFormat == QLatin1String(",0") || c.displayFormat == QLatin1String(",0.##"))
            && c.field != QLatin1String("RIEKI_RITSU1"))
            c.width = std::max(c.width, amountWidth);
    if (saved) {
        // Layout files are named by form, grid and mode, as F_mitsumori_sub_GRID1_UCHWAKE_A. When
        // none loads, the defaults stay; a loaded layout replaces the widened widths.
        if (auto layout = GridLayoutFile(settings.GRIDPass, kForm + QStringLiteral("_GRID1_UCHWAKE_") + suffix).load(left))
            left = *layout;
        if (auto layout = GridLayoutFile(settings.GRIDPass, kForm + QStringLiteral("_GRID2_UCHWAKE_") + suffix).load(right))
            right = *layout;
    }
    // Each install makes a new model with the current colour mode. The old model is deleted later,
    // since signals from it may still be on their way.
    const auto install = [this](LineGrid* grid, std::vector<GridColumn> columns) {
        LineGridModel* old = grid->lineModel();
        auto* model = new LineGridModel(module_.workingSet, *commands_, context_.settings, columns, this);
        model->setColorMode(colorMode_);
        grid->setLineModel(model);
        // Columns hide by logical index, following each column's visible flag.
        for (int i = 0; i < int(columns.size()); ++i)
            grid->setColumnHidden(i, !columns[size_t(i)].visible);
        // The connections are made to the grid's selection model as it stands after setLineModel.
        connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this, grid](const QModelIndex& current) { onGridRow(grid, current.row()); });
        // The last used grid changes only on the user's moves, not on the page's own cursor moves.
        connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this, grid] {
            if (!following_)
                lastGrid_ = grid;
        });
        if (old)
            old->deleteLater();
    };
    install(DBGrid1, left);
    install(DBGrid2, right);
    modeLabel->setText(gridModeText(gridMode_));
    // After the models are replaced, both grids go back to the dataset's cursor row.
    if (levelShown_)
        followCursor();
}

void BreakdownPage::setGridMode(GridMode mode)
{
    // Choosing the current mode again does nothing.
    if (mode == gridMode_)
        return;
    postPending();
    // The layout is saved under the old mode's suffix before the switch, so each mode keeps its
    // own columns.
    saveGridLayouts();
    gridMode_ = mode;
    applyGridColumns();
    // The checks are set here too, for callers that change the mode without an action.
    for (auto [a, m] : {std::pair{A_MODE_A, GridMode::All}, std::pair{A_MODE_M, GridMode::Quoted},
                        std::pair{A_MODE_Y, GridMode::Budget}})
        a->setChecked(m == mode);
}

void BreakdownPage::setColorMode(ColorMode mode)
{
    colorMode_ = mode;
    PrintedLines format;
    const ClientDataset& formats = lookup_.CDS_T_FORMAT;
    // Print colours use NET_FLG and HIDE_CHILD_PRINT_FLG from format rows whose SELECT_FLG equals
    // the hidden kind. If several rows match, the last one wins. A missing field gives empty text,
    // and Standard mode passes an empty format.
    if (mode == ColorMode::Print && formats.isActive()) {
        const int selected = formats.fieldIndex(QStringLiteral("SELECT_FLG"));
        const int net = formats.fieldIndex(QStringLiteral("NET_FLG"));
        const int hide = formats.fieldIndex(QStringLiteral("HIDE_CHILD_PRINT_FLG"));
        for (int row = 0; selected >= 0 && row < formats.rowCount(); ++row)
            if (formats.valueAt(row, selected).toString() == kubun::kHidden) {
                format.NET_FLG = net < 0 ? QString() : formats.valueAt(row, net).toString();
                format.HIDE_CHILD_PRINT_FLG = hide < 0 ? QString() : formats.valueAt(row, hide).toString();
            }
    }
    for (LineGrid* grid : {DBGrid1, DBGrid2}) {
        grid->lineModel()->setColorMode(mode, format);
        grid->viewport()->update();
    }
    A_DEFAULT_COLOR->setChecked(mode == ColorMode::Standard);
    A_PRINT_COLOR->setChecked(mode == ColorMode::Print);
}

bool BreakdownPage::treeShown() const
{
    // The tree counts as shown while its side of the splitter has any width.
    return splitter->sizes().value(0) > 0;
}

void BreakdownPage::setTreeShown(bool shown)
{
    // Before hiding, the open width is remembered. Showing with no width remembered falls back to
    // 174.
    const int width = splitter->sizes().value(0);
    if (!shown && width > 0)
        treeWidth_ = width;
    else if (shown && treeWidth_ <= 0)
        treeWidth_ = 174;
    // When hiding, the tree's width goes to the grids. Example: sizes [200, 600] become [0, 800]
    // and treeWidth_ becomes 200. Showing again asks for [200, 800], and the splitter fits the
    // sizes to its width.
    splitter->setSizes({shown ? treeWidth_ : 0, splitter->sizes().value(1) + (shown ? 0 : width)});
    splitter->widget(0)->setVisible(shown);
    A_TREE_VISIBLE->setChecked(shown);
    updateActions();
}

TreeTextFlags BreakdownPage::treeTextFlags() const
{
    return treeModel->textFlags();
}

void BreakdownPage::saveSettings()
{
    SettingsStore& store = context_.store;
    // The user's choice, not the pane's visibility: the pane is hidden too
    // while the cover page is shown.
    const bool shown = A_TREE_VISIBLE->isChecked();
    // The open pane's width is stored while it is shown; otherwise the remembered width is stored.
    const int width = shown && splitter->sizes().value(0) > 0 ? splitter->sizes().value(0) : treeWidth_;
    store.write(kForm, {{QStringLiteral("Tree"), trueFalse(shown)},
                        {QStringLiteral("P_VST_WIDTH"), width},
                        {QStringLiteral("GRID_MODE"), gridModeText(gridMode_)},
                        {QStringLiteral("COLOR_MODE"),
                         colorMode_ == ColorMode::Print ? QStringLiteral("印刷") : QStringLiteral("標準")}});
}

void BreakdownPage::saveGridLayouts()
{
    const SettingsRecord& settings = context_.settings;
    // The same condition as loading, so layouts are never written where they would not be read.
    if (settings.GridSave != QLatin1String("True") || settings.GRIDPass.isEmpty())
        return;
    const QString suffix = layoutSuffix(gridMode_);
    GridLayoutFile(settings.GRIDPass, kForm + QStringLiteral("_GRID1_UCHWAKE_") + suffix).save(DBGrid1->columnLayout());
    GridLayoutFile(settings.GRIDPass, kForm + QStringLiteral("_GRID2_UCHWAKE_") + suffix).save(DBGrid2->columnLayout());
}

// ----------------------------------------------------------- helpers

std::vector<MitsumoriNode*> BreakdownPage::selectedNodes() const
{
    // Tree selections come first, then the grids' selected cells. One row can give many cell
    // indexes, so seen keeps each node once, in first-seen order.
    std::vector<MitsumoriNode*> nodes;
    QSet<MitsumoriNode*> seen;
    const auto add = [&](MitsumoriNode* node) {
        if (node && !seen.contains(node)) {
            seen.insert(node);
            nodes.push_back(node);
        }
    };
    for (const QModelIndex& index : treeView->selectionModel()->selectedIndexes())
        add(LineTreeModel::nodeOf(index));
    for (LineGrid* grid : {DBGrid1, DBGrid2})
        for (const QModelIndex& index : grid->selectionModel()->selectedIndexes())
            add(grid->lineModel()->nodeAt(index.row()));
    // With nothing selected, only the focused line is used. A null focus adds nothing and gives an
    // empty list.
    if (nodes.empty())
        add(focused());
    return nodes;
}

LineGrid* BreakdownPage::currentGrid() const
{
    // The grid holding the focus, even through a cell editor, wins; otherwise the last grid used.
    QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == DBGrid2 || DBGrid2->isAncestorOf(focus)))
        return DBGrid2;
    if (focus && (focus == DBGrid1 || DBGrid1->isAncestorOf(focus)))
        return DBGrid1;
    return lastGrid_;
}

QString BreakdownPage::currentField() const
{
    LineGrid* grid = currentGrid();
    return grid->fieldOf(grid->currentIndex().column());
}

void BreakdownPage::moveToCell(LineGrid* grid, int row, int column)
{
    // A negative row or column, as enterableColumn returns when none is found, leaves the cursor
    // where it is.
    if (row < 0 || column < 0)
        return;
    lastGrid_ = grid;
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(row, column));
}

void BreakdownPage::reshape(const std::function<void()>& command)
{
    MitsumoriWorkingSet& ws = module_.workingSet;
    // The right grid's scroll position is kept, so the view does not jump after the rebuild.
    const int top = DBGrid2->verticalScrollBar()->value();
    {
        // While the command runs, the working set's SvPointFlg is false, so no further undo points
        // are recorded; the caller took its own before. The guard restores the flag at the end of
        // the block.
        FlagGuard noUndoPoints(ws.SvPointFlg, false);
        treeModel->setQuiet(true);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // An error from the command is shown as a message, and the steps after it still run, so
        // the cursor and the tree model are restored.
        try {
            command();
        } catch (const Error& error) {
            context_.prompter.message(MessageKind::Error, error.message());
        }
        QApplication::restoreOverrideCursor();
        treeModel->setQuiet(false);
    }
    rebuildTree();
    // Forced, because the command may have changed the shown set of siblings.
    showLevel(ws.tree.focused(), true);
    DBGrid2->verticalScrollBar()->setValue(top);
    emit linesChanged();
}

void BreakdownPage::showResult(LineCommandResult result)
{
    // Results with no message text, such as a plain success, show nothing.
    const QString text = messageOf(result);
    if (!text.isEmpty())
        context_.prompter.message(MessageKind::Warning, text);
}

bool BreakdownPage::ask(const QString& question)
{
    return context_.prompter.confirm(question);
}

int BreakdownPage::exec(QDialog& dialog)
{
    // The runDialog hook lets the owner run dialogs its own way; without it they run modally here.
    return runDialog ? runDialog(dialog) : dialog.exec();
}

void BreakdownPage::undoPoint()
{
    // Undo points are recorded only when the owner has set the hook.
    if (recordUndoPoint)
        recordUndoPoint();
}

// ------------------------------------------------------------- search

MitsumoriNode* BreakdownPage::search(const QString& field, const QString& text, bool fromTop)
{
    // The field and text are remembered even when empty, so the search dialog reopens with them.
    searchField_ = field;
    searchText_ = text;
    if (text.isEmpty()) {
        context_.prompter.message(MessageKind::Warning, QStringLiteral("検索文字列を入力して下さい。"));
        return nullptr;
    }
    postPending();
    // From the top, findLine starts with no line; otherwise it starts after the focused line. The
    // message on no hit differs to match.
    MitsumoriNode* hit = findLine(module_.workingSet.tree, field, text, fromTop ? nullptr : focused());
    if (!hit) {
        context_.prompter.message(MessageKind::Information,
                                  fromTop ? QStringLiteral("内訳にありません。") : QStringLiteral("最後まで検索しました。"));
        return nullptr;
    }
    showLevel(hit, false);
    // Name and spec are in the left grid and the other fields in the right. A field not found in
    // its grid falls back to column 0.
    LineGrid* grid = field == QLatin1String("KOMOKU_NAME") || field == QLatin1String("SHIYO") ? DBGrid1 : DBGrid2;
    moveToCell(grid, module_.workingSet.CDS_MITSUMORI_SUB.currentRow(), std::max(0, grid->columnOf(field)));
    return hit;
}

void BreakdownPage::openSearch()
{
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("検索"));
    auto* fieldBox = new QComboBox(&dialog);
    const QStringList fields = {QStringLiteral("KOMOKU_NAME"), QStringLiteral("SHIYO"), QStringLiteral("TANI"),
                                QStringLiteral("TEKIYO")};
    fieldBox->addItems({QStringLiteral("項目"), QStringLiteral("規格・摘要"), QStringLiteral("単位"), QStringLiteral("備考")});
    // The last field searched is preselected; one not in the list gives the first entry.
    fieldBox->setCurrentIndex(std::max(0, int(fields.indexOf(searchField_))));
    auto* textBox = new QLineEdit(searchText_, &dialog);
    auto* fromTop = new QPushButton(QStringLiteral("先頭から検索(&F)"), &dialog);
    auto* next = new QPushButton(QStringLiteral("次を検索(&N)"), &dialog);
    auto* close = new QPushButton(QStringLiteral("閉じる"), &dialog);
    auto* layout = new QHBoxLayout(&dialog);
    for (QWidget* w : std::initializer_list<QWidget*>{fieldBox, textBox, fromTop, next, close})
        layout->addWidget(w);
    // The lambdas capture by reference. This holds because the dialog is modal and every widget
    // lives on this stack frame.
    const auto run = [&](bool top) { search(fields.at(fieldBox->currentIndex()), textBox->text(), top); };
    connect(fromTop, &QPushButton::clicked, &dialog, [&] { run(true); });
    connect(next, &QPushButton::clicked, &dialog, [&] { run(false); });
    // The search buttons leave the dialog open for repeated searches; only closing it ends it.
    connect(close, &QPushButton::clicked, &dialog, &QDialog::reject);
    exec(dialog);
}

// --------------------------------------------------------------- tree

void BreakdownPage::expandAll()
{
    treeView->expandAll();
}

void BreakdownPage::collapseAll()
{
    treeView->collapseAll();
}

void BreakdownPage::toggleTree()
{
    setTreeShown(!treeShown());
}

void BreakdownPage::chooseTreeTexts()
{
    TF_mitsumori_tree_komoku dialog(context_, treeModel->textFlags(), this);
    if (exec(dialog) != QDialog::Accepted)
        return;
    const TreeTextFlags flags = dialog.flags();
    // The tree texts changed, so the tree is rebuilt and the focused line selected again.
    treeModel->setTextFlags(flags);
    rebuildTree();
    showLevel(focused(), false);
    // Stored as True/False text, which flagOf reads back in the constructor.
    context_.store.write(kForm, {{QStringLiteral("V_KOMOKU_NAME_FLG"), trueFalse(flags.komokuName)},
                                 {QStringLiteral("V_SHIYO_FLG"), trueFalse(flags.shiyo)},
                                 {QStringLiteral("V_M_SU_FLG"), trueFalse(flags.quantity)},
                                 {QStringLiteral("V_M_KEI_FLG"), trueFalse(flags.amount)}});
}

}  // namespace molvik
