/*
 * Shows a saved estimate's breakdown as a checkable tree so chosen lines can be copied into the
 * estimate being edited. The estimate is picked either by typing its number, which numberTyped
 * resolves to an id, or from the pick list in openPickList. loadLines then fills source_ from the
 * database and buildTree turns its node tree into QTreeWidget items, each holding a pointer back
 * to its node. Tick changes repaint rows through the itemChanged connection, and runRead accepts
 * only when a loaded estimate has at least one ticked line. ticked() and itemOf() read the tree
 * after that.
 */
#include "editor/tf_mitsumori_read.h"

#include "common/display_format.h"
#include "common/error.h"
#include "common/prompter.h"
#include "db/firebird.h"
#include "editor/tf_mitsumori_list.h"
#include "estimate/model/line_display.h"
#include "estimate/model/line_kind.h"
#include "estimate/model/mitsumori_list.h"
#include "kit/ui/title_header_view.h"
#include "kit/ui/wait_cursor.h"
#include "kit/ui/windows_color.h"
#include "settings/settings_record.h"
#include "settings/settings_store.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace molvik {
namespace {

// Object name and the settings section that holds the saved width and height.
const QString kForm = QStringLiteral("F_mitsumori_read");

// Tree column order; ColumnCount sizes the header labels and the width table, so both must change
// with it.
enum Column { Komoku, Shiyo, MSu, NetSu, Tani, MTanka, NetTanka, MKei, NetKei, Tekiyo, ColumnCount };

// Each item keeps its node's address as a quintptr in the Komoku column's UserRole, set by
// fillItem. It stays valid only while source_ holds the tree it came from; loadLines rebuilds
// every item after each close or load.
const MitsumoriNode* nodeOfItem(const QTreeWidgetItem* item)
{
    return reinterpret_cast<const MitsumoriNode*>(item->data(Komoku, Qt::UserRole).value<quintptr>());
}

// Subtotal and total lines show their summed amounts and are drawn in blue.
bool isSumKind(const TMitsumoriTreeData& d)
{
    return d.KUBUN_FLG == kubun::kSubtotal || d.KUBUN_FLG == kubun::kTotal;
}

}  // namespace

// Nothing is loaded here; the first showEvent loads, once the widgets below exist.
TF_mitsumori_read::TF_mitsumori_read(const WindowContext& context, Connection& connection, ZipDatabase zip, TDM_db_lookup& lookup,
                                     const QString& editedMId, QWidget* parent)
    : QDialog(parent),
      context_(context),
      connection_(connection),
      lookup_(lookup),
      zip_(std::move(zip)),
      editedMId_(editedMId),
      source_(lookup)
{
    setObjectName(kForm);
    setWindowTitle(QStringLiteral("他の見積書から内訳を読込み"));
    setModal(true);
    setMinimumSize(690, 200);
    const SettingsStore& store = context.store;
    // Falls back to 912 by 619 when no size has been stored.
    resize(store.windowInt(kForm, QStringLiteral("Width"), 912), store.windowInt(kForm, QStringLiteral("Height"), 619));
    // Tips are set only when the ShowHint setting is the exact text "True".
    const bool hints = context.settings.ShowHint == QLatin1String("True");
    const auto hint = [hints](QWidget* w, const char* text) {
        if (hints)
            w->setToolTip(QString::fromUtf8(text));
    };

    E_M_NO = new QLineEdit(this);
    E_M_NO->setObjectName(QStringLiteral("E_M_NO"));
    E_M_NO->setMaxLength(10);
    E_M_NO->installEventFilter(this);
    hint(E_M_NO, "読み込む見積書の見積Noを入力してください。F4キーでリストを表示します。");
    B_LIST = new QPushButton(QStringLiteral("…"), this);
    B_LIST->setObjectName(QStringLiteral("B_LIST"));
    B_LIST->setFocusPolicy(Qt::NoFocus);
    B_LIST->setAutoDefault(false);
    B_LIST->setFixedWidth(24);
    L_KOJI_NAME = new QLabel(this);
    L_KOJI_NAME->setObjectName(QStringLiteral("L_KOJI_NAME"));
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("見積No"), this));
    top->addWidget(E_M_NO);
    top->addWidget(B_LIST);
    top->addWidget(L_KOJI_NAME, 1);

    TreeView = new QTreeWidget(this);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setColumnCount(ColumnCount);
    TreeView->setHeader(new TitleHeaderView(TitleColors::of(context.settings), TreeView));
    TreeView->setHeaderLabels({QStringLiteral("項目"), QStringLiteral("規格・摘要"), QStringLiteral("見積;数量"),
                               QStringLiteral("実行;数量"), QStringLiteral("単位"), QStringLiteral("見積単価"),
                               QStringLiteral("実行単価"), QStringLiteral("見積金額"), QStringLiteral("実行金額"),
                               QStringLiteral("備考")});
    const int widths[ColumnCount] = {220, 140, 50, 50, 40, 70, 70, 80, 80, 120};
    for (int c = 0; c < ColumnCount; ++c)
        TreeView->setColumnWidth(c, widths[c]);
    TreeView->setContextMenuPolicy(Qt::ActionsContextMenu);
    TreeView->setUniformRowHeights(true);
    const auto treeAction = [&](const QString& caption, const char* hintText, auto slot) {
        auto* a = new QAction(caption, TreeView);
        // An action gets a status tip only when hints are on and its text is not empty.
        if (hints && *hintText)
            a->setStatusTip(QString::fromUtf8(hintText));
        connect(a, &QAction::triggered, this, slot);
        TreeView->addAction(a);
        return a;
    };
    // Ticking only the top-level items is enough: items with children are auto-tristate, so Qt
    // passes the state down to every descendant.
    A_ALL_CHECK = treeAction(QStringLiteral("すべて選択(&A)"), "すべての項目を選択します。", [this] { setAllTicks(true); });
    A_ALL_UNCHECK = treeAction(QStringLiteral("すべて非選択"), "", [this] { setAllTicks(false); });
    A_FULLEXPAND = treeAction(QStringLiteral("ツリーをすべて展開"), "", [this] { TreeView->expandAll(); });
    A_FULLCOLLAPSE = treeAction(QStringLiteral("ツリーを折りたたむ"), "", [this] { TreeView->collapseAll(); });

    B_EXEC = new QPushButton(QStringLiteral("読込実行(&E)"), this);
    B_EXEC->setObjectName(QStringLiteral("B_EXEC"));
    hint(B_EXEC, "選択した項目を見積書に読み込みます。");
    B_CANCEL = new QPushButton(QStringLiteral("キャンセル"), this);
    B_CANCEL->setObjectName(QStringLiteral("B_CANCEL"));
    hint(B_CANCEL, "キャンセルして画面を閉じます。");
    for (QPushButton* b : {B_EXEC, B_CANCEL})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(B_EXEC);
    buttons->addWidget(B_CANCEL);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(TreeView, 1);
    layout->addLayout(buttons);

    connect(E_M_NO, &QLineEdit::textChanged, this, &TF_mitsumori_read::numberTyped);
    // Leaving the number box loads the estimate that numberTyped settled on.
    connect(E_M_NO, &QLineEdit::editingFinished, this, &TF_mitsumori_read::loadLines);
    connect(B_LIST, &QPushButton::clicked, this, &TF_mitsumori_read::openPickList);
    connect(B_EXEC, &QPushButton::clicked, this, &TF_mitsumori_read::runRead);
    connect(B_CANCEL, &QPushButton::clicked, this, &QDialog::reject);
    // Only the tick column matters; changes to text or colour in other columns are ignored.
    connect(TreeView, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (column == Komoku)
            paintTicked(item);
    });
}

TF_mitsumori_read::~TF_mitsumori_read() = default;

// Built once and kept, so the list's filters and sort survive between openings.
TF_mitsumori_list& TF_mitsumori_read::pickList()
{
    if (!pickList_)
        pickList_ = std::make_unique<TF_mitsumori_list>(context_, connection_, zip_, lookup_, this);
    return *pickList_;
}

void TF_mitsumori_read::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // loaded_ is set before loadLines so later show events do not reload and drop the ticks.
    if (!loaded_) {
        loaded_ = true;
        loadLines();
        E_M_NO->setFocus();
    }
}

// Stores the size on every close, accepted or cancelled.
void TF_mitsumori_read::done(int result)
{
    try {
        context_.store.writeWindowValue(kForm, QStringLiteral("Width"), width());
        context_.store.writeWindowValue(kForm, QStringLiteral("Height"), height());
    } catch (const Error&) {
        // The size is a convenience; the read goes on.
    }
    QDialog::done(result);
}

bool TF_mitsumori_read::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == E_M_NO && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // F4 is swallowed so the line edit never sees it.
        if (key == Qt::Key_F4) {
            openPickList();
            return true;
        }
        // Return and Enter do not reach the line edit; focus moves to the tree instead, and the
        // line edit losing focus is what ends the editing.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            TreeView->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TF_mitsumori_read::numberTyped(const QString& text)
{
    // An empty box clears the choice, so loadLines then shows an empty tree.
    if (text.isEmpty()) {
        sourceMId_.clear();
        L_KOJI_NAME->clear();
        return;
    }
    try {
        Transaction transaction(connection_);
        const std::vector<MitsumoriName> found = estimatesNumbered(transaction, text);
        transaction.commit();
        // None or several: the choice made before stays.
        if (found.size() != 1)
            return;
        sourceMId_ = found.front().M_ID;
        L_KOJI_NAME->setText(found.front().KOJI_NAME);
    } catch (const Error& error) {
        context_.prompter.message(MessageKind::Error, error.message());
    }
}

// The pick list skips the estimate being edited and opens on the current choice. runDialog, when
// set, replaces exec.
void TF_mitsumori_read::openPickList()
{
    TF_mitsumori_list& list = pickList();
    list.excludedMId = editedMId_;
    list.standOnMId = sourceMId_;
    if (runDialog)
        runDialog(list);
    else
        list.exec();
    if (!list.chosen())
        return;
    {
        // Blocks textChanged so numberTyped does not look the number up again over the id the list
        // has just given.
        const QSignalBlocker quiet(E_M_NO);
        E_M_NO->setText(list.chosenValue(QStringLiteral("M_NO")));
    }
    sourceMId_ = list.chosenValue(QStringLiteral("M_ID"));
    L_KOJI_NAME->setText(list.chosenValue(QStringLiteral("KOJI_NAME")));
    loadLines();
    TreeView->setFocus();
}

// Skips the reload when the same estimate is already shown, which keeps its ticks. An empty tree
// is always reloaded, so a failed load or the first call gets another try.
void TF_mitsumori_read::loadLines()
{
    if (loadedMId_ == sourceMId_ && loaded_ && TreeView->topLevelItemCount() > 0)
        return;
    WaitCursor wait;
    loadedMId_ = sourceMId_;
    // The old lines go first; a failed load leaves source_ closed and the tree empty rather than
    // half filled.
    source_.close();
    if (!sourceMId_.isEmpty()) {
        try {
            Transaction transaction(connection_);
            source_.load(transaction, sourceMId_);
            transaction.commit();
            source_.buildTree();
        } catch (const Error& error) {
            source_.close();
            context_.prompter.message(MessageKind::Error, error.message());
        }
    }
    buildTree();
}

// Walks the nodes breadth first through a growing list: each entry is a node and the item it goes
// under, null for the top level. Every parent item therefore exists before its children are
// reached. Signals are blocked so the new unchecked items do not run paintTicked.
void TF_mitsumori_read::buildTree()
{
    const QSignalBlocker quiet(TreeView);
    TreeView->clear();
    std::vector<std::pair<const MitsumoriNode*, QTreeWidgetItem*>> pending;
    for (const MitsumoriNode* node : source_.tree.topLevel())
        pending.emplace_back(node, nullptr);
    // Children in stored order under their parents, level by level.
    for (size_t i = 0; i < pending.size(); ++i) {
        const auto [node, parent] = pending[i];
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TreeView);
        fillItem(item, node);
        for (const MitsumoriNode* child : node->children())
            pending.emplace_back(child, item);
        pending[i].second = item;
    }
    // Starts on the first line so the keyboard works in the tree at once.
    if (QTreeWidgetItem* first = TreeView->topLevelItem(0))
        TreeView->setCurrentItem(first);
}

// Sets one item from its node: the back pointer, a tick box, the texts, the number columns, the
// fonts and an icon for the line's kind.
void TF_mitsumori_read::fillItem(QTreeWidgetItem* item, const MitsumoriNode* node)
{
    const TMitsumoriTreeData& d = node->data();
    const bool sum = isSumKind(d);
    item->setData(Komoku, Qt::UserRole, QVariant::fromValue(quintptr(node)));
    // Only lines with children are auto-tristate, so a heading's tick reaches every line below it
    // and shows partly ticked when only some are.
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable | (node->hasChildren() ? Qt::ItemIsAutoTristate : Qt::NoItemFlags));
    item->setCheckState(Komoku, Qt::Unchecked);
    // The item number comes before the name when there is one, for example "1" and "基礎工事" become
    // "1 基礎工事".
    item->setText(Komoku, d.KOMOKU_NO.isEmpty() ? d.KOMOKU_NAME : d.KOMOKU_NO + QLatin1Char(' ') + d.KOMOKU_NAME);
    item->setText(Shiyo, d.SHIYO);
    item->setText(Tani, d.TANI);
    item->setText(Tekiyo, d.TEKIYO);
    // A zero quantity or unit price stays blank; a negative one is red. Both quantity columns
    // allow up to four decimals and both price columns up to two.
    const auto number = [&](int column, const Money& value, const char* format) {
        if (!value.orZero().isZero())
            item->setText(column, formatMoney(value, QString::fromLatin1(format)));
        if ((value.units() < 0))
            item->setForeground(column, Qt::red);
        item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    };
    number(MSu, d.M_SU, ",0.####");
    number(NetSu, d.NET_SU1, ",0.####");
    number(MTanka, d.M_TANKA, ",0.##");
    number(NetTanka, d.NET_TANKA1, ",0.##");
    // Sum lines show their subtotal fields, other lines their line totals. Amounts are always set;
    // they are red when negative and blue otherwise.
    for (auto [column, amount] : {std::pair{MKei, sum ? d.M_SYOKEI : d.M_KEI},
                                  std::pair{NetKei, sum ? d.NET_SYOKEI1 : d.NET_KEI1}}) {
        item->setText(column, formatMoney(amount, u",#"));
        item->setForeground(column, amount.units() < 0 ? Qt::red : Qt::blue);
        item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    }
    QFont font = item->font(Komoku);
    font.setFamilies({QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAexGothic")});
    for (int column : {Komoku, Shiyo, Tani, Tekiyo}) {
        item->setFont(column, font);
        if (sum)
            item->setForeground(column, Qt::blue);
    }
    // Three icons: sum lines, lines that showsAsSingleLine picks out, and every other line.
    QStyle* style = QApplication::style();
    if (sum)
        item->setIcon(Komoku, style->standardIcon(QStyle::SP_FileDialogListView));
    else if (showsAsSingleLine(node))
        item->setIcon(Komoku, style->standardIcon(QStyle::SP_FileIcon));
    else
        item->setIcon(Komoku, style->standardIcon(QStyle::SP_DirClosedIcon));
}

// A ticked row is filled with the GridColor setting across all columns; any other state, partial
// included, clears the fill.
void TF_mitsumori_read::paintTicked(QTreeWidgetItem* item)
{
    const QBrush shade = item->checkState(Komoku) == Qt::Checked
        ? QBrush(fromWindowsColor(context_.settings.GridColor))
        : QBrush();
    for (int c = 0; c < ColumnCount; ++c)
        item->setBackground(c, shade);
}

void TF_mitsumori_read::setAllTicks(bool ticked)
{
    for (int i = 0; i < TreeView->topLevelItemCount(); ++i)
        TreeView->topLevelItem(i)->setCheckState(Komoku, ticked ? Qt::Checked : Qt::Unchecked);
}

// Searches every item in tree order and returns the first whose line has this link id, or null
// when none has it.
QTreeWidgetItem* TF_mitsumori_read::itemOf(const QString& linkId) const
{
    for (QTreeWidgetItemIterator it(TreeView); *it; ++it)
        if (nodeOfItem(*it)->data().M_LINK_ID == linkId)
            return *it;
    return nullptr;
}

// Only fully ticked items count; partly ticked headings are left out, and topmostLines then drops
// any line that sits under another chosen one.
std::vector<CopiedLine> TF_mitsumori_read::ticked() const
{
    std::vector<const MitsumoriNode*> chosen;
    for (QTreeWidgetItemIterator it(TreeView); *it; ++it)
        if ((*it)->checkState(Komoku) == Qt::Checked)
            chosen.push_back(nodeOfItem(*it));
    return topmostLines(source_.tree, chosen);
}

// Warns and moves focus to whichever of the two is missing: an estimate, or a ticked line.
void TF_mitsumori_read::runRead()
{
    if (TreeView->topLevelItemCount() == 0) {
        context_.prompter.message(MessageKind::Warning, QStringLiteral("読み込む見積書を選択してください。"));
        E_M_NO->setFocus();
        return;
    }
    if (ticked().empty()) {
        context_.prompter.message(MessageKind::Warning, QStringLiteral("読み込む行を選択してください。"));
        TreeView->setFocus();
        return;
    }
    accept();
}

}  // namespace molvik
