/*
 * Searches the breakdown lines of saved estimates and passes found values to the editor through
 * HistoryTarget's callbacks. Eight search boxes sit in a row widget and are moved over their grid
 * columns by alignBoxes whenever the header, the horizontal scroll position or the window size
 * changes. Typing in any box closes the result and disables the grid. search() rebuilds the query
 * from the boxes, loads CDS_RIREKI_LIST in a transaction and enables the grid again; it runs on
 * Enter, on the button, on a match choice and on the first show. copyCell and copyRow need an
 * open, non-empty result with the grid focused.
 */
#include "editor/tf_komoku_rireki.h"

#include "common/display_format.h"
#include "common/error.h"
#include "common/money.h"
#include "common/prompter.h"
#include "db/firebird.h"
#include "estimate/model/item_history.h"
#include "kit/ui/data_grid.h"
#include "kit/ui/wait_cursor.h"
#include "masters/ui/list_columns.h"
#include "settings/settings_record.h"
#include "settings/settings_store.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace molvik {
namespace {

const QString kForm = QStringLiteral("F_komoku_rireki");

// One search box: its dataset field, its tooltip text, and whether it holds a number. Number boxes
// are only enabled under exact match.
struct BoxDefinition {
    const char* field;
    const char* hint;
    bool number;
};

// This order sets the order of boxes_, which box() searches and alignBoxes walks.
const BoxDefinition kBoxes[] = {
    {"KOMOKU_NAME", "履歴検索する項目を入力します。", false},
    {"SHIYO", "履歴検索をする規格・摘要を入力します。", false},
    {"M_SU", "履歴検索をする見積数量を入力します。", true},
    {"NET_SU1", "履歴検索をする実行数量を入力します。", true},
    {"TANI", "履歴検索をする単位を入力します。", false},
    {"M_TANKA", "履歴検索をする見積単価を入力します。", true},
    {"NET_TANKA1", "履歴検索をする実行単価を入力します。", true},
    {"TEKIYO", "履歴検索をする備考を入力します。", false},
};

// The columns that tell where a line was found; never copied.
bool isEstimateColumn(const QString& field)
{
    // M_DATE, M_NO and KOJI_NAME describe the estimate a line came from, not the line itself.
    return field == QLatin1String("M_DATE") || field == QLatin1String("M_NO") || field == QLatin1String("KOJI_NAME");
}

std::vector<GridColumn> designedColumns()
{
    // Column titles with ';', such as 見積;数量, have that character removed by plainTitle before they
    // are used in a question.
    return {listColumn("KOMOKU_NAME", "項目", 145),
            listColumn("SHIYO", "規格・摘要", 124),
            listColumn("M_SU", "見積;数量", 50, {}, ",0.####"),
            listColumn("NET_SU1", "実行;数量", 50, {}, ",0.####"),
            listColumn("TANI", "単位", 40),
            listColumn("M_TANKA", "見積単価", 70, {}, ",0.##"),
            listColumn("NET_TANKA1", "実行単価", 70, {}, ",0.##"),
            listColumn("TEKIYO", "備考", 150),
            listColumn("M_DATE", "見積日", 80, {}, "yyyy/MM/dd"),
            listColumn("M_NO", "見積No", 60),
            listColumn("KOJI_NAME", "工事名", 200)};
}

// The title a question names a column by.
QString plainTitle(const QString& field)
{
    // A field not in this list is named by the field itself.
    for (const GridColumn& c : designedColumns())
        if (c.field == field)
            return QString(c.title).remove(QLatin1Char(';'));
    return field;
}

// The grid column showing `field`; -1 when none does.
int columnOf(const DataGrid& grid, const QString& field)
{
    // A grid without a model counts as having no columns, so every field gets -1.
    const int count = grid.model() ? grid.model()->columnCount() : 0;
    for (int c = 0; c < count; ++c)
        if (grid.fieldOf(c) == field)
            return c;
    return -1;
}

}  // namespace

TF_komoku_rireki::TF_komoku_rireki(const WindowContext& context, Connection& connection, HistoryTarget target,
                                   QWidget* parent)
    : QDialog(parent), context_(context), connection_(connection), target_(std::move(target)), layout_(context.settings, kForm)
{
    setObjectName(kForm);
    setWindowTitle(QStringLiteral("見積履歴の検索"));
    setModal(true);
    setMinimumSize(184, 100);
    // Tooltips are set only when ShowHint is exactly the string "True".
    const bool hints = context.settings.ShowHint == QLatin1String("True");

    auto* tools = new QToolBar(this);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Each action goes on the toolbar and is also added to the dialog, so its shortcut also works
    // while a search box or the grid has focus.
    const auto command = [&](const char* caption, const char* hint, QList<QKeySequence> keys, auto slot) {
        auto* a = new QAction(QString::fromUtf8(caption), this);
        a->setShortcuts(keys);
        if (hints)
            a->setToolTip(QString::fromUtf8(hint));
        connect(a, &QAction::triggered, this, slot);
        tools->addAction(a);
        addAction(a);
        return a;
    };
    // Both the main Return key and the keypad Enter key copy a cell when used with Ctrl.
    A_CELL = command("セルを転記", "選択しているセルのデータを見積書に貼り付けます。",
                     {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)},
                     &TF_komoku_rireki::copyCell);
    A_ROW = command("行を転記", "選択している行を見積書に貼り付けます。", {QKeySequence(Qt::Key_F5)},
                    &TF_komoku_rireki::copyRow);
    A_OPEN = command("見積書を起動", "選択している行の見積書を起動します。", {QKeySequence(Qt::Key_F7)},
                     &TF_komoku_rireki::openFoundEstimate);
    A_CLOSE = command("閉じる", "この画面を閉じます。", {QKeySequence(Qt::Key_F12)}, &QDialog::reject);

    R_EXACT = new QRadioButton(QStringLiteral("完全一致(&P)"), this);
    R_PARTIAL = new QRadioButton(QStringLiteral("部分一致(&B)"), this);
    R_PARTIAL->setChecked(true);
    B_SEARCH = new QPushButton(QStringLiteral("検索(&F)"), this);
    B_SEARCH->setObjectName(QStringLiteral("B_SEARCH"));
    B_SEARCH->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    // With auto-default off, Enter in a box is left to that box's returnPressed search.
    B_SEARCH->setAutoDefault(false);
    auto* options = new QHBoxLayout;
    options->addWidget(R_EXACT);
    options->addWidget(R_PARTIAL);
    options->addWidget(B_SEARCH);
    options->addStretch(1);

    // The boxes stand above their columns; alignBoxes() places them.
    boxRow_ = new QWidget(this);
    for (const BoxDefinition& definition : kBoxes) {
        auto* edit = new QLineEdit(boxRow_);
        edit->setObjectName(QStringLiteral("E_") + QLatin1String(definition.field));
        if (hints)
            edit->setToolTip(QString::fromUtf8(definition.hint));
        boxes_.emplace_back(QLatin1String(definition.field), edit);
        // Any edit drops the current result, so the grid never shows rows that no longer match the
        // boxes.
        connect(edit, &QLineEdit::textChanged, this, &TF_komoku_rireki::closeResult);
        connect(edit, &QLineEdit::returnPressed, this, &TF_komoku_rireki::search);
    }
    // The row only gets a height; each box's position and width are set by hand in alignBoxes.
    boxRow_->setFixedHeight(boxes_.front().second->sizeHint().height());

    DBGrid = new DataGrid(context.settings, RowColouring::Plain, this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->showDataset(CDS_RIREKI_LIST, layout_.columns(designedColumns()));
    if (hints)
        DBGrid->setToolTip(QStringLiteral("ダブルクリックでセルのデータを見積書に転記します。"));
    // Money cells below zero are drawn red; all other cells keep the default colour.
    DBGrid->rowDelegate().textColor = [this](const QModelIndex& index) {
        const QVariant value = DBGrid->datasetModel()->data(index, DatasetModel::RawValueRole);
        return value.metaType() == QMetaType::fromType<Money>() && value.value<Money>().units() < 0 ? QColor(Qt::red)
                                                                                                 : QColor();
    };
    // Activating a row copies only the current cell; copying the whole row is left to F5.
    connect(DBGrid, &DataGrid::rowActivated, this, &TF_komoku_rireki::copyCell);
    connect(DBGrid, &DataGrid::titleClicked, this, [this](const QString& field) {
        if (!CDS_RIREKI_LIST.isActive())
            return;
        // The clicked column sorts first and M_ID breaks ties, so rows with equal values keep a
        // stable order.
        CDS_RIREKI_LIST.sort({{CDS_RIREKI_LIST.field(field)}, {CDS_RIREKI_LIST.field(QStringLiteral("M_ID"))}});
    });
    QHeaderView* header = DBGrid->horizontalHeader();
    // Resizing or moving a column, or scrolling sideways, changes where columns sit, so the boxes
    // are moved again.
    connect(header, &QHeaderView::sectionResized, this, &TF_komoku_rireki::alignBoxes);
    connect(header, &QHeaderView::sectionMoved, this, &TF_komoku_rireki::alignBoxes);
    connect(DBGrid->horizontalScrollBar(), &QScrollBar::valueChanged, this, &TF_komoku_rireki::alignBoxes);

    auto* status = new QStatusBar(this);
    panels_[0] = new QLabel(status);
    panels_[0]->setMinimumWidth(80);
    panels_[1] = new QLabel(QStringLiteral("セルを転記 ［Ctrl+Enter］　　行を転記 ［F5］　　見積書を起動 ［F7］　　閉じる ［ESC］"),
                            status);
    status->addWidget(panels_[0]);
    status->addWidget(panels_[1], 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(tools);
    layout->addLayout(options);
    layout->addWidget(boxRow_);
    layout->addWidget(DBGrid, 1);
    layout->addWidget(status);

    // Exact match enables the number boxes and partial match disables them, and either choice
    // searches again at once.
    const auto choice = [this](bool exact) {
        for (const BoxDefinition& definition : kBoxes)
            if (definition.number)
                box(QLatin1String(definition.field))->setEnabled(exact);
        search();
    };
    connect(R_EXACT, &QRadioButton::clicked, this, [choice] { choice(true); });
    connect(R_PARTIAL, &QRadioButton::clicked, this, [choice] { choice(false); });
    connect(B_SEARCH, &QPushButton::clicked, this, &TF_komoku_rireki::search);
    // Partial match is checked at start, so the number boxes begin disabled to agree with it.
    for (const BoxDefinition& definition : kBoxes)
        if (definition.number)
            box(QLatin1String(definition.field))->setEnabled(false);

    const SettingsStore& store = context.store;
    // Without saved values the dialog is placed at 35, 400 with a size of 960 by 320.
    move(store.windowInt(kForm, QStringLiteral("Left"), 35), store.windowInt(kForm, QStringLiteral("Top"), 400));
    resize(store.windowInt(kForm, QStringLiteral("Width"), 960), store.windowInt(kForm, QStringLiteral("Height"), 320));
    if (!layout_.restored())
        DBGrid->fitColumn(QStringLiteral("TEKIYO"), 1);
    // The dialog opens with the grid disabled and "0 件" until the first search.
    closeResult();
}

TF_komoku_rireki::~TF_komoku_rireki() = default;

QLineEdit* TF_komoku_rireki::box(const QString& field) const
{
    for (const auto& [name, edit] : boxes_)
        if (name == field)
            return edit;
    return nullptr;
}

QString TF_komoku_rireki::statusText(int panel) const
{
    return panels_[panel]->text();
}

void TF_komoku_rireki::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Column positions only settle once the dialog is shown, so the boxes are realigned on every
    // show.
    alignBoxes();
    // Only the first show searches, so reopening keeps the boxes and result as they were.
    if (shownOnce_)
        return;
    shownOnce_ = true;
    search();
    // When nothing was found, focus goes to the 項目 box with the cursor after its text, ready for
    // typing.
    if (!CDS_RIREKI_LIST.isActive() || CDS_RIREKI_LIST.rowCount() == 0) {
        QLineEdit* name = box(QStringLiteral("KOMOKU_NAME"));
        name->setFocus();
        name->end(false);
    }
}

void TF_komoku_rireki::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    alignBoxes();
}

void TF_komoku_rireki::done(int result)
{
    // Placement is saved on every close, whether accepted or rejected. Store errors are ignored,
    // and the grid layout is saved either way.
    SettingsStore& store = context_.store;
    try {
        store.writeWindowValue(kForm, QStringLiteral("Top"), y());
        store.writeWindowValue(kForm, QStringLiteral("Left"), x());
        store.writeWindowValue(kForm, QStringLiteral("Width"), width());
        store.writeWindowValue(kForm, QStringLiteral("Height"), height());
    } catch (const Error&) {
        // The placement is a convenience.
    }
    layout_.save(*DBGrid);
    QDialog::done(result);
}

std::pair<QRect, QRect> TF_komoku_rireki::boxAndColumn(const QString& field) const
{
    QLineEdit* edit = box(field);
    const int column = columnOf(*DBGrid, field);
    const QRect boxRect(edit->mapTo(this, QPoint(0, 0)), edit->size());
    // The rectangle's left edge and width describe the column. Its height of 1 is only a
    // placeholder.
    const QPoint left = DBGrid->viewport()->mapTo(this, QPoint(DBGrid->columnViewportPosition(column), 0));
    return {boxRect, QRect(left, QSize(DBGrid->columnWidth(column), 1))};
}

void TF_komoku_rireki::alignBoxes()
{
    for (const auto& [field, edit] : boxes_) {
        const int column = columnOf(*DBGrid, field);
        // A box whose column is hidden, or not in the grid at all, is hidden with it.
        if (column < 0 || DBGrid->isColumnHidden(column)) {
            edit->hide();
            continue;
        }
        // The column's left edge is mapped from the grid viewport to the dialog and then to the
        // box row, so horizontal scrolling carries the boxes with their columns.
        const QPoint left = boxRow_->mapFrom(
            this, DBGrid->viewport()->mapTo(this, QPoint(DBGrid->columnViewportPosition(column), 0)));
        edit->setGeometry(left.x(), 0, DBGrid->columnWidth(column), boxRow_->height());
        edit->show();
    }
}

void TF_komoku_rireki::closeResult()
{
    CDS_RIREKI_LIST.close();
    DBGrid->setEnabled(false);
    panels_[0]->setText(QStringLiteral("0 件"));
}

void TF_komoku_rireki::search()
{
    // The result is closed first, so an early return or a failed load leaves an empty, disabled
    // grid.
    closeResult();
    ItemHistorySearch s;
    s.exact = R_EXACT->isChecked();
    s.KOMOKU_NAME = box(QStringLiteral("KOMOKU_NAME"))->text();
    s.SHIYO = box(QStringLiteral("SHIYO"))->text();
    s.TANI = box(QStringLiteral("TANI"))->text();
    s.TEKIYO = box(QStringLiteral("TEKIYO"))->text();
    s.M_SU = box(QStringLiteral("M_SU"))->text();
    s.NET_SU1 = box(QStringLiteral("NET_SU1"))->text();
    s.M_TANKA = box(QStringLiteral("M_TANKA"))->text();
    s.NET_TANKA1 = box(QStringLiteral("NET_TANKA1"))->text();
    // When the boxes do not make a searchable query, the closed result stands.
    if (!s.searchable())
        return;
    try {
        // The wait cursor lasts only as long as the load.
        WaitCursor wait;
        Transaction transaction(connection_);
        loadItemHistory(CDS_RIREKI_LIST, transaction, s);
        transaction.commit();
    } catch (const Error& error) {
        CDS_RIREKI_LIST.close();
        context_.prompter.message(MessageKind::Error, error.message());
        return;
    }
    DBGrid->setEnabled(true);
    // The last row becomes current; with no rows this sets -1 and resultUsable() stays false.
    CDS_RIREKI_LIST.setCurrentRow(CDS_RIREKI_LIST.rowCount() - 1);
    // The count uses Japanese grouping, so 1234 rows show as "1,234 件".
    panels_[0]->setText(QLocale(QLocale::Japanese, QLocale::Japan).toString(CDS_RIREKI_LIST.rowCount())
                        + QStringLiteral(" 件"));
    DBGrid->setFocus();
}

bool TF_komoku_rireki::resultUsable() const
{
    // The grid must have focus, so Ctrl+Enter or F5 pressed in a search box does not copy
    // anything.
    return CDS_RIREKI_LIST.isActive() && CDS_RIREKI_LIST.rowCount() > 0 && CDS_RIREKI_LIST.currentRow() >= 0
        && DBGrid->hasFocus();
}

QString TF_komoku_rireki::shownText(const QString& field, const QVariant& value) const
{
    // Money values are formatted with the designed column's display format, so the comparison and
    // the question use the same text style. Other values use their plain string form.
    if (value.metaType() != QMetaType::fromType<Money>())
        return value.toString();
    for (const GridColumn& c : designedColumns())
        if (c.field == field)
            return formatMoney(value.value<Money>(), c.displayFormat);
    return value.toString();
}

void TF_komoku_rireki::copyCell()
{
    if (!resultUsable())
        return;
    const QString field = DBGrid->fieldOf(DBGrid->currentIndex().column());
    if (field.isEmpty() || isEstimateColumn(field))
        return;
    // The editor's cursor is moved into the field's column first, so currentValue and write act on
    // that cell.
    target_.moveTo(field);
    const QVariant found = CDS_RIREKI_LIST.value(field);
    const QVariant current = target_.currentValue(field);
    const QString currentText = shownText(field, current);
    const QString foundText = shownText(field, found);
    // The question is only asked when the editor already holds a different, non-empty value. An
    // empty or equal value is written straight away.
    if (!currentText.isEmpty() && currentText != foundText) {
        const QString question = QStringLiteral("見積書の　") + plainTitle(field)
            + QStringLiteral("　を上書きしてよろしいですか？\n\n現在の値：　") + currentText
            + QStringLiteral("\n新しい値：　") + foundText;
        // A set ask hook answers the question instead of the prompter; a negative answer writes
        // nothing.
        if (!(ask ? ask(question) : context_.prompter.confirm(question)))
            return;
    }
    target_.write({{field, found}});
}

void TF_komoku_rireki::copyRow()
{
    if (!resultUsable())
        return;
    std::vector<std::pair<QString, QVariant>> values;
    // Every column in the grid's layout is copied, in layout order, except the estimate columns.
    for (const GridColumn& c : DBGrid->columnLayout())
        if (!isEstimateColumn(c.field))
            values.emplace_back(c.field, CDS_RIREKI_LIST.value(c.field));
    target_.write(values);
    // Copying a row closes the dialog, while copying a cell keeps it open.
    accept();
}

void TF_komoku_rireki::openFoundEstimate()
{
    // Unlike the copy commands, this needs neither grid focus nor the rowCount check, only a
    // current row.
    if (!CDS_RIREKI_LIST.isActive() || CDS_RIREKI_LIST.currentRow() < 0)
        return;
    // M_ID and M_SUB_ID are read from the dataset, even though neither is a grid column.
    target_.openEstimate(CDS_RIREKI_LIST.value(QStringLiteral("M_ID")).toString(),
                         CDS_RIREKI_LIST.value(QStringLiteral("M_SUB_ID")).toString());
}

}  // namespace molvik
