/*
 * Shows and edits the single own-company record through an EditDialogFrame bound to
 * CompanyRecord's CDS_KAISYA. The constructor builds the form, opens the record, caps text
 * lengths, then starts in New or Modify mode. Saving runs validate() for CompanyRecord's refusal,
 * then fillGeneratedValues(). done() then runs finishSaving(), which hands an edited password to
 * the callback and re-reads the shared company lookup. The password editor is not bound to a
 * field, so eventFilter gives it the focus colour and arrow-key movement that bound editors get
 * from the frame.
 */
#include "masters/ui/tf_kaisya.h"

#include "common/prompter.h"
#include "settings/settings_record.h"
#include "common/error.h"
#include "kit/ui/title_label.h"
#include "kit/ui/windows_color.h"
#include "masters/company.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <vector>

namespace molvik {
namespace {

const QString kTitleHint = QStringLiteral("タイトルを入力します。");
const QString kDefaultHint = QStringLiteral("初期値を入力します。");
const QString kRemarkHint = QStringLiteral("備考を入力します。");
const QString kTransferHint = QStringLiteral("請求書の振込先を入力します。");

// The cover-page fields of a new estimate: the caption column beside the
// default text column.
struct CoverRow {
    // Field name of the caption text, placed in the left column of the estimate group.
    const char* caption;
    // Field name of the default text placed beside that caption.
    const char* value;
};

const CoverRow kCoverRows[] = {
    {"YUKOKIGEN_STR", "YUKOKIGEN"},
    {"NONYU_KIJITSU_STR", "NONYU_KIJITSU"},
    {"NONYU_BASYO_STR", "NONYU_BASYO"},
    {"PAY_JOKEN_STR", "PAY_JOKEN"},
    {"M_BIKOU_STR", "M_BIKOU1"},
};

// Changes only the Base role on a copy of the widget's palette, so every other colour is kept.
void setBase(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, colour);
    widget->setPalette(palette);
}

}  // namespace

// Delegates to the private constructor, which owns a CompanyRecord made on this connection.
TF_kaisya::TF_kaisya(const WindowContext& context, Connection& connection, ClientDataset& companyLookup,
                     std::function<void(const QString&)> setStartPassword, QWidget* parent)
    : TF_kaisya(std::make_unique<CompanyRecord>(connection), context, connection, companyLookup,
                std::move(setStartPassword), parent)
{
}

// The record is made before the frame, which edits it, and outlives it.
TF_kaisya::TF_kaisya(std::unique_ptr<CompanyRecord> company, const WindowContext& context, Connection& connection,
                     ClientDataset& companyLookup, std::function<void(const QString&)> setStartPassword,
                     QWidget* parent)
    : EditDialogFrame(context, company->CDS_KAISYA, connection, CompanyRecord::applyTarget(), parent),
      company_(std::move(company)),
      connection_(connection),
      companyLookup_(companyLookup),
      setStartPassword_(std::move(setStartPassword))
{
    // The object name is the form name the frame's window context goes by.
    setObjectName(QStringLiteral("F_kaisya"));
    setWindowTitle(QStringLiteral("自社情報"));
    // Editors must be bound before the record opens and before limitLengths looks them up by field
    // name.
    layOut();
    company_->open();
    limitLengths();
    // A database without the company row gets one on the first save.
    start(company_->CDS_KAISYA.rowCount() == 0 ? EditMode::New : EditMode::Modify);
    modePanel()->setText(QStringLiteral("編集"));
}

TF_kaisya::~TF_kaisya() = default;

void TF_kaisya::layOut()
{
    // Every caption label shares the title colours taken from the settings.
    const TitleColors colours = TitleColors::of(context().settings);
    std::vector<QWidget*> tabOrder;
    const auto caption = [&](const QString& text) {
        auto* label = new TitleLabel(text, colours, fieldArea());
        label->setMinimumWidth(84);
        return label;
    };
    // Each bound editor is appended to tabOrder as it is made, so creation order becomes tab
    // order.
    const auto edit = [&](const char* field, FieldKind kind = FieldKind::Text, const QString& hint = {}) {
        const QString name = QString::fromLatin1(field);
        auto* editor = new QLineEdit(fieldArea());
        editor->setObjectName(QStringLiteral("DBE_") + name);
        editor->setToolTip(hint);
        bindField(editor, name, kind);
        tabOrder.push_back(editor);
        return editor;
    };

    auto* left = new QGridLayout;
    int row = 0;
    // Adds a caption in column 0 and its field in column 1, then moves to the next row; after
    // three calls row is 3.
    const auto addRow = [&](const QString& text, QWidget* field) {
        left->addWidget(caption(text), row, 0);
        left->addWidget(field, row, 1);
        ++row;
    };
    addRow(QStringLiteral("会社名"), edit("KAISYA_NAME"));
    addRow(QStringLiteral("代表者"), edit("DAIHYOSYA"));
    addRow(QStringLiteral("〒"), edit("YUBIN", FieldKind::Number));
    addRow(QStringLiteral("住所"), edit("ADDRESS"));
    addRow(QStringLiteral("TEL"), edit("TEL", FieldKind::Number));
    addRow(QStringLiteral("FAX"), edit("FAX", FieldKind::Number));
    addRow(QStringLiteral("E-mail"), edit("MAIL"));
    addRow(QStringLiteral("URL"), edit("URL"));
    addRow(QStringLiteral("登録番号"),
           edit("TOUROKU_NO", FieldKind::Code, QStringLiteral("適格請求書の登録番号（T＋13桁）を入力します。")));

    // Made by hand rather than through edit() because it is bound to no record field; it is added
    // to tabOrder separately.
    E_PASSWORD = new QLineEdit(fieldArea());
    E_PASSWORD->setObjectName(QStringLiteral("E_PASSWORD"));
    E_PASSWORD->setEchoMode(QLineEdit::Password);
    // With input methods off, the password is typed as direct key input only.
    E_PASSWORD->setAttribute(Qt::WA_InputMethodEnabled, false);
    E_PASSWORD->installEventFilter(this);
    // Only a real edit sets the flag; the field starts empty and is never filled from the record,
    // so an untouched field is never sent.
    connect(E_PASSWORD, &QLineEdit::textEdited, this, [this] {
        passwordEdited_ = true;
        markModified();
    });
    tabOrder.push_back(E_PASSWORD);
    addRow(QStringLiteral("パスワード"), E_PASSWORD);

    auto* rate = new QHBoxLayout;
    QLineEdit* taxRate = edit("TAX_RITSU", FieldKind::Number);
    taxRate->setAlignment(Qt::AlignRight);
    taxRate->setMaximumWidth(80);
    rate->addWidget(taxRate);
    rate->addWidget(new QLabel(QStringLiteral("％"), fieldArea()));
    rate->addStretch();
    left->addWidget(caption(QStringLiteral("消費税率")), row, 0);
    // row++ here advances row past the rate line because addRow is not used for it.
    left->addLayout(rate, row++, 1);

    auto* rounding = new QComboBox(fieldArea());
    rounding->setObjectName(QStringLiteral("DBCB_TAX_KUBUN"));
    rounding->addItems({QStringLiteral("四捨五入"), QStringLiteral("切捨て"), QStringLiteral("切上げ")});
    // No entry is chosen until the bound TAX_KUBUN value sets one.
    rounding->setCurrentIndex(-1);
    bindField(rounding, QStringLiteral("TAX_KUBUN"));
    tabOrder.push_back(rounding);
    auto* roundingRow = new QHBoxLayout;
    roundingRow->addWidget(rounding);
    roundingRow->addStretch();
    left->addWidget(caption(QStringLiteral("端数処理")), row, 0);
    left->addLayout(roundingRow, row++, 1);

    // One caption spans three rows (row span 3, column span 1) beside the three transfer-text
    // editors.
    left->addWidget(caption(QStringLiteral("振込先")), row, 0, 3, 1);
    for (const char* field : {"FURIKOMISAKI1", "FURIKOMISAKI2", "FURIKOMISAKI3"})
        left->addWidget(edit(field, FieldKind::Text, kTransferHint), row++, 1);
    // Stretching the row after the last field keeps the fields packed at the top.
    left->setRowStretch(row, 1);

    auto* group = new QGroupBox(QStringLiteral(" 見積書・初期設定 "), fieldArea());
    auto* cover = new QGridLayout(group);
    int coverRow = 0;
    // Each cover row puts an editable caption in column 0 and its default text in column 1; only
    // the M_BIKOU1 row takes the remark hint.
    for (const CoverRow& r : kCoverRows) {
        QLineEdit* title = edit(r.caption, FieldKind::Text, kTitleHint);
        title->setMaximumWidth(120);
        const bool remark = QLatin1String(r.value) == QLatin1String("M_BIKOU1");
        cover->addWidget(title, coverRow, 0);
        cover->addWidget(edit(r.value, FieldKind::Text, remark ? kRemarkHint : kDefaultHint), coverRow++, 1);
    }
    for (const char* field : {"M_BIKOU2", "M_BIKOU3", "M_BIKOU4", "M_BIKOU5", "M_BIKOU6"})
        cover->addWidget(edit(field, FieldKind::Text, kRemarkHint), coverRow++, 1);
    cover->addWidget(caption(QStringLiteral("消費税別途の文言")), coverRow, 0);
    cover->addWidget(edit("ZEI_STR"), coverRow++, 1);
    cover->setColumnStretch(1, 1);
    cover->setRowStretch(coverRow, 1);

    auto* columns = new QHBoxLayout(fieldArea());
    columns->setContentsMargins(0, 0, 0, 0);
    // The left fields and the estimate group share the width 2:3.
    columns->addLayout(left, 2);
    columns->addWidget(group, 3);

    tabOrder.push_back(commitButton());
    tabOrder.push_back(cancelButton());
    // Chains neighbours pairwise: for editors a, b, c it sets a→b and b→c, ending at commit and
    // then cancel.
    for (size_t i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    setMinimumWidth(820);
}

// Text fields take no more characters than their columns hold.
void TF_kaisya::limitLengths()
{
    // Editors that are not line edits, and fields with zero or no byte length, keep Qt's default
    // limit.
    for (const FieldDef& field : record().fields()) {
        auto* editor = qobject_cast<QLineEdit*>(editorOf(field.name));
        // The cap is half the byte length, for example byteLength 40 gives a maximum of 20
        // characters.
        if (editor && field.type == FieldType::Text && field.byteLength > 0)
            editor->setMaxLength(field.byteLength / 2);
    }
}

bool TF_kaisya::validate()
{
    const std::optional<CompanyRefusal> refusal = company_->refusal();
    // With no refusal the save goes on; otherwise the result of refuse() with the refusal's
    // message and field is returned.
    return !refusal || refuse(refusal->message, refusal->field);
}

void TF_kaisya::fillGeneratedValues()
{
    // CompanyRecord computes the values it needs before the write.
    company_->prepareForSaving();
}

QString TF_kaisya::applyFailedMessage(const ApplyResult&) const
{
    return QStringLiteral("登録エラーが発生しました。");
}

// Watches only E_PASSWORD, which installed this filter; every event still reaches the frame's own
// filter afterwards.
bool TF_kaisya::eventFilter(QObject* watched, QEvent* event)
{
    // The password field is no field of the record; it moves and is painted
    // like the others all the same.
    if (watched == E_PASSWORD) {
        switch (event->type()) {
        case QEvent::FocusIn:
            setBase(E_PASSWORD, fromWindowsColor(context().settings.EnterColor));
            break;
        case QEvent::FocusOut:
            // Restores the dialog's own Base colour, not a saved colour of the editor.
            setBase(E_PASSWORD, palette().color(QPalette::Base));
            break;
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)
                && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                focusNextPrevChild(key->key() == Qt::Key_Down);
                // Down moves forward and Up backward, and returning true keeps the editor from
                // getting the key.
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return EditDialogFrame::eventFilter(watched, event);
}

void TF_kaisya::done(int result)
{
    // Only an accepted close after a successful save runs finishSaving; a false result keeps the
    // dialog open by not calling the base.
    if (result == QDialog::Accepted && saved() && !finishSaving())
        return;
    EditDialogFrame::done(result);
}

bool TF_kaisya::finishSaving()
{
    // Nothing is sent when the field was never edited or no callback was given.
    if (passwordEdited_ && setStartPassword_) {
        try {
            setStartPassword_(E_PASSWORD->text());
        } catch (const Error& error) {
            // The record is saved; 登録 again retries the password alone.
            context().prompter.message(MessageKind::Error, error.message());
            return false;
        }
        // Cleared only after success, so a later save does not send the same password again; after
        // a failure it stays set.
        passwordEdited_ = false;
    }
    try {
        // A failed lookup refresh is reported but still returns true, so the saved dialog closes.
        CompanyRecord::refreshLookup(connection_, companyLookup_);
    } catch (const Error& error) {
        context().prompter.message(MessageKind::Error, error.message());
    }
    return true;
}

}  // namespace molvik
