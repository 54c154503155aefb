/*
 * Collects the estimate search conditions in ten rows, each with a tick box that enables that
 * row's inputs, split between cover fields and line fields. conditions() copies the widgets into
 * an EstimateSearchConditions, which the register builds its search from. Saved conditions are
 * read back at construction and written by saveConditions. execute checks the date range before
 * accepting. Lookup lists open from the "…" buttons or F4, and a typed employee code is resolved
 * to its id and name as it changes. The start-up flag SQL_FLG is stored under the list form's key
 * and written when the dialog is destroyed.
 */
#include "register/ui/tf_mitsumori_sql.h"

#include "common/date_text.h"
#include "common/error.h"
#include "common/prompter.h"
#include "db/dm_db_lookup.h"
#include "kit/ui/field_keys.h"
#include "kit/ui/tf_calendar.h"
#include "kit/ui/windows_color.h"
#include "masters/ui/tf_cust_list.h"
#include "masters/ui/tf_syain_list.h"
#include "masters/ui/tf_word_list.h"
#include "settings/settings_record.h"
#include "settings/settings_store.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace molvik {

const QString TF_mitsumori_sql::kForm = QStringLiteral("F_mitsumori_sql");

namespace {

// Must equal the register's form key, because the register reads SQL_FLG under that key when it
// first loads.
const QString kListForm = QStringLiteral("F_mitsumori");

// japanese turns the input method on; otherwise it is off and Latin input is preferred. The length
// is capped at maxLength.
QLineEdit* input(const char* hint, int maxLength, bool japanese, int width)
{
    auto* box = new QLineEdit;
    box->setToolTip(QString::fromUtf8(hint));
    box->setMaxLength(maxLength);
    box->setAttribute(Qt::WA_InputMethodEnabled, japanese);
    if (!japanese)
        box->setInputMethodHints(Qt::ImhPreferLatin);
    box->setFixedWidth(width);
    return box;
}

// Each condition stores the combo's index as its operator, so the order of the entries is part of
// the saved conditions.
QComboBox* operators(const QStringList& entries)
{
    auto* list = new QComboBox;
    list->addItems(entries);
    list->setToolTip(QStringLiteral("条件の適用方法を選択します。"));
    return list;
}

// Sets the Base role, which is the background of line edits and combo boxes.
void paintBase(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, color);
    widget->setPalette(palette);
}

// end(false) moves the caret to the end without selecting the text.
void caretToEnd(QLineEdit* box)
{
    box->setFocus();
    box->end(false);
}

}  // namespace

TF_mitsumori_sql::TF_mitsumori_sql(const WindowContext& context, Connection& connection, ZipDatabase zip, TDM_db_lookup& lookup,
                                   QWidget* parent)
    : QDialog(parent), context_(context), connection_(connection), lookup_(lookup), zip_(std::move(zip))
{
    setObjectName(QStringLiteral("F_mitsumori_sql"));
    setWindowTitle(QStringLiteral("見積書抽出条件"));
    // The widgets must exist before the flag, the default dates and the saved conditions are put
    // into them.
    build();
    CheckSQL->setChecked(isTrue(context_.store.windowValue(kListForm, QStringLiteral("SQL_FLG")).toString()));
    const QDate today = QDate::currentDate();
    // The default period runs from the first to the last day of the current month; for a 30-day
    // month that is day 01 to day 30. Saved dates replace it in loadSaved.
    E_S_DATE->setText(QDate(today.year(), today.month(), 1).toString(QStringLiteral("yyyy/MM/dd")));
    E_E_DATE->setText(QDate(today.year(), today.month(), today.daysInMonth()).toString(QStringLiteral("yyyy/MM/dd")));
    loadSaved();
}

TF_mitsumori_sql::~TF_mitsumori_sql()
{
    // Destructors must not throw, so a store error is swallowed here.
    try {
        context_.store.writeWindowValue(kListForm, QStringLiteral("SQL_FLG"),
                                        CheckSQL->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
    } catch (const Error&) {
        // Nothing to tell at this point: the setting keeps its old value.
    }
}

void TF_mitsumori_sql::build()
{
    auto* column = new QVBoxLayout(this);
    column->addWidget(new QLabel(QStringLiteral("表示する見積書を絞り込む条件を指定してください。")));

    const auto check = [](const char* caption) {
        auto* box = new QCheckBox(QString::fromUtf8(caption));
        box->setToolTip(QStringLiteral("使用する条件を選択します。"));
        return box;
    };
    // The "…" button takes no focus, so Tab skips it, and it shares the tool tip of its box.
    const auto aidButton = [this](QLineEdit* box) {
        auto* button = new QToolButton;
        button->setText(QStringLiteral("…"));
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolTip(box->toolTip());
        connect(button, &QToolButton::clicked, this, [this, box] { runAid(box); });
        return button;
    };

    CheckBox7 = check("見積No");
    CheckBox3 = check("見積日");
    CheckBox2 = check("顧客名");
    CheckBox1 = check("見積先");
    CheckBox4 = check("工事名");
    CheckBox5 = check("担当者");
    CheckBox6 = check("メモ");
    CheckBox9 = check("項目");
    CheckBox10 = check("規格・摘要");
    CheckBox11 = check("備考");
    E_M_NO = input("見積Noを入力します。", 10, false, 110);
    E_S_DATE = input("見積日を入力します。", 10, false, 90);
    E_E_DATE = input("見積日を入力します。", 10, false, 90);
    E_CUST_NAME = input("顧客名を入力します。", 10, true, 200);
    E_M_SAKI = input("見積先を入力します。", 40, true, 300);
    E_KOJI_NAME = input("工事名を入力します。", 40, true, 300);
    E_TANTO_CD = input("担当のコード番号を入力します。", 10, false, 90);
    E_TANTO_NAME = new QLineEdit;
    E_TANTO_NAME->setReadOnly(true);
    E_TANTO_NAME->setFocusPolicy(Qt::NoFocus);
    E_TANTO_NAME->setFixedWidth(150);
    E_BIKOU = input("メモを入力します。", 40, true, 300);
    E_KOMOKU_NAME = input("項目を入力します。", 10, true, 200);
    E_SHIYO = input("規格・摘要を入力します。", 10, true, 200);
    E_TEKIYO = input("備考を入力します。", 10, true, 200);
    const QStringList textOps = kSearchTextOperators;
    CB7 = operators(textOps);
    CB2 = operators(textOps);
    CB1 = operators(textOps);
    CB4 = operators(textOps);
    CB5 = operators(kSearchTantoOperators);
    CB6 = operators(textOps);
    CB9 = operators(textOps);
    CB10 = operators(textOps);
    CB11 = operators(textOps);

    // Only digits and slashes can be typed into the dates; whether they form a date is checked in
    // execute.
    const auto dateOnly = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9/]*")), this);
    E_S_DATE->setValidator(dateOnly);
    E_E_DATE->setValidator(dateOnly);

    auto* header = new QGroupBox(QStringLiteral(" 表紙 "));
    auto* headerGrid = new QGridLayout(header);
    auto* lines = new QGroupBox(QStringLiteral(" 内訳 "));
    auto* linesGrid = new QGridLayout(lines);
    // The lambda captures the row's index rather than a reference, because rows_ may reallocate as
    // later rows are added. A row's controls are its inputs and then its operator; the date row
    // has none.
    const auto addRow = [this](QGridLayout* grid, QCheckBox* box, std::vector<QWidget*> inputs,
                               QComboBox* op) {
        const int r = grid->rowCount();
        grid->addWidget(box, r, 0);
        auto* line = new QHBoxLayout;
        for (QWidget* w : inputs)
            line->addWidget(w);
        line->addStretch(1);
        grid->addLayout(line, r, 1);
        Row row{box, inputs};
        if (op) {
            grid->addWidget(op, r, 2);
            row.controls.push_back(op);
        }
        rows_.push_back(row);
        connect(box, &QCheckBox::toggled, this, [this, index = rows_.size() - 1](bool on) {
            setTicked(rows_[index], on);
        });
    };
    auto* dateTo = new QLabel(QStringLiteral("～"));
    addRow(headerGrid, CheckBox7, {E_M_NO}, CB7);
    addRow(headerGrid, CheckBox3, {E_S_DATE, aidButton(E_S_DATE), dateTo, E_E_DATE, aidButton(E_E_DATE)}, nullptr);
    addRow(headerGrid, CheckBox2, {E_CUST_NAME, aidButton(E_CUST_NAME)}, CB2);
    addRow(headerGrid, CheckBox1, {E_M_SAKI}, CB1);
    addRow(headerGrid, CheckBox4, {E_KOJI_NAME}, CB4);
    addRow(headerGrid, CheckBox5, {E_TANTO_CD, aidButton(E_TANTO_CD), E_TANTO_NAME}, CB5);
    addRow(headerGrid, CheckBox6, {E_BIKOU}, CB6);
    addRow(linesGrid, CheckBox9, {E_KOMOKU_NAME, aidButton(E_KOMOKU_NAME)}, CB9);
    addRow(linesGrid, CheckBox10, {E_SHIYO, aidButton(E_SHIYO)}, CB10);
    addRow(linesGrid, CheckBox11, {E_TEKIYO, aidButton(E_TEKIYO)}, CB11);
    column->addWidget(header);
    column->addWidget(lines);

    CheckSQL = new QCheckBox(QStringLiteral("起動時に表示(&I)"));
    CheckSQL->setToolTip(QStringLiteral("起動時にこの条件を表示するか選択します。"));
    executeButton = new QPushButton(QStringLiteral("抽出実行(&E)"));
    executeButton->setToolTip(QStringLiteral("設定した条件で抽出を実行します。"));
    cancelButton = new QPushButton(QStringLiteral("キャンセル"));
    cancelButton->setToolTip(QStringLiteral("キャンセルして画面を閉じます。"));
    saveButton = new QPushButton(QStringLiteral("条件保存(&S)"));
    saveButton->setToolTip(QStringLiteral("条件を保存して次回から利用します。"));
    // No button is auto-default, so pressing Enter in a field presses no button.
    for (QPushButton* button : {executeButton, cancelButton, saveButton})
        button->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CheckSQL);
    buttons->addStretch(1);
    buttons->addWidget(saveButton);
    buttons->addWidget(executeButton);
    buttons->addWidget(cancelButton);
    column->addLayout(buttons);

    connect(executeButton, &QPushButton::clicked, this, &TF_mitsumori_sql::execute);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(saveButton, &QPushButton::clicked, this, &TF_mitsumori_sql::saveConditions);
    connect(new QShortcut(Qt::Key_F8, this), &QShortcut::activated, this, &TF_mitsumori_sql::execute);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this), &QShortcut::activated, this,
            &TF_mitsumori_sql::saveConditions);

    // textChanged also fires on setText, so codes set by the employee list or by upper-casing are
    // looked up too.
    connect(E_TANTO_CD, &QLineEdit::textChanged, this, &TF_mitsumori_sql::tantoCodeChanged);
    connect(E_TANTO_CD, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Codes are upper-case as typed.
        const QString upper = text.toUpper();
        // Only user edits are upper-cased; the cursor is put back because setText moves it to the
        // end.
        if (upper != text) {
            const int at = E_TANTO_CD->cursorPosition();
            E_TANTO_CD->setText(upper);
            E_TANTO_CD->setCursorPosition(at);
        }
    });
    paintBase(E_TANTO_NAME, fromWindowsColor(context_.settings.ReadOnlyColor));
    // Every row starts unticked, with its controls disabled.
    for (const Row& row : rows_)
        setTicked(row, false);

    keys_ = new FieldKeys(this, fromWindowsColor(context_.settings.EnterColor));
    keys_->watchAllControls();
    // Seen before the field keys: F4 and the Enter of an unknown code.
    for (QLineEdit* box : {E_M_NO, E_S_DATE, E_E_DATE, E_CUST_NAME, E_M_SAKI, E_KOJI_NAME, E_TANTO_CD, E_BIKOU,
                           E_KOMOKU_NAME, E_SHIYO, E_TEKIYO})
        box->installEventFilter(this);
}

// Enables or disables a row's controls and paints them with the Base colour or the button face.
// The employee name box gets the read-only colour only while its row is ticked.
void TF_mitsumori_sql::setTicked(const Row& row, bool ticked)
{
    const QColor face = palette().color(QPalette::Button);
    for (QWidget* control : row.controls) {
        control->setEnabled(ticked);
        if (qobject_cast<QLineEdit*>(control) || qobject_cast<QComboBox*>(control))
            paintBase(control, ticked ? palette().color(QPalette::Base) : face);
    }
    if (row.check == CheckBox5)
        paintBase(E_TANTO_NAME, ticked ? fromWindowsColor(context_.settings.ReadOnlyColor) : face);
    // Focus only moves when the dialog is the active window, so ticking during build or loadSaved
    // does not move it.
    if (ticked && isActiveWindow() && !row.controls.empty())
        row.controls.front()->setFocus();
}

void TF_mitsumori_sql::loadSaved()
{
    // saved starts as the dialog's current values, then readSavedSearch fills it from the store.
    EstimateSearchConditions saved = conditions();
    readSavedSearch(context_.store, saved);
    const struct {
        QCheckBox* check;
        QLineEdit* box;
        QComboBox* op;
        const SearchTextRow& row;
    } texts[] = {
        {CheckBox7, E_M_NO, CB7, saved.M_NO},          {CheckBox2, E_CUST_NAME, CB2, saved.CUST_NAME},
        {CheckBox1, E_M_SAKI, CB1, saved.M_SAKI},      {CheckBox4, E_KOJI_NAME, CB4, saved.KOJI_NAME},
        {CheckBox5, E_TANTO_CD, CB5, saved.TANTO},     {CheckBox6, E_BIKOU, CB6, saved.M_BIKOU},
        {CheckBox9, E_KOMOKU_NAME, CB9, saved.KOMOKU_NAME}, {CheckBox10, E_SHIYO, CB10, saved.SHIYO},
        {CheckBox11, E_TEKIYO, CB11, saved.TEKIYO},
    };
    for (const auto& t : texts) {
        if (!t.row.used)
            continue;
        // Ticking fires toggled, which enables the row before its text and operator are set.
        t.check->setChecked(true);
        // For the employee row, setting the code runs the lookup, so tantoId_ and the name follow.
        t.box->setText(t.row.text);
        t.op->setCurrentIndex(t.row.op);
    }
    if (saved.dateUsed) {
        CheckBox3->setChecked(true);
        E_S_DATE->setText(saved.startDate);
        E_E_DATE->setText(saved.endDate);
    }
}

// The dates are copied even when the date row is unticked; dateUsed tells the reader whether they
// count.
EstimateSearchConditions TF_mitsumori_sql::conditions() const
{
    const auto row = [](QCheckBox* check, QLineEdit* box, QComboBox* op) {
        return SearchTextRow{check->isChecked(), box->text(), op->currentIndex()};
    };
    EstimateSearchConditions c;
    c.M_NO = row(CheckBox7, E_M_NO, CB7);
    c.CUST_NAME = row(CheckBox2, E_CUST_NAME, CB2);
    c.M_SAKI = row(CheckBox1, E_M_SAKI, CB1);
    c.KOJI_NAME = row(CheckBox4, E_KOJI_NAME, CB4);
    c.TANTO = row(CheckBox5, E_TANTO_CD, CB5);
    // tantoId_ is empty when the typed code matched no employee.
    c.tantoId = tantoId_;
    c.M_BIKOU = row(CheckBox6, E_BIKOU, CB6);
    c.dateUsed = CheckBox3->isChecked();
    c.startDate = E_S_DATE->text();
    c.endDate = E_E_DATE->text();
    c.KOMOKU_NAME = row(CheckBox9, E_KOMOKU_NAME, CB9);
    c.SHIYO = row(CheckBox10, E_SHIYO, CB10);
    c.TEKIYO = row(CheckBox11, E_TEKIYO, CB11);
    return c;
}

void TF_mitsumori_sql::showEvent(QShowEvent* event)
{
    // Reset on every showing, so closing or cancelling leaves confirmed() false.
    confirmed_ = false;
    QDialog::showEvent(event);
}

void TF_mitsumori_sql::execute()
{
    // The dates are only checked when the date row is ticked. The start date is reported first
    // when both are wrong, and equal dates pass.
    if (CheckBox3->isChecked()) {
        const std::optional<QDate> start = parseShortDate(E_S_DATE->text());
        const std::optional<QDate> end = parseShortDate(E_E_DATE->text());
        QLineEdit* wrong = !start ? E_S_DATE : !end ? E_E_DATE : nullptr;
        if (wrong) {
            context_.prompter.message(MessageKind::Warning, kSearchDateMessage);
            wrong->setFocus();
            return;
        }
        if (*end < *start) {
            context_.prompter.message(MessageKind::Warning, kSearchPeriodMessage);
            E_S_DATE->setFocus();
            return;
        }
    }
    confirmed_ = true;
    accept();
}

// A failed save is reported and the dialog stays open.
void TF_mitsumori_sql::saveConditions()
{
    try {
        saveSearch(context_.store, conditions());
    } catch (const Error& e) {
        context_.prompter.message(MessageKind::Error, e.message());
    }
}

void TF_mitsumori_sql::tantoCodeChanged()
{
    // Cleared first, so an unknown or empty code leaves no id and no name.
    tantoId_.clear();
    E_TANTO_NAME->clear();
    const ClientDataset& employees = lookup_.CDS_T_SYAIN;
    // Matches the trimmed, upper-cased code exactly against GYOSYA_CD; the first matching row
    // wins.
    const QString code = E_TANTO_CD->text().trimmed().toUpper();
    if (code.isEmpty() || !employees.isActive())
        return;
    const int codeField = employees.field(QStringLiteral("GYOSYA_CD"));
    for (const RowId row : employees.rowIds()) {
        if (employees.valueOf(row, codeField).toString() == code) {
            tantoId_ = employees.valueOf(row, employees.field(QStringLiteral("GYOSYA_ID"))).toString();
            E_TANTO_NAME->setText(employees.valueOf(row, employees.field(QStringLiteral("GYOSYA_NAME_S"))).toString());
            return;
        }
    }
}

bool TF_mitsumori_sql::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* box = qobject_cast<QLineEdit*>(watched);
        const auto* key = static_cast<QKeyEvent*>(event);
        // The result of runAid is returned, so F4 in a box without an aid is passed on.
        if (box && key->key() == Qt::Key_F4 && key->modifiers() == Qt::NoModifier)
            return runAid(box);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter on a non-empty code that matched no employee opens the employee list instead of
        // moving on, and the key is consumed.
        if (box == E_TANTO_CD && enter && !E_TANTO_CD->text().isEmpty() && tantoId_.isEmpty()) {
            chooseEmployee();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TF_mitsumori_sql::runAid(QLineEdit* box)
{
    // A box in an unticked row is disabled and opens nothing.
    if (!box->isEnabled())
        return false;
    if (box == E_S_DATE || box == E_E_DATE) {
        TF_calendar::chooseInto(*box, context_.store, QStringLiteral("見積日"));
    } else if (box == E_CUST_NAME) {
        chooseCustomer();
    } else if (box == E_TANTO_CD) {
        chooseEmployee();
    } else if (box == E_KOMOKU_NAME || box == E_SHIYO || box == E_TEKIYO) {
        chooseWord(box);
    } else {
        return false;
    }
    // After any aid the caret goes to the end of the box.
    caretToEnd(box);
    return true;
}

void TF_mitsumori_sql::chooseCustomer()
{
    TDM_db_lookup& lookup = lookup_;
    Connection& connection = connection_;
    // The callback reloads the customer master in the shared lookup, using the same connection.
    TF_cust_list list(context_, connection, zip_,
                      [&lookup, &connection] { lookup.refresh(connection, lookup.CDS_T_CUSTMOR); }, this);
    // When loadAt fails, the list is not shown.
    if (!list.loadAt(E_CUST_NAME->text()))
        return;
    list.exec();
    if (list.chosen())
        E_CUST_NAME->setText(list.chosenValue(QStringLiteral("CUST_NAME")).toString());
}

void TF_mitsumori_sql::chooseEmployee()
{
    TDM_db_lookup& lookup = lookup_;
    Connection& connection = connection_;
    TF_syain_list list(context_, connection, zip_,
                       [&lookup, &connection] { lookup.refresh(connection, lookup.CDS_T_SYAIN); }, this);
    // On the employee of the typed code, else among the codes that start with it.
    if (!list.load(tantoId_.isEmpty() ? E_TANTO_CD->text().trimmed() : QString()))
        return;
    // With a known id, the full list is loaded unfiltered and the cursor is put on that employee.
    if (!tantoId_.isEmpty())
        list.moveToId(tantoId_);
    list.exec();
    if (list.chosen())
        E_TANTO_CD->setText(list.chosenValue(QStringLiteral("GYOSYA_CD")).toString());
    caretToEnd(E_TANTO_CD);
}

void TF_mitsumori_sql::chooseWord(QLineEdit* box)
{
    // The kind follows the box, and E_TEKIYO takes the last branch.
    const WordListKind kind = box == E_KOMOKU_NAME ? WordListKind::Komoku
                              : box == E_SHIYO     ? WordListKind::Shiyo
                                                   : WordListKind::Tekiyo;
    TF_word_list list(kind, context_, connection_, this);
    // The list opens positioned on the box's current text.
    list.moveToWord(box->text());
    list.exec();
    if (list.chosen())
        box->setText(list.chosenWord());
}

}  // namespace molvik
