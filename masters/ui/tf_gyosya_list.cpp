/*
 * Shows the vendors of one cost category as a pick list, three to a grid row, narrowed by the
 * checked radio button, the reading tab and a code prefix. The rows live in VendorPickList
 * vendors_. load() rereads it from category(), the current reading tab and prefix_, puts the
 * cursor on the first cell and updates the count. A grid cell maps to a vendor through idAt(column
 * + 1), so choosing, editing and moveToVendor() work by cell, not by row. After a vendor edit
 * dialog saves, the shared lookup is refreshed and the list reloaded with the cursor on the saved
 * vendor.
 */
#include "masters/ui/tf_gyosya_list.h"

#include "masters/ui/list_columns.h"
#include "common/error.h"
#include "common/prompter.h"
#include "kit/ui/data_grid.h"
#include "kit/ui/reading_tab_bar.h"
#include "masters/ui/tf_gyosya_sub.h"

#include <QAction>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QToolBar>

namespace molvik {
TF_gyosya_list::TF_gyosya_list(const WindowContext& context, Connection& connection, ZipDatabase zip,
                               std::function<void()> refreshLookup, QWidget* parent)
    : PickListFrame(context, QStringLiteral("F_gyosya_list"), QSize(515, 100), parent),
      A_INSERT(pickListAction(QStringLiteral("新規"), Qt::Key_F1, QStringLiteral("業者を新規登録します。"), this)),
      A_EDIT(pickListAction(QStringLiteral("編集"), Qt::Key_F2, QStringLiteral("選択している業者を編集します。"), this)),
      connection_(connection),
      zip_(std::move(zip)),
      refreshLookup_(std::move(refreshLookup)),
      vendors_(connection)
{
    setWindowTitle(QStringLiteral("業者リスト"));
    auto* tools = new QToolBar(this);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tools->addActions({A_INSERT, A_EDIT});
    addAboveGrid(tools);

    auto* categories = new QWidget(this);
    auto* row = new QHBoxLayout(categories);
    row->setContentsMargins(4, 2, 4, 2);
    RB_Z = new QRadioButton(QStringLiteral("材料費(&Z)"), categories);
    RB_G = new QRadioButton(QStringLiteral("外注費(&G)"), categories);
    RB_K = new QRadioButton(QStringLiteral("経費(&K)"), categories);
    RB_Z->setChecked(true);
    for (QRadioButton* button : {RB_Z, RB_G, RB_K}) {
        row->addWidget(button);
        // toggled fires for the button going off and the one coming on; reacting only to on reads
        // once per change. While hidden, as when setCategory() runs before exec(), nothing is read
        // and the caller's load() does the reading.
        connect(button, &QRadioButton::toggled, this, [this](bool on) {
            if (on && isVisible()) {
                // Reloads with the last prefix, so changing the category keeps the code filter.
                load(prefix_);
                grid()->setFocus();
            }
        });
    }
    row->addStretch();
    addAboveGrid(categories);
    tabs_ = new ReadingTabBar(this);
    addAboveGrid(tabs_);
    connect(tabs_, &ReadingTabBar::readingTabChanged, this, [this] {
        load(prefix_);
        grid()->setFocus();
    });

    std::vector<GridColumn> columns;
    // Columns G_NAME1 to G_NAME3 share one title, one column per vendor of a row.
    for (int column = 1; column <= 3; ++column) {
        GridColumn c;
        c.field = QStringLiteral("G_NAME%1").arg(column);
        c.title = QStringLiteral("業者名");
        c.width = 160;
        columns.push_back(c);
    }
    // The first read uses Materials with no prefix, matching RB_Z, which is checked above.
    vendors_.load(CostCategory::Materials, tabs_->currentReadingTab());
    setUpGrid(vendors_.table(), columns, QString(), QString());
    // Single cells are selected because each cell is a different vendor.
    grid()->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid()->setContextMenuPolicy(Qt::ActionsContextMenu);
    grid()->addActions({A_INSERT, A_EDIT});
    connect(A_INSERT, &QAction::triggered, this, [this] { openEditor(QString(), EditMode::New); });
    connect(A_EDIT, &QAction::triggered, this, [this] {
        const QString id = focusedId();
        if (!id.isEmpty())
            openEditor(id, EditMode::Modify);
    });
    updateVendorCount();
}

TF_gyosya_list::~TF_gyosya_list() = default;

QRadioButton* TF_gyosya_list::categoryButton(CostCategory category) const
{
    switch (category) {
    case CostCategory::Subcontracting:
        return RB_G;
    case CostCategory::Expenses:
        return RB_K;
    case CostCategory::Materials:
        break;
    }
    // Materials breaks out of the switch to this return, which also serves any value outside the
    // three cases.
    return RB_Z;
}

void TF_gyosya_list::setCategory(CostCategory category)
{
    categoryButton(category)->setChecked(true);
}

CostCategory TF_gyosya_list::category() const
{
    if (RB_G->isChecked())
        return CostCategory::Subcontracting;
    if (RB_K->isChecked())
        return CostCategory::Expenses;
    return CostCategory::Materials;
}

bool TF_gyosya_list::load(const QString& codePrefix)
{
    // Stored before reading, so later reloads from the buttons, the tabs or an edit reuse the
    // prefix even when this read fails.
    prefix_ = codePrefix;
    try {
        vendors_.load(category(), tabs_->currentReadingTab(), prefix_);
    } catch (const Error& error) {
        context().prompter.message(MessageKind::Error, error.message());
        return false;
    }
    if (table().rowCount() > 0)
        grid()->setCurrentIndex(grid()->model()->index(0, 0));
    updateVendorCount();
    return true;
}

void TF_gyosya_list::updateVendorCount()
{
    // The count is of vendors, three to a row.
    showCount(vendors_.vendorCount());
    // 編集 is disabled while no vendor is listed.
    A_EDIT->setEnabled(vendors_.vendorCount() > 0);
}

// vendors_.moveToVendor() positions the current row; the loop then finds the cell of that row
// holding the id. For example, the id in the row's second slot puts the cursor in grid column 1.
bool TF_gyosya_list::moveToVendor(const QString& id)
{
    if (!vendors_.moveToVendor(id))
        return false;
    for (int column = 1; column <= 3; ++column) {
        if (vendors_.idAt(column) == id)
            grid()->setCurrentIndex(grid()->model()->index(table().currentRow(), column - 1));
    }
    return true;
}

QString TF_gyosya_list::focusedId() const
{
    const QModelIndex index = grid()->currentIndex();
    // Grid column 0 is vendor slot 1, hence the plus one; with no valid cell the id is empty.
    return index.isValid() ? vendors_.idAt(index.column() + 1) : QString();
}

void TF_gyosya_list::choose()
{
    chosenId_ = focusedId();
    // An empty id chooses nothing and leaves the frame open.
    if (!chosenId_.isEmpty())
        PickListFrame::choose();
}

void TF_gyosya_list::openEditor(const QString& id, EditMode mode)
{
    if (!mayChange())
        return;
    // Only one vendor edit dialog at a time, counted across all windows.
    if (TF_gyosya_base::isOpen(GyosyaKind::Vendor)) {
        context().prompter.message(MessageKind::Warning, QStringLiteral("すでに業者登録画面が開かれています。"));
        return;
    }
    QString saved;
    try {
        // Built inside the try so an Error from loading the record or while it runs is shown and
        // the list left as it is.
        TF_gyosya_sub dialog(context(), connection_, zip_, id, mode, this);
        dialog.exec();
        if (!dialog.saved())
            return;
        saved = dialog.savedId();
    } catch (const Error& error) {
        context().prompter.message(MessageKind::Error, error.message());
        return;
    }
    if (refreshLookup_)
        refreshLookup_();
    // After a successful reload the cursor goes to the saved vendor; when it is not listed, for
    // example because its categories no longer include this one, it falls back to the first row.
    if (load(prefix_) && !moveToVendor(saved) && table().rowCount() > 0)
        table().setCurrentRow(0);
}

}  // namespace molvik
