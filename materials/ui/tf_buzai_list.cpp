/*
 * Materials pick list: a category tree on the left and a filtered grid of materials on the right,
 * both read through catalogue_. The tree is rebuilt from catalogue_.loadCategories(). Each item
 * carries its index in nodes_ under kNodeRole, and tree actions, drops and focus lookups all go
 * from item to node through that index. Moving focus in the tree restarts a 250 ms timer. Both
 * that timer and edits in the filter boxes reload the grid only while the window is active.
 * Dialogs run through exec(), which a settable runDialog replaces. After a save the list reloads,
 * and after a category change the tree is rebuilt with the changed category reselected.
 */
#include "materials/ui/tf_buzai_list.h"

#include "common/error.h"
#include "common/prompter.h"
#include "kit/csv_export.h"
#include "kit/ui/data_grid.h"
#include "kit/ui/wait_cursor.h"
#include "kit/ui/windows_color.h"
#include "masters/ui/tf_import.h"
#include "materials/records.h"
#include "report/lists/list_reports.h"
#include "report/lists/ui/list_workbook_command.h"
#include "materials/ui/tf_b_kubun_sub.h"
#include "materials/ui/tf_buzai_sub.h"
#include "settings/settings_record.h"
#include "settings/settings_store.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace molvik {
namespace {

// The window name under which the stored settings are kept; the layout test finds the grid file
// under this same name.
const QString kForm = QStringLiteral("F_buzai_list");
// A material drag carries its BUZAI_ID as UTF-8; a category drag carries its node index as decimal
// text. The format tells the tree which kind of drop it got.
const QString kMaterialMime = QStringLiteral("application/x-molvik-buzai-id");
const QString kCategoryMime = QStringLiteral("application/x-molvik-b-kubun-node");
// Holds the item's index into nodes_, the only link from a tree item back to its node.
constexpr int kNodeRole = Qt::UserRole;

// An empty key sequence leaves the action without a shortcut; the hint is used both as the tool
// tip and as the status tip.
QAction* makeAction(const QString& text, const QKeySequence& key, const QString& hint, QObject* parent)
{
    auto* action = new QAction(text, parent);
    if (!key.isEmpty())
        action->setShortcut(key);
    action->setToolTip(hint);
    action->setStatusTip(hint);
    return action;
}

// The title is decoded as UTF-8 because titles are Japanese literals; field names are plain ASCII.
GridColumn column(const char* field, const char* title, int width, const QString& format = QString(),
                  Qt::Alignment alignment = {})
{
    GridColumn c;
    c.field = QString::fromLatin1(field);
    c.title = QString::fromUtf8(title);
    c.width = width;
    c.displayFormat = format;
    c.alignment = alignment;
    return c;
}

// The selected node and the node under a drag are drawn alike: in
// SelectGridColor with a SelectGridBorderColor frame and the selected
// node's image; node text stays in the window text colour.
class CategoryDelegate : public QStyledItemDelegate {
public:
    CategoryDelegate(QTreeWidget& tree, const SettingsRecord& settings)
        : QStyledItemDelegate(&tree),
          tree_(tree),
          fill_(fromWindowsColor(settings.SelectGridColor)),
          frame_(fromWindowsColor(settings.SelectGridBorderColor)),
          selectedIcon_(tree.style()->standardIcon(QStyle::SP_DirOpenIcon))
    {
    }

    // Set by the tree while a drag hovers over a node; a persistent index stays valid across the
    // view's model changes.
    QPersistentModelIndex dropTarget;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem own(option);
        initStyleOption(&own, index);
        // The marked state is worked out before State_Selected and State_HasFocus are stripped.
        // This keeps the style from drawing its own highlight, so only the fill and frame below
        // mark the node.
        const bool marked = (own.state & QStyle::State_Selected) || index == dropTarget;
        own.state &= ~QStyle::State_Selected;
        own.state &= ~QStyle::State_HasFocus;
        const QColor text = tree_.palette().color(QPalette::WindowText);
        own.palette.setColor(QPalette::Text, text);
        own.palette.setColor(QPalette::HighlightedText, text);
        if (marked) {
            own.backgroundBrush = fill_;
            own.icon = selectedIcon_;
        }
        tree_.style()->drawControl(QStyle::CE_ItemViewItem, &own, painter, &tree_);
        if (marked) {
            painter->save();
            painter->setPen(frame_);
            // Shrunk by one pixel on the right and bottom so the frame is drawn inside the item's
            // rect.
            painter->drawRect(own.rect.adjusted(0, 0, -1, -1));
            painter->restore();
        }
    }

private:
    QTreeWidget& tree_;
    QColor fill_;
    QColor frame_;
    QIcon selectedIcon_;
};

// The tree takes two kinds of drops: a material from the grid and a
// category dragged by its node. Both are handed to the list.
class CategoryTreeWidget : public QTreeWidget {
public:
    // The palette's highlight follows the same setting, in case something outside the delegate
    // paints the selection.
    CategoryTreeWidget(const SettingsRecord& settings, QWidget* parent)
        : QTreeWidget(parent), delegate_(new CategoryDelegate(*this, settings))
    {
        setHeaderHidden(true);
        setDragEnabled(true);
        setAcceptDrops(true);
        setDropIndicatorShown(false);   // the node under the drag is marked instead
        setDragDropMode(QAbstractItemView::DragDrop);
        setContextMenuPolicy(Qt::ActionsContextMenu);
        setItemDelegate(delegate_);
        QPalette colours = palette();
        colours.setColor(QPalette::Highlight, fromWindowsColor(settings.SelectGridColor));
        colours.setColor(QPalette::HighlightedText, colours.color(QPalette::WindowText));
        setPalette(colours);
    }

    // Both callbacks receive node indexes into the list's nodes_; either may be left unset, and
    // the matching drop is then accepted but does nothing.
    std::function<void(const QString& buzaiId, int node)> materialDropped;
    std::function<void(int dragged, int target)> categoryDropped;
    // The icon of an unmarked node; the delegate swaps in the open-folder icon while the node is
    // selected or under a drag.
    const QIcon nodeIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);

protected:
    // Replaces the view's own drag so that only the current node's index is carried, not the item,
    // and only as a move.
    void startDrag(Qt::DropActions) override
    {
        QTreeWidgetItem* item = currentItem();
        if (!item)
            return;
        auto* mime = new QMimeData;
        mime->setData(kCategoryMime, QByteArray::number(item->data(0, kNodeRole).toInt()));
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        drag->exec(Qt::MoveAction);
    }

    // Drags in any other format are ignored at entry, so the tree never marks a node for them.
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (event->mimeData()->hasFormat(kMaterialMime) || event->mimeData()->hasFormat(kCategoryMime))
            event->acceptProposedAction();
        else
            event->ignore();
    }

    void dragMoveEvent(QDragMoveEvent* event) override
    {
        // The base call runs first, for auto-scroll; after it, the node under the cursor alone
        // decides acceptance, so empty space refuses the drop.
        QTreeWidget::dragMoveEvent(event);
        QTreeWidgetItem* target = itemAt(event->position().toPoint());
        markDropTarget(target ? indexFromItem(target) : QModelIndex());
        if (target)
            event->acceptProposedAction();
        else
            event->ignore();
    }

    void dragLeaveEvent(QDragLeaveEvent* event) override
    {
        QTreeWidget::dragLeaveEvent(event);
        markDropTarget({});
    }

    void dropEvent(QDropEvent* event) override
    {
        markDropTarget({});
        // What the view's own drop would end with: the drag is over.
        stopAutoScroll();
        setState(NoState);
        // A drop on empty space is ignored, and neither callback runs.
        QTreeWidgetItem* target = itemAt(event->position().toPoint());
        if (!target) {
            event->ignore();
            return;
        }
        const int node = target->data(0, kNodeRole).toInt();
        const QMimeData* mime = event->mimeData();
        // The list rebuilds the tree itself; the view must not move items.
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
        // The material format is checked first; a payload carrying both would be treated as a
        // material drop.
        if (mime->hasFormat(kMaterialMime) && materialDropped)
            materialDropped(QString::fromUtf8(mime->data(kMaterialMime)), node);
        else if (mime->hasFormat(kCategoryMime) && categoryDropped)
            categoryDropped(mime->data(kCategoryMime).toInt(), node);
    }

private:
    // Drag-move events arrive continually, so the viewport is repainted only when the marked node
    // actually changes.
    void markDropTarget(const QModelIndex& index)
    {
        if (delegate_->dropTarget == index)
            return;
        delegate_->dropTarget = index;
        viewport()->update();
    }

    CategoryDelegate* delegate_;
};

}  // namespace

// Material actions get function-key shortcuts; the category actions are reached through the tree's
// toolbar and context menu.
TF_buzai_list::TF_buzai_list(const WindowContext& context, Connection& connection, QWidget* parent)
    : PickListFrame(context, kForm, QSize(900, 100), parent),
      A_INSERT(makeAction(QStringLiteral("新規"), Qt::Key_F1, QStringLiteral("部材を新規登録します。"), this)),
      A_LOAD(makeAction(QStringLiteral("編集"), Qt::Key_F2, QStringLiteral("選択している部材を編集します。"), this)),
      A_DELETE(makeAction(QStringLiteral("削除"), Qt::Key_F3, QStringLiteral("選択している部材を削除します。"), this)),
      A_INS_COPY(makeAction(QStringLiteral("コピー"), Qt::Key_F5,
                            QStringLiteral("選択している部材をコピーして新規登録します。"), this)),
      A_EXPORT(makeAction(QStringLiteral("エクスポート"), Qt::Key_F7,
                          QStringLiteral("テキストファイルに一覧を書き出します。"), this)),
      A_IMPORT(makeAction(QStringLiteral("インポート"), Qt::Key_F8, QStringLiteral("部材の外部データをインポートします。"),
                          this)),
      A_ALL_DELETE(makeAction(QStringLiteral("すべて削除"), Qt::ALT | Qt::Key_D,
                              QStringLiteral("この分類の部材をすべて削除します。"), this)),
      A_EXCEL(makeAction(QStringLiteral("Excel"), Qt::Key_F9, QStringLiteral("表示している一覧をExcelに書き出します。"),
                         this)),
      A_KUBUN_INSERT(makeAction(QStringLiteral("新規"), {}, QStringLiteral("分類を新規作成します。"), this)),
      A_KUBUN_LOAD(makeAction(QStringLiteral("編集"), {}, QStringLiteral("分類を編集します。"), this)),
      A_KUBUN_DELETE(makeAction(QStringLiteral("削除"), {}, QStringLiteral("分類を削除します。"), this)),
      A_UP(makeAction(QStringLiteral("上へ移動"), Qt::CTRL | Qt::SHIFT | Qt::Key_Up, QString(), this)),
      A_DOWN(makeAction(QStringLiteral("下へ移動"), Qt::CTRL | Qt::SHIFT | Qt::Key_Down, QString(), this)),
      A_FULLEXPAND(makeAction(QStringLiteral("ツリーをすべて展開"), {}, QString(), this)),
      A_FULLCOLLAPSE(makeAction(QStringLiteral("ツリーを折りたたむ"), {}, QString(), this)),
      connection_(connection),
      catalogue_(connection)
{
    setWindowTitle(QStringLiteral("部材リスト"));
    centreWhenUnplaced();
    // Clamped to at least 1, so a stored zero or negative packet size still loads rows.
    packetRecords_ = std::max(1, context.store.windowInt(kForm, QStringLiteral("PacketRecords"), 100));
    layOut();
    connectActions();
    // The flag is stored as the text True or False, and anything else counts as unchecked.
    CB_RENZOKU->setChecked(context.store.windowValue(kForm, QStringLiteral("RENZOKU_FLG")).toString()
                           == QLatin1String("True"));
    // These need a current row and a focused grid; updateMaterialActions turns them on.
    for (QAction* a : {A_LOAD, A_DELETE, A_INS_COPY})
        a->setEnabled(false);
    // Enabled once a list is loaded.
    A_EXCEL->setEnabled(false);
    try {
        // An empty reselect with nothing focused yet selects the first item, the root. A load
        // error is reported and the window is still built.
        rebuildTree(QString());
    } catch (const Error& e) {
        error(e.message());
    }
}

TF_buzai_list::~TF_buzai_list()
{
    // The dataset is closed before the settings are written.
    catalogue_.CDS_BUZAI_LIST.close();
    try {
        context().store.writeWindowValue(kForm, QStringLiteral("PacketRecords"), packetRecords_);
        context().store.writeWindowValue(kForm, QStringLiteral("RENZOKU_FLG"),
                                         CB_RENZOKU->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
    } catch (const Error&) {
        // Remembered choices are a convenience.
    }
}

void TF_buzai_list::layOut()
{
    auto* tools = new QToolBar(this);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tools->addActions({A_INSERT, A_LOAD, A_DELETE, A_INS_COPY});
    tools->addSeparator();
    tools->addActions({A_EXPORT, A_IMPORT, A_ALL_DELETE, A_EXCEL});
    addAboveGrid(tools);

    auto* splitter = new QSplitter(this);
    addAboveGrid(splitter, 1);

    auto* left = new QWidget(splitter);
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    auto* treeTools = new QToolBar(left);
    treeTools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    treeTools->addActions({A_KUBUN_INSERT, A_KUBUN_LOAD, A_KUBUN_DELETE});
    // The tree's drop callbacks lead straight to dropMaterial and dropCategory, and its event
    // filter handles the Right key.
    auto* tree = new CategoryTreeWidget(context().settings, left);
    tree->setObjectName(QStringLiteral("TV_KUBUN"));
    tree->addActions({A_KUBUN_INSERT, A_KUBUN_LOAD, A_KUBUN_DELETE});
    auto* separator = new QAction(tree);
    separator->setSeparator(true);
    tree->addAction(separator);
    tree->addActions({A_UP, A_DOWN});
    auto* separator2 = new QAction(tree);
    separator2->setSeparator(true);
    tree->addAction(separator2);
    tree->addActions({A_FULLEXPAND, A_FULLCOLLAPSE});
    tree->materialDropped = [this](const QString& id, int node) { dropMaterial(id, node); };
    tree->categoryDropped = [this](int dragged, int target) { dropCategory(dragged, target); };
    tree->installEventFilter(this);
    TV_KUBUN = tree;
    leftColumn->addWidget(treeTools);
    leftColumn->addWidget(TV_KUBUN, 1);

    auto* right = new QWidget(splitter);
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(0);
    auto* filters = new QWidget(right);
    auto* filterRow = new QHBoxLayout(filters);
    filterRow->setContentsMargins(0, 2, 2, 2);
    filterRow->setSpacing(0);
    // Each box reloads the list on every text change, but only while the window is active, so
    // setting text while another window is active queries nothing. japanese turns the input method
    // on for the text boxes and off for the code box.
    const auto box = [&](const char* name, const QString& hint, bool japanese) {
        auto* edit = new QLineEdit(filters);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setToolTip(hint);
        edit->setAttribute(Qt::WA_InputMethodEnabled, japanese);
        edit->installEventFilter(this);
        filterRow->addWidget(edit);
        connect(edit, &QLineEdit::textChanged, this, [this] {
            if (isActiveWindow())
                loadList();
        });
        return edit;
    };
    E_BUZAI_CD = box("E_BUZAI_CD", QStringLiteral("コードNoを入力してリストを絞り込みます。"), false);
    // textEdited fires only for user edits, so the setText here does not loop back. The caret is
    // restored because setText moves it to the end.
    connect(E_BUZAI_CD, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text != text.toUpper()) {
            const int caret = E_BUZAI_CD->cursorPosition();
            E_BUZAI_CD->setText(text.toUpper());
            E_BUZAI_CD->setCursorPosition(caret);
        }
    });
    E_KOMOKU_NAME = box("E_KOMOKU_NAME", QStringLiteral("項目に含まれる文字列を入力してリストを絞り込みます。"), true);
    E_SHIYO = box("E_SHIYO", QStringLiteral("規格・摘要に含まれる文字列を入力してリストを絞り込みます。"), true);
    B_CLEAR = new QPushButton(QStringLiteral("クリア(&C)"), filters);
    B_CLEAR->setToolTip(QStringLiteral("検索文字列をクリアします。"));
    B_CLEAR->setAutoDefault(false);
    connect(B_CLEAR, &QPushButton::clicked, this, &TF_buzai_list::clearFilters);
    filterRow->addSpacing(1);
    filterRow->addWidget(B_CLEAR);
    CB_RENZOKU = new QCheckBox(QStringLiteral("連続書込み(&R)"), filters);
    CB_RENZOKU->setToolTip(QStringLiteral("リストを閉じずに連続して部材を入力します。"));
    filterRow->addSpacing(8);
    filterRow->addWidget(CB_RENZOKU);
    filterRow->addStretch();
    rightColumn->addWidget(filters);
    rightColumn->addWidget(grid(), 1);   // taken out of the frame's column into the right pane
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 700});

    const QString quantity = QStringLiteral(",0.####");
    const QString price = QStringLiteral(",0.##");
    std::vector<GridColumn> columns{column("BUZAI_CD", "コードNo", 80),
                                    column("KOMOKU_NAME", "項目", 160),
                                    column("SHIYO", "規格・摘要", 160),
                                    column("M_SU", "見積数量", 60, quantity, Qt::AlignCenter),
                                    column("NET_SU1", "実行数量", 60, quantity, Qt::AlignCenter),
                                    column("TANI", "単位", 40, QString(), Qt::AlignCenter),
                                    column("M_TANKA", "見積単価", 60, price),
                                    column("NET_TANKA1", "実行単価", 60, price),
                                    column("TEKIYO", "備考", 100)};
    setUpGrid(catalogue_.CDS_BUZAI_LIST, columns, QStringLiteral("TEKIYO"), QStringLiteral("BUZAI_CD"));
    grid()->setToolTip(QStringLiteral("行ダブルクリックで書き込みます。"));
    grid()->setContextMenuPolicy(Qt::ActionsContextMenu);
    grid()->addActions({A_INSERT, A_LOAD, A_DELETE, A_INS_COPY});
    grid()->installEventFilter(this);
    grid()->viewport()->installEventFilter(this);
    // Keeps each filter box over its column while the columns are resized.
    connect(grid()->horizontalHeader(), &QHeaderView::sectionResized, this, &TF_buzai_list::layOutFilterBoxes);

    // Single-shot and restarted on each focus move, so walking the tree with the arrow keys
    // reloads the grid once, 250 ms after the walk stops.
    treeTimer_ = new QTimer(this);
    treeTimer_->setSingleShot(true);
    treeTimer_->setInterval(250);
    connect(treeTimer_, &QTimer::timeout, this, [this] {
        if (isActiveWindow())
            loadList();
    });
    connect(TV_KUBUN, &QTreeWidget::currentItemChanged, this, &TF_buzai_list::treeFocusMoved);
}

void TF_buzai_list::connectActions()
{
    connect(A_INSERT, &QAction::triggered, this, &TF_buzai_list::newMaterial);
    connect(A_LOAD, &QAction::triggered, this, &TF_buzai_list::editMaterial);
    connect(A_DELETE, &QAction::triggered, this, &TF_buzai_list::deleteMaterial);
    connect(A_INS_COPY, &QAction::triggered, this, &TF_buzai_list::copyMaterial);
    connect(A_EXPORT, &QAction::triggered, this, &TF_buzai_list::exportList);
    connect(A_EXCEL, &QAction::triggered, this,
            [this] { runListWorkbook(context(), this, ListKind::Materials, catalogue_.CDS_BUZAI_LIST); });
    connect(A_IMPORT, &QAction::triggered, this, &TF_buzai_list::importList);
    connect(A_ALL_DELETE, &QAction::triggered, this, &TF_buzai_list::deleteAllMaterials);
    connect(A_KUBUN_INSERT, &QAction::triggered, this, &TF_buzai_list::newCategory);
    connect(A_KUBUN_LOAD, &QAction::triggered, this, &TF_buzai_list::editCategory);
    connect(A_KUBUN_DELETE, &QAction::triggered, this, &TF_buzai_list::deleteCategory);
    connect(A_UP, &QAction::triggered, this, [this] { moveCategory(true); });
    connect(A_DOWN, &QAction::triggered, this, [this] { moveCategory(false); });
    connect(A_FULLEXPAND, &QAction::triggered, TV_KUBUN, &QTreeWidget::expandAll);
    connect(A_FULLCOLLAPSE, &QAction::triggered, TV_KUBUN, &QTreeWidget::collapseAll);
}

int TF_buzai_list::exec(QDialog& dialog)
{
    // Without runDialog the dialog runs modally with its own exec.
    return runDialog ? runDialog(dialog) : dialog.exec();
}

void TF_buzai_list::error(const QString& message)
{
    context().prompter.message(MessageKind::Error, message);
}

// ------------------------------------------------------------------ showing

void TF_buzai_list::showEvent(QShowEvent* event)
{
    // Reset on each showing, so the first continuous write after the window opens is told nothing
    // has been written yet.
    written_ = false;
    PickListFrame::showEvent(event);
    layOutFilterBoxes();
    try {
        // The first showing loads the list. A later showing with the BuzaiList setting at True
        // starts over from the root with empty filters; otherwise the previous state is kept.
        if (!catalogue_.CDS_BUZAI_LIST.isActive()) {
            loadList();
        } else if (shownBefore_ && context().settings.BuzaiList == QLatin1String("True")) {
            rebuildTree(QString());
            clearFilters();
            loadList();
        }
    } catch (const Error& e) {
        error(e.message());
    }
    shownBefore_ = true;
    grid()->setFocus();
}

void TF_buzai_list::layOutFilterBoxes()
{
    const QHeaderView* header = grid()->horizontalHeader();
    QLineEdit* boxes[] = {E_BUZAI_CD, E_KOMOKU_NAME, E_SHIYO};
    for (int i = 0; i < 3; ++i)
        boxes[i]->setFixedWidth(header->sectionSize(header->logicalIndex(i)) + 1);
}

void TF_buzai_list::clearFilters()
{
    // The blockers stop each cleared box from reloading on its own, so the list is loaded at most
    // once, at the end.
    const QSignalBlocker code(E_BUZAI_CD);
    const QSignalBlocker item(E_KOMOKU_NAME);
    const QSignalBlocker shiyo(E_SHIYO);
    E_BUZAI_CD->clear();
    E_KOMOKU_NAME->clear();
    E_SHIYO->clear();
    if (isActiveWindow())
        loadList();
}

// --------------------------------------------------------------------- tree

void TF_buzai_list::rebuildTree(const QString& reselect)
{
    const CategoryNode* focused = focusedCategory();
    // The id is copied out before nodes_ is replaced, because focused points into the old vector.
    // Reselect wins, then the current node's id; with neither, wanted is empty.
    const QString wanted = !reselect.isEmpty() ? reselect : focused ? focused->B_KUBUN_ID : QString();
    nodes_ = catalogue_.loadCategories();
    // clear() and setCurrentItem() emit currentItemChanged; building_ keeps treeFocusMoved from
    // starting the reload timer for them.
    building_ = true;
    TV_KUBUN->clear();
    items_.clear();
    QTreeWidgetItem* select = nullptr;
    for (int i = 0; i < int(nodes_.size()); ++i) {
        const CategoryNode& node = nodes_[size_t(i)];
        // Depends on loadCategories listing each parent before its children, so that items_
        // already holds the parent's item.
        QTreeWidgetItem* item = node.parent < 0 ? new QTreeWidgetItem(TV_KUBUN)
                                                : new QTreeWidgetItem(items_[size_t(node.parent)]);
        item->setText(0, node.B_KUBUN_NAME);
        item->setIcon(0, static_cast<CategoryTreeWidget*>(TV_KUBUN)->nodeIcon);
        item->setData(0, kNodeRole, i);
        items_.push_back(item);
        if (!select && node.B_KUBUN_ID == wanted)
            select = item;
    }
    TV_KUBUN->expandAll();
    // When wanted is not found, for example a category that was just deleted, the first item, the
    // root, is selected.
    if (!select && !items_.empty())
        select = items_.front();
    TV_KUBUN->setCurrentItem(select);
    building_ = false;
    updateCategoryActions();
}

// The pointer is valid only until the next rebuild replaces nodes_, and an out-of-range index
// gives null.
const CategoryNode* TF_buzai_list::focusedCategory() const
{
    const QTreeWidgetItem* item = TV_KUBUN ? TV_KUBUN->currentItem() : nullptr;
    if (!item)
        return nullptr;
    const int index = item->data(0, kNodeRole).toInt();
    return index >= 0 && index < int(nodes_.size()) ? &nodes_[size_t(index)] : nullptr;
}

bool TF_buzai_list::focusCategory(const QString& kubunId)
{
    for (QTreeWidgetItem* item : items_) {
        if (nodes_[size_t(item->data(0, kNodeRole).toInt())].B_KUBUN_ID == kubunId) {
            // The list loads at once, even while the window is inactive, and any pending timer
            // reload is dropped.
            TV_KUBUN->setCurrentItem(item);
            treeTimer_->stop();
            loadList();
            return true;
        }
    }
    return false;
}

void TF_buzai_list::treeFocusMoved()
{
    updateCategoryActions();
    if (!building_)
        treeTimer_->start();
}

void TF_buzai_list::updateCategoryActions()
{
    const CategoryNode* node = focusedCategory();
    // The root has level 0 and cannot be edited or deleted; only real categories, at level 1 and
    // below, can.
    const bool category = node && node->NODE_LEVEL > 0;
    A_KUBUN_LOAD->setEnabled(category);
    A_KUBUN_DELETE->setEnabled(category);
}

// --------------------------------------------------------------------- list

void TF_buzai_list::loadList()
{
    MaterialFilter filter;
    const CategoryNode* node = focusedCategory();
    // At the root no category filter is set, so every material is listed, uncategorised ones
    // included.
    if (node && node->NODE_LEVEL > 0)
        filter.categoryId = node->B_KUBUN_ID;
    filter.code = E_BUZAI_CD->text();
    filter.item = E_KOMOKU_NAME->text();
    filter.shiyo = E_SHIYO->text();
    try {
        // Reads only the first packetRecords_ rows. The total is counted separately, so the status
        // text shows every match even when more rows are left to fetch.
        catalogue_.loadList(filter, packetRecords_);
        A_EXCEL->setEnabled(true);
        const qint64 count = catalogue_.count(filter);
        showCount(count);
        // With zero or one row the vertical scroll bar is turned off.
        grid()->setVerticalScrollBarPolicy(count > 1 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    } catch (const Error& e) {
        error(e.message());
    }
    // Runs even after a load error, so the row actions follow whatever the dataset now holds.
    updateMaterialActions();
}

void TF_buzai_list::updateMaterialActions()
{
    const ClientDataset& list = catalogue_.CDS_BUZAI_LIST;
    // The row actions need a grid with focus as well as rows.
    const bool rows = list.isActive() && list.rowCount() > 0 && grid()->hasFocus();
    for (QAction* a : {A_LOAD, A_DELETE, A_INS_COPY})
        a->setEnabled(rows);
}

QVariantMap TF_buzai_list::chosenValues() const
{
    return materialValuesOf(catalogue_.CDS_BUZAI_LIST);
}

void TF_buzai_list::choose()
{
    const ClientDataset& list = catalogue_.CDS_BUZAI_LIST;
    if (!list.isActive() || list.currentRow() < 0)
        return;
    // Without the continuous flag, or with no writeContinuously handler, the base choice runs.
    // Otherwise the values are handed over and the window stays open; the second argument is false
    // only for the first write since the window was shown.
    if (!CB_RENZOKU->isChecked() || !writeContinuously) {
        PickListFrame::choose();
        return;
    }
    writeContinuously(chosenValues(), written_);
    written_ = true;
}

// ---------------------------------------------------------------- materials

void TF_buzai_list::newMaterial()
{
    const CategoryNode* node = focusedCategory();
    // The focused category is preselected only for a real category; at the root none is.
    openMaterialDialog(rootCategoryId(), EditMode::New, node && node->NODE_LEVEL > 0 ? node->B_KUBUN_ID : QString(),
                       {});
}

void TF_buzai_list::copyMaterial()
{
    const ClientDataset& list = catalogue_.CDS_BUZAI_LIST;
    if (!list.isActive() || list.currentRow() < 0)
        return;
    // The copy is filed in the copied row's own category and starts with that row's values.
    openMaterialDialog(rootCategoryId(), EditMode::New, list.value(QStringLiteral("B_KUBUN_ID")).toString(),
                       chosenValues());
}

void TF_buzai_list::editMaterial()
{
    const ClientDataset& list = catalogue_.CDS_BUZAI_LIST;
    if (!list.isActive() || list.currentRow() < 0)
        return;
    grid()->setFocus();
    openMaterialDialog(list.value(QStringLiteral("BUZAI_ID")).toString(), EditMode::Modify, QString(), {});
}

void TF_buzai_list::openMaterialDialog(const QString& buzaiId, EditMode mode, const QString& categoryId,
                                       const QVariantMap& copyFrom)
{
    // Only one material dialog may be open at a time; a second request shows a warning instead.
    if (TF_buzai_sub::isOpen()) {
        context().prompter.message(MessageKind::Warning, TF_buzai_sub::alreadyOpenMessage());
        return;
    }
    QString saved;
    try {
        std::unique_ptr<TF_buzai_sub> dialog;
        {
            // The wait cursor covers only building the dialog and is gone before it runs modally.
            const WaitCursor wait;
            dialog = std::make_unique<TF_buzai_sub>(context(), connection_, buzaiId, categoryId, copyFrom, nodes_, mode,
                                                    this);
        }
        exec(*dialog);
        // A cancelled dialog leaves the list untouched.
        if (!dialog->saved())
            return;
        saved = dialog->materialId();
    } catch (const Error& e) {
        error(e.message());
        return;
    }
    loadList();
    // After the reload the saved material is made the current row, which is what chosenValues then
    // returns.
    catalogue_.CDS_BUZAI_LIST.locate(QStringLiteral("BUZAI_ID"), saved);
    if (mode == EditMode::New)
        grid()->setFocus();
    updateMaterialActions();
}

void TF_buzai_list::deleteMaterial()
{
    ClientDataset& list = catalogue_.CDS_BUZAI_LIST;
    if (!list.isActive() || list.currentRow() < 0)
        return;
    // The confirmation names the item followed by its spec.
    if (!context().prompter.confirm(list.value(QStringLiteral("KOMOKU_NAME")).toString()
                                    + list.value(QStringLiteral("SHIYO")).toString()
                                    + QStringLiteral(" を削除してよろしいですか？")))
        return;
    // Only a successful delete reloads; a failed one leaves the rows as they were and reports an
    // error.
    if (catalogue_.deleteCurrentMaterial())
        loadList();
    else
        error(QStringLiteral("削除エラーが発生しました。"));
    updateMaterialActions();
}

void TF_buzai_list::deleteAllMaterials()
{
    const CategoryNode* node = focusedCategory();
    if (!node)
        return;
    if (!context().prompter.confirm(node->B_KUBUN_NAME + QStringLiteral("　の部材をすべて削除してよろしいですか？")
                                    + QStringLiteral("\r\n") + QStringLiteral("注：削除後に元に戻すことはできません。")))
        return;
    if (!catalogue_.BUZAI_ALL_DELETE(node->B_KUBUN_ID)) {
        error(QStringLiteral("削除エラーが発生しました。"));
        return;
    }
    loadList();
}

bool TF_buzai_list::dropMaterial(const QString& buzaiId, int node)
{
    // An index outside nodes_ is refused silently.
    if (node < 0 || node >= int(nodes_.size()))
        return false;
    // Only the material's category changes; the tree stays as it is and the list is reloaded.
    if (!catalogue_.BUZAI_B_KUBUN_UPDATE(buzaiId, nodes_[size_t(node)].B_KUBUN_ID)) {
        error(QStringLiteral("エラーが発生しました。"));
        return false;
    }
    loadList();
    return true;
}

void TF_buzai_list::exportList()
{
    ClientDataset& list = catalogue_.CDS_BUZAI_LIST;
    if (!list.isActive())
        return;
    // The suggested file is named after the window title and placed in the documents folder.
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("エクスポート"), QDir(SettingsStore::documentsFolder()).filePath(windowTitle() + QStringLiteral(".csv")),
        QStringLiteral("CSVファイル (*.csv)"));
    // An empty path means the file dialog was cancelled.
    if (path.isEmpty())
        return;
    try {
        const WaitCursor wait;
        // Every row of the list, not only the packets read so far.
        while (list.canFetchMore())
            list.fetchMore();
        CSV_EXPORT(path, list, grid()->columnLayout());
    } catch (const Error& e) {
        error(e.message());
    }
}

void TF_buzai_list::importList()
{
    const CategoryNode* node = focusedCategory();
    TF_import dialog(context(), connection_, ImportKind::Materials,
                     node && node->NODE_LEVEL > 0 ? node->B_KUBUN_ID : QString(), this);
    exec(dialog);
    // The list is reloaded only when the dialog reports that something was imported.
    if (dialog.imported())
        loadList();
}

// --------------------------------------------------------------- categories

void TF_buzai_list::afterCategoriesChanged(const QString& reselect)
{
    // A failed rebuild is reported, and lookups and the list are still refreshed.
    try {
        rebuildTree(reselect);
    } catch (const Error& e) {
        error(e.message());
    }
    refreshLookups();
    loadList();
}

void TF_buzai_list::newCategory()
{
    const CategoryNode* node = focusedCategory();
    if (!node)
        return;
    try {
        // The new category goes under the focused node: its link id becomes the parent and its
        // level plus one the new level, so a category made at the root, level 0, gets level 1.
        TF_b_kubun_sub dialog(context(), connection_, QStringLiteral("-999"), node->B_LINK_ID, node->NODE_LEVEL + 1,
                              EditMode::New, this);
        exec(dialog);
        if (dialog.saved())
            afterCategoriesChanged(dialog.categoryId());
    } catch (const Error& e) {
        error(e.message());
    }
}

void TF_buzai_list::editCategory()
{
    const CategoryNode* node = focusedCategory();
    if (!node || node->NODE_LEVEL <= 0)
        return;
    try {
        TF_b_kubun_sub dialog(context(), connection_, node->B_KUBUN_ID, QString(), node->NODE_LEVEL, EditMode::Modify,
                              this);
        exec(dialog);
        if (dialog.saved())
            afterCategoriesChanged(dialog.categoryId());
    } catch (const Error& e) {
        error(e.message());
    }
}

void TF_buzai_list::deleteCategory()
{
    const CategoryNode* node = focusedCategory();
    if (!node || node->NODE_LEVEL <= 0)
        return;
    if (!context().prompter.confirm(node->B_KUBUN_NAME + QStringLiteral(" とその内訳を削除してよろしいですか？")))
        return;
    bool deleted = false;
    {
        const WaitCursor wait;
        // Passes the focused node's index within nodes_, which is read from the current item.
        deleted = catalogue_.deleteCategory(nodes_, TV_KUBUN->currentItem()->data(0, kNodeRole).toInt());
    }
    if (!deleted) {
        error(QStringLiteral("削除エラーが発生しました。"));
        return;
    }
    // The deleted node's id no longer exists after the rebuild, so the rebuild falls back to the
    // first item, the root.
    afterCategoriesChanged(QString());
}

void TF_buzai_list::moveCategory(bool up)
{
    const CategoryNode* node = focusedCategory();
    if (!node)
        return;
    // Copied now, because the rebuild below replaces nodes_ and would leave node dangling.
    const QString id = node->B_KUBUN_ID;
    MaterialsCatalogue::MoveOutcome outcome;
    {
        const WaitCursor wait;
        outcome = catalogue_.moveCategory(nodes_, TV_KUBUN->currentItem()->data(0, kNodeRole).toInt(), up);
    }
    // A refused move changes nothing and shows nothing. A failed one is reported, and the tree is
    // rebuilt anyway so that it shows what was stored.
    if (outcome == MaterialsCatalogue::MoveOutcome::Refused)
        return;
    if (outcome == MaterialsCatalogue::MoveOutcome::Failed)
        error(QStringLiteral("登録エラーが発生しました。"));
    try {
        rebuildTree(id);
    } catch (const Error& e) {
        error(e.message());
    }
    refreshLookups();
}

void TF_buzai_list::refreshLookups()
{
    try {
        // Lets other windows refresh their category lookups; a callback that fails is reported,
        // not passed on.
        if (categoriesChanged)
            categoriesChanged();
    } catch (const Error& e) {
        error(e.message());
    }
}

bool TF_buzai_list::dropCategory(int dragged, int target)
{
    if (!canDropCategory(nodes_, dragged, target))
        return false;
    // Copied before the drop, so the moved category can be reselected after the tree is rebuilt.
    // Dropping 仮設 on 土工 moves it from level 1 to 2 and its child 足場 from 2 to 3.
    const QString id = nodes_[size_t(dragged)].B_KUBUN_ID;
    if (!catalogue_.dropCategory(nodes_, dragged, target)) {
        error(QStringLiteral("エラーが発生しました。"));
        return false;
    }
    afterCategoriesChanged(id);
    return true;
}

// --------------------------------------------------------------------- keys

bool TF_buzai_list::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid()->viewport()) {
        // The press point is remembered, so a later move can measure how far the mouse has
        // travelled with the button down.
        if (event->type() == QEvent::MouseButtonPress) {
            dragStart_ = static_cast<QMouseEvent*>(event)->position().toPoint();
        } else if (event->type() == QEvent::MouseMove) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const ClientDataset& list = catalogue_.CDS_BUZAI_LIST;
            // A drag starts only with the left button held, a current row and a move of at least
            // startDragDistance from the press; it always carries the current row's id.
            if ((mouse->buttons() & Qt::LeftButton) && list.isActive() && list.currentRow() >= 0
                && (mouse->position().toPoint() - dragStart_).manhattanLength() >= QApplication::startDragDistance()) {
                auto* mime = new QMimeData;
                mime->setData(kMaterialMime, list.value(QStringLiteral("BUZAI_ID")).toString().toUtf8());
                auto* drag = new QDrag(grid());
                drag->setMimeData(mime);
                drag->exec(Qt::MoveAction);
                // The move is consumed, so the grid does not go on to start its own selection
                // drag.
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            // A release may end a column resize made with the mouse, so the boxes are laid out
            // again.
            layOutFilterBoxes();
        }
        return PickListFrame::eventFilter(watched, event);
    }
    if (event->type() == QEvent::FocusIn && watched == grid())
        updateMaterialActions();
    if (event->type() != QEvent::KeyPress)
        return PickListFrame::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == TV_KUBUN && key->key() == Qt::Key_Right && key->modifiers() == Qt::NoModifier) {
        const QTreeWidgetItem* item = TV_KUBUN->currentItem();
        // Right on a leaf node moves focus to the grid; on a node with children the tree keeps the
        // key, so it can expand the node.
        if (item && item->childCount() == 0) {
            grid()->setFocus();
            return true;
        }
    } else if (watched == grid() && key->key() == Qt::Key_Left && key->modifiers() == Qt::NoModifier) {
        TV_KUBUN->setFocus();
        return true;
    } else if (qobject_cast<QLineEdit*>(watched)) {
        // In the filter boxes, Enter and Down move focus forward and Up moves it back, like a
        // form.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Down) {
            focusNextChild();
            return true;
        }
        if (key->key() == Qt::Key_Up) {
            focusPreviousChild();
            return true;
        }
    }
    return PickListFrame::eventFilter(watched, event);
}

}  // namespace molvik
