/*
 * Provides an address search list over the postal-code dictionary, built on PickListFrame with the
 * CDS_Q_ZIP dataset as its grid source. search gathers the four condition edits, opens CDS_Q_ZIP
 * from the SQL built for them, then applies the same conditions as a client-side row filter. It
 * retries once on a reconnected database after a failure. No match shows a message, one match is
 * chosen at once, and several are listed in the grid. Each showing clears the conditions and
 * closes the dataset. chosenCode and chosenRow read the current row afterwards.
 */
#include "postal/ui/tf_zip.h"

#include "common/prompter.h"
#include "kit/ui/data_grid.h"
#include "kit/ui/field_keys.h"
#include "kit/ui/wait_cursor.h"
#include "kit/ui/windows_color.h"
#include "settings/settings_record.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>

#include <algorithm>

namespace molvik {

namespace {

constexpr int kWidth = 467;
constexpr int kMinimumHeight = 250;
// Pause before reconnecting after a failed search, in milliseconds.
constexpr int kReconnectWaitMs = 500;

}  // namespace

TF_zip::TF_zip(const WindowContext& context, ZipDatabase zip, QWidget* parent)
    : PickListFrame(context, QStringLiteral("F_zip"), QSize(kWidth, kMinimumHeight), parent),
      E_ZIPCODE(new QLineEdit),
      E_TODOUHUKEN(new QLineEdit),
      E_SIKUTYOUSON(new QLineEdit),
      E_TYOUIKI(new QLineEdit),
      B_SEARCH(new QPushButton(QStringLiteral("検索(&E)"))),
      B_CLEAR(new QPushButton(QStringLiteral("条件クリア(&C)"))),
      zip_(std::move(zip))
{
    setWindowTitle(QStringLiteral("住所検索"));
    setMinimumWidth(kWidth);
    setMaximumWidth(kWidth);
    // Opens 300 high, above the 250 minimum.
    resize(kWidth, 300);

    auto* conditions = new QWidget;
    auto* layout = new QGridLayout(conditions);
    // Each condition takes two grid columns, caption then edit, so column 0 uses layout columns
    // 0–1 and column 1 uses 2–3; the buttons sit in column 4.
    const auto place = [&](int row, int column, const QString& caption, QLineEdit* edit) {
        auto* label = new QLabel(caption);
        label->setBuddy(edit);
        layout->addWidget(label, row, column * 2);
        layout->addWidget(edit, row, column * 2 + 1);
    };
    place(0, 0, QStringLiteral("〒"), E_ZIPCODE);
    place(0, 1, QStringLiteral("都道府県"), E_TODOUHUKEN);
    place(1, 0, QStringLiteral("市区町村"), E_SIKUTYOUSON);
    place(1, 1, QStringLiteral("町域"), E_TYOUIKI);
    layout->addWidget(B_SEARCH, 0, 4);
    layout->addWidget(B_CLEAR, 1, 4);
    addAboveGrid(conditions);
    E_ZIPCODE->setAttribute(Qt::WA_InputMethodEnabled, false);
    E_ZIPCODE->setInputMethodHints(Qt::ImhPreferLatin | Qt::ImhPreferNumbers);
    setTabOrder(E_ZIPCODE, E_TODOUHUKEN);
    setTabOrder(E_TODOUHUKEN, E_SIKUTYOUSON);
    setTabOrder(E_SIKUTYOUSON, E_TYOUIKI);
    setTabOrder(E_TYOUIKI, B_SEARCH);
    setTabOrder(B_SEARCH, B_CLEAR);
    // Tab leaves the conditions and buttons for the list.
    setTabOrder(B_CLEAR, grid());

    if (isTrue(context.settings.ShowHint)) {
        E_ZIPCODE->setToolTip(QStringLiteral("検索する郵便番号を ***-**** の形式で入力します。"));
        E_TODOUHUKEN->setToolTip(QStringLiteral("検索する都道府県を入力します。"));
        E_SIKUTYOUSON->setToolTip(QStringLiteral("検索する市区町村を入力します。"));
        E_TYOUIKI->setToolTip(QStringLiteral("検索する町域を入力します。"));
        B_SEARCH->setToolTip(QStringLiteral("住所を検索します。"));
        B_CLEAR->setToolTip(QStringLiteral("検索条件をクリアします。"));
        grid()->setToolTip(QStringLiteral("行ダブルクリックで書き込みます。"));
    }
    // Enter, Up and Down move between the conditions; the grid keeps its own keys.
    auto* keys = new FieldKeys(this, fromWindowsColor(context.settings.EnterColor));
    // The grid is left out so its own keys choose rows.
    for (QWidget* control : std::initializer_list<QWidget*>{E_ZIPCODE, E_TODOUHUKEN, E_SIKUTYOUSON, E_TYOUIKI, B_SEARCH,
                                                            B_CLEAR})
        keys->watch(control);

    const auto column = [](const char* field, const char* title, int width) {
        GridColumn c;
        c.field = QLatin1String(field);
        c.title = QString::fromUtf8(title);
        c.width = width;
        return c;
    };
    // 63 pixels as designed, wider where the font needs it to show a whole code.
    GridColumn code = column("ZIPCODE", "〒", std::max(63, fontMetrics().horizontalAdvance(QStringLiteral("000-0000")) + 12));
    code.alignment = Qt::AlignCenter;
    setUpGrid(CDS_Q_ZIP,
              {code, column("TODOUHUKEN", "都道府県", 65), column("SIKUTYOUSON", "市区町村", 116),
               column("TYOUIKI", "町域", 188)},
              QStringLiteral("TYOUIKI"), QStringLiteral("ZIPCODE"));
    // No scroll bar while the list is empty; search turns it on once rows are listed.
    grid()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    connect(B_SEARCH, &QPushButton::clicked, this, &TF_zip::search);
    connect(B_CLEAR, &QPushButton::clicked, this, &TF_zip::clearConditions);
}

TF_zip::~TF_zip()
{
    CDS_Q_ZIP.close();
}

QString TF_zip::chosenCode() const
{
    // Empty when no search is open or nothing matched.
    return CDS_Q_ZIP.isActive() && CDS_Q_ZIP.rowCount() > 0 ? CDS_Q_ZIP.value(QStringLiteral("ZIPCODE")).toString()
                                                            : QString();
}

ZipRow TF_zip::chosenRow() const
{
    // A default ZipRow when there is no current row.
    if (!CDS_Q_ZIP.isActive() || CDS_Q_ZIP.rowCount() == 0)
        return {};
    const auto text = [this](const char* field) { return CDS_Q_ZIP.value(QLatin1String(field)).toString(); };
    return {text("ZIPCODE"), text("TODOUHUKEN"), text("SIKUTYOUSON"), text("TYOUIKI")};
}

void TF_zip::showEvent(QShowEvent* event)
{
    PickListFrame::showEvent(event);
    // Every showing starts with empty conditions and no rows, so a window shown again does not
    // keep the previous search.
    for (QLineEdit* edit : {E_ZIPCODE, E_TODOUHUKEN, E_SIKUTYOUSON, E_TYOUIKI})
        edit->clear();
    CDS_Q_ZIP.close();
    updateCount();
    E_ZIPCODE->setFocus();
}

void TF_zip::openSearch(const ZipSearchQuery& query, const ZipConditions& conditions)
{
    // The query runs inside its own transaction, committed once the rows are read.
    Transaction transaction(zip_.connection);
    // The previous search's filter is dropped before the rows are reopened.
    if (CDS_Q_ZIP.isActive())
        CDS_Q_ZIP.clearFilter();
    CDS_Q_ZIP.open(transaction, query.sql, query.params);
    transaction.commit();
    // Column indexes are looked up once, so the filter reads fields by position for each row.
    const int code = CDS_Q_ZIP.field(QStringLiteral("ZIPCODE"));
    const int prefecture = CDS_Q_ZIP.field(QStringLiteral("TODOUHUKEN"));
    const int city = CDS_Q_ZIP.field(QStringLiteral("SIKUTYOUSON"));
    const int town = CDS_Q_ZIP.field(QStringLiteral("TYOUIKI"));
    // The lambda copies the conditions and indexes, so the filter outlives this call and the
    // caller's conditions.
    CDS_Q_ZIP.setFilter([=](const RowView& row) {
        return conditions.matches(row.value(code).toString(), row.value(prefecture).toString(),
                                  row.value(city).toString(), row.value(town).toString());
    });
}

void TF_zip::search()
{
    const ZipConditions conditions{E_ZIPCODE->text(), E_TODOUHUKEN->text(), E_SIKUTYOUSON->text(), E_TYOUIKI->text()};
    // With all four conditions empty, nothing is searched.
    if (conditions.isEmpty()) {
        context().prompter.message(MessageKind::Information, QStringLiteral("検索条件を指定してください"));
        return;
    }
    try {
        const WaitCursor wait;
        // Built once and reused by the retry.
        const ZipSearchQuery query = zipSearchQuery(conditions);
        try {
            openSearch(query, conditions);
        } catch (const Error&) {
            // The connection may have been lost (a server restart): once more on a new one.
            if (zip_.reconnect) {
                // When no reconnect function is set, the retry runs on the same connection without
                // waiting.
                QThread::msleep(kReconnectWaitMs);
                zip_.reconnect();
            }
            // A second failure escapes to the outer handler.
            openSearch(query, conditions);
        }
    } catch (const Error& e) {
        // After a failure the list is emptied and its count refreshed before the error is shown.
        CDS_Q_ZIP.close();
        updateCount();
        context().prompter.message(MessageKind::Error, e.message());
        return;
    }
    const int rows = CDS_Q_ZIP.rowCount();
    if (rows == 0) {
        updateCount();
        context().prompter.message(MessageKind::Information, QStringLiteral("ありません"));
        return;
    }
    if (rows == 1) {
        CDS_Q_ZIP.setCurrentRow(0);
        // A single match is handed to choose() without showing the list.
        choose();
        return;
    }
    // With several matches the first row is current and the grid takes focus, so Enter chooses it.
    CDS_Q_ZIP.setCurrentRow(0);
    updateCount();
    grid()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grid()->setFocus();
}

void TF_zip::clearConditions()
{
    CDS_Q_ZIP.close();
    updateCount();
    grid()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (QLineEdit* edit : {E_ZIPCODE, E_TODOUHUKEN, E_SIKUTYOUSON, E_TYOUIKI})
        edit->clear();
    E_ZIPCODE->setFocus();
}

}  // namespace molvik
