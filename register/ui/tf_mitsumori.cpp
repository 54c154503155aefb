/*
 * Shows every stored estimate as one read-only row in a grid and routes new, copied, opened and
 * deleted estimates through the modal estimate editor or the estimate records. After each of these
 * the list is read again and stands on the estimate concerned. The list is read in one of two
 * ways. A full load runs the SQL built from the current sort clause. A filtered load runs an
 * EstimateSearch built from the search window's conditions; it is kept in search_ and repeated by
 * every later reopen or refresh. The first load is scheduled from the first show, and afterChange
 * must follow every load or edit so the count and the list-dependent actions match the dataset.
 */
#include "register/ui/tf_mitsumori.h"

#include "common/prompter.h"
#include "settings/settings_record.h"
#include "settings/settings_store.h"
#include "common/error.h"
#include "kit/ui/csv_file_dialog.h"
#include "kit/ui/data_grid.h"
#include "kit/ui/title_label.h"
#include "kit/ui/wait_cursor.h"
#include "kit/csv_export.h"
#include "db/dataset_model.h"
#include "db/firebird.h"
#include "editor/tf_mitsumori_sub.h"
#include "estimate/model/mitsumori_list.h"
#include "estimate/model/mitsumori_module.h"
#include "report/lists/list_reports.h"
#include "report/lists/ui/list_print_command.h"
#include "report/lists/ui/list_workbook_command.h"
#include "register/mitsumori_register_rules.h"
#include "register/ui/tf_mitsumori_sql.h"

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QMenu>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QToolBar>

namespace molvik {

// Form key passed to the frame and used for this window's stored values, such as the SQL_FLG
// start-up flag read in firstLoad.
const QString TF_mitsumori::kForm = QStringLiteral("F_mitsumori");

namespace {

// Repainting on every cursor move is off while the list is read again, so a
// long list is not repainted once per row.
class RepaintOff {
public:
    // Remembers whether updates were on, so nested or already-disabled widgets are left as they
    // were.
    explicit RepaintOff(QWidget& widget) : widget_(widget), was_(widget.updatesEnabled())
    {
        widget_.setUpdatesEnabled(false);
    }
    // Restores the remembered state and repaints once, but only when updates had been on before.
    ~RepaintOff()
    {
        widget_.setUpdatesEnabled(was_);
        if (was_)
            widget_.update();
    }
    // Copying is deleted because two copies would each restore the state and hold the same widget
    // reference.
    RepaintOff(const RepaintOff&) = delete;
    RepaintOff& operator=(const RepaintOff&) = delete;

private:
    QWidget& widget_;
    bool was_;
};

// Builds one window action: the tool-bar text falls back to the caption, and the hint is kept as a
// dynamic property for applyHints.
QAction* makeAction(QWidget* window, const QString& caption, const QString& toolText, QKeySequence key,
                    const QString& hint, bool enabled)
{
    auto* action = new QAction(caption, window);
    action->setIconText(toolText.isEmpty() ? caption : toolText);
    if (!key.isEmpty()) {
        // The shortcut only fires while focus is inside this window or its children, so several
        // registers can each use the same F-keys.
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    action->setProperty("hint", hint);
    action->setEnabled(enabled);
    // Adding the action to the window makes the shortcut work and puts the action in actions(),
    // which applyHints walks.
    window->addAction(action);
    return action;
}

// Every column is read-only and vertically centred, whatever alignment the caller passes.
GridColumn column(const char* field, const char* title, int width, Qt::Alignment alignment,
                  const QString& format = QString())
{
    GridColumn c;
    c.field = QString::fromUtf8(field);
    c.title = QString::fromUtf8(title);
    c.width = width;
    c.alignment = alignment | Qt::AlignVCenter;
    c.displayFormat = format;
    c.readOnly = true;
    return c;
}

// The eight designed columns; index 6 is the amount column, and its field is swapped for the field
// chosen by the amount setting.
std::vector<GridColumn> designedColumns(const QString& amountField)
{
    const QString money = QStringLiteral(",0");
    std::vector<GridColumn> columns{
        column("M_NO", "見積No", 60, Qt::AlignHCenter),
        column("M_DATE", "見積日", 80, Qt::AlignHCenter, QStringLiteral("yyyy/MM/dd")),
        column("CUST_NAME", "顧客名", 140, Qt::AlignLeft),
        column("M_SAKI", "見積先", 120, Qt::AlignLeft),
        column("KOJI_NAME", "工事名", 280, Qt::AlignLeft),
        column("TANTO_NAME", "担当者", 80, Qt::AlignHCenter),
        column("M_KEI_KOMI", "見積金額", 80, Qt::AlignRight, money),
        column("M_BIKOU", "メモ", 200, Qt::AlignLeft),
    };
    // Tied to the position of the amount column in the list above, so reordering the list must
    // keep the amount column at index 6.
    columns[6].field = amountField;
    return columns;
}

}  // namespace

TF_mitsumori::TF_mitsumori(const MitsumoriRegisterContext& context, QWidget* parent)
    : ListWindowFrame(context.window, kForm, parent),
      A_INS_COPY(makeAction(this, QStringLiteral("コピー"), QStringLiteral("コピー ［F4］"), Qt::Key_F4,
                            QStringLiteral("選択している見積書をコピーして新規作成します。"), false)),
      A_SQL(makeAction(this, QStringLiteral("抽出"), QStringLiteral("抽出 ［F5］"), Qt::Key_F5,
                       QStringLiteral("表示する見積書を絞り込みます。"), true)),
      A_EXCEL(makeAction(this, QStringLiteral("Excel出力"), QStringLiteral("Excel [F9]"), Qt::Key_F9,
                         QStringLiteral("表示している一覧をExcelに書き出します。"), false)),
      A_P_ICHIRAN(makeAction(this, QStringLiteral("印刷"), QStringLiteral("印刷 ［F10］"), Qt::Key_F10,
                             QStringLiteral("一覧表を印刷します。"), false)),
      A_CSV_OUT(makeAction(this, QStringLiteral("エクスポート"), QString(), {}, QString(), true)),
      A_CLOSE(makeAction(this, QStringLiteral("閉じる"), QStringLiteral("閉じる ［F12］"), Qt::Key_F12,
                         QStringLiteral("この画面を閉じます。"), true)),
      A_ALL(new QAction(this)),
      A_EXECSQL(new QAction(this)),
      context_(context),
      module_(std::make_unique<MitsumoriModule>(context.connection, context.lookup))
{
    // createActions must run before the tool bar and menus are filled, because it sets the frame
    // actions' tool texts and hints.
    setWindowTitle(QStringLiteral("見積書"));
    CDS_Q_MITSUMORI.setObjectName(QStringLiteral("CDS_Q_MITSUMORI"));
    createActions();

    toolBar_ = new QToolBar(this);
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The tool bar has no CSV export; that action is only reached from the window menu.
    for (QAction* a : {A_INSERT, A_LOAD, A_DELETE, A_INS_COPY, A_SQL, A_EXCEL, A_P_ICHIRAN, A_CLOSE})
        toolBar_->addAction(a);
    addAboveGrid(toolBar_);
    heading_ = new TitleLabel(QStringLiteral("【見積書】"), TitleColors::of(context.window.settings), this);
    heading_->setMinimumHeight(24);
    addAboveGrid(heading_);

    // M_BIKOU is passed as the frame's extra argument to setUpGrid alongside the designed columns.
    setUpGrid(CDS_Q_MITSUMORI, designedColumns(mitsumoriAmountField(context.window.settings.KingakuKubun)),
              QStringLiteral("M_BIKOU"));
    grid()->setToolTip(QStringLiteral("ダブルクリックで選択している見積書を編集します。"));
    // Row text colour comes from cellTextColor for every cell, so red rows follow the data on each
    // repaint.
    grid()->rowDelegate().textColor = [this](const QModelIndex& index) { return cellTextColor(index); };
    grid()->horizontalHeader()->setFixedHeight(18);
    // Swaps the other amount field for the chosen one if the grid's layout still holds it.
    applyAmountColumn();
    createMenus();
    // Runs after createMenus so every action added to the window gets its status tip and tool tip.
    applyHints();

    sortClause_ = mitsumoriListSortClause(context.window.settings.SortOrder);
    connect(this, &ListWindowFrame::sortRequested, this, &TF_mitsumori::sortBy);
    // The search window is made once here and kept, so its ticked rows and texts survive between
    // searches.
    searchWindow_ = new TF_mitsumori_sql(context.window, context.connection, context.zip, context.lookup, this);
}

// The list dataset goes before the frame's grid: reading it is over by then.
TF_mitsumori::~TF_mitsumori() = default;

// Gives the frame's insert, open and delete actions their tool texts and hints, then wires every
// action to its handler.
void TF_mitsumori::createActions()
{
    const struct {
        QAction* action;
        const char* toolText;
        const char* hint;
    } frameActions[] = {
        {A_INSERT, "新規 [F1]", "見積書を新規作成します。"},
        {A_LOAD, "編集 ［F2］", "選択している見積書を編集します。"},
        {A_DELETE, "削除 ［F3］", "選択している見積書を削除します。"},
    };
    for (const auto& a : frameActions) {
        a.action->setIconText(QString::fromUtf8(a.toolText));
        a.action->setProperty("hint", QString::fromUtf8(a.hint));
    }
    connect(A_INSERT, &QAction::triggered, this, &TF_mitsumori::insertNew);
    connect(A_LOAD, &QAction::triggered, this, &TF_mitsumori::loadSelected);
    connect(A_DELETE, &QAction::triggered, this, &TF_mitsumori::deleteSelected);
    connect(A_INS_COPY, &QAction::triggered, this, &TF_mitsumori::insertCopy);
    connect(A_CSV_OUT, &QAction::triggered, this, &TF_mitsumori::exportWithDialog);
    connect(A_EXCEL, &QAction::triggered, this,
            [this] { runListWorkbook(context_.window, this, ListKind::Estimates, CDS_Q_MITSUMORI); });
    connect(A_P_ICHIRAN, &QAction::triggered, this,
            [this] { runListPrint(context_.window, this, ListKind::Estimates, CDS_Q_MITSUMORI); });
    // Inside an MDI sub-window, closing only this widget would leave the empty frame behind, so
    // the sub-window itself is closed.
    connect(A_CLOSE, &QAction::triggered, this, [this] {
        // Inside the main window the frame around the list is what closes.
        if (parentWidget() && parentWidget()->inherits("QMdiSubWindow"))
            parentWidget()->close();
        else
            close();
    });
    // A_ALL and A_EXECSQL have no caption and are not added to the window; they are only triggered
    // from firstLoad and showSearch.
    connect(A_ALL, &QAction::triggered, this, &TF_mitsumori::loadAll);
    connect(A_SQL, &QAction::triggered, this, &TF_mitsumori::showSearch);
    connect(A_EXECSQL, &QAction::triggered, this, &TF_mitsumori::loadFiltered);
}

// Builds the window menu handed to the frame and a right-click menu holding only the record
// actions.
void TF_mitsumori::createMenus()
{
    menu_ = new QMenu(QStringLiteral("見積書(&A)"), this);
    for (QAction* a : {A_INSERT, A_LOAD, A_DELETE, A_INS_COPY})
        menu_->addAction(a);
    menu_->addSeparator();
    for (QAction* a : {A_SQL, A_EXCEL, A_P_ICHIRAN, A_CSV_OUT})
        menu_->addAction(a);
    menu_->addSeparator();
    menu_->addAction(A_CLOSE);
    setWindowMenu(menu_);

    gridMenu_ = new QMenu(this);
    for (QAction* a : {A_INSERT, A_LOAD, A_DELETE, A_INS_COPY})
        gridMenu_->addAction(a);
    grid()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The request position is in viewport coordinates, so it is mapped from the viewport, not from
    // the grid, to place the popup.
    connect(grid(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { gridMenu_->popup(grid()->viewport()->mapToGlobal(at)); });
}

// Example: if the setting now names M_KEI, a layout column bound to M_KEI_KOMI is rebound to M_KEI
// and the dataset is shown again. Only the first match is changed; with no match nothing happens.
void TF_mitsumori::applyAmountColumn()
{
    const QString shown = mitsumoriAmountField(context_.window.settings.KingakuKubun);
    const QString other = shown == QStringLiteral("M_KEI") ? QStringLiteral("M_KEI_KOMI") : QStringLiteral("M_KEI");
    std::vector<GridColumn> layout = grid()->columnLayout();
    for (GridColumn& c : layout) {
        if (c.field == other) {
            c.field = shown;
            grid()->showDataset(CDS_Q_MITSUMORI, layout);
            return;
        }
    }
}

// With hints off, status tips are cleared and tool tips show the tool text, for example "コピー
// ［F4］". With hints on, an action with an empty hint, such as the export, also falls back to its
// tool text.
void TF_mitsumori::applyHints()
{
    const bool shown = isTrue(context_.window.settings.ShowHint);
    for (QAction* a : actions()) {
        const QString hint = a->property("hint").toString();
        a->setStatusTip(shown ? hint : QString());
        a->setToolTip(shown && !hint.isEmpty() ? hint : a->iconText());
    }
    grid()->setToolTip(shown ? QStringLiteral("ダブルクリックで選択している見積書を編集します。") : QString());
}

void TF_mitsumori::applySettings()
{
    applyAmountColumn();
    applyGridColors();
    heading_->setColors(TitleColors::of(context_.window.settings));
    applyHints();
    update();
}

// A row is red when its KOJI_NAME marks a placeholder; otherwise a single cell is red when its raw
// value counts as negative. The row bound check keeps the dataset lookup inside the rows it holds.
QColor TF_mitsumori::cellTextColor(const QModelIndex& index) const
{
    const int koji = CDS_Q_MITSUMORI.fieldIndex(QStringLiteral("KOJI_NAME"));
    if (koji >= 0 && index.row() < CDS_Q_MITSUMORI.rowCount()
        && isPlaceholderRow(CDS_Q_MITSUMORI.valueAt(index.row(), koji)))
        return Qt::red;
    if (isNegativeAmount(index.data(DatasetModel::RawValueRole)))
        return Qt::red;
    // An empty QColor is returned when neither rule applies.
    return {};
}

QString TF_mitsumori::currentId() const
{
    if (!CDS_Q_MITSUMORI.isActive() || CDS_Q_MITSUMORI.currentRow() < 0)
        return {};
    return CDS_Q_MITSUMORI.value(QStringLiteral("M_ID")).toString();
}

// The first load is scheduled once: firstShowing_ stops further showings from scheduling another,
// and an already active list needs none.
void TF_mitsumori::showEvent(QShowEvent* event)
{
    ListWindowFrame::showEvent(event);
    if (CDS_Q_MITSUMORI.isActive() || firstShowing_)
        return;
    firstShowing_ = true;
    // The timer is tied to this window, so the call is dropped if the window is destroyed before
    // the 250 ms pass.
    QTimer::singleShot(250, this, &TF_mitsumori::firstLoad);
}

void TF_mitsumori::firstLoad()
{
    // SQL_FLG is the start-up flag written by the search window under this form's key; when true,
    // the first load opens the search dialog instead of loading everything.
    const bool searchFirst = isTrue(context_.window.store.windowValue(kForm, QStringLiteral("SQL_FLG")).toString());
    // Checked again because the list may have been opened during the delay.
    if (!CDS_Q_MITSUMORI.isActive()) {
        if (searchFirst)
            A_SQL->trigger();
        else
            A_ALL->trigger();
    }
}

// Repeats whichever load is in force: the kept search, or otherwise sql_ inside its own
// transaction. Errors reach the callers, which show them.
void TF_mitsumori::reopen()
{
    if (search_) {
        search_->load(context_.connection, CDS_Q_MITSUMORI);
        return;
    }
    Transaction transaction(context_.connection);
    CDS_Q_MITSUMORI.open(transaction, sql_);
    transaction.commit();
}

void TF_mitsumori::loadAll()
{
    // hadCurrentRow is taken before the reload, because rowAfterFullLoad chooses the row from
    // whether the old list had rows and from the new row count.
    const WaitCursor wait;
    RepaintOff repaint(*grid());
    const bool hadCurrentRow = CDS_Q_MITSUMORI.isActive() && CDS_Q_MITSUMORI.rowCount() > 0;
    sql_ = mitsumoriListSql(sortClause_);
    // Dropping the search makes reopen run the plain sql_ just set.
    search_.reset();
    try {
        reopen();
    } catch (const Error& e) {
        context_.window.prompter.message(MessageKind::Error, e.message());
        return;
    }
    CDS_Q_MITSUMORI.setCurrentRow(rowAfterFullLoad(hadCurrentRow, CDS_Q_MITSUMORI.rowCount()));
    setFilterActive(false);
    // The vertical scroll bar stays hidden with fewer than two rows.
    grid()->setVerticalScrollBarPolicy(CDS_Q_MITSUMORI.rowCount() >= 2 ? Qt::ScrollBarAsNeeded
                                                                        : Qt::ScrollBarAlwaysOff);
    afterChange();
}

// The clause is the field's sort column with the direction appended. The list is read again in
// whichever mode, filtered or full, is active.
void TF_mitsumori::sortBy(const QString& field, const QString& direction)
{
    sortClause_ = mitsumoriTitleSortColumn(field) + direction;
    if (filterActive())
        loadFiltered();
    else
        loadAll();
}

// The search window resets its confirmed flag on each showing, so cancelling it leaves the list as
// it was.
void TF_mitsumori::showSearch()
{
    searchWindow_->exec();
    if (searchWindow_->confirmed())
        A_EXECSQL->trigger();
}

void TF_mitsumori::loadFiltered()
{
    const WaitCursor wait;
    RepaintOff repaint(*grid());
    // The current estimate is remembered before the reload so the cursor can return to it.
    const QString former = currentId();
    try {
        auto search = std::make_unique<EstimateSearch>(searchWindow_->conditions(), sortClause_);
        search->load(context_.connection, CDS_Q_MITSUMORI);
        // search_ only takes the new search after it has loaded, so a failed search leaves the
        // previous one in force for later refreshes.
        search_ = std::move(search);
    } catch (const Error& e) {
        context_.window.prompter.message(MessageKind::Error, e.message());
        return;
    }
    sql_ = search_->sql();
    if (former.isEmpty() || !CDS_Q_MITSUMORI.locate(QStringLiteral("M_ID"), former))
        CDS_Q_MITSUMORI.setCurrentRow(CDS_Q_MITSUMORI.rowCount() - 1);
    setFilterActive(true);
    grid()->setVerticalScrollBarPolicy(CDS_Q_MITSUMORI.rowCount() >= 2 ? Qt::ScrollBarAsNeeded
                                                                        : Qt::ScrollBarAlwaysOff);
    afterChange();
}

// Does nothing before the first load, since sql_ is empty until then. It does not call
// afterChange; every caller does that itself.
void TF_mitsumori::refresh(const QString& id)
{
    if (sql_.isEmpty())
        return;
    const WaitCursor wait;
    RepaintOff repaint(*grid());
    const QString target = id.isEmpty() ? currentId() : id;
    const int row = CDS_Q_MITSUMORI.currentRow();
    try {
        reopen();
    } catch (const Error& e) {
        context_.window.prompter.message(MessageKind::Error, e.message());
        return;
    }
    if (target.isEmpty() || !CDS_Q_MITSUMORI.locate(QStringLiteral("M_ID"), target))
        CDS_Q_MITSUMORI.setCurrentRow(std::min(row, CDS_Q_MITSUMORI.rowCount() - 1));
}

// Copy needs a row to copy; Excel and print only need a loaded list, which may be empty.
void TF_mitsumori::afterChange()
{
    updateCountAndActions();
    A_INS_COPY->setEnabled(CDS_Q_MITSUMORI.isActive() && CDS_Q_MITSUMORI.rowCount() > 0);
    A_EXCEL->setEnabled(CDS_Q_MITSUMORI.isActive());
    A_P_ICHIRAN->setEnabled(CDS_Q_MITSUMORI.isActive());
}

bool TF_mitsumori::runEditor(const QString& id, OpenMode mode, bool copy, const QString& sourceId,
                             QString* loadedId)
{
    // The editor gets the register's shared estimate module, connection and masters, along with
    // the folders and the auto-save chooser.
    const MitsumoriSubContext context{context_.window, *module_, context_.connection, context_.lookup,
                                      context_.manualFolder, context_.templatesFolder, context_.chooseAutoSave,
                                      context_.zip};
    TF_mitsumori_sub editor(context, this);
    editor.EditM_ID = id;
    editor.CopyFlg = copy;
    editor.CopySourceM_ID = sourceId;
    editor.setMode(mode);
    // Emitted before exec, so connected code can drive the editor while it is modal.
    emit editorOpening(editor);
    editor.exec();
    // Read after exec because the editor may end on an estimate other than the one it was given.
    if (loadedId)
        *loadedId = editor.EditM_ID;
    return editor.SavedFlg();
}

QString TF_mitsumori::newEstimateId()
{
    // The wait cursor is scoped to the request, so it is gone before any error message is shown.
    QString id;
    {
        const WaitCursor wait;
        // obtainNewEstimateId is given the record insert and a sleep in milliseconds; an empty
        // result means no estimate was had.
        id = obtainNewEstimateId([this] { return module_->records.INSERT_T_MITSUMORI(); },
                                 [](int ms) { QThread::msleep(ulong(ms)); });
    }
    if (id.isEmpty())
        context_.window.prompter.message(MessageKind::Error, kNoNewEstimateIdMessage);
    return id;
}

void TF_mitsumori::insertNew()
{
    if (!CDS_Q_MITSUMORI.isActive())
        return;
    const QString id = newEstimateId();
    if (id.isEmpty())
        return;
    runEditor(id, OpenMode::New, false, QString(), nullptr);
    // The list is read again on the new id whether or not the editor saved.
    refresh(id);
    afterChange();
}

void TF_mitsumori::insertCopy()
{
    if (!CDS_Q_MITSUMORI.isActive() || CDS_Q_MITSUMORI.rowCount() == 0)
        return;
    // The source is taken before the new placeholder is made, while the cursor is still on the
    // estimate to copy.
    const QString source = currentId();
    const QString id = newEstimateId();
    if (id.isEmpty())
        return;
    // Here the list is only read again when the copy was saved.
    if (runEditor(id, OpenMode::New, true, source, nullptr))
        refresh(id);
    afterChange();
}

void TF_mitsumori::loadSelected()
{
    if (!CDS_Q_MITSUMORI.isActive() || CDS_Q_MITSUMORI.rowCount() == 0)
        return;
    QString loaded;
    runEditor(currentId(), OpenMode::Modify, false, QString(), &loaded);
    // Stands on the estimate the editor ended on; if that is empty, refresh falls back to the
    // current row.
    refresh(loaded);
    afterChange();
}

void TF_mitsumori::deleteSelected()
{
    if (!CDS_Q_MITSUMORI.isActive() || CDS_Q_MITSUMORI.rowCount() == 0)
        return;
    // The id is taken before the confirmation, so it names the row the user was asked about.
    const QString id = currentId();
    if (!context_.window.prompter.confirm(QStringLiteral("選択している見積書を削除してよろしいですか？")))
        return;
    const WaitCursor wait;
    const CommitResult deleted = module_->records.MITSUMORI_DELETE(id);
    if (!deleted.ok) {
        context_.window.prompter.message(MessageKind::Error,
                                         QStringLiteral("削除に失敗しました。\n\n") + deleted.message);
        return;
    }
    // The deleted id is no longer there, so refresh leaves the cursor at the same row index,
    // clamped to the new end.
    refresh(QString());
    afterChange();
}

bool TF_mitsumori::exportCsv(const QString& path)
{
    bool written = false;
    try {
        // The wait cursor lives inside the try, so it is restored before either message appears.
        const WaitCursor wait;
        written = CSV_EXPORT3(path, CDS_Q_MITSUMORI, mitsumoriExportFields());
    } catch (const Error& e) {
        context_.window.prompter.message(MessageKind::Error, e.message());
        return false;
    }
    if (written)
        context_.window.prompter.message(MessageKind::Information, QStringLiteral("書込みが完了しました。"));
    return written;
}

void TF_mitsumori::exportWithDialog()
{
    if (!CDS_Q_MITSUMORI.isActive())
        return;
    // An empty path means the file dialog was cancelled, and nothing is written.
    const QString path = chooseCsvFile(this, SettingsStore::documentsFolder(), windowTitle());
    if (!path.isEmpty())
        exportCsv(path);
}

void TF_mitsumori::activated()
{
    // The window is disabled while it refreshes, so no action can run against a list being read
    // again.
    setEnabled(false);
    if (QWidget* main = window())
        main->update();
    applyHints();
    if (CDS_Q_MITSUMORI.isActive() && isTrue(context_.window.settings.AutoRefresh)) {
        refresh(QString());
        afterChange();
    }
    setEnabled(true);
}

// The frame handles the close first; the dataset is then closed so it no longer holds the query's
// rows.
void TF_mitsumori::closeEvent(QCloseEvent* event)
{
    ListWindowFrame::closeEvent(event);
    CDS_Q_MITSUMORI.close();
}

}  // namespace molvik
