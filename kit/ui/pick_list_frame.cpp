/*
 * Builds the modal pick-list dialog: a grid above a two-panel status bar, with widgets added later
 * inserted just above the grid. Grid signals drive choosing (chosen_ set, then accept), sorting of
 * the already loaded rows, and leaving the grid upward. The placement is read from the settings
 * store on the first show. done() writes it back together with the grid layout, so accepting and
 * rejecting both save.
 */
#include "kit/ui/pick_list_frame.h"

#include "common/prompter.h"
#include "settings/settings_store.h"
#include "kit/ui/data_grid.h"
#include "db/dataset.h"

#include <QLabel>
#include <QLocale>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

#include <climits>

namespace molvik {

namespace {

const QString kTop = QStringLiteral("Top");
const QString kLeft = QStringLiteral("Left");
const QString kWidth = QStringLiteral("Width");
const QString kHeight = QStringLiteral("Height");

}  // namespace

PickListFrame::PickListFrame(const WindowContext& context, const QString& formName, QSize minimumSize,
                             QWidget* parent)
    : QDialog(parent), context_(context), formName_(formName), layout_(context.settings, formName)
{
    setObjectName(formName);
    setModal(true);
    setMinimumSize(minimumSize);
    grid_ = new DataGrid(context.settings, RowColouring::Plain, this);
    statusBar_ = new QStatusBar(this);
    statusBar_->setSizeGripEnabled(true);
    panels_[0] = new QLabel(statusBar_);
    panels_[0]->setMinimumWidth(80);
    panels_[1] = new QLabel(QStringLiteral("行ダブルクリックで書込み"), statusBar_);
    statusBar_->addWidget(panels_[0]);
    statusBar_->addWidget(panels_[1], 1);

    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    column_->addWidget(grid_, 1);
    column_->addWidget(statusBar_);

    connect(grid_, &DataGrid::rowActivated, this, &PickListFrame::choose);
    connect(grid_, &DataGrid::titleClicked, this, &PickListFrame::sortBy);
    // Up on the first row moves the focus to the control before the grid in the focus chain.
    connect(grid_, &DataGrid::upFromFirstRow, this, [this] { focusNextPrevChild(false); });
}

PickListFrame::~PickListFrame() = default;

void PickListFrame::setUpGrid(ClientDataset& dataset, const std::vector<GridColumn>& designed,
                              const QString& stretchField, const QString& codeField)
{
    stretchField_ = stretchField;
    codeField_ = codeField;
    // layout_.columns also records whether a saved layout was found, which showEvent checks before
    // fitting the stretch column.
    grid_->showDataset(dataset, layout_.columns(designed));
}

void PickListFrame::addAboveGrid(QWidget* widget, int stretch)
{
    // Each widget is inserted at the grid's current index, so it lands below the earlier ones and
    // above the grid, and the status bar stays at the bottom.
    column_->insertWidget(column_->indexOf(grid_), widget, stretch);
}

QString PickListFrame::statusText(int panel) const
{
    return panels_[panel]->text();
}

void PickListFrame::updateCount()
{
    const ClientDataset* dataset = grid_->dataset();
    showCount(dataset && dataset->isActive() ? dataset->rowCount() : 0);
}

void PickListFrame::showCount(qint64 count)
{
    panels_[0]->setText(QLocale(QLocale::Japanese, QLocale::Japan).toString(count) + QStringLiteral(" 件"));
}

bool PickListFrame::mayChange()
{
    // With no test set, changes are allowed; the warning appears only when the test exists and
    // returns false.
    if (!allowed_ || allowed_())
        return true;
    context_.prompter.message(MessageKind::Warning, QStringLiteral("実行する権限がありません。"));
    return false;
}

void PickListFrame::choose()
{
    // Activation with no current row does nothing: chosen_ stays false and the dialog stays open.
    if (!grid_->currentIndex().isValid())
        return;
    chosen_ = true;
    accept();
}

void PickListFrame::sortBy(const QString& clickedField)
{
    ClientDataset* dataset = grid_->dataset();
    if (!dataset || !dataset->isActive())
        return;
    std::vector<ClientDataset::SortKey> keys;
    // Keys are the clicked column's sort field (a subclass may map it), then the code field. A
    // name with a negative fieldIndex is skipped, so clicking NAME with code CODE sorts by NAME,
    // then CODE.
    for (const QString& field : {sortFieldFor(clickedField), codeField_}) {
        const int index = dataset->fieldIndex(field);
        if (index >= 0)
            keys.push_back({index});
    }
    if (!keys.empty())
        dataset->sort(keys);
}

void PickListFrame::showEvent(QShowEvent* event)
{
    // Reset on every showing, so a dialog shown again does not report the previous choice.
    chosen_ = false;
    if (!placed_)
        restorePlacement();
    QDialog::showEvent(event);
    if (!layout_.restored() && !stretchField_.isEmpty())
        grid_->fitColumn(stretchField_, 1);
}

void PickListFrame::restorePlacement()
{
    // Set here only, so done() writes the placement back only for a dialog that was shown; one
    // closed unshown leaves the stored values alone.
    placed_ = true;
    const SettingsStore& store = context_.store;
    const int width = store.windowInt(formName_, kWidth, 0);
    const int height = store.windowInt(formName_, kHeight, 0);
    if (width > 0 && height > 0)
        resize(width, height);
    const int left = store.windowInt(formName_, kLeft, INT_MIN);
    const int top = store.windowInt(formName_, kTop, INT_MIN);
    // INT_MIN marks a missing coordinate; the stored position is used only when both are present.
    if (left != INT_MIN && top != INT_MIN) {
        move(left, top);
    } else if (centreWhenUnplaced_) {
        // The centring target is the parent's top-level frame, else the available area of the
        // dialog's screen.
        const QRect around = parentWidget() ? parentWidget()->window()->frameGeometry()
                             : screen()    ? screen()->availableGeometry()
                                           : QRect();
        QRect placed(QPoint(), frameGeometry().size());
        placed.moveCenter(around.center());
        move(placed.topLeft());
    } else {
        // Reached when a coordinate is missing and centring was not asked for; a present one is
        // still kept, e.g. Left 300 with no Top gives 300, 120.
        move(left != INT_MIN ? left : 120, top != INT_MIN ? top : 120);
    }
}

void PickListFrame::savePlacement()
{
    SettingsStore& store = context_.store;
    try {
        store.writeWindowValue(formName_, kTop, y());
        store.writeWindowValue(formName_, kLeft, x());
        store.writeWindowValue(formName_, kWidth, width());
        store.writeWindowValue(formName_, kHeight, height());
    } catch (const Error&) {
        // The placement is a convenience; the choice still counts.
    }
}

void PickListFrame::done(int result)
{
    if (placed_)
        savePlacement();
    // Runs on every close, accepted or not; whether anything is written is decided inside
    // SavedGridLayout.
    layout_.save(*grid_);
    QDialog::done(result);
}

}  // namespace molvik
