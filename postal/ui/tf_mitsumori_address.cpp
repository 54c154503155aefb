/*
 * Lets the user edit the postal code, the five address parts, TEL and FAX of an estimate header,
 * with one line edit per header field. Each user edit is written straight into the header dataset,
 * switching it to edit mode first. A postal code that was typed is looked up once it is left by
 * key, focus loss or closing; one chosen through the address search is looked up at once. Either
 * way the header is filled and the edits are refreshed from it. Closing posts the header and stays
 * open if posting fails.
 */
#include "postal/ui/tf_mitsumori_address.h"

#include "common/prompter.h"
#include "db/dataset.h"
#include "kit/ui/field_keys.h"
#include "kit/ui/windows_color.h"
#include "postal/ui/address_aid.h"
#include "settings/settings_record.h"
#include "settings/settings_store.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace molvik {

// Also the key under which the window position is stored and read back.
const QString TF_mitsumori_address::kForm = QStringLiteral("F_mitsumori_address");

namespace {

// One row of the form: the header field name, the row caption, the tooltip, and whether the input
// method is switched off.
struct FieldDesign {
    const char* name;
    const char* caption;
    const char* hint;
    bool latin;   // typed with the input method off
};

// The form rows appear in this order; the names double as header field names and, prefixed with
// "E_", as object names.
const FieldDesign kFields[] = {
    {"YUBIN", "〒", "住所の郵便番号を入力します。　[F4]キーで住所検索フォームを表示します。", true},
    {"ADDRESS1", "都道府県", "住所の都道府県を入力します。", false},
    {"ADDRESS2", "市区町村", "住所の市区町村を入力します。", false},
    {"ADDRESS3", "町域", "住所の町域を入力します。", false},
    {"ADDRESS4", "番地", "住所の番地を入力します。", true},
    {"ADDRESS5", "ビル名等", "住所のビル名等を入力します。", false},
    {"TEL", "TEL", "電話番号を入力します。", true},
    {"FAX", "FAX", "FAX番号を入力します。", true},
};

const QString kYubin = QStringLiteral("YUBIN");

}  // namespace

TF_mitsumori_address::TF_mitsumori_address(const WindowContext& context, ClientDataset& header, ZipDatabase zip,
                                           QWidget* parent)
    : QDialog(parent), context_(context), header_(header), zip_(std::move(zip))
{
    setObjectName(kForm);
    setWindowTitle(QStringLiteral("住所入力"));
    const bool hints = isTrue(context.settings.ShowHint);
    auto* form = new QFormLayout(this);
    auto* keys = new FieldKeys(this, fromWindowsColor(context.settings.EnterColor));
    for (const FieldDesign& design : kFields) {
        const QString name = QLatin1String(design.name);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("E_") + name);
        // Latin fields get the input method switched off and a Latin hint, so the postal code,
        // house number and phone numbers are not typed through the input method.
        edit->setAttribute(Qt::WA_InputMethodEnabled, !design.latin);
        if (design.latin)
            edit->setInputMethodHints(Qt::ImhPreferLatin);
        if (hints)
            edit->setToolTip(QString::fromUtf8(design.hint));
        fields_.insert(name, edit);
        keys->watch(edit);
        // textEdited fires only on user edits, not on setText, so refreshing the edits in
        // showRecord neither writes back nor marks the code as typed.
        connect(edit, &QLineEdit::textEdited, this, [this, name](const QString& text) {
            write(name, text);
            if (name == kYubin)
                codeTyped_ = true;
        });
        if (name == kYubin) {
            searchButton_ = new QPushButton(QStringLiteral("…"), this);
            searchButton_->setObjectName(QStringLiteral("B_YUBIN"));
            searchButton_->setFocusPolicy(Qt::NoFocus);
            searchButton_->setFixedWidth(28);
            connect(searchButton_, &QPushButton::clicked, this, &TF_mitsumori_address::searchAddress);
            auto* line = new QHBoxLayout;
            line->addWidget(edit, 1);
            line->addWidget(searchButton_);
            form->addRow(QString::fromUtf8(design.caption), line);
            // Installed after the field keys watch the edit; Qt calls the most recently installed
            // filter first, which lets F4 and the leaving keys be seen here first.
            edit->installEventFilter(this);
            // Covers leaving the postal code by mouse or focus change; the key paths go through
            // eventFilter, and codeTyped_ keeps the lookup to one per typing.
            connect(edit, &QLineEdit::editingFinished, this, [this] {
                if (codeTyped_)
                    fillFromCode();
            });
        } else {
            form->addRow(QString::fromUtf8(design.caption), edit);
        }
    }
    setMinimumWidth(360);
    // Falls back to (120, 120) when no position is stored.
    move(context.store.windowInt(kForm, QStringLiteral("Left"), 120),
         context.store.windowInt(kForm, QStringLiteral("Top"), 120));
    showRecord();
}

TF_mitsumori_address::~TF_mitsumori_address()
{
    try {
        context_.store.writeWindowValue(kForm, QStringLiteral("Top"), y());
        context_.store.writeWindowValue(kForm, QStringLiteral("Left"), x());
    } catch (const Error&) {
        // The position is a convenience; the address is in the header either way.
    }
}

void TF_mitsumori_address::showRecord()
{
    for (auto it = fields_.cbegin(); it != fields_.cend(); ++it) {
        // With no active dataset or no row, every edit shows empty.
        const QVariant value = header_.isActive() && header_.rowCount() > 0 ? header_.value(it.key()) : QVariant();
        // Only changed texts are set, so an unchanged edit keeps its cursor position.
        if (it.value()->text() != value.toString())
            it.value()->setText(value.toString());
    }
}

void TF_mitsumori_address::write(const QString& name, const QString& text)
{
    if (!header_.isActive() || header_.rowCount() == 0)
        return;
    if (header_.state() == DatasetState::Browse)
        header_.edit();
    // An emptied edit stores null rather than an empty string.
    header_.setValue(name, text.isEmpty() ? QVariant() : QVariant(text));
}

// ZIP_SERCH on the header; a database failure is reported and the address
// stays as it was.
void TF_mitsumori_address::fillFromCode()
{
    // Cleared first, so a pending code is looked up at most once even when there is no row to
    // fill.
    codeTyped_ = false;
    if (!header_.isActive() || header_.rowCount() == 0)
        return;
    if (header_.state() == DatasetState::Browse)
        header_.edit();
    fillAddress(context_, header_, zip_.connection);
    // Shows the address parts that the lookup wrote into the header.
    showRecord();
}

void TF_mitsumori_address::searchAddress()
{
    const std::optional<ZipRow> row = chooseAddress(context_, zip_, this);
    if (!row)
        return;
    // The code goes into the header, not the edit; the showRecord inside fillFromCode then shows
    // it together with the filled address.
    write(kYubin, row->code);
    fillFromCode();
    // The first three address parts are filled by the lookup, so focus goes to the house number.
    fields_.value(QStringLiteral("ADDRESS4"))->setFocus();
}

// Runs before the field keys: F4 searches, and the keys that leave 〒 fill
// the address first.
bool TF_mitsumori_address::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == fields_.value(kYubin) && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_F4:
            searchAddress();
            // F4 is consumed so the field keys never see it.
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            if (codeTyped_)
                fillFromCode();
            // The key still goes on to the field keys, which move focus after the address is
            // filled.
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TF_mitsumori_address::done(int result)
{
    // A code typed and not yet left is still looked up before posting.
    if (codeTyped_)
        fillFromCode();
    if (header_.isActive() && (header_.state() == DatasetState::Edit || header_.state() == DatasetState::Insert)) {
        try {
            header_.post();
        } catch (const Error& e) {
            context_.prompter.message(MessageKind::Error, e.message());
            // The dialog stays open when posting fails, so the user can correct the header.
            return;
        }
    }
    QDialog::done(result);
}

}  // namespace molvik
