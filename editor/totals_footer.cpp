/*
 * Lays out the estimate header's totals as a grid of line edits bound to named fields of the
 * header dataset, with a title row and one caption per row. Most fields are read-only displays,
 * while the two discounts and the tax rate can be typed into. A typed value is posted to the
 * header at once, and the dataset's rowChanged and layoutReset signals redraw every field. While
 * an editable field has focus it shows the raw value, and commitTyping() lets the owner post text
 * that is still being typed before it acts.
 */
#include "editor/totals_footer.h"

#include "common/prompter.h"
#include "settings/settings_record.h"
#include "common/display_format.h"
#include "common/money.h"
#include "kit/ui/title_label.h"
#include "kit/ui/windows_color.h"
#include "estimate/model/fields.h"
#include "estimate/model/mitsumori_module.h"

#include <QEvent>
#include <QGridLayout>
#include <QLineEdit>

namespace molvik {
namespace {

const QString kAmountFormat = QStringLiteral(",0");
const QString kRateFormat = QStringLiteral(",0");
const QString kTaxRateFormat = QStringLiteral("0.##");

// TAX_RITSU gets up to two decimals; any other name containing RITSU, such as KEI_RIEKI_RITSU1,
// gets the rate format; every remaining name gets the amount format.
QString formatOf(const QString& name)
{
    if (name == QLatin1String("TAX_RITSU"))
        return kTaxRateFormat;
    return name.contains(QLatin1String("RITSU")) ? kRateFormat : kAmountFormat;
}

// Only the Base role changes, so the background marks read-only and in-entry fields while the text
// colours stay as they were.
void paint(QLineEdit* edit, const QColor& color)
{
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, color);
    edit->setPalette(palette);
}

}  // namespace

TotalsFooter::TotalsFooter(const MitsumoriSubContext& context, QWidget* parent)
    : QWidget(parent),
      context_(context),
      header_(context.module.workingSet.CDS_MITSUMORI),
      readOnlyColor_(fromWindowsColor(context.window.settings.ReadOnlyColor)),
      enterColor_(fromWindowsColor(context.window.settings.EnterColor))
{
    setObjectName(QStringLiteral("P_TOTAL"));
    const TitleColors colors = TitleColors::of(context_.window.settings);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(1);
    const QStringList columns{QStringLiteral("見積金額"), QStringLiteral("実行金額"), QStringLiteral("利益率"),
                              QStringLiteral("粗利益")};
    for (int c = 0; c < columns.size(); ++c)
        grid->addWidget(new TitleLabel(columns.at(c), colors, this), 0, c + 1);

    struct Row {
        const char* caption;
        std::initializer_list<const char*> fields;   // per column, "" for none
    };
    // Fields fill columns 1 onwards in order, so the two discount rows put their one field under
    // 見積金額 only.
    const Row rows[] = {
        {"[値　　　引]", {"M_BE_NEBIKI"}},
        {"[合　　　計]", {"M_KEI", "NET_KEI1", "KEI_RIEKI_RITSU1", "KEI_RIEKI1"}},
        {"[消　費　税]", {"M_TAX", "NET_TAX1"}},
        {"[値　　　引]", {"M_AF_NEBIKI"}},
        {"[税込み合計]", {"M_KEI_KOMI", "NET_KEI_KOMI1", "KEI_KOMI_RIEKI_RITSU1", "KEI_KOMI_RIEKI1"}},
    };
    int r = 1;
    for (const Row& row : rows) {
        grid->addWidget(new TitleLabel(QString::fromUtf8(row.caption), colors, this), r, 0);
        int c = 1;
        for (const char* name : row.fields) {
            const QString field = QLatin1String(name);
            const bool editable = field == QLatin1String("M_BE_NEBIKI") || field == QLatin1String("M_AF_NEBIKI");
            const QString hint = field == QLatin1String("M_BE_NEBIKI") ? QStringLiteral("税前値引の金額を入力します。")
                : field == QLatin1String("M_AF_NEBIKI")               ? QStringLiteral("税後値引の金額を入力します。")
                                                                      : QString();
            grid->addWidget(addField(field, editable, hint), r, c++);
        }
        ++r;
    }
    // The tax rate sits outside the rows table, in column 5 of rows 0 and 1. Column 6 takes all
    // spare width, which keeps the grid packed to the left.
    grid->addWidget(new TitleLabel(QStringLiteral("税率"), colors, this), 0, 5);
    grid->addWidget(addField(QStringLiteral("TAX_RITSU"), true, QStringLiteral("消費税率を入力します。")), 1, 5);
    grid->setColumnStretch(6, 1);

    connect(&header_, &ClientDataset::rowChanged, this, [this] { showHeader(); });
    connect(&header_, &ClientDataset::layoutReset, this, [this] { showHeader(); });
}

QLineEdit* TotalsFooter::addField(const QString& name, bool editable, const QString& hint)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setMinimumWidth(90);
    // Read-only fields get no focus and the read-only colour. Editable ones are event-filtered and
    // post on editingFinished, which fires on Return or on leaving the field.
    edit->setReadOnly(!editable);
    edit->setToolTip(hint);
    if (editable) {
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::editingFinished, this, [this, name] { entered(name); });
    } else {
        edit->setFocusPolicy(Qt::NoFocus);
        paint(edit, readOnlyColor_);
    }
    fields_.insert(name, edit);
    return edit;
}

void TotalsFooter::showHeader()
{
    // With no open header, or no header row, the fields keep their old text.
    if (!header_.isActive() || header_.rowCount() == 0)
        return;
    filling_ = true;
    for (auto it = fields_.cbegin(); it != fields_.cend(); ++it) {
        // The focused editable field is skipped, so a redraw caused by posting does not overwrite
        // text the user is still typing.
        if (it.value()->hasFocus() && !it.value()->isReadOnly())
            continue;
        it.value()->setText(formatMoney(moneyOf(header_.value(it.key())), formatOf(it.key())));
    }
    filling_ = false;
}

// A typed discount or rate is posted at once, so the totals it changes are
// logged with it and undone with it.
void TotalsFooter::entered(const QString& name)
{
    if (filling_ || !header_.isActive() || header_.rowCount() == 0)
        return;
    QLineEdit* edit = fields_.value(name);
    const QString text = edit->text().trimmed();
    // Empty text stands for the default Money value. Text that does not parse shows an error and
    // puts the stored value back into the field.
    const std::optional<Money> typed = text.isEmpty() ? std::optional<Money>(Money()) : Money::parse(text);
    if (!typed) {
        context_.window.prompter.message(MessageKind::Error, QStringLiteral("「%1」は数値ではありません。").arg(edit->text()));
        edit->setText(formatMoney(moneyOf(header_.value(name)), formatOf(name)));
        return;
    }
    // An unchanged value is neither edited nor posted, so leaving a field without changing it logs
    // nothing.
    if (moneyOf(header_.value(name)) == *typed)
        return;
    // The header is only put into edit state from Browse; a header already in edit keeps its
    // state.
    if (header_.state() == DatasetState::Browse)
        header_.edit();
    header_.setValue(name, moneyValue(*typed));
    header_.post();
    showHeader();
}

QLineEdit* TotalsFooter::typedField() const
{
    // Only a focused editable edit that is this footer's own field under its object name counts;
    // any other focused widget gives null.
    auto* focused = qobject_cast<QLineEdit*>(window()->focusWidget());
    return focused && !focused->isReadOnly() && fields_.value(focused->objectName()) == focused ? focused : nullptr;
}

void TotalsFooter::commitTyping()
{
    if (QLineEdit* edit = typedField())
        entered(edit->objectName());
}

bool TotalsFooter::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    // On entry the field shows the unformatted value, fully selected so that typing replaces it,
    // in the entry colour. On leaving it takes the widget's base colour again.
    if (edit && event->type() == QEvent::FocusIn) {
        paint(edit, enterColor_);
        edit->setText(moneyOf(header_.value(edit->objectName())).toString());
        edit->selectAll();
    } else if (edit && event->type() == QEvent::FocusOut) {
        paint(edit, palette().color(QPalette::Base));
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace molvik
