/*
 * Evaluates a typed arithmetic expression into Money and offers it in a small dialog.
 * ExpressionReader reads the text by recursive descent through sum, product and factor. Each level
 * returns nullopt on anything it cannot take, so a failure travels straight up. evaluateExpression
 * adds a finiteness check and converts the result to Money. The dialog re-evaluates on every
 * keystroke to show the result under the line edit, and its accept() will not close while the text
 * has no value.
 */
#include "editor/tf_calculator.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace molvik {
namespace {

// Recursive descent over the text; fails on the first character it cannot take.
class ExpressionReader {
public:
    // Commas and spaces are removed before reading, so "1,200 + 3" is read as "1200+3".
    explicit ExpressionReader(QString text) : text_(text.remove(QLatin1Char(',')).remove(QLatin1Char(' '))) {}

    std::optional<double> read()
    {
        const std::optional<double> value = sum();
        // The whole text must be consumed; for "2)" reading stops at the bracket with one
        // character left, so the result is nothing.
        return value && pos_ == text_.size() ? value : std::nullopt;
    }

private:
    QChar peek() const { return pos_ < text_.size() ? text_.at(pos_) : QChar(); }

    std::optional<double> sum()
    {
        std::optional<double> value = product();
        while (value && (peek() == QLatin1Char('+') || peek() == QLatin1Char('-'))) {
            // The operator is consumed before its right operand is read, and the loop folds left:
            // "10-3-2" gives (10-3)-2 = 5.
            const bool plus = text_.at(pos_++) == QLatin1Char('+');
            const std::optional<double> next = product();
            value = next ? std::optional<double>(plus ? *value + *next : *value - *next) : std::nullopt;
        }
        return value;
    }

    std::optional<double> product()
    {
        std::optional<double> value = factor();
        while (value && (peek() == QLatin1Char('*') || peek() == QLatin1Char('/'))) {
            const bool times = text_.at(pos_++) == QLatin1Char('*');
            const std::optional<double> next = factor();
            // A divisor of exactly zero gives nothing instead of an infinite value.
            if (!next || (!times && *next == 0))
                return std::nullopt;
            value = times ? *value * *next : *value / *next;
        }
        return value;
    }

    std::optional<double> factor()
    {
        // Unary minus recurses, so "--5" reads as 5 and "-(2+3)" as -5.
        if (peek() == QLatin1Char('-')) {
            ++pos_;
            const std::optional<double> value = factor();
            return value ? std::optional<double>(-*value) : std::nullopt;
        }
        if (peek() == QLatin1Char('(')) {
            ++pos_;
            const std::optional<double> value = sum();
            if (!value || peek() != QLatin1Char(')'))
                return std::nullopt;
            ++pos_;
            return value;
        }
        const qsizetype start = pos_;
        while (peek().isDigit() || peek() == QLatin1Char('.'))
            ++pos_;
        bool ok = false;
        const double value = text_.mid(start, pos_ - start).toDouble(&ok);
        return ok ? std::optional<double>(value) : std::nullopt;
    }

    QString text_;
    qsizetype pos_ = 0;
};

}  // namespace

std::optional<Money> evaluateExpression(const QString& text)
{
    const std::optional<double> value = ExpressionReader(text).read();
    // Overflowing results such as very large products are infinite and are rejected here rather
    // than converted.
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return Money::fromDouble(*value);
}

TF_calculator::TF_calculator(const Money& start, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("電卓"));
    // A null start value leaves the box empty instead of showing a zero.
    E_EXPRESSION = new QLineEdit(start.isNull() ? QString() : start.toString(), this);
    auto* result = new QLabel(this);
    result->setAlignment(Qt::AlignRight);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The label below the box is recomputed on each change and left blank while the text cannot be
    // read.
    connect(E_EXPRESSION, &QLineEdit::textChanged, this, [this, result] {
        const std::optional<Money> v = value();
        result->setText(v ? v->toString() : QString());
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(E_EXPRESSION);
    layout->addWidget(result);
    layout->addWidget(buttons);
}

std::optional<Money> TF_calculator::value() const
{
    return evaluateExpression(E_EXPRESSION->text());
}

void TF_calculator::accept()
{
    // OK and Enter do nothing while the expression has no value, so the dialog only closes with a
    // usable number.
    if (value())
        QDialog::accept();
}

}  // namespace molvik
