/*
 * Shows and edits the estimate's header row on the cover page. Each editor is registered in
 * fields_ under the header column it shows. Most text fields write to the row on every keystroke,
 * while the date and the employee code write only when editing finishes, after parsing or lookup.
 * showHeader copies the row back into the editors whenever the dataset signals a row change or a
 * reset. The filling_ flag stops the change signals fired by that copy from writing back.
 * showCompany fills the captions and the company block from the company values and picks which
 * total column is shown. F4 on the date, customer and employee fields opens their pickers.
 */
#include "editor/cover_page.h"

#include "masters/ui/tf_cust_list.h"
#include "masters/ui/tf_syain_list.h"

#include "common/prompter.h"
#include "settings/settings_record.h"
#include "common/date_text.h"
#include "common/display_format.h"
#include "common/error.h"
#include "common/money.h"
#include "kit/ui/field_keys.h"
#include "kit/ui/tf_calendar.h"
#include "kit/ui/windows_color.h"
#include "kit/ui/title_label.h"
#include "db/dm_db_lookup.h"
#include "estimate/model/computed_values.h"
#include "estimate/model/fields.h"
#include "estimate/model/mitsumori_module.h"
#include "masters/company.h"
#include "masters/ui/tf_cust_list.h"
#include "masters/ui/tf_syain_list.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace molvik {
namespace {

// This is the format handed to formatMoney for the read-only total box.
const QString kCoverTotalFormat = QStringLiteral("\\,0-");
// Names the property that records the header column on each line edit made by text().
const char kFieldProperty[] = "headerField";

// Turns a header value into the text an editor shows, which is also the text typed input is
// compared with. Null shows as empty, Money as its own text, and dates and date-times as
// yyyy/MM/dd with the time dropped.
QString textOf(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.metaType() == QMetaType::fromType<Money>())
        return value.value<Money>().toString();
    if (value.metaType().id() == QMetaType::QDateTime || value.metaType().id() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("yyyy/MM/dd"));
    return value.toString();
}

// A cleared field is stored as null rather than as an empty string.
QVariant entryValue(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// Calling setText moves the cursor to the end, so text that has not changed is left alone to keep
// the user's cursor and selection.
void setTextKeepingCursor(QLineEdit* edit, const QString& text)
{
    if (edit->text() != text)
        edit->setText(text);
}

}  // namespace

// header_ refers to the working set's header dataset. Every read and write goes through its
// current row.
CoverPage::CoverPage(const MitsumoriSubContext& context, QWidget* parent)
    : QWidget(parent), context_(context), header_(context.module.workingSet.CDS_MITSUMORI)
{
    setObjectName(QStringLiteral("P_HYOSHI"));
    const TitleColors colors = TitleColors::of(context_.window.settings);

    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    // Each caption is registered in captions_ so that showCompany can retitle it later.
    const auto caption = [&](const QString& name, const QString& textValue) {
        auto* label = new TitleLabel(textValue, colors, this);
        label->setMinimumWidth(90);
        captions_.insert(name, label);
        return label;
    };
    const auto pickButton = [&](const QString& name, const QString& hint) {
        auto* b = new QPushButton(QStringLiteral("…"), this);
        b->setObjectName(QStringLiteral("B_") + name);
        b->setToolTip(hint);
        // Pick buttons take no focus, so Enter, Up and Down move between the input fields only.
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedWidth(28);
        buttons_.insert(name, b);
        return b;
    };
    int row = 0;
    // Each call fills one grid row: the caption goes in column 0, and the editor, with its button
    // beside it if any, goes in column 1.
    const auto place = [&](const QString& name, const QString& label, QWidget* editor, QWidget* button = nullptr) {
        grid->addWidget(caption(name, label), row, 0);
        if (button) {
            auto* line = new QHBoxLayout;
            line->setSpacing(2);
            line->addWidget(editor, 1);
            line->addWidget(button);
            grid->addLayout(line, row, 1);
        } else {
            grid->addWidget(editor, row, 1);
        }
        ++row;
    };

    place(QStringLiteral("M_NO"), QStringLiteral("No."), text(QStringLiteral("M_NO"), QStringLiteral("見積Noを入力します。")));
    // The date field is made by text() but gets no per-keystroke write. Its value reaches the row
    // only through dateEntered or chooseDate.
    QLineEdit* date = text(QStringLiteral("M_DATE"), QStringLiteral("見積日を入力します。　[F4]キーでカレンダーを表示します。"));
    auto* dateButton = pickButton(QStringLiteral("M_DATE"), date->toolTip());
    connect(static_cast<QPushButton*>(dateButton), &QPushButton::clicked, this, &CoverPage::chooseDate);
    place(QStringLiteral("M_DATE"), QStringLiteral("見積日"), date, dateButton);
    QLineEdit* customer = text(QStringLiteral("CUST_NAME"), QStringLiteral("顧客名を入力します。　[F4]キーでリストを表示します。"));
    auto* customerButton = pickButton(QStringLiteral("CUST_NAME"), customer->toolTip());
    connect(static_cast<QPushButton*>(customerButton), &QPushButton::clicked, this, &CoverPage::chooseCustomer);
    place(QStringLiteral("CUST_NAME"), QStringLiteral("顧客名"), customer, customerButton);

    auto* keisyo = new QComboBox(this);
    keisyo->setObjectName(QStringLiteral("KEISYO"));
    keisyo->setEditable(true);
    keisyo->addItems({QStringLiteral("様"), QStringLiteral("御中")});
    keisyo->setToolTip(QStringLiteral("敬称を入力します。"));
    // editTextChanged also fires when showHeader sets the edit text, hence the filling_ check.
    connect(keisyo, &QComboBox::editTextChanged, this, [this](const QString& value) {
        if (!filling_)
            write(QStringLiteral("KEISYO"), entryValue(value));
    });
    fields_.insert(QStringLiteral("KEISYO"), keisyo);
    place(QStringLiteral("KEISYO"), QStringLiteral("敬称"), keisyo);

    place(QStringLiteral("M_SAKI"), QStringLiteral("見積先"), text(QStringLiteral("M_SAKI"), QStringLiteral("見積先を入力します。")));
    place(QStringLiteral("KOJI_NAME"), QStringLiteral("工事名"), text(QStringLiteral("KOJI_NAME"), QStringLiteral("工事名を入力します。")));

    auto* address = new QLineEdit(this);
    address->setObjectName(QStringLiteral("ADDRESS"));
    // The address is shown only, filled from the header's ADDRESS column by showHeader.
    address->setReadOnly(true);
    address->setFocusPolicy(Qt::NoFocus);
    fields_.insert(QStringLiteral("ADDRESS"), address);
    place(QStringLiteral("ADDRESS"), QStringLiteral("住所"), address,
          pickButton(QStringLiteral("ADDRESS"), QStringLiteral("顧客の住所を入力します。")));

    // total_ is not in fields_, so showHeader fills it on its own and FieldKeys does not watch it.
    total_ = new QLineEdit(this);
    total_->setObjectName(QStringLiteral("TOTAL"));
    total_->setReadOnly(true);
    total_->setFocusPolicy(Qt::NoFocus);
    place(QStringLiteral("TOTAL"), QStringLiteral("金額"), total_);
    totalCaption_ = captions_.value(QStringLiteral("TOTAL"));

    // These rows start without captions; showCompany titles them from the company values.
    for (const char* name : {"YUKOKIGEN", "NONYU_KIJITSU", "NONYU_BASYO", "PAY_JOKEN"})
        place(QLatin1String(name), QString(), text(QLatin1String(name), QString()));
    for (int i = 1; i <= 6; ++i) {
        const QString name = QStringLiteral("M_BIKOU%1").arg(i);
        place(name, QString(), text(name, QString()));
    }
    place(QStringLiteral("M_TITLE"), QStringLiteral("表題"), text(QStringLiteral("M_TITLE"), QString()));

    // This field shows the code from TANTO_CD, while writes go to TANTO_ID.
    QLineEdit* person = text(QStringLiteral("TANTO_ID"), QStringLiteral("担当者のコード番号を入力します。　[F4]キーでリストを表示します。"));
    person->setMaximumWidth(80);
    auto* personName = new QLineEdit(this);
    personName->setObjectName(QStringLiteral("TANTO_NAME"));
    personName->setReadOnly(true);
    personName->setFocusPolicy(Qt::NoFocus);
    fields_.insert(QStringLiteral("TANTO_NAME"), personName);
    auto* personLine = new QWidget(this);
    auto* personLayout = new QHBoxLayout(personLine);
    personLayout->setContentsMargins(0, 0, 0, 0);
    personLayout->setSpacing(2);
    personLayout->addWidget(person);
    auto* personButton = pickButton(QStringLiteral("TANTO_ID"), person->toolTip());
    connect(static_cast<QPushButton*>(personButton), &QPushButton::clicked, this, &CoverPage::chooseEmployee);
    personLayout->addWidget(personButton);
    personLayout->addWidget(personName, 1);
    place(QStringLiteral("TANTO_ID"), QStringLiteral("担当者"), personLine);

    auto* rounding = new QComboBox(this);
    rounding->setObjectName(QStringLiteral("TAX_KUBUN"));
    rounding->addItems({QStringLiteral("四捨五入"), QStringLiteral("切捨て"), QStringLiteral("切上げ")});
    rounding->setToolTip(QStringLiteral("消費税の端数処理の方法を選択します。"));
    // activated fires only on a user's choice, not on showHeader's setCurrentIndex, so this
    // handler needs no filling_ check.
    connect(rounding, &QComboBox::activated, this, [this, rounding] {
        write(QStringLiteral("TAX_KUBUN"), rounding->currentText());
    });
    fields_.insert(QStringLiteral("TAX_KUBUN"), rounding);
    place(QStringLiteral("TAX_KUBUN"), QStringLiteral("端数処理"), rounding);

    auto* memo = new QPlainTextEdit(this);
    memo->setObjectName(QStringLiteral("M_BIKOU"));
    memo->setToolTip(QStringLiteral("メモ欄です。"));
    memo->setMaximumHeight(80);
    // textChanged also fires on the setPlainText in showHeader, hence the filling_ check.
    connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] {
        if (!filling_)
            write(QStringLiteral("M_BIKOU"), entryValue(memo->toPlainText()));
    });
    fields_.insert(QStringLiteral("M_BIKOU"), memo);
    place(QStringLiteral("M_BIKOU"), QStringLiteral("メモ"), memo);

    // These two fields reach the row only here and through commitTyping, after parsing or lookup.
    connect(date, &QLineEdit::editingFinished, this, &CoverPage::dateEntered);
    connect(person, &QLineEdit::editingFinished, this, &CoverPage::employeeCodeEntered);

    // The own company, as the printed cover shows it.
    auto* companyBox = new QVBoxLayout;
    for (const char* name : {"KAISYA_NAME", "DAIHYOSYA", "YUBIN", "ADDRESS", "TEL", "FAX", "URL", "MAIL", "TOUROKU_NO"}) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("L_KAISYA_") + QLatin1String(name));
        company_.insert(QLatin1String(name), label);
        companyBox->addWidget(label);
    }
    taxNote_ = new QLabel(this);
    taxNote_->setObjectName(QStringLiteral("L_ZEI_STR"));
    companyBox->addSpacing(12);
    companyBox->addWidget(taxNote_);
    companyBox->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(grid, 3);
    layout->addSpacing(24);
    layout->addLayout(companyBox, 2);

    // Any change or reset of the header row shows it again in every editor.
    connect(&header_, &ClientDataset::rowChanged, this, [this] { showHeader(); });
    connect(&header_, &ClientDataset::layoutReset, this, [this] { showHeader(); });

    // Enter, Up and Down between the fields and the focus colour, as in
    // every input window; the page lives inside the editor's window.
    auto* keys = new FieldKeys(parent ? parent->window() : this, fromWindowsColor(context_.window.settings.EnterColor));
    // FieldKeys watches every entry of fields_, the read-only ones included, but not the pick
    // buttons or the total.
    for (QWidget* field : std::as_const(fields_))
        keys->watch(field);
}

QLineEdit* CoverPage::text(const QString& name, const QString& hint)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setToolTip(hint);
    edit->setProperty(kFieldProperty, name);
    // The filter on every text field lets eventFilter catch F4.
    edit->installEventFilter(this);
    // textEdited fires only for user typing, never for setText, so these writes need no filling_
    // check.
    if (name != QLatin1String("M_DATE") && name != QLatin1String("TANTO_ID")) {
        connect(edit, &QLineEdit::textEdited, this, [this, name](const QString& value) {
            write(name, entryValue(value));
            if (name == QLatin1String("KOJI_NAME"))
                emit constructionNameChanged();
        });
    }
    fields_.insert(name, edit);
    return edit;
}

void CoverPage::write(const QString& name, const QVariant& value)
{
    // Without an active header holding a row, nothing is written. The dataset is switched to edit
    // only from Browse; an edit or insert already in progress is kept.
    if (!header_.isActive() || header_.rowCount() == 0)
        return;
    if (header_.state() == DatasetState::Browse)
        header_.edit();
    header_.setValue(name, value);
}

void CoverPage::dateEntered()
{
    auto* date = static_cast<QLineEdit*>(fields_.value(QStringLiteral("M_DATE")));
    // Returning while filling_ is set keeps a focus change during showHeader from writing the row.
    if (filling_ || !header_.isActive() || header_.rowCount() == 0)
        return;
    // Text equal to the stored value returns without touching the row, so leaving an unchanged
    // field does not put the dataset into edit.
    if (date->text() == textOf(header_.value(QStringLiteral("M_DATE"))))
        return;
    try {
        const QVariant value = CHK_STRTODATE(date->text());
        // An empty entry parses to null and clears the date. Any other date is stored as a
        // date-time at midnight.
        write(QStringLiteral("M_DATE"), value.isNull() ? value : QVariant(QDateTime(value.toDate(), QTime(0, 0))));
    } catch (const Error& e) {
        // On a parse error the row keeps its date. Because the field has the focus again,
        // showHeader leaves the typed text in place for correction.
        context_.window.prompter.message(MessageKind::Error, e.message());
        date->setFocus();
    }
    showHeader();
}

void CoverPage::employeeCodeEntered()
{
    auto* code = static_cast<QLineEdit*>(fields_.value(QStringLiteral("TANTO_ID")));
    if (filling_ || !header_.isActive() || header_.rowCount() == 0)
        return;
    // The trimmed code is compared with the stored code, so unchanged text, or only added spaces,
    // writes nothing.
    if (code->text().trimmed() == textOf(header_.value(QStringLiteral("TANTO_CD"))))
        return;
    // TANTO_ID is written from the lookup of the typed code in the employee table. The next line
    // reads TANTO_CD back from the row.
    write(QStringLiteral("TANTO_ID"), employeeIdOfCode(context_.lookup.CDS_T_SYAIN, code->text()));
    // The field shows the code as stored: upper case, or empty when unknown.
    setTextKeepingCursor(code, textOf(header_.value(QStringLiteral("TANTO_CD"))));
    showHeader();
}

// Runs both editingFinished handlers directly, so text still being typed in the date or code field
// reaches the row. Each handler returns early when nothing changed.
void CoverPage::commitTyping()
{
    dateEntered();
    employeeCodeEntered();
}

void CoverPage::chooseDate()
{
    if (!header_.isActive() || header_.rowCount() == 0)
        return;
    // The calendar opens on the stored date. Cancelling it changes nothing.
    const std::optional<QDate> chosen = TF_calendar::choose(context_.window.store, this, QStringLiteral("見積日"),
                                                            header_.value(QStringLiteral("M_DATE")).toDate());
    if (chosen) {
        write(QStringLiteral("M_DATE"), QDateTime(*chosen, QTime(0, 0)));
        showHeader();
    }
}

void CoverPage::chooseCustomer()
{
    if (!header_.isActive() || header_.rowCount() == 0)
        return;
    TDM_db_lookup& lookup = context_.lookup;
    Connection& connection = context_.connection;
    // The list's refresh callback reloads the customer table of the shared lookup.
    TF_cust_list list(
        context_.window, connection, context_.zip,
        [&lookup, &connection] { lookup.refresh(connection, lookup.CDS_T_CUSTMOR); }, this);
    // The list opens positioned on the current customer name. If loading fails, no dialog is
    // shown.
    if (!list.loadAt(textOf(header_.value(QStringLiteral("CUST_NAME")))))
        return;
    list.exec();
    if (!list.chosen())
        return;
    // The estimate keeps its own copy; CUST_ID stays as it is.
    static const char* const kCopied[] = {"CUST_NAME", "KEISYO",   "YUBIN",    "ADDRESS1", "ADDRESS2",
                                          "ADDRESS3",  "ADDRESS4", "ADDRESS5", "TEL",      "FAX"};
    // Each copied column is overwritten with the chosen customer's value, an empty one included.
    for (const char* name : kCopied)
        write(QLatin1String(name), list.chosenValue(QLatin1String(name)));
    showHeader();
    // After a pick, focus moves past the customer name as Enter would.
    focusNextField(QStringLiteral("CUST_NAME"));
}

void CoverPage::chooseEmployee()
{
    if (!header_.isActive() || header_.rowCount() == 0)
        return;
    TDM_db_lookup& lookup = context_.lookup;
    Connection& connection = context_.connection;
    TF_syain_list list(
        context_.window, connection, context_.zip,
        [&lookup, &connection] { lookup.refresh(connection, lookup.CDS_T_SYAIN); }, this);
    if (!list.load())
        return;
    // The list opens on the employee currently stored in TANTO_ID.
    list.moveToId(textOf(header_.value(QStringLiteral("TANTO_ID"))));
    list.exec();
    if (!list.chosen())
        return;
    // Only the id is written; the showHeader that follows shows the matching code and name.
    write(QStringLiteral("TANTO_ID"), list.chosenId());
    showHeader();
}

// As Enter in the field does.
void CoverPage::focusNextField(const QString& name)
{
    // An unknown name finds no widget, and nothing happens.
    if (QWidget* field = fields_.value(name)) {
        field->setFocus();
        // The synthetic Return press reaches the field and the key handling that watches it, just
        // as a typed Enter does.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(field, &enter);
    }
}

void CoverPage::showHeader()
{
    // Besides blocking re-entry from the change signals it causes, this guard skips all work while
    // there is no header row.
    if (filling_ || !header_.isActive() || header_.rowCount() == 0)
        return;
    filling_ = true;
    for (auto it = fields_.cbegin(); it != fields_.cend(); ++it) {
        const QString& name = it.key();
        QString value;
        // The employee field shows the code rather than the stored id.
        if (name == QLatin1String("TANTO_ID"))
            value = textOf(header_.value(QStringLiteral("TANTO_CD")));
        else if (header_.fieldIndex(name) >= 0)
            value = textOf(header_.value(name));
        if (auto* edit = qobject_cast<QLineEdit*>(it.value())) {
            // A focused line edit keeps what is being typed. ADDRESS and TANTO_NAME are always
            // refreshed.
            if (!edit->hasFocus() || name == QLatin1String("ADDRESS") || name == QLatin1String("TANTO_NAME"))
                setTextKeepingCursor(edit, value);
        } else if (auto* combo = qobject_cast<QComboBox*>(it.value())) {
            if (combo->isEditable()) {
                if (combo->currentText() != value)
                    combo->setEditText(value);
            } else {
                // Text that matches no item gives index -1, so the combo shows no item.
                combo->setCurrentIndex(combo->findText(value));
            }
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(it.value())) {
            if (memo->toPlainText() != value)
                memo->setPlainText(value);
        }
    }
    // The column depends on the last showCompany call. Before any call it is the total without
    // tax, M_KEI.
    const QVariant total = header_.value(totalWithTax_ ? QStringLiteral("M_KEI_KOMI") : QStringLiteral("M_KEI"));
    total_->setText(formatMoney(moneyOf(total), kCoverTotalFormat));
    filling_ = false;
}

void CoverPage::showCompany(bool totalWithTax)
{
    // The flag is kept for every later showHeader, including the one at the end of this method.
    totalWithTax_ = totalWithTax;
    const MitsumoriWorkingSet& ws = context_.module.workingSet;
    const auto company = [&](const char* column) { return ws.companyValue(QLatin1String(column)).toString(); };
    const auto titled = [&](const char* name, const QString& text, const QString& hint) {
        if (QLabel* label = captions_.value(QLatin1String(name)))
            label->setText(text);
        if (QWidget* edit = fields_.value(QLatin1String(name)))
            edit->setToolTip(hint);
    };
    // Each of the four rows takes its caption from the company's matching _STR value, and its hint
    // is that caption followed by を入力します。.
    for (const auto& [name, caption] : {std::pair{"YUKOKIGEN", "YUKOKIGEN_STR"}, std::pair{"NONYU_KIJITSU", "NONYU_KIJITSU_STR"},
                                        std::pair{"NONYU_BASYO", "NONYU_BASYO_STR"}, std::pair{"PAY_JOKEN", "PAY_JOKEN_STR"}})
        titled(name, company(caption), company(caption) + QStringLiteral("を入力します。"));
    const QString remarks = company("M_BIKOU_STR");
    static const char* const kFullWidthDigits[] = {"１", "２", "３", "４", "５", "６"};
    // Only M_BIKOU1 gets a caption. All six get a numbered hint, so the third reads the remarks
    // caption, then （３）を入力します。.
    for (int i = 1; i <= 6; ++i) {
        const QString name = QStringLiteral("M_BIKOU%1").arg(i);
        titled(name.toLatin1().constData(), i == 1 ? remarks : QString(),
               remarks + QStringLiteral("（") + QString::fromUtf8(kFullWidthDigits[i - 1]) + QStringLiteral("）を入力します。"));
    }

    company_.value(QStringLiteral("KAISYA_NAME"))->setText(company("KAISYA_NAME"));
    company_.value(QStringLiteral("DAIHYOSYA"))->setText(company("DAIHYOSYA"));
    company_.value(QStringLiteral("YUBIN"))->setText(QStringLiteral("〒") + company("YUBIN"));
    company_.value(QStringLiteral("ADDRESS"))->setText(company("ADDRESS"));
    company_.value(QStringLiteral("TEL"))->setText(QStringLiteral("TEL ") + company("TEL"));
    company_.value(QStringLiteral("FAX"))->setText(QStringLiteral("FAX ") + company("FAX"));
    company_.value(QStringLiteral("URL"))->setText(QStringLiteral("URL ") + company("URL"));
    company_.value(QStringLiteral("MAIL"))->setText(QStringLiteral("E-mail ") + company("MAIL"));
    const QString registration = companyRegistrationNumber(context_.lookup.CDS_T_KAISYA);
    // An empty registration number clears the label instead of showing the prefix alone.
    company_.value(QStringLiteral("TOUROKU_NO"))->setText(registration.isEmpty() ? QString() : QStringLiteral("登録番号 ") + registration);
    taxNote_->setText(company("ZEI_STR"));
    // The tax note is shown only when the cover total excludes tax.
    taxNote_->setVisible(!totalWithTax);
    // Showing the header again puts the total from the newly chosen column into the total box.
    showHeader();
}

void CoverPage::focusCustomerName()
{
    auto* customer = static_cast<QLineEdit*>(fields_.value(QStringLiteral("CUST_NAME")));
    customer->setFocus();
    // The cursor goes to the end of the name so typing continues it.
    customer->setCursorPosition(int(customer->text().size()));
}

bool CoverPage::eventFilter(QObject* watched, QEvent* event)
{
    // Only F4 without Alt or Ctrl opens a picker; Shift+F4 counts as F4.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F4
        && !(static_cast<QKeyEvent*>(event)->modifiers() & (Qt::AltModifier | Qt::ControlModifier))) {
        if (watched == fields_.value(QStringLiteral("M_DATE")))
            chooseDate();
        else if (watched == fields_.value(QStringLiteral("CUST_NAME")))
            chooseCustomer();
        else if (watched == fields_.value(QStringLiteral("TANTO_ID")))
            chooseEmployee();
        // The filter is installed only on fields from text(). F4 is consumed on each of them,
        // including those without a picker.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace molvik
