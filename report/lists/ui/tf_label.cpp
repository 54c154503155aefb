/*
 * Builds the label-sheet dialog over the first row of T_LABEL, which is read into the layout_
 * dataset inside its own committed transaction. The constructor creates one validated line edit
 * per kInputs column, two to a grid row, puts the font size combo box right after MIDDLE_MARGIN
 * and chains the tab order through them all. On OK, store copies every input into layout_ and
 * posts it, and checkLabelSheet then judges the row. Only a layout that passes is applied to the
 * database and marks the dialog chosen. Cancel drops both a pending edit and any posted but
 * unapplied changes.
 */
#include "report/lists/ui/tf_label.h"

#include "common/error.h"
#include "common/money.h"
#include "common/prompter.h"
#include "db/firebird.h"
#include "kit/ui/field_keys.h"
#include "kit/ui/windows_color.h"
#include "settings/settings_record.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace molvik {
namespace {

// Updates are applied to T_LABEL, with LABEL_ID as the key.
const ApplyTarget kTarget{QStringLiteral("T_LABEL"), {QStringLiteral("LABEL_ID")}};

// decimals selects a one-decimal QDoubleValidator; otherwise the field takes whole numbers from 0
// to 99.
struct Input {
    const char* column;
    const char* caption;
    bool decimals;
};

// In tab order, as the sheet is measured: across, then down.
const Input kInputs[] = {
    {"LABEL_COL", "ラベル列数", false},     {"LABEL_WIDTH", "ラベル幅", true},
    {"TOP_MARGIN", "上余白", true},         {"LABEL_HEIGHT", "ラベル高さ", true},
    {"LABEL_ROW", "ラベル行数", false},     {"LEFT_MARGIN", "左余白", true},
    {"MIDDLE_MARGIN", "ラベル間隔（横）", true}, {"WRITE_LEFT", "印字位置（左右）", false},
    {"WRITE_TOP", "印字位置（上下）", false},
};

// A stored length or count as typed: "63.5", "3"; empty for null.
QString shown(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    // A null Money shows as empty rather than 0; QString::number drops a zero fraction, so 3.0
    // shows as 3 and 63.5 as 63.5.
    if (value.metaType() == QMetaType::fromType<Money>())
        return value.value<Money>().isNull() ? QString() : QString::number(value.value<Money>().toDouble());
    return QString::number(value.toDouble());
}

QLabel* heading(const char* text, QWidget* parent)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

}  // namespace

TF_label::TF_label(const WindowContext& context, Connection& connection, QWidget* parent)
    : QDialog(parent), context_(context), connection_(connection)
{
    setWindowTitle(QStringLiteral("ラベル用紙設定"));
    {
        Transaction transaction(connection_);
        layout_.open(transaction, QStringLiteral("SELECT * FROM T_LABEL ORDER BY LABEL_ID"));
        transaction.commit();
    }
    // The dataset is already open, but throwing here keeps the dialog from being built, and the
    // caller sees an Error.
    if (layout_.rowCount() == 0)
        throw Error(QStringLiteral("ラベル用紙が登録されていません。"));
    // Row 0 is the lowest LABEL_ID, the row that store edits and applyUpdates writes.
    layout_.setCurrentRow(0);

    auto* grid = new QGridLayout;
    grid->addWidget(heading("【用紙設定】", this), 0, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("用紙サイズ"), this), 1, 0);
    auto* size = new QLineEdit(layout_.value(QStringLiteral("LABEL_SIZE")).toString(), this);
    size->setObjectName(QStringLiteral("LABEL_SIZE"));
    size->setReadOnly(true);
    // The paper size is for display only and stays out of the focus chain.
    size->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(size, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("単位：mm"), this), 1, 3, Qt::AlignRight);
    grid->addWidget(heading("【ラベル設定】", this), 2, 0, 1, 4);

    QWidget* previous = nullptr;
    int index = 0;
    for (const Input& input : kInputs) {
        const QString column = QLatin1String(input.column);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(column);
        edit->setAlignment(Qt::AlignRight);
        if (input.decimals) {
            auto* validator = new QDoubleValidator(0, 999.9, 1, edit);
            validator->setNotation(QDoubleValidator::StandardNotation);
            validator->setLocale(QLocale::c());
            edit->setValidator(validator);
        } else {
            edit->setValidator(new QIntValidator(0, 99, edit));
        }
        edit->setText(shown(layout_.value(column)));
        fields_.insert(column, edit);
        // The inputs sit two to a row below the three heading rows: index 0 and 1 share row 3, and
        // index 5 lands in row 5 at columns 2 and 3.
        const int row = 3 + index / 2;
        const int pair = index % 2;
        grid->addWidget(new QLabel(QString::fromUtf8(input.caption), this), row, pair * 2);
        grid->addWidget(edit, row, pair * 2 + 1);
        if (previous)
            setTabOrder(previous, edit);
        previous = edit;
        ++index;
        if (column == QLatin1String("MIDDLE_MARGIN")) {
            // The font size comes between the label's measures and its inner margins.
            fontSize_ = new QComboBox(this);
            fontSize_->setObjectName(QStringLiteral("FONT_SIZE"));
            fontSize_->addItems({QStringLiteral("6"), QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("10"),
                                 QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("16"),
                                 QStringLiteral("18"), QStringLiteral("20")});
            // A stored size that is not in the list leaves the combo on its first item, 6, and OK
            // would then store that.
            fontSize_->setCurrentText(QString::number(layout_.value(QStringLiteral("FONT_SIZE")).toInt()));
            // index has already moved past MIDDLE_MARGIN (index 6, row 6 left), so the combo takes
            // index 7, row 6 right, and WRITE_LEFT and WRITE_TOP shift to row 7.
            const int fontRow = 3 + index / 2;
            grid->addWidget(new QLabel(QStringLiteral("フォントサイズ"), this), fontRow, (index % 2) * 2);
            grid->addWidget(fontSize_, fontRow, (index % 2) * 2 + 1);
            setTabOrder(previous, fontSize_);
            previous = fontSize_;
            ++index;
        }
    }

    auto* rangeBox = new QGroupBox(QStringLiteral(" 印刷範囲 "), this);
    selected_ = new QRadioButton(QStringLiteral("選択している１件(&S)"), rangeBox);
    all_ = new QRadioButton(QStringLiteral("すべて(&A)"), rangeBox);
    selected_->setChecked(true);
    auto* rangeLayout = new QHBoxLayout(rangeBox);
    rangeLayout->addWidget(selected_);
    rangeLayout->addWidget(all_);

    ok_ = new QPushButton(QStringLiteral("OK"), this);
    cancel_ = new QPushButton(QStringLiteral("キャンセル"), this);
    // With autoDefault off, Enter pressed in a field does not trigger OK.
    ok_->setAutoDefault(false);
    cancel_->setAutoDefault(false);
    connect(ok_, &QPushButton::clicked, this, &TF_label::accept);
    connect(cancel_, &QPushButton::clicked, this, &TF_label::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(rangeBox);
    layout->addLayout(buttons);
    setTabOrder(previous, selected_);
    setTabOrder(selected_, ok_);
    setTabOrder(ok_, cancel_);

    auto* keys = new FieldKeys(this, fromWindowsColor(context_.settings.EnterColor));
    keys->watchAllControls();
    if (isTrue(context_.settings.ShowHint)) {
        ok_->setToolTip(QStringLiteral("設定を保存してラベルを印刷します。"));
        cancel_->setToolTip(QStringLiteral("ラベルを印刷せずに閉じます。"));
    }
    fields_.value(QStringLiteral("LABEL_COL"))->setFocus();
}

TF_label::~TF_label() = default;

LabelRange TF_label::range() const
{
    // selected_ is checked at construction, so Selected is the default range.
    return all_->isChecked() ? LabelRange::All : LabelRange::Selected;
}

void TF_label::store()
{
    // A dataset that is already editing is overwritten without a second edit call.
    if (layout_.state() == DatasetState::Browse)
        layout_.edit();
    const auto put = [this](const QString& column, const QString& text) {
        const int field = layout_.field(column);
        // The column's stored type picks the conversion; blank text becomes null, as an empty
        // Money for Money columns and as a null QVariant otherwise.
        const bool money = layout_.fields()[static_cast<std::size_t>(field)].type == FieldType::Money;
        if (text.trimmed().isEmpty())
            layout_.setValue(field, money ? QVariant::fromValue(Money()) : QVariant());
        else if (money)
            layout_.setValue(field, QVariant::fromValue(Money::fromDouble(text.toDouble())));
        else
            layout_.setValue(field, text.toInt());
    };
    for (auto it = fields_.cbegin(); it != fields_.cend(); ++it)
        put(it.key(), it.value()->text());
    // FONT_SIZE goes through the same conversion, taken from the combo's text after the line
    // edits.
    put(QStringLiteral("FONT_SIZE"), fontSize_->currentText());
    // Posting keeps the change in the dataset; accept writes it with applyUpdates, and reject can
    // still discard it with cancelUpdates.
    layout_.post();
}

void TF_label::accept()
{
    // Storing comes first because checkLabelSheet reads the sheet from layout_, not from the
    // widgets.
    store();
    if (const std::optional<LabelRefusal> refusal = checkLabelSheet(LabelSheet::fromRow(layout_))) {
        context_.prompter.message(MessageKind::Warning, refusal->message);
        // FONT_SIZE is not in fields_, so it maps to the combo; a name found in neither gives
        // null, and the focus stays where it is.
        QWidget* focus = refusal->field == QLatin1String("FONT_SIZE") ? static_cast<QWidget*>(fontSize_)
                                                                       : fields_.value(refusal->field);
        if (focus)
            focus->setFocus();
        return;
    }
    // On a database error the dialog stays open and not chosen, and the row stays posted in the
    // dataset.
    const ApplyResult applied = layout_.applyUpdates(connection_, kTarget);
    if (!applied.ok()) {
        context_.prompter.message(MessageKind::Error, applied.message);
        return;
    }
    // chosen_ is set before closing, so the exec result and chosen() agree.
    chosen_ = true;
    QDialog::accept();
}

void TF_label::reject()
{
    if (layout_.state() != DatasetState::Browse)
        layout_.cancel();
    // cancelUpdates also drops rows posted by earlier refused OKs, so the stored row stays as it
    // was.
    layout_.cancelUpdates();
    chosen_ = false;
    QDialog::reject();
}

}  // namespace molvik
