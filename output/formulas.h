#pragma once

#include "common/money.h"

#include <QString>

#include <vector>

// Formula texts of the estimate workbook, in Excel's syntax without "=".
// Column arguments are letters ("H"), rows are Excel row numbers.
namespace molvik::formulas {

// Labels that the sums leave out.
inline const QString kSubtotalLabel = QStringLiteral("[小　　　計]");
inline const QString kTotalLabel = QStringLiteral("[合　　　計]");

// `expr` rounded to a whole number as the calculation rounds by `mode`:
// ROUND(expr,0) half away from zero, TRUNC(expr), and -INT(-(expr)) up
// toward plus infinity (ROUNDUP would take a negative amount away from zero).
QString whole(RoundingMode rounding, const QString& expr);

// "'name'!" (quotes inside doubled).
QString sheetPrefix(const QString& sheetName);

// Rows first..last of a column, on the sheet of `prefix` (empty: this sheet).
struct Span {
    QString prefix;
    int first = 0;
    int last = 0;
};

// SUM(Xa:Xb)-SUMIF(Ka:Kb,"=[小　　　計]",Xa:Xb) per span, joined by "+";
// with `withoutTotals` each span also subtracts the "[合　　　計]" rows.
QString sumWithoutSubtotals(const QString& x, const QString& k, const std::vector<Span>& spans,
                            bool withoutTotals = false);
// SUM(Xa:Xb) per span, joined by "+".
QString plainSum(const QString& x, const std::vector<Span>& spans);

// A heading's unit price from its amount: IF(AND(SR<>0,SR<>1),ROUND(MR/SR,0),"").
QString unitPriceFromAmount(RoundingMode rounding, const QString& s, const QString& m, int row);
// ROUND(SR*TR,0).
QString amount(RoundingMode rounding, const QString& s, const QString& t, int row);
// (MR-NKR)/MR*100 and MR-NKR.
QString profitRate(const QString& m, const QString& nk, int row);
QString profit(const QString& m, const QString& nk, int row);
// An expense amount: ROUND((base)*rate/100/u,0)*u, the base being the spans'
// sums without subtotals; rate and unit as their stored texts.
QString expense(RoundingMode rounding, const QString& m, const QString& k, const std::vector<Span>& base,
                const QString& rate, const QString& unit);
// An expense line's execution amount: ROUND(MR*q/100,0).
QString expenseNet(RoundingMode rounding, const QString& m, int row, const QString& costRate);
// Tax on the total in the row above, rounded as the calculation rounds it
// by the estimate's TAX_KUBUN: "切捨て" ROUNDDOWN(MP*t/100, 0), empty or
// "四捨五入" ROUND(MP*t/100, 0), anything else up toward plus infinity.
QString tax(const QString& taxKubun, const QString& column, int totalRow, const QString& rate);

}  // namespace molvik::formulas
