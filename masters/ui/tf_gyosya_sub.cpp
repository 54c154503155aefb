/*
 * Implements the edit dialog shared by employees and vendors, one GyosyaRecord per dialog, with
 * the kind fixed at construction deciding layout, first focus and validation. The constructor lays
 * out the kind's fields, then openAndStart() loads or starts the record. Employees also get a
 * birth-date line that is not bound to the record: showBirth() and takeBirth() copy between it and
 * the BIRTH value, F4 picks from a calendar and leaving the line takes the typed date. A new
 * vendor gets its id during validation, since its code is never typed. confirmAndDeleteGyosya()
 * handles deletion apart from any dialog.
 */
#include "masters/ui/tf_gyosya_sub.h"

#include "common/date_text.h"
#include "common/error.h"
#include "common/prompter.h"
#include "kit/ui/tf_calendar.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QLineEdit>

#include <array>

namespace molvik {
namespace {

// Live dialogs per kind, one slot per GyosyaKind indexed by its numeric value.
std::array<int, 2> openDialogs{};

const QString kBirth = QStringLiteral("BIRTH");
const QString kRetired = QStringLiteral("退職");
// Value written into a flag column when its box is ticked, for the vendor's list and category
// flags.
const QString kListed = QStringLiteral("●");

}  // namespace

TF_gyosya_base::TF_gyosya_base(GyosyaKind kind, const WindowContext& context, Connection& connection, ZipDatabase zip,
                               const QString& id, EditMode mode, QWidget* parent)
    : MasterEditDialog(std::make_unique<GyosyaRecord>(kind, connection), context, connection, std::move(zip), parent),
      kind_(kind)
{
    if (kind == GyosyaKind::Employee)
        layOutEmployee();
    else
        layOutVendor();
    setMinimumWidth(460);
    openAndStart(id, mode);
    // The birth line is unbound, so it is filled by hand after loading; vendor dialogs start on
    // the reading field.
    if (kind == GyosyaKind::Employee)
        showBirth();
    else if (QWidget* reading = fieldEditor(QStringLiteral("GYOSYA_NAME_KANA")))
        reading->setFocus();
    // Counted only after openAndStart() succeeds, so a throw leaves the count unchanged.
    ++openDialogs[size_t(kind_)];
}

TF_gyosya_base::~TF_gyosya_base()
{
    --openDialogs[size_t(kind_)];
}

bool TF_gyosya_base::isOpen(GyosyaKind kind)
{
    return openDialogs[size_t(kind)] > 0;
}

GyosyaRecord& TF_gyosya_base::gyosya() const
{
    return static_cast<GyosyaRecord&>(master());
}

void TF_gyosya_base::layOutEmployee()
{
    setObjectName(QStringLiteral("F_syain_sub"));
    setWindowTitle(QStringLiteral("社員登録"));
    QLineEdit* code = addLine(QStringLiteral("コードNo"), QStringLiteral("GYOSYA_CD"), FieldKind::Code,
                              QStringLiteral("この社員のコードNoを入力します。　[F4]キーで自動採番します。"),
                              [this] { proposeCode(); });
    code->setMaximumWidth(120);
    addLine(QStringLiteral("氏名"), QStringLiteral("GYOSYA_NAME"));
    addLine(QStringLiteral("ふりがな"), QStringLiteral("GYOSYA_NAME_KANA"));
    E_BIRTH = new QLineEdit(fieldArea());
    E_BIRTH->setObjectName(QStringLiteral("DBE_BIRTH"));
    E_BIRTH->setToolTip(QStringLiteral("生年月日を入力します。　[F4]キーでカレンダーを表示します。"));
    E_BIRTH->setMaximumWidth(120);
    E_BIRTH->setAttribute(Qt::WA_InputMethodEnabled, false);
    // The dialog filters this line's keys and focus, giving F4 the calendar and focus-out the date
    // check.
    E_BIRTH->installEventFilter(this);
    // Typing marks the record modified at once, although the text reaches BIRTH only in
    // takeBirth().
    connect(E_BIRTH, &QLineEdit::textEdited, this, [this] { markModified(); });
    addRow(QStringLiteral("生年月日"), E_BIRTH);
    addAddressRows(QStringLiteral("住所の郵便番号を入力します。　[F4]キーで住所検索フォームを表示します。"),
                   ChosenAddress::Code);
    addMemo(QStringLiteral("備考"), QStringLiteral("GYOSYA_BIKOU"));
    addFlag(QStringLiteral("退職(&T)"), QStringLiteral("TAISYOKU"), kRetired, QStringLiteral("退職者はチェックします。"));
}

void TF_gyosya_base::layOutVendor()
{
    setObjectName(QStringLiteral("F_gyosya_sub"));
    setWindowTitle(QStringLiteral("業者登録"));
    // Display only: no focus and bound read-only, because a vendor's number is taken from its id.
    auto* code = new QLineEdit(fieldArea());
    code->setObjectName(QStringLiteral("DBE_GYOSYA_CD"));
    code->setMaximumWidth(120);
    code->setFocusPolicy(Qt::NoFocus);
    bindReadOnlyField(code, QStringLiteral("GYOSYA_CD"));
    addRow(QStringLiteral("No"), code);
    addLine(QStringLiteral("業者名"), QStringLiteral("GYOSYA_NAME_S"), FieldKind::Text,
            QStringLiteral("各画面での表示に利用する仕入先名を入力します。"));
    addLine(QStringLiteral("正式名"), QStringLiteral("GYOSYA_NAME"), FieldKind::Text,
            QStringLiteral("仕入先の正式名称を入力します。"));
    addLine(QStringLiteral("ふりがな"), QStringLiteral("GYOSYA_NAME_KANA"));
    addCombo(QStringLiteral("敬称"), QStringLiteral("KEISYO"), {QStringLiteral("御中"), QStringLiteral("様")}, false);
    addAddressRows(QStringLiteral("住所の郵便番号を入力します。　[F4]キーで住所検索フォームを表示します。"),
                   ChosenAddress::CodeAndParts);
    addCombo(QStringLiteral("端数処理"), QStringLiteral("TAX_HASU"),
             {QStringLiteral("四捨五入"), QStringLiteral("切捨て"), QStringLiteral("切上げ")}, false);
    addMemo(QStringLiteral("備考"), QStringLiteral("GYOSYA_BIKOU"));
    addFlag(QStringLiteral("リストで表示する(&L)"), QStringLiteral("LIST_FLG"), kListed);
    addFlag(QStringLiteral("材料費"), QStringLiteral("K410"), kListed);
    addFlag(QStringLiteral("外注費"), QStringLiteral("K420"), kListed);
    addFlag(QStringLiteral("経費"), QStringLiteral("K450"), kListed);
}

void TF_gyosya_base::initNewRecord()
{
    gyosya().initNew();
}

bool TF_gyosya_base::validate()
{
    if (kind_ == GyosyaKind::Employee && !takeBirth())
        return false;
    // A new vendor gets its id just before the checks, and showRecord() puts the new number into
    // the read-only code line. If no id can be assigned, the save stops after the message.
    if (kind_ == GyosyaKind::Vendor && mode() == EditMode::New) {
        try {
            gyosya().assignNewVendorId();
        } catch (const Error& error) {
            context().prompter.message(MessageKind::Error, error.message());
            return false;
        }
        showRecord();
    }
    return passes(gyosya().validate(previousCode()));
}

void TF_gyosya_base::fillGeneratedValues()
{
    gyosya().fillGeneratedValues();
}

QString TF_gyosya_base::refusalField(const QString& refusal) const
{
    // For vendors, any refusal not starting with "No： " is pinned to the short name field;
    // refusals about the No, and all employee refusals, go through the base mapping.
    if (kind_ == GyosyaKind::Vendor && !refusal.startsWith(QStringLiteral("No： ")))
        return QStringLiteral("GYOSYA_NAME_S");
    return MasterEditDialog::refusalField(refusal);
}

void TF_gyosya_base::showBirth()
{
    const QDateTime birth = record().value(kBirth).toDateTime();
    // An invalid or null BIRTH shows an empty line; otherwise the date shows as, say, 1980/04/01.
    E_BIRTH->setText(birth.isValid() ? birth.date().toString(QStringLiteral("yyyy/MM/dd")) : QString());
}

bool TF_gyosya_base::takeBirth()
{
    try {
        // Text that is not a date throws Error; a null result clears BIRTH.
        const QVariant date = CHK_STRTODATE(E_BIRTH->text());
        const QVariant stored = date.isNull() ? QVariant() : QVariant(date.toDate().startOfDay());
        // Written only when the value differs, so retyping the same date writes nothing.
        if (record().value(kBirth) != stored)
            writeValue(kBirth, stored);
        // Rewrites the line in yyyy/MM/dd form.
        showBirth();
        return true;
    } catch (const Error& error) {
        context().prompter.message(MessageKind::Error, error.message());
        E_BIRTH->setFocus();
        return false;
    }
}

void TF_gyosya_base::chooseBirth()
{
    const std::optional<QDate> chosen =
        TF_calendar::choose(context().store, this, QStringLiteral("生年月日"), record().value(kBirth).toDate());
    // A cancelled calendar leaves both the record and the line as they were.
    if (!chosen)
        return;
    // Stored as the start of the day, the same form takeBirth() uses.
    writeValue(kBirth, chosen->startOfDay());
    showBirth();
}

bool TF_gyosya_base::eventFilter(QObject* watched, QEvent* event)
{
    // E_BIRTH is null in vendor dialogs, so this branch only acts for employees.
    if (watched == E_BIRTH && E_BIRTH) {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // F4 counts only with no modifier besides the keypad flag.
            if (key->key() == Qt::Key_F4 && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                chooseBirth();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && E_BIRTH->isModified()) {
            // Cleared before taking, so the same edit is not taken again after takeBirth() reports
            // an error and returns focus to the line.
            E_BIRTH->setModified(false);
            takeBirth();
        }
    }
    return MasterEditDialog::eventFilter(watched, event);
}

// Checks use first, then asks, then deletes; an Error while checking use refuses the delete after
// the message.
bool confirmAndDeleteGyosya(GyosyaKind kind, const WindowContext& context, Connection& connection, const QString& id)
{
    const bool employee = kind == GyosyaKind::Employee;
    try {
        const QString inUse = employee ? employeeInUse(connection, id) : vendorInUse(connection, id);
        // A non-empty text is the reason the record is in use and is shown as the warning.
        if (!inUse.isEmpty()) {
            context.prompter.message(MessageKind::Warning, inUse);
            return false;
        }
    } catch (const Error& error) {
        context.prompter.message(MessageKind::Error, error.message());
        return false;
    }
    if (!context.prompter.confirm(employee ? QStringLiteral("選択している社員を削除してよろしいですか？")
                                           : QStringLiteral("選択している業者を削除してよろしいですか？")))
        return false;
    try {
        deleteRecord(connection, gyosyaTable(), id);
        return true;
    } catch (const Error&) {
        // The Error's own text is replaced here by a fixed message per kind.
        context.prompter.message(MessageKind::Error, employee ? QStringLiteral("社員削除に失敗しました。")
                                                              : QStringLiteral("業者削除に失敗しました。"));
        return false;
    }
}

}  // namespace molvik
