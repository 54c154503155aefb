/*
 * Runs the list window shared by the coded masters. The constructor makes the window actions and
 * connects them; setUpWindow, called by the subclass once its dataset exists, builds the tool bar,
 * heading, reading tabs, grid and menus. Every load goes through the subclass's query() under a
 * reading tab, then showCurrent places the cursor and updateCountAndActions refreshes the count
 * and actions. A save, delete or import ends in afterChange, which reads the shared lookup list
 * and then the list again; Error exceptions are shown as messages rather than passed on.
 */
#include "masters/ui/master_list_window.h"

#include "masters/ui/list_columns.h"
#include "common/error.h"
#include "common/prompter.h"
#include "db/dataset.h"
#include "kit/ui/data_grid.h"
#include "kit/ui/edit_dialog_frame.h"
#include "kit/ui/reading_tab_bar.h"
#include "kit/ui/title_label.h"
#include "kit/ui/wait_cursor.h"
#include "masters/ui/tf_import.h"
#include "settings/settings_record.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QTimer>
#include <QToolBar>

namespace molvik {
MasterListWindow::MasterListWindow(const MasterWindowContext& context, const QString& formName, const QString& caption,
                                   const QString& kindName, QWidget* parent)
    : ListWindowFrame(context.window, formName, parent),
      A_CSV_OUT(windowAction(this, QStringLiteral("エクスポート"), QString(), {}, QString())),
      A_ALL(windowAction(this, QStringLiteral("全件"), QStringLiteral("全件 ［F6］"), Qt::Key_F6,
                       QStringLiteral("登録されているすべての%1を表示します。").arg(kindName))),
      A_CLOSE(windowAction(this, QStringLiteral("閉じる"), QStringLiteral("閉じる ［F12］"), Qt::Key_F12,
                         QStringLiteral("この画面を閉じます。"))),
      context_(context),
      caption_(caption)
{
    setWindowTitle(caption);
    // The insert, edit and delete actions come from ListWindowFrame; here they get tool-bar text
    // and hints with the kind filled in, e.g. kind 社員 gives "社員を新規登録します。".
    const struct {
        QAction* action;
        const char* toolText;
        const char* hint;
    } frameActions[] = {
        {A_INSERT, "新規 ［F1］", "%1を新規登録します。"},
        {A_LOAD, "編集 ［F2］", "選択している%1を編集します。"},
        {A_DELETE, "削除 ［F3］", "選択している%1を削除します。"},
    };
    for (const auto& a : frameActions) {
        const QString hint = QString::fromUtf8(a.hint).arg(kindName);
        a.action->setIconText(QString::fromUtf8(a.toolText));
        a.action->setToolTip(hint);
        a.action->setStatusTip(hint);
    }
    connect(A_INSERT, &QAction::triggered, this, &MasterListWindow::newRecord);
    connect(A_LOAD, &QAction::triggered, this, &MasterListWindow::editRecord);
    connect(A_DELETE, &QAction::triggered, this, &MasterListWindow::deleteRecord);
    connect(A_ALL, &QAction::triggered, this, &MasterListWindow::loadAll);
    connect(A_CSV_OUT, &QAction::triggered, this, &MasterListWindow::exportWithDialog);
    connect(A_CLOSE, &QAction::triggered, this, [this] {
        // Inside the main window the frame around the list is what closes.
        if (parentWidget() && parentWidget()->inherits("QMdiSubWindow"))
            parentWidget()->close();
        else
            close();
    });
    // sortBy is virtual, so a subclass can replace how a title click reloads.
    connect(this, &ListWindowFrame::sortRequested, this,
            [this](const QString& field, const QString& direction) { sortBy(field, direction); });
}

MasterListWindow::~MasterListWindow() = default;

void MasterListWindow::setUpWindow(ClientDataset& dataset, const std::vector<GridColumn>& columns,
                                   const QString& stretchField, const QList<QAction*>& toolActions,
                                   const QList<QAction*>& menuActions, const QString& menuTitle,
                                   const QString& gridHint)
{
    dataset_ = &dataset;
    auto* tools = new QToolBar(this);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tools->addActions(toolActions);
    addAboveGrid(tools);
    heading_ = new TitleLabel(QStringLiteral("【%1】").arg(caption_), TitleColors::of(context_.window.settings), this);
    heading_->setMinimumHeight(24);
    addAboveGrid(heading_);
    tabs_ = new ReadingTabBar(this);
    addAboveGrid(tabs_);
    connect(tabs_, &ReadingTabBar::readingTabChanged, this, [this](const QString& tab) {
        // loadAll resets the tabs; if that emits readingTabChanged, loadingAll_ keeps it from
        // running a tab query before loadAll's own.
        if (!loadingAll_)
            loadTab(tab);
    });

    setUpGrid(dataset, columns, stretchField);
    grid()->setToolTip(gridHint);

    menu_ = new QMenu(menuTitle, this);
    // A null entry becomes a separator.
    for (QAction* a : menuActions) {
        if (a)
            menu_->addAction(a);
        else
            menu_->addSeparator();
    }
    setWindowMenu(menu_);
    auto* gridMenu = new QMenu(this);
    // The grid menu shares the window's action objects, so their enabled state is the same in both
    // places.
    gridMenu->addActions({A_INSERT, A_LOAD, A_DELETE});
    grid()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid(), &QWidget::customContextMenuRequested, this,
            [this, gridMenu](const QPoint& at) { gridMenu->popup(grid()->viewport()->mapToGlobal(at)); });
}

void MasterListWindow::activated()
{
    // The first activation only runs the full load and returns, so auto-refresh doesn't query a
    // second time.
    if (firstActivation_) {
        firstActivation_ = false;
        A_ALL->trigger();
        return;
    }
    if (refreshesOnActivation() && isTrue(context_.window.settings.AutoRefresh)) {
        // An empty id keeps the row the cursor is on.
        refresh(QString());
        updateCountAndActions();
    }
}

void MasterListWindow::showEvent(QShowEvent* event)
{
    ListWindowFrame::showEvent(event);
    // Shown outside the main window's area too (the main window reports
    // later activations).
    if (firstActivation_)
        QTimer::singleShot(0, this, [this] {
            if (firstActivation_)
                activated();
        });
}

void MasterListWindow::showCurrent(bool hadCurrentRow)
{
    const int rows = dataset_->rowCount();
    // An empty result leaves the cursor alone. By default a list that had a current row goes to
    // row 0, otherwise to the last, e.g. row 11 of 12 on the first load.
    if (rows > 0)
        dataset_->setCurrentRow(startsAtFirstRow(hadCurrentRow) ? 0 : rows - 1);
}

void MasterListWindow::loadAll()
{
    const WaitCursor wait;
    // Taken before the query, which replaces the rows.
    const bool hadCurrentRow = dataset_->isActive() && dataset_->currentRow() >= 0;
    loadingAll_ = true;
    tabs_->reset();
    loadingAll_ = false;
    try {
        query(tabs_->currentReadingTab());
    } catch (const Error& error) {
        context_.window.prompter.message(MessageKind::Error, error.message());
        // On failure the rows, the cursor and the filter mark are left as they were, and the count
        // is not updated.
        return;
    }
    showCurrent(hadCurrentRow);
    setFilterActive(false);
    updateCountAndActions();
}

void MasterListWindow::loadTab(const QString& tab)
{
    const WaitCursor wait;
    const bool hadCurrentRow = dataset_->isActive() && dataset_->currentRow() >= 0;
    try {
        query(tab);
    } catch (const Error& error) {
        context_.window.prompter.message(MessageKind::Error, error.message());
        return;
    }
    showCurrent(hadCurrentRow);
    // The filter mark shows only while a tab other than all is chosen.
    setFilterActive(!tabs_->isAll());
    updateCountAndActions();
}

void MasterListWindow::sortBy(const QString& field, const QString& direction)
{
    // The column and direction are stored for query() to use; a reload under a tab keeps that tab,
    // otherwise the full load resets the tabs.
    sortField_ = sortColumnFor(field);
    sortDirection_ = direction;
    if (filterActive())
        loadTab(tabs_->currentReadingTab());
    else
        loadAll();
}

void MasterListWindow::refresh(const QString& id)
{
    if (!dataset_->isActive())
        return;
    const WaitCursor wait;
    // Without an id the current row's id is used; the row index is kept as a fallback.
    const QString target = id.isEmpty() ? currentId() : id;
    const int row = dataset_->currentRow();
    try {
        query(tabs_->currentReadingTab());
    } catch (const Error& error) {
        context_.window.prompter.message(MessageKind::Error, error.message());
        return;
    }
    // When there is no id or it is no longer listed, the old index is clamped, e.g. row 7 in a
    // list now of 5 rows becomes row 4.
    if ((target.isEmpty() || !moveToId(target)) && dataset_->rowCount() > 0)
        dataset_->setCurrentRow(std::clamp(row, 0, dataset_->rowCount() - 1));
}

void MasterListWindow::afterChange(const QString& id)
{
    try {
        refreshLookup();
    } catch (const Error& error) {
        // A failed lookup reload is reported, and the list is still read again.
        context_.window.prompter.message(MessageKind::Error, error.message());
    }
    refresh(id);
    updateCountAndActions();
}

void MasterListWindow::importCsv(ImportKind kind)
{
    TF_import dialog(context_.window, context_.connection, kind, QString(), this);
    dialog.exec();
    if (dialog.imported())
        afterChange(QString());
}

void MasterListWindow::newRecord()
{
    if (!dataset_->isActive())
        return;
    QString saved;
    try {
        saved = runEditor(QString(), EditMode::New);
    } catch (const Error& error) {
        // An editor error is reported and leaves saved empty, so the list is not refreshed; the
        // count and actions are updated either way.
        context_.window.prompter.message(MessageKind::Error, error.message());
    }
    if (!saved.isEmpty())
        afterChange(saved);
    updateCountAndActions();
}

void MasterListWindow::editRecord()
{
    if (!dataset_->isActive() || dataset_->currentRow() < 0)
        return;
    QString saved;
    try {
        saved = runEditor(currentId(), EditMode::Modify);
    } catch (const Error& error) {
        context_.window.prompter.message(MessageKind::Error, error.message());
    }
    if (!saved.isEmpty())
        afterChange(saved);
}

void MasterListWindow::deleteRecord()
{
    if (!dataset_->isActive() || dataset_->currentRow() < 0)
        return;
    // deleteCurrent asks and reports by itself; an empty id makes the refresh stand on the old row
    // index.
    if (deleteCurrent())
        afterChange(QString());
}

bool MasterListWindow::exportCsv(const QString& path)
{
    if (!dataset_->isActive())
        return false;
    try {
        writeCsv(path);
        return true;
    } catch (const Error& error) {
        context_.window.prompter.message(MessageKind::Error, error.message());
        return false;
    }
}

void MasterListWindow::exportWithDialog()
{
    if (!dataset_->isActive())
        return;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Suggests the caption as the file name in the user's documents folder; an empty path means
    // the dialog was cancelled.
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("エクスポート"),
                                                      QDir(folder).filePath(caption_ + QStringLiteral(".csv")),
                                                      QStringLiteral("CSVファイル (*.csv)"));
    if (path.isEmpty())
        return;
    const WaitCursor wait;
    // The result is not needed: exportCsv has already shown any failure.
    exportCsv(path);
}

}  // namespace molvik
