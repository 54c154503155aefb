/*
 * Builds the three bulk-setting dialogs and keeps their choices between uses. BulkRateDialog lays
 * out four option rows, a rounding group and a range group from the captions and stored-value
 * tables its two subclasses pass in. Only the chosen option's rate box accepts input. The
 * constructor reads the remembered values from the settings store under the dialog's form name,
 * and the destructor writes them back, so a dialog its owner keeps alive holds what was typed
 * until it is destroyed. The numbering dialog follows the same order, read when made and written
 * when destroyed, and stores each radio choice by its object name rather than by its index.
 */
#include "editor/bulk_dialogs.h"

#include "common/prompter.h"
#include "editor/line_dialogs.h"
#include "kit/ui/field_keys.h"
#include "kit/ui/windows_color.h"
#include "settings/settings_record.h"
#include "settings/settings_store.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>

namespace molvik {
namespace {

// These are the form names under which each dialog's remembered values are kept in the settings
// store.
const QString kSuForm = QStringLiteral("F_mitsumori_su");
const QString kTankaForm = QStringLiteral("F_mitsumori_tanka");
const QString kNoForm = QStringLiteral("F_mitsumori_komoku_no");

// Gives the yen unit for each CB_MARUME index of the unit-price dialog, in the order of its items.
// For example, index 2 gives 100.
constexpr std::array<qint64, 5> kTankaUnits = {1, 10, 100, 1000, 10000};

// OK and キャンセル in this order whatever the desktop's habit, since Enter
// walks the fields to OK; Enter on a button presses it.
QHBoxLayout* okCancel(QDialog* dialog)
{
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), dialog);
    // QDialog::accept is virtual, so a member pointer to it still dispatches to the override. OK
    // on a BulkRateDialog therefore runs BulkRateDialog::accept and its check.
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

// A tooltip is set only while the ShowHint setting is true. Otherwise the widget keeps none.
void setHint(QWidget* widget, const SettingsRecord& settings, const char* hint)
{
    if (isTrue(settings.ShowHint))
        widget->setToolTip(QString::fromUtf8(hint));
}

}  // namespace

// ------------------------------------------------------ the rate dialogs

BulkRateDialog::BulkRateDialog(const WindowContext& context, RoundingMode companyMode, const QString& form,
                               const QString& title, const std::array<OptionText, 4>& options,
                               const std::array<QString, 4>& rateNames, const Marking& marking, QWidget* parent)
    : QDialog(parent),
      context_(context),
      form_(form),
      rateNames_(rateNames),
      markingStored_(marking.stored),
      markingFallback_(marking.fallback)
{
    setWindowTitle(title);
    // Percent with up to four decimals.
    auto* rates = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,7}(\\.\\d{0,4})?")), this);
    // Button ids 0 to 3 equal the option index. idClicked passes that index to chooseOption, and
    // option() later turns it into a BulkOption.
    auto* optionGroup = new QButtonGroup(this);
    auto* optionLayout = new QVBoxLayout;
    for (int i = 0; i < 4; ++i) {
        RB_OPTION[size_t(i)] = new QRadioButton(QString::fromUtf8(options[size_t(i)].before), this);
        optionGroup->addButton(RB_OPTION[size_t(i)], i);
        QLineEdit* box = E_RITSU[size_t(i)] = new QLineEdit(this);
        // All four boxes share one validator. Its pattern allows up to seven digits before the
        // point, up to four after it and no sign, so a negative rate cannot be typed.
        box->setValidator(rates);
        box->setAlignment(Qt::AlignRight);
        box->setFixedWidth(80);
        setHint(box, context_.settings, options[size_t(i)].hint);
        auto* after = new QLabel(QString::fromUtf8(options[size_t(i)].after), this);
        // The buddy lets the mnemonic in the trailing text, &A to &D, check the option's radio
        // button.
        after->setBuddy(RB_OPTION[size_t(i)]);
        auto* row = new QHBoxLayout;
        row->addWidget(RB_OPTION[size_t(i)]);
        row->addWidget(box);
        row->addWidget(after);
        row->addStretch(1);
        optionLayout->addLayout(row);
    }
    // A click on an option enables its box and disables the other three.
    connect(optionGroup, &QButtonGroup::idClicked, this, &BulkRateDialog::chooseOption);

    auto* rounding = new QGroupBox(QStringLiteral(" 丸め処理 "), this);
    CB_MARUME = new QComboBox(rounding);
    CB_MARUME->addItems(marking.items);
    CB_TAX_KUBUN = new QComboBox(rounding);
    CB_TAX_KUBUN->addItems(roundingModeItems());
    auto* roundingLayout = new QHBoxLayout(rounding);
    roundingLayout->addWidget(new QLabel(QString::fromUtf8(marking.before), rounding));
    roundingLayout->addWidget(CB_MARUME);
    // An empty between caption, which the unit-price dialog passes, adds no label between the two
    // combos.
    if (*marking.between)
        roundingLayout->addWidget(new QLabel(QString::fromUtf8(marking.between), rounding));
    roundingLayout->addWidget(CB_TAX_KUBUN);
    roundingLayout->addStretch(1);

    auto* range = new QGroupBox(QStringLiteral(" 計算範囲 "), this);
    RB_GENZAI = new QRadioButton(QStringLiteral("現在の行"), range);
    RB_SYOKEI = new QRadioButton(QStringLiteral("小計内"), range);
    RB_KAISO = new QRadioButton(QStringLiteral("階層内"), range);
    auto* rangeLayout = new QHBoxLayout(range);
    for (QRadioButton* button : {RB_GENZAI, RB_SYOKEI, RB_KAISO})
        rangeLayout->addWidget(button);
    rangeLayout->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(optionLayout);
    layout->addWidget(rounding);
    layout->addWidget(range);
    layout->addLayout(okCancel(this));

    // The remembered texts fill all four boxes, but the dialog then starts on option A, so only
    // the first box is enabled after construction.
    readRemembered(companyMode);
    RB_OPTION[0]->setChecked(true);
    chooseOption(0);
    (new FieldKeys(this, fromWindowsColor(context_.settings.EnterColor)))->watchAllControls();
}

BulkRateDialog::~BulkRateDialog()
{
    // The remembered values are written when the dialog is destroyed, not when OK is pressed. A
    // cancelled dialog therefore still stores what its boxes hold.
    writeRemembered();
}

void BulkRateDialog::readRemembered(RoundingMode companyMode)
{
    const SettingsStore& store = context_.store;
    for (size_t i = 0; i < rateNames_.size(); ++i) {
        const QString text = store.windowValue(form_, rateNames_[i]).toString();
        const std::optional<Money> rate = Money::parse(text);
        // A rate box shows nothing for zero.
        E_RITSU[i]->setText(rate && !rate->isNull() && !rate->isZero() ? rate->toString() : QString());
    }
    const int mode = store.windowInt(form_, QStringLiteral("CB_TAX_KUBUN"), -1);
    // When no index is stored (-1) or the stored index lies outside the combo's items, the
    // company's rounding mode is chosen.
    CB_TAX_KUBUN->setCurrentIndex(mode >= 0 && mode < CB_TAX_KUBUN->count() ? mode : roundingModeIndex(companyMode));
    // The stored MARUME value is looked up in the table of stored values, and its position becomes
    // the combo index. When nothing is stored, the default is the fallback item's own value. For
    // the quantity dialog with nothing stored, the default is 4, found at index 4, which is item
    // "5". For the unit-price dialog, a stored 100 gives index 2, while a stored 7 is not found
    // and gives the fallback index 0.
    const auto stored = std::find(markingStored_.begin(), markingStored_.end(),
                                  store.windowInt(form_, QStringLiteral("MARUME"), markingStored_[size_t(markingFallback_)]));
    CB_MARUME->setCurrentIndex(stored == markingStored_.end() ? markingFallback_ : int(stored - markingStored_.begin()));
    // A stored 1 picks the current line and 2 picks the subtotal block. The default 3, or any
    // other value, picks the whole level.
    switch (store.windowInt(form_, QStringLiteral("HANI"), 3)) {
    case 1:
        RB_GENZAI->setChecked(true);
        break;
    case 2:
        RB_SYOKEI->setChecked(true);
        break;
    default:
        RB_KAISO->setChecked(true);
        break;
    }
}

void BulkRateDialog::writeRemembered()
{
    std::vector<std::pair<QString, QVariant>> values;
    for (size_t i = 0; i < rateNames_.size(); ++i)
        values.emplace_back(rateNames_[i], E_RITSU[i]->text());
    values.emplace_back(QStringLiteral("CB_TAX_KUBUN"), CB_TAX_KUBUN->currentIndex());
    // The store keeps the table value, not the combo index. std::max maps an index of -1 to the
    // first entry.
    values.emplace_back(QStringLiteral("MARUME"), markingStored_[size_t(std::max(0, CB_MARUME->currentIndex()))]);
    values.emplace_back(QStringLiteral("HANI"), int(range()));
    rememberChoices(context_.store, form_, values);
}

void BulkRateDialog::chooseOption(int option)
{
    // Only the box whose index equals the option takes input. The other boxes keep their text.
    for (size_t i = 0; i < E_RITSU.size(); ++i)
        E_RITSU[i]->setEnabled(int(i) == option);
}

BulkOption BulkRateDialog::option() const
{
    // Returns the first checked button. If none is checked, option A is returned.
    for (size_t i = 0; i < RB_OPTION.size(); ++i)
        if (RB_OPTION[i]->isChecked())
            return BulkOption(i);
    return BulkOption::A;
}

Money BulkRateDialog::rate() const
{
    // The chosen box's text is trimmed before parsing. Text that does not parse yields Money(),
    // the null value that check refuses.
    return Money::parse(E_RITSU[size_t(option())]->text().trimmed()).value_or(Money());
}

BulkRange BulkRateDialog::range() const
{
    if (RB_GENZAI->isChecked())
        return BulkRange::CurrentLine;
    // Anything that is neither the current line nor the subtotal block counts as the whole level.
    return RB_SYOKEI->isChecked() ? BulkRange::SubtotalBlock : BulkRange::Level;
}

RoundingMode BulkRateDialog::mode() const
{
    // The rounding mode is read back from the combo's text, not from its index.
    return roundingModeFromText(CB_TAX_KUBUN->currentText());
}

QString BulkRateDialog::check()
{
    if (!rate().isNull())
        return {};
    // The box of the chosen option gets the focus so the user can type the missing rate.
    E_RITSU[size_t(option())]->setFocus();
    return QStringLiteral("率を設定してください。");
}

void BulkRateDialog::accept()
{
    const QString refusal = check();
    if (!refusal.isEmpty()) {
        // On a refusal the warning is shown and the dialog stays open for correction.
        context_.prompter.message(MessageKind::Warning, refusal);
        return;
    }
    QDialog::accept();
}

TF_mitsumori_su::TF_mitsumori_su(const WindowContext& context, RoundingMode companyMode, QWidget* parent)
    : BulkRateDialog(
          context, companyMode, kSuForm, QStringLiteral("数量一括設定"),
          {{{"見積数量を一括計算します。　　実行数量の", "％ (&A)", "率を入力します。"},
            {"実行数量を一括計算します。　　見積数量の", "％ (&B)", "率を入力します。"},
            {"見積数量が現在の見積数量の", "％ になるように一括変更します。(&C)", "率を入力します。"},
            {"実行数量が現在の実行数量の", "％ になるように一括変更します。(&D)", "率を入力します。"}}},
          {QStringLiteral("M_RITSU"), QStringLiteral("Y_RITSU"), QStringLiteral("M_RITSU2"), QStringLiteral("Y_RITSU2")},
          {"小数点以下　第", "位を", {"1", "2", "3", "4", "5"}, {0, 1, 2, 3, 4}, 4}, parent)
{
}

QuantityChange TF_mitsumori_su::change() const
{
    QuantityChange change;
    change.option = option();
    change.rate = rate();
    // The items read "1" to "5", so the decimal place is the index plus one. For example, item "3"
    // at index 2 gives place 3.
    change.place = CB_MARUME->currentIndex() + 1;
    change.mode = mode();
    change.range = range();
    return change;
}

TF_mitsumori_tanka::TF_mitsumori_tanka(const WindowContext& context, RoundingMode companyMode, QWidget* parent)
    : BulkRateDialog(
          context, companyMode, kTankaForm, QStringLiteral("単価一括設定"),
          {{{"利益率が", "％になるように実行単価から見積単価を一括計算します。(&A)", "設定利益率を入力します。"},
            {"利益率が", "％になるように見積単価から実行単価を一括計算します。(&B)", "設定利益率を入力します。"},
            {"見積単価が現在の見積単価の", "％になるように一括変更します。(&C)", "単価の変更後の率を入力します。"},
            {"実行単価が現在の実行単価の", "％になるように一括変更します。(&D)", "単価の変更後の率を入力します。"}}},
          {QStringLiteral("ARARI_RITSU"), QStringLiteral("ARARI_RITSU2"), QStringLiteral("TANKA_RITSU"),
           QStringLiteral("TANKA_RITSU2")},
          {"端数処理", "", {"1円未満", "10円未満", "100円未満", "1,000円未満", "10,000円未満"}, {1, 10, 100, 1000, 10000}, 0},
          parent)
{
}

UnitPriceChange TF_mitsumori_tanka::change() const
{
    UnitPriceChange change;
    change.option = option();
    change.rate = rate();
    // The clamp keeps the table lookup in range; an index of -1 gives a unit of 1.
    change.unit = kTankaUnits[size_t(std::clamp(CB_MARUME->currentIndex(), 0, 4))];
    change.mode = mode();
    change.range = range();
    return change;
}

// ------------------------------------------------------------- numbering

namespace {

// The stored names of the choices, in the order of the enumerations.
const std::array<const char*, 10> kSeriesNames = {"RB_SU",   "RB_A",     "RB_AS",   "RB_ROMA",     "RB_ROMAS",
                                                  "RB_KANA", "RB_KANAS", "RB_NONE", "RB_SU_KAKKO", "RB_SU_KAKKO2"};
// Holds the captions, parallel to kSeriesNames, one per index.
const std::array<const char*, 10> kSeriesCaptions = {"1,2,3,…", "A,B,C,…", "a,b,c,…", "Ⅰ,Ⅱ,Ⅲ,…", "ⅰ,ⅱ,ⅲ,…",
                                                     "ア,イ,ウ,…", "ｱ,ｲ,ｳ,…", "なし", "(1),(2),(3),…", "[1],[2],[3],…"};
const std::array<const char*, 3> kSkipNames = {"RB_M_SU", "RB_M_KEI", "RB_NO_SKIP"};
const std::array<const char*, 3> kSkipCaptions = {"見積数量のある行", "見積金額のある行", "すべての行"};

// An empty or missing stored value matches no name either, so it also checks the first button.
template <size_t N>
int indexOfName(const std::array<const char*, N>& names, const QString& name)
{
    for (size_t i = 0; i < N; ++i)
        if (name == QLatin1String(names[i]))
            return int(i);
    return 0;   // the first choice, also for an unknown text
}

// Returns 0 when no button is checked, so series(), lines() and the destructor always get a valid
// index.
template <size_t N>
int checkedIndex(const std::array<QRadioButton*, N>& buttons)
{
    for (size_t i = 0; i < N; ++i)
        if (buttons[i]->isChecked())
            return int(i);
    return 0;
}

}  // namespace

TF_mitsumori_komoku_no::TF_mitsumori_komoku_no(const WindowContext& context, QWidget* parent)
    : QDialog(parent), context_(context)
{
    setWindowTitle(QStringLiteral("No 一括設定"));
    L_LEVEL = new QLabel(this);
    auto* levelRow = new QHBoxLayout;
    levelRow->addWidget(new QLabel(QStringLiteral("階層レベル"), this));
    levelRow->addWidget(L_LEVEL);
    levelRow->addStretch(1);

    auto* seriesGroup = new QGroupBox(QStringLiteral(" No の種類 "), this);
    auto* seriesLayout = new QGridLayout(seriesGroup);
    for (size_t i = 0; i < RB_SERIES.size(); ++i) {
        RB_SERIES[i] = new QRadioButton(QString::fromUtf8(kSeriesCaptions[i]), seriesGroup);
        RB_SERIES[i]->setObjectName(QLatin1String(kSeriesNames[i]));
        // Rows come from i % 5 and columns from i / 5, giving two columns of five. For example,
        // index 7 (なし) lands at row 2, column 1.
        seriesLayout->addWidget(RB_SERIES[i], int(i % 5), int(i / 5));
    }
    auto* skipGroup = new QGroupBox(QStringLiteral(" 設定する行 "), this);
    auto* skipLayout = new QVBoxLayout(skipGroup);
    for (size_t i = 0; i < RB_SKIP.size(); ++i) {
        RB_SKIP[i] = new QRadioButton(QString::fromUtf8(kSkipCaptions[i]), skipGroup);
        RB_SKIP[i]->setObjectName(QLatin1String(kSkipNames[i]));
        skipLayout->addWidget(RB_SKIP[i]);
    }
    auto* groups = new QHBoxLayout;
    groups->addWidget(seriesGroup);
    groups->addWidget(skipGroup, 0, Qt::AlignTop);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(levelRow);
    layout->addLayout(groups);
    layout->addLayout(okCancel(this));

    const SettingsStore& store = context_.store;
    // Checks the remembered series and skip choices, matched by their stored names.
    RB_SERIES[size_t(indexOfName(kSeriesNames, store.windowValue(kNoForm, QStringLiteral("RB")).toString()))]
        ->setChecked(true);
    RB_SKIP[size_t(indexOfName(kSkipNames, store.windowValue(kNoForm, QStringLiteral("SKIP")).toString()))]
        ->setChecked(true);
    (new FieldKeys(this, fromWindowsColor(context_.settings.EnterColor)))->watchAllControls();
}

TF_mitsumori_komoku_no::~TF_mitsumori_komoku_no()
{
    // The choices are stored as names, which indexOfName maps back to buttons when the dialog is
    // made again.
    rememberChoices(context_.store, kNoForm,
                    {{QStringLiteral("RB"), QLatin1String(kSeriesNames[size_t(checkedIndex(RB_SERIES))])},
                     {QStringLiteral("SKIP"), QLatin1String(kSkipNames[size_t(checkedIndex(RB_SKIP))])}});
}

void TF_mitsumori_komoku_no::setLevel(int level)
{
    // Shows the level number as given; the caller decides where counting starts.
    L_LEVEL->setText(QString::number(level));
}

NumberingSeries TF_mitsumori_komoku_no::series() const
{
    // The index of the checked button is cast directly to the enumeration.
    return NumberingSeries(checkedIndex(RB_SERIES));
}

NumberedLines TF_mitsumori_komoku_no::lines() const
{
    return NumberedLines(checkedIndex(RB_SKIP));
}

}  // namespace molvik
