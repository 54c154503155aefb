#pragma once

#include "common/money.h"

#include <QDialog>

#include <optional>

class QLineEdit;

namespace molvik {

// The value of an arithmetic expression as typed into the calculator:
// numbers (with thousands commas), + - * / and brackets, the usual
// precedence. Nothing when the text is not such an expression or divides
// by zero.
std::optional<Money> evaluateExpression(const QString& text);

// 電卓: the user types a sum and takes its value with OK or Enter.
class TF_calculator : public QDialog {
    Q_OBJECT
public:
    explicit TF_calculator(const Money& start, QWidget* parent = nullptr);

    // The value taken; nothing while the expression cannot be read.
    std::optional<Money> value() const;
    void accept() override;

    QLineEdit* E_EXPRESSION = nullptr;
};

}  // namespace molvik
