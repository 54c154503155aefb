/*
 * Builds the editor's small modal dialogs: 設定 for where lower-level amounts are carried, the
 * tree's display items, 丸め処理 for rounding one value, and 諸経費行 for entering an expense line. Each
 * dialog gets its buttons from okCancel and a FieldKeys helper for key movement and the focus
 * colour. Choices are read from the settings store when a dialog opens. TF_tenki and TF_marume
 * write them back in their destructors through rememberChoices, and TF_mitsumori_keihi writes them
 * back when an insert is accepted. The rounding-mode item list and index mapping are shared, so
 * every mode combo uses the same order.
 */
#include "editor/line_dialogs.h"

#include "common/prompter.h"
#include "settings/settings_store.h"
#include "common/cp932.h"
#include "common/display_format.h"
#include "common/error.h"
#include "kit/ui/field_keys.h"
#include "kit/ui/windows_color.h"
#include "settings/settings_record.h"
#include "kit/ui/window_context.h"
#include "estimate/model/line_kind.h"
#include "masters/ui/tf_word_list.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QValidator>
#include <QVBoxLayout>

#include <array>

namespace molvik {
namespace {

// Window names under which each dialog's choices are kept in the settings store.
const QString kTenkiForm = QStringLiteral("F_tenki");
const QString kMarumeForm = QStringLiteral("F_marume");
const QString kKeihiForm = QStringLiteral("F_mitsumori_keihi");

// OK is the default button. Both buttons are connected to QDialog's virtual accept and reject
// slots, so an overriding accept, as in TF_mitsumori_keihi, is what OK reaches.
QDialogButtonBox* okCancel(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

// The items come in roundingModeItems order, so an index follows roundingModeIndex and the text
// can be parsed back by roundingModeFromText.
QComboBox* roundingModeBox(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->addItems(roundingModeItems());
    return box;
}

// What can be typed into an expense box: at most ten bytes of Shift-JIS
// text, Latin letters in upper case. Values set from a list or the line are
// taken whole.
class ExpenseBoxValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        // Upper-casing rewrites the input in place, so typed Latin letters appear in upper case.
        input = input.toUpper();
        if (!cp932::canEncode(input))
            return Invalid;
        // The limit counts encoded bytes, not characters: five double-byte characters fill it, as
        // do ten single-byte ones. Text that cannot be encoded is refused outright.
        return cp932::encode(input).size() <= 10 ? Acceptable : Invalid;
    }
};

// Units by combo index, each array matching its combo's six items. TF_marume's index 0 is the なし
// item and maps to 0, while the expense dialog starts at 1 yen.
constexpr std::array<qint64, 6> kMarumeUnits = {0, 1, 10, 100, 1000, 10000};
constexpr std::array<qint64, 6> kKeihiUnits = {1, 10, 100, 1000, 10000, 100000};

}  // namespace

// This order defines the combo indices, 0 切上げ, 1 四捨五入, 2 切捨て, which roundingModeIndex mirrors.
QStringList roundingModeItems()
{
    return {QStringLiteral("切上げ"), QStringLiteral("四捨五入"), QStringLiteral("切捨て")};
}

// Called from destructors, so an Error from the store must not escape; it is swallowed here.
void rememberChoices(SettingsStore& store, const QString& form, const std::vector<std::pair<QString, QVariant>>& values)
{
    try {
        store.write(form, values);
    } catch (const Error&) {
        // The dialog did its work; only the memory of the choices is lost.
    }
}

// The company's tax kubun is read as text and converted to the mode the rounding dialog falls back
// to.
RoundingMode companyDialogMode(const QVariant& companyTaxKubun)
{
    return roundingModeFromText(companyTaxKubun.toString());
}

int roundingModeIndex(RoundingMode mode)
{
    // Up, and any value the switch does not list, fall through to index 0, the 切上げ item.
    switch (mode) {
    case RoundingMode::HalfAwayFromZero:
        return 1;
    case RoundingMode::Truncate:
        return 2;
    case RoundingMode::Up:
        break;
    }
    return 0;
}

// ---------------------------------------------------------------- 設定

TF_tenki::TF_tenki(const WindowContext& context, QWidget* parent) : QDialog(parent), store_(context.store)
{
    setWindowTitle(QStringLiteral("設定"));
    auto* group = new QGroupBox(QStringLiteral(" 下層金額の転記先 "), this);
    RB_TANKA = new QRadioButton(QStringLiteral("単価(&T)"), group);
    RB_KINGAKU = new QRadioButton(QStringLiteral("金額(&K)"), group);
    auto* choices = new QHBoxLayout(group);
    choices->addWidget(RB_TANKA);
    choices->addWidget(RB_KINGAKU);
    CB_HIDE = new QCheckBox(QStringLiteral("下層を隠し階層にする(&H)"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(CB_HIDE);
    layout->addWidget(okCancel(this));
    // Only the destination is restored from the store; the hidden-level box starts unchecked.
    setChoice(store_.windowValue(kTenkiForm, QStringLiteral("TENKI_KUBUN")).toString(), false);
    (new FieldKeys(this, fromWindowsColor(context.settings.EnterColor), FieldKeys::Keys::None))->watchAllControls();
}

// The choice is saved whenever the dialog is destroyed, whether it was accepted or cancelled.
TF_tenki::~TF_tenki()
{
    rememberChoices(store_, kTenkiForm, {{QStringLiteral("TENKI_KUBUN"), tenkiKubun()}});
}

void TF_tenki::setChoice(const QString& tenkiKubun, bool hiddenLevel)
{
    (tenkiKubun == kubun::kUnitPriceMode ? RB_TANKA : RB_KINGAKU)->setChecked(true);
    CB_HIDE->setChecked(hiddenLevel);
}

QString TF_tenki::tenkiKubun() const
{
    // Only the two kubun constants are ever returned.
    return RB_TANKA->isChecked() ? kubun::kUnitPriceMode : kubun::kAmountMode;
}

bool TF_tenki::hiddenLevel() const
{
    return CB_HIDE->isChecked();
}

// ------------------------------------------------------ ツリーの表示項目

TF_mitsumori_tree_komoku::TF_mitsumori_tree_komoku(const WindowContext& context, const TreeTextFlags& flags,
                                                   QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("ツリーの表示項目"));
    auto* group = new QGroupBox(QStringLiteral(" ツリーに表示する項目 "), this);
    CB_KOMOKU = new QCheckBox(QStringLiteral("No.・項目(&N)"), group);
    CB_SHIYO = new QCheckBox(QStringLiteral("規格・摘要(&K)"), group);
    CB_M_SU = new QCheckBox(QStringLiteral("見積数量(&S)"), group);
    CB_M_KEI = new QCheckBox(QStringLiteral("見積金額(&M)"), group);
    auto* boxes = new QVBoxLayout(group);
    for (QCheckBox* box : {CB_KOMOKU, CB_SHIYO, CB_M_SU, CB_M_KEI})
        boxes->addWidget(box);
    // The boxes start from the flags passed in, and flags() reads them back.
    CB_KOMOKU->setChecked(flags.komokuName);
    CB_SHIYO->setChecked(flags.shiyo);
    CB_M_SU->setChecked(flags.quantity);
    CB_M_KEI->setChecked(flags.amount);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(okCancel(this));
    (new FieldKeys(this, fromWindowsColor(context.settings.EnterColor), FieldKeys::Keys::None))->watchAllControls();
}

TreeTextFlags TF_mitsumori_tree_komoku::flags() const
{
    // Brace initialisation relies on TreeTextFlags declaring its members in this order.
    return {CB_KOMOKU->isChecked(), CB_SHIYO->isChecked(), CB_M_SU->isChecked(), CB_M_KEI->isChecked()};
}

// --------------------------------------------------------------- 丸め処理

TF_marume::TF_marume(const WindowContext& context, RoundingMode companyMode, QWidget* parent)
    : QDialog(parent), store_(context.store)
{
    setWindowTitle(QStringLiteral("丸め処理"));
    L_VALUE = new QLabel(this);
    L_RESULT = new QLabel(this);
    CB_UNIT = new QComboBox(this);
    CB_UNIT->addItems({QStringLiteral("なし"), QStringLiteral("1 未満"), QStringLiteral("10 未満"),
                       QStringLiteral("100 未満"), QStringLiteral("1,000 未満"), QStringLiteral("10,000 未満")});
    CB_TAX_KUBUN = roundingModeBox(this);
    // A stored index outside the combo's range, including the -1 default, falls back to the
    // company's rounding mode.
    const int mode = store_.windowInt(kMarumeForm, QStringLiteral("CB_TAX_KUBUN"), -1);
    CB_TAX_KUBUN->setCurrentIndex(mode >= 0 && mode < CB_TAX_KUBUN->count() ? mode : roundingModeIndex(companyMode));
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("値"), L_VALUE);
    form->addRow(QStringLiteral("単位"), CB_UNIT);
    form->addRow(QStringLiteral("端数処理"), CB_TAX_KUBUN);
    form->addRow(QStringLiteral("結果"), L_RESULT);
    form->addRow(okCancel(this));
    // Changing either the unit or the mode recomputes the result label at once.
    connect(CB_UNIT, &QComboBox::currentIndexChanged, this, &TF_marume::showResult);
    connect(CB_TAX_KUBUN, &QComboBox::currentIndexChanged, this, &TF_marume::showResult);
    (new FieldKeys(this, fromWindowsColor(context.settings.EnterColor), FieldKeys::Keys::Arrows))->watchAllControls();
}

TF_marume::~TF_marume()
{
    rememberChoices(store_, kMarumeForm, {{QStringLiteral("CB_TAX_KUBUN"), CB_TAX_KUBUN->currentIndex()}});
}

void TF_marume::setValue(const Money& value)
{
    // Setting the value also refreshes the result; until then result() rounds whatever value_ was
    // initialised with.
    value_ = value;
    L_VALUE->setText(formatMoney(value, u",0.####"));
    showResult();
}

void TF_marume::setUnitIndex(int index)
{
    CB_UNIT->setCurrentIndex(index);
    showResult();
}

Money TF_marume::result() const
{
    // The index is clamped, so an empty selection (-1) is read as なし. For example, index 3 gives
    // unit 100, and the mode is parsed back from the combo's text.
    const qint64 unit = kMarumeUnits[size_t(std::clamp(CB_UNIT->currentIndex(), 0, 5))];
    return roundToUnit(value_, unit, roundingModeFromText(CB_TAX_KUBUN->currentText()));
}

void TF_marume::showResult()
{
    L_RESULT->setText(formatMoney(result(), u",0.####"));
}

// ---------------------------------------------------------------- 諸経費行

TF_mitsumori_keihi::TF_mitsumori_keihi(Mode mode, const WindowContext& context, Connection* connection,
                                       QWidget* parent)
    : QDialog(parent), mode_(mode), context_(context), connection_(connection)
{
    setWindowTitle(QStringLiteral("諸経費行"));
    // One validator, parented to the dialog, is shared by every box.
    auto* validator = new ExpenseBoxValidator(this);
    const auto box = [this, validator] {
        auto* edit = new QLineEdit(this);
        edit->setValidator(validator);
        // Each box sends its keys through eventFilter, which opens the word list on F4.
        edit->installEventFilter(this);
        return edit;
    };
    E_NO = box();
    E_KOMOKU_NAME = box();
    E_SHIYO = box();
    E_SU = box();
    E_TANI = box();
    E_KEIHI_RITSU = box();
    E_KEIHI_RIEKI_RITSU = box();
    if (isTrue(context_.settings.ShowHint)) {
        E_KEIHI_RITSU->setToolTip(QStringLiteral("諸経費の比率を入力します。"));
        E_KEIHI_RIEKI_RITSU->setToolTip(QStringLiteral("原価率を入力します。"));
    }
    E_BIKOU = box();
    auto* range = new QGroupBox(QStringLiteral(" 集計範囲 "), this);
    RB_SYOKEI = new QRadioButton(QStringLiteral("小計内(&A)"), range);
    RB_KAISO = new QRadioButton(QStringLiteral("階層内(&B)"), range);
    // 集計範囲 starts at 小計内; setValues may change it.
    RB_SYOKEI->setChecked(true);
    auto* rangeLayout = new QHBoxLayout(range);
    rangeLayout->addWidget(RB_SYOKEI);
    rangeLayout->addWidget(RB_KAISO);
    auto* rounding = new QGroupBox(QStringLiteral(" 丸め処理 "), this);
    CB_MARUME = new QComboBox(rounding);
    CB_MARUME->addItems({QStringLiteral("1円未満"), QStringLiteral("10円未満"), QStringLiteral("100円未満"),
                         QStringLiteral("1,000円未満"), QStringLiteral("10,000円未満"),
                         QStringLiteral("100,000円未満")});
    CB_TAX_KUBUN = roundingModeBox(rounding);
    auto* roundingLayout = new QFormLayout(rounding);
    roundingLayout->addRow(QStringLiteral("端数処理"), CB_MARUME);
    // The mode box sits under the unit box without a caption of its own.
    roundingLayout->addRow(QString(), CB_TAX_KUBUN);

    // A box with what follows it: the word list's button, or the percent sign.
    const auto row = [](QLineEdit* edit, QWidget* after) {
        auto* layout = new QHBoxLayout;
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(edit);
        layout->addWidget(after);
        return layout;
    };
    const auto listButton = [this](QLineEdit* edit) {
        auto* button = new QToolButton(this);
        button->setText(QStringLiteral("…"));
        // Enter and the arrows pass it by: F4 opens the list from the box.
        button->setFocusPolicy(Qt::NoFocus);
        // Focus moves to the box first, so typing continues there after the list closes.
        connect(button, &QToolButton::clicked, this, [this, edit] {
            edit->setFocus();
            pickWord(edit);
        });
        return button;
    };
    const auto percent = [this] { return new QLabel(QStringLiteral("％"), this); };
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("No"), E_NO);
    form->addRow(QStringLiteral("項目名"), row(E_KOMOKU_NAME, listButton(E_KOMOKU_NAME)));
    form->addRow(QStringLiteral("規格・摘要"), row(E_SHIYO, listButton(E_SHIYO)));
    form->addRow(QStringLiteral("数量"), E_SU);
    form->addRow(QStringLiteral("単位"), row(E_TANI, listButton(E_TANI)));
    form->addRow(QStringLiteral("諸経費率"), row(E_KEIHI_RITSU, percent()));
    form->addRow(QStringLiteral("原価率"), row(E_KEIHI_RIEKI_RITSU, percent()));
    form->addRow(QStringLiteral("備考"), row(E_BIKOU, listButton(E_BIKOU)));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(range);
    layout->addWidget(rounding);
    layout->addWidget(okCancel(this));
    // Only a new line starts from the values remembered at the last accepted insert; otherwise the
    // boxes stay empty until setValues is called.
    if (mode_ == Mode::Insert)
        readRemembered();
    // Enter, Up and Down move between the boxes; the focused one is coloured.
    (new FieldKeys(this, fromWindowsColor(context_.settings.EnterColor)))->watchAllControls();
    E_NO->setFocus();
}

void TF_mitsumori_keihi::readRemembered()
{
    SettingsStore& store = context_.store;
    // E_NO is not remembered, so a new line's number box starts empty.
    const auto text = [&](const char* name) { return store.windowValue(kKeihiForm, QLatin1String(name)).toString(); };
    E_KOMOKU_NAME->setText(text("KOMOKU_NAME"));
    E_SHIYO->setText(text("SHIYO"));
    E_SU->setText(text("SU"));
    E_TANI->setText(text("TANI"));
    E_KEIHI_RITSU->setText(text("KEIHI_RITSU"));
    E_KEIHI_RIEKI_RITSU->setText(text("KEIHI_RIEKI_RITSU"));
    E_BIKOU->setText(text("BIKOU"));
    // The unit is stored as RB_ followed by the unit, e.g. RB_100 for index 2. An unmatched value
    // leaves the combo at its current index, 0 for a freshly filled combo.
    const QString unit = text("KEIHI_MARUME");
    for (size_t i = 0; i < kKeihiUnits.size(); ++i)
        if (unit == QStringLiteral("RB_%1").arg(kKeihiUnits[i]))
            CB_MARUME->setCurrentIndex(int(i));
    const QString mode = text("KEIHI_HASU_SYORI");
    // Stored mode text that is not among the items gives -1 from indexOf, which is raised to 0,
    // the 切上げ item.
    CB_TAX_KUBUN->setCurrentIndex(std::max(0, int(roundingModeItems().indexOf(mode))));
}

void TF_mitsumori_keihi::writeRemembered()
{
    // The unit goes back in the same RB_ form that readRemembered matches.
    context_.store.write(kKeihiForm, {{QStringLiteral("KOMOKU_NAME"), E_KOMOKU_NAME->text()},
                                      {QStringLiteral("SHIYO"), E_SHIYO->text()},
                                      {QStringLiteral("SU"), E_SU->text()},
                                      {QStringLiteral("TANI"), E_TANI->text()},
                                      {QStringLiteral("KEIHI_RITSU"), E_KEIHI_RITSU->text()},
                                      {QStringLiteral("KEIHI_RIEKI_RITSU"), E_KEIHI_RIEKI_RITSU->text()},
                                      {QStringLiteral("BIKOU"), E_BIKOU->text()},
                                      {QStringLiteral("KEIHI_MARUME"),
                                       QStringLiteral("RB_%1").arg(kKeihiUnits[size_t(CB_MARUME->currentIndex())])},
                                      {QStringLiteral("KEIHI_HASU_SYORI"), CB_TAX_KUBUN->currentText()}});
}

void TF_mitsumori_keihi::setValues(const ExpenseLineValues& v)
{
    E_NO->setText(v.KOMOKU_NO);
    E_KOMOKU_NAME->setText(v.KOMOKU_NAME);
    E_SHIYO->setText(v.SHIYO);
    E_SU->setText(v.quantity);
    E_TANI->setText(v.TANI);
    E_KEIHI_RITSU->setText(v.KEIHI_RITSU);
    E_KEIHI_RIEKI_RITSU->setText(v.KEIHI_RIEKI_RITSU);
    E_BIKOU->setText(v.TEKIYO);
    (v.subtotalRange ? RB_SYOKEI : RB_KAISO)->setChecked(true);
    // The unit box is reset to 1円未満 first, so a unit not found in kKeihiUnits shows as 1 yen.
    CB_MARUME->setCurrentIndex(0);
    for (size_t i = 0; i < kKeihiUnits.size(); ++i)
        if (v.unit == kKeihiUnits[i])
            CB_MARUME->setCurrentIndex(int(i));
    // Unknown mode text leaves the mode box as it was, unlike readRemembered, which falls to index
    // 0.
    const int mode = int(roundingModeItems().indexOf(v.roundingMode));
    if (mode >= 0)
        CB_TAX_KUBUN->setCurrentIndex(mode);
}

ExpenseLineValues TF_mitsumori_keihi::values() const
{
    ExpenseLineValues v;
    v.KOMOKU_NO = E_NO->text();
    v.KOMOKU_NAME = E_KOMOKU_NAME->text();
    v.SHIYO = E_SHIYO->text();
    v.quantity = E_SU->text();
    v.TANI = E_TANI->text();
    v.KEIHI_RITSU = E_KEIHI_RITSU->text();
    v.KEIHI_RIEKI_RITSU = E_KEIHI_RIEKI_RITSU->text();
    v.TEKIYO = E_BIKOU->text();
    v.subtotalRange = RB_SYOKEI->isChecked();
    // The combo index is turned back into yen: index 3 gives 1000.
    v.unit = int(kKeihiUnits[size_t(CB_MARUME->currentIndex())]);
    v.roundingMode = CB_TAX_KUBUN->currentText();
    return v;
}

// Returns an empty string when the line is acceptable, otherwise the message with focus already on
// the offending box. The checks run top to bottom, so the first failure wins.
QString TF_mitsumori_keihi::check()
{
    const auto isNumber = [](const QLineEdit* box) {
        // A box counts as a number only when Money::parse succeeds and the result is not null;
        // surrounding spaces are ignored.
        const auto value = Money::parse(box->text().trimmed());
        return value && !value->isNull();
    };
    const auto refuse = [](QLineEdit* box, const char* text) {
        box->setFocus();
        return QString::fromUtf8(text);
    };
    if (E_KOMOKU_NAME->text().isEmpty())
        return refuse(E_KOMOKU_NAME, "項目名を入力してください。");
    // The quantity may be left blank but must parse if given; both rates are required.
    if (!E_SU->text().trimmed().isEmpty() && !isNumber(E_SU))
        return refuse(E_SU, "数量が不正です。");
    if (!isNumber(E_KEIHI_RITSU))
        return refuse(E_KEIHI_RITSU, "諸経費率を設定してください。");
    if (!isNumber(E_KEIHI_RIEKI_RITSU))
        return refuse(E_KEIHI_RIEKI_RITSU, "原価率を設定してください。");
    return {};
}

void TF_mitsumori_keihi::accept()
{
    const QString refusal = check();
    // A refused check shows a warning and keeps the dialog open, and nothing is remembered.
    if (!refusal.isEmpty()) {
        context_.prompter.message(MessageKind::Warning, refusal);
        return;
    }
    // Values are remembered only for inserts, and only after the check has passed.
    if (mode_ == Mode::Insert)
        writeRemembered();
    QDialog::accept();
}

void TF_mitsumori_keihi::pickWord(QLineEdit* box)
{
    // Without a connection the word list cannot open, so F4 and the list buttons do nothing.
    if (!connection_)
        return;
    // Any box other than the first three is treated as 備考 and opens the Tekiyo list.
    const WordListKind kind = box == E_KOMOKU_NAME ? WordListKind::Komoku
        : box == E_SHIYO                           ? WordListKind::Shiyo
        : box == E_TANI                            ? WordListKind::Tani
                                                   : WordListKind::Tekiyo;
    TF_word_list list(kind, context_, *connection_, this);
    // The list is positioned on the box's current text.
    list.moveToWord(box->text());
    if (list.exec() == QDialog::Accepted && list.chosen()) {
        box->setText(list.chosenWord());
        // The cursor is placed after the chosen word.
        box->setCursorPosition(int(box->text().size()));
    }
}

bool TF_mitsumori_keihi::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* box = qobject_cast<QLineEdit*>(watched);
        const int key = static_cast<QKeyEvent*>(event)->key();
        // F4 is consumed only in the four boxes that have a word list; other keys and boxes get
        // QDialog's default handling.
        if (key == Qt::Key_F4 && (box == E_KOMOKU_NAME || box == E_SHIYO || box == E_TANI || box == E_BIKOU)) {
            pickWord(box);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace molvik
