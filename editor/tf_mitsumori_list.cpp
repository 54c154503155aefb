/*
 * Lists estimates to pick from, narrowed by a date range and a customer name typed above the grid.
 * A change in the boxes, each show and a header click all reload through load(). load() builds a
 * query from the excluded id, the boxes and the sort clause, and closes the list when no query is
 * given. A customer name is narrowed again on the client with a row filter. The current row goes
 * to standOnMId when it is found, otherwise to the last row. F4 in a box opens the calendar or the
 * customer list.
 */
#include "editor/tf_mitsumori_list.h"

#include "common/error.h"
#include "common/prompter.h"
#include "db/dm_db_lookup.h"
#include "estimate/model/mitsumori_list.h"
#include "kit/ui/data_grid.h"
#include "kit/ui/tf_calendar.h"
#include "masters/ui/list_columns.h"
#include "masters/ui/tf_cust_list.h"
#include "settings/settings_record.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace molvik {

TF_mitsumori_list::TF_mitsumori_list(const WindowContext& context, Connection& connection, ZipDatabase zip, TDM_db_lookup& lookup,
                                     QWidget* parent)
    : PickListFrame(context, QStringLiteral("F_mitsumori_list"), QSize(862, 200), parent),
      connection_(connection),
      lookup_(lookup),
      zip_(std::move(zip))
{
    setWindowTitle(QStringLiteral("見積書リスト"));
    resize(862, 420);
    const bool hints = context.settings.ShowHint == QLatin1String("True");
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 4, 4, 4);
    const auto box = [&](const char* name, const char* hint) {
        auto* edit = new QLineEdit(bar);
        edit->setObjectName(QLatin1String(name));
        // Every box accepts at most 10 characters.
        edit->setMaxLength(10);
        if (hints)
            edit->setToolTip(QString::fromUtf8(hint));
        edit->installEventFilter(this);
        return edit;
    };
    const auto aid = [&](QLineEdit* edit, auto run) {
        auto* button = new QPushButton(QStringLiteral("…"), bar);
        button->setObjectName(QStringLiteral("B_") + edit->objectName());
        // No-focus buttons are skipped by Tab and by the arrow-key moves between boxes.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoDefault(false);
        button->setFixedWidth(24);
        connect(button, &QPushButton::clicked, this, run);
        return button;
    };
    E_S_DATE = box("E_S_DATE", "日付を入力します。");
    E_E_DATE = box("E_E_DATE", "日付を入力します。");
    E_CUST_NAME = box("E_CUST_NAME", "顧客名を入力します。");
    // The date boxes accept only digits and '/'.
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9/]*")), this);
    E_S_DATE->setValidator(digits);
    E_E_DATE->setValidator(digits);
    row->addWidget(new QLabel(QStringLiteral("見積日"), bar));
    row->addWidget(E_S_DATE);
    row->addWidget(aid(E_S_DATE, [this] { chooseDate(E_S_DATE, QStringLiteral("開始日")); }));
    row->addWidget(new QLabel(QStringLiteral("～"), bar));
    row->addWidget(E_E_DATE);
    row->addWidget(aid(E_E_DATE, [this] { chooseDate(E_E_DATE, QStringLiteral("終了日")); }));
    row->addSpacing(16);
    row->addWidget(new QLabel(QStringLiteral("顧客名"), bar));
    row->addWidget(E_CUST_NAME, 1);
    row->addWidget(aid(E_CUST_NAME, [this] { chooseCustomer(); }));
    addAboveGrid(bar);

    setUpGrid(CDS_MITSUMORI_LIST,
              {listColumn("M_NO", "見積No", 60, Qt::AlignCenter),
               listColumn("M_DATE", "見積日", 80, Qt::AlignCenter, "yyyy/MM/dd"),
               listColumn("CUST_NAME", "顧客名", 140), listColumn("M_SAKI", "見積先", 120),
               listColumn("KOJI_NAME", "工事名", 200), listColumn("TANTO_NAME", "担当者", 80, Qt::AlignCenter),
               listColumn("M_KEI", "見積金額", 80, {}, ",0"), listColumn("M_BIKOU", "メモ", 110)},
              QStringLiteral("M_BIKOU"), QStringLiteral("M_ID"));
    if (hints)
        grid()->setToolTip(QStringLiteral("ダブルクリックで選択している見積書を表示します。"));

    // Customer edits always reload. Date edits reload only while this window is the active window.
    connect(E_CUST_NAME, &QLineEdit::textChanged, this, &TF_mitsumori_list::load);
    for (QLineEdit* date : {E_S_DATE, E_E_DATE})
        connect(date, &QLineEdit::textChanged, this, [this] {
            if (isActiveWindow())
                load();
        });
}

TF_mitsumori_list::~TF_mitsumori_list() = default;

QString TF_mitsumori_list::chosenValue(const QString& field) const
{
    // With no open list or no current row, this gives an empty string.
    return CDS_MITSUMORI_LIST.isActive() && CDS_MITSUMORI_LIST.currentRow() >= 0
        ? CDS_MITSUMORI_LIST.value(field).toString()
        : QString();
}

void TF_mitsumori_list::load()
{
    const std::optional<PickListQuery> query =
        mitsumoriPickListQuery({excludedMId, E_S_DATE->text(), E_E_DATE->text(), E_CUST_NAME->text(), sortClause()});
    // When there is no query, the list is closed and the count updated, so the grid shows nothing.
    if (!query) {
        CDS_MITSUMORI_LIST.close();
        updateCount();
        return;
    }
    try {
        Transaction transaction(connection_);
        CDS_MITSUMORI_LIST.open(transaction, query->sql, query->params);
        transaction.commit();
    } catch (const Error& error) {
        context().prompter.message(MessageKind::Error, error.message());
        return;
    }
    // The server narrowed by bytes; the decoded name decides.
    if (query->customer) {
        const int field = CDS_MITSUMORI_LIST.field(QStringLiteral("CUST_NAME"));
        CDS_MITSUMORI_LIST.setFilter(
            [field, customer = *query->customer](const RowView& row) { return customer.accepts(row.value(field)); });
    }
    // The row for standOnMId is current when it is set and found; otherwise the last row, or -1
    // when there are none.
    if (standOnMId.isEmpty() || !CDS_MITSUMORI_LIST.locate(QStringLiteral("M_ID"), standOnMId))
        CDS_MITSUMORI_LIST.setCurrentRow(CDS_MITSUMORI_LIST.rowCount() - 1);
    // With fewer than two rows the vertical scroll bar is always hidden.
    grid()->setVerticalScrollBarPolicy(CDS_MITSUMORI_LIST.rowCount() >= 2 ? Qt::ScrollBarAsNeeded
                                                                           : Qt::ScrollBarAlwaysOff);
    updateCount();
}

void TF_mitsumori_list::showEvent(QShowEvent* event)
{
    // Each show starts ascending again. The sort column comes from the SortOrder setting: M.M_ID
    // when the clause is "M_ID", otherwise M.M_NO.
    descending_ = false;
    sortColumn_ = mitsumoriListSortClause(context().settings.SortOrder) == QLatin1String("M_ID")
        ? QStringLiteral("M.M_ID")
        : QStringLiteral("M.M_NO");
    load();
    PickListFrame::showEvent(event);
    grid()->setFocus();
}

void TF_mitsumori_list::sortBy(const QString& clickedField)
{
    // 担当者 sorts by G.GYOSYA_NAME_KANA; every other clicked field sorts by its own column with the
    // "M." prefix.
    sortColumn_ = clickedField == QLatin1String("TANTO_NAME") ? QStringLiteral("G.GYOSYA_NAME_KANA")
                                                               : QStringLiteral("M.") + clickedField;
    // The clicked column takes the present direction; the next click the other.
    load();
    descending_ = !descending_;
}

bool TF_mitsumori_list::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* box = qobject_cast<QLineEdit*>(watched);
        const int key = static_cast<QKeyEvent*>(event)->key();
        // F4 is consumed: in the customer box it opens the customer list, and in a date box the
        // calendar captioned 開始日 or 終了日.
        if (box && key == Qt::Key_F4) {
            if (box == E_CUST_NAME)
                chooseCustomer();
            else
                chooseDate(box, box == E_S_DATE ? QStringLiteral("開始日") : QStringLiteral("終了日"));
            return true;
        }
        if (box && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down)) {
            focusNextChild();
            return true;
        }
        if (box && key == Qt::Key_Up) {
            focusPreviousChild();
            return true;
        }
    }
    // Keys on the grid, and events that are not key presses, go to the base frame.
    return PickListFrame::eventFilter(watched, event);
}

void TF_mitsumori_list::chooseDate(QLineEdit* box, const QString& caption)
{
    // After the calendar closes, focus returns to the box with the cursor after its text.
    TF_calendar::chooseInto(*box, context().store, caption);
    box->setFocus();
    box->end(false);
}

void TF_mitsumori_list::chooseCustomer()
{
    // The list gets a callback that refreshes the lookup's CDS_T_CUSTMOR through this window's
    // connection.
    TF_cust_list list(context(), connection_, zip_, [this] { lookup_.refresh(connection_, lookup_.CDS_T_CUSTMOR); }, this);
    // When loadAt fails, the list is never shown and focus is left where it was.
    if (!list.loadAt(E_CUST_NAME->text()))
        return;
    list.exec();
    // Only a chosen row replaces the name, and the new text reloads the list through textChanged.
    if (list.chosen())
        E_CUST_NAME->setText(list.dataset().value(QStringLiteral("CUST_NAME")).toString());
    E_CUST_NAME->setFocus();
    E_CUST_NAME->end(false);
}

}  // namespace molvik
