/*
 * Gives a line its kind in the order the calculation tests it: a non-zero expense rate first,
 * split by its range mark, then the subtotal and total marks, and only then children, which make a
 * heading.
 */
#include "estimate/model/line_kind.h"

namespace molvik {

LineKind lineKind(const QString& kubunFlg, const Money& keihiRitsu, int childCount)
{
    if (!keihiRitsu.orZero().isZero()) {
        if (kubunFlg == kubun::kExpenseLevelRange)
            return LineKind::ExpenseLevelRange;
        if (kubunFlg == kubun::kExpenseSubtotalRange)
            return LineKind::ExpenseSubtotalRange;
        return LineKind::ExpenseWithoutRange;
    }
    if (kubunFlg == kubun::kSubtotal)
        return LineKind::Subtotal;
    if (kubunFlg == kubun::kTotal)
        return LineKind::Total;
    return childCount > 0 ? LineKind::Heading : LineKind::Ordinary;
}

}  // namespace molvik
