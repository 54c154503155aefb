/*
 * Pure amount arithmetic for estimate lines: amount from quantity times unit price, or on an
 * amount-mode heading the unit price back from the amount; expense lines as a percent of a base
 * rounded in steps; and LevelSums, which accumulates the subtotal, total and expense-base sums
 * along one level while the caller visits it in order and closes ranges at subtotal, total or
 * expense lines.
 */
#include "estimate/model/line_amount.h"

namespace molvik {

AmountSide lineAmount(AmountSide side, ChangedField changed, bool hasChildren, bool amountMode,
                      RoundingMode mode)
{
    // On an amount-mode heading a changed unit price is returned untouched.
    if (hasChildren && amountMode) {
        // The unit price is an output here.
        if (changed == ChangedField::UnitPrice)
            return side;
        const Money quantity = side.quantity.orZero();
        // An empty quantity counts as 0; a quantity of 0 or 1 leaves the unit price null. Amount
        // 10000 over quantity 3 gives 3333.33…, rounded to a whole number by the mode.
        if (quantity != Money::fromInt(0) && quantity != Money::fromInt(1) && !side.amount.isNull())
            side.unitPrice = roundToWhole(Exact(side.amount) / Exact(quantity), mode);
        else
            side.unitPrice = Money();
        return side;
    }
    // Either input null makes the amount null.
    if (!side.quantity.isNull() && !side.unitPrice.isNull())
        side.amount = roundToWhole(Exact(side.quantity) * Exact(side.unitPrice), mode);
    else
        side.amount = Money();
    return side;
}

ExpenseAmounts expenseAmounts(const Money& base, const Money& rate, const Money& unit, const Money& costRate,
                              RoundingMode mode)
{
    // With base 123456, rate 5 and unit 100: 6172.8 / 100 = 61.728 steps, rounded by the mode to
    // 62 under half-up rounding, giving amount 6200; a cost rate of 80 gives a net amount of 4960.
    const Money step = unit.orZero().isZero() ? Money::fromInt(1) : unit;
    const Money steps = roundToWhole(Exact(base.orZero()) * Exact(rate.orZero()) / 100 / Exact(step), mode);
    ExpenseAmounts result;
    result.amount = roundTo4(Exact(steps) * Exact(step), mode);
    result.netAmount = roundToWhole(Exact(costRate.orZero()) * Exact(result.amount) / 100, mode);
    return result;
}

void LevelSums::closeExpenseRanges()
{
    // Both expense bases restart; the subtotal and total sums are kept.
    es_ = zero();
    el_ = zero();
}

void LevelSums::closeSubtotal()
{
    // Subtotal sums and the subtotal expense base restart; the level totals and the level expense
    // base go on.
    sq_ = zero();
    sm_ = zero();
    sn_ = zero();
    es_ = zero();
}

void LevelSums::closeTotal()
{
    // A total closes the subtotal and also restarts the level expense base; no method here resets
    // the three totals.
    closeSubtotal();
    el_ = zero();
}

void LevelSums::add(const Money& quantity, const Money& amount, const Money& netAmount, bool isExpense)
{
    sq_ += quantity;
    tq_ += quantity;
    sm_ += amount;
    tm_ += amount;
    sn_ += netAmount;
    tn_ += netAmount;
    // Expense lines add to the quantity and amount sums but not to the expense bases, so one
    // expense is never charged on another.
    if (!isExpense) {
        es_ += amount;
        el_ += amount;
    }
}

}  // namespace molvik
