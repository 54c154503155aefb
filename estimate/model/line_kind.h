#pragma once

#include "common/money.h"

#include <QString>

namespace molvik {

// Stored texts that give lines their kind and headings their mode.
namespace kubun {
inline const QString kSubtotal = QStringLiteral("小計");               // KUBUN_FLG
inline const QString kTotal = QStringLiteral("合計");                  // KUBUN_FLG
inline const QString kExpenseSubtotalRange = QStringLiteral("経費(小計)");   // KUBUN_FLG
inline const QString kExpenseLevelRange = QStringLiteral("経費(階層)");      // KUBUN_FLG
inline const QString kUnitPriceMode = QStringLiteral("単価");          // TENKI_KUBUN
inline const QString kAmountMode = QStringLiteral("金額");             // TENKI_KUBUN
inline const QString kBreakdown = QStringLiteral("内訳");              // PAGE_KUBUN
inline const QString kHidden = QStringLiteral("○");                    // HIDE_CHILD_FLG
inline const QString kSubtotalName = QStringLiteral("[小　　　計]");   // KOMOKU_NAME of a subtotal
inline const QString kTotalName = QStringLiteral("[合　　　計]");      // KOMOKU_NAME of a total
}  // namespace kubun

enum class LineKind {
    Ordinary,
    Heading,
    Subtotal,
    Total,
    ExpenseSubtotalRange,
    ExpenseLevelRange,
    // A non-zero expense rate without a range: the calculation gives it
    // base 0. The editor never makes one; imported data may.
    ExpenseWithoutRange,
};

// A non-zero rate makes an expense line whatever else the line says, the
// same order of tests the calculation applies.
LineKind lineKind(const QString& kubunFlg, const Money& keihiRitsu, int childCount);

}  // namespace molvik
