/*
 * Builds the common frame of list windows: a DataGrid filling the window, a three-panel status bar
 * below it, and the F1 to F3 actions, which start disabled. updateCountAndActions() fills the
 * count panel and enables the actions from the grid's dataset; activating a row triggers A_LOAD. A
 * clicked title only emits sortRequested, and the column layout is restored from and saved to the
 * settings under the form name.
 */
#include "kit/ui/list_window_frame.h"

#include "kit/ui/data_grid.h"
#include "db/dataset.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QStatusBar>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QVBoxLayout>

namespace molvik {

namespace {

QAction* makeAction(QWidget* window, const QString& caption, QKeySequence key)
{
    auto* action = new QAction(caption, window);
    action->setShortcut(key);
    // The function keys work only while the focus is inside this window, so several list windows
    // can use the same keys.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Disabled until updateCountAndActions() sees a loaded dataset.
    action->setEnabled(false);
    window->addAction(action);
    return action;
}

}  // namespace

ListWindowFrame::ListWindowFrame(const WindowContext& context, const QString& formName, QWidget* parent)
    : QWidget(parent),
      A_INSERT(makeAction(this, QStringLiteral("新規"), Qt::Key_F1)),
      A_LOAD(makeAction(this, QStringLiteral("編集"), Qt::Key_F2)),
      A_DELETE(makeAction(this, QStringLiteral("削除"), Qt::Key_F3)),
      context_(context),
      layout_(context.settings, formName)
{
    setObjectName(formName);
    grid_ = new DataGrid(context.settings, RowColouring::Alternating, this);
    statusBar_ = new QStatusBar(this);
    statusBar_->setSizeGripEnabled(false);
    // Width 0 marks the last panel, which gets stretch 1 and takes the rest of the bar; the first
    // two stay 100 pixels wide.
    const int widths[] = {100, 100, 0};
    for (int panel = 0; panel < 3; ++panel) {
        panels_[panel] = new QLabel(statusBar_);
        if (widths[panel] > 0)
            panels_[panel]->setFixedWidth(widths[panel]);
        statusBar_->addWidget(panels_[panel], widths[panel] > 0 ? 0 : 1);
    }
    panels_[2]->setText(QStringLiteral("行ダブルクリックで編集"));

    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    column_->addWidget(grid_, 1);
    column_->addWidget(statusBar_);

    connect(grid_, &DataGrid::rowActivated, this, [this] {
        // A row is opened for editing only while A_LOAD is enabled, that is while the dataset has
        // rows.
        if (A_LOAD->isEnabled())
            A_LOAD->trigger();
    });
    connect(grid_, &DataGrid::titleClicked, this, &ListWindowFrame::requestSort);
}

ListWindowFrame::~ListWindowFrame() = default;

void ListWindowFrame::setUpGrid(ClientDataset& dataset, const std::vector<GridColumn>& designed,
                                const QString& stretchField)
{
    stretchField_ = stretchField;
    grid_->showDataset(dataset, layout_.columns(designed));
}

void ListWindowFrame::addAboveGrid(QWidget* widget)
{
    column_->insertWidget(column_->indexOf(grid_), widget);
}

QString ListWindowFrame::statusText(int panel) const
{
    return panels_[panel]->text();
}

void ListWindowFrame::setFilterActive(bool active)
{
    filterActive_ = active;
    panels_[0]->setText(active ? QStringLiteral("抽出中") : QString());
}

void ListWindowFrame::updateCountAndActions()
{
    const ClientDataset* dataset = grid_->dataset();
    const bool loaded = dataset && dataset->isActive();
    const int rows = loaded ? dataset->rowCount() : 0;
    panels_[1]->setText(QString::number(rows) + QStringLiteral(" 件"));
    A_INSERT->setEnabled(loaded);
    // Insert needs only an open dataset; edit and delete need at least one row.
    A_LOAD->setEnabled(rows > 0);
    A_DELETE->setEnabled(rows > 0);
}

void ListWindowFrame::applyGridColors()
{
    grid_->applyColors(context_.settings);
}

void ListWindowFrame::mergeMenu(QMenuBar* bar, bool merged)
{
    if (!bar || !windowMenu_)
        return;
    if (!merged) {
        if (mergedMenu_)
            bar->removeAction(mergedMenu_);
        mergedMenu_ = nullptr;
        return;
    }
    if (mergedMenu_)
        return;
    // Before the window menu, as the main window's own menus come first.
    QAction* before = nullptr;
    for (QAction* a : bar->actions()) {
        // When several actions carry this text the last wins; with none, before stays null and
        // insertAction appends the menu at the end.
        if (a->text() == QStringLiteral("ウインドウ(&W)"))
            before = a;
    }
    mergedMenu_ = windowMenu_->menuAction();
    bar->insertAction(before, mergedMenu_);
}

void ListWindowFrame::requestSort(const QString& field)
{
    if (field.isEmpty())
        return;
    const QString direction = nextDirection_;
    // The direction alternates across clicks whatever the field: the first click asks for
    // ascending (an empty suffix), the next for " DESC", and so on.
    nextDirection_ = direction.isEmpty() ? QStringLiteral(" DESC") : QString();
    emit sortRequested(field, direction);
}

void ListWindowFrame::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (shownOnce_)
        return;
    // Runs once per window; the stretch column is fitted on the next event-loop turn, after
    // layout, and only when no saved layout was restored.
    shownOnce_ = true;
    // The function keys are the window's shortcuts: they work from the
    // moment it opens, without a click into the list first.
    grid_->setFocus();
    // The grid has its final width only once the window has been laid out.
    if (!layout_.restored() && !stretchField_.isEmpty())
        QTimer::singleShot(0, this, [this] { grid_->fitColumn(stretchField_, 1); });
}

void ListWindowFrame::closeEvent(QCloseEvent* event)
{
    layout_.save(*grid_);
    QWidget::closeEvent(event);
}

}  // namespace molvik
