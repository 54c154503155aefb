#pragma once

#include "common/money.h"

namespace molvik {

// One side of a line, quoted (M_SU, M_TANKA, M_KEI) or execution (NET_SU1,
// NET_TANKA1, NET_KEI1).
struct AmountSide {
    Money quantity;
    Money unitPrice;
    Money amount;
};

enum class ChangedField { Quantity, UnitPrice };

// The line-amount rule (M_KEI_CALC, NET_KEI1_CALC) on one side: the amount
// from quantity x unit price, or, on a heading that carries its children's
// total in the amount ("金額"), the unit price from amount / quantity.
AmountSide lineAmount(AmountSide side, ChangedField changed, bool hasChildren, bool amountMode,
                      RoundingMode mode);

struct ExpenseAmounts {
    Money amount;      // M_KEI
    Money netAmount;   // NET_KEI1
};

// An expense line: base x rate % rounded in steps of `unit` yen (empty or 0
// counts as 1), and the cost share of that amount.
ExpenseAmounts expenseAmounts(const Money& base, const Money& rate, const Money& unit, const Money& costRate,
                              RoundingMode mode);

// The sums running along one level while it is visited in order.
class LevelSums {
public:
    // Which running sums the line just visited closes.
    void closeExpenseRanges();
    void closeSubtotal();
    void closeTotal();
    // Adds a visited line (its values after it was computed).
    void add(const Money& quantity, const Money& amount, const Money& netAmount, bool isExpense);

    const Money& subtotalQuantity() const { return sq_; }
    const Money& subtotalAmount() const { return sm_; }
    const Money& subtotalNet() const { return sn_; }
    const Money& totalQuantity() const { return tq_; }
    const Money& totalAmount() const { return tm_; }
    const Money& totalNet() const { return tn_; }
    const Money& subtotalRangeBase() const { return es_; }
    const Money& levelRangeBase() const { return el_; }

private:
    static Money zero() { return Money::fromInt(0); }
    Money sq_ = zero(), sm_ = zero(), sn_ = zero();
    Money tq_ = zero(), tm_ = zero(), tn_ = zero();
    Money es_ = zero(), el_ = zero();
};

}  // namespace molvik
