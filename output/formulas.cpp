/*
 * Builds worksheet formula text from column letters, row numbers and rate cells, for totals, unit
 * prices, amounts, profit, expenses and tax; nothing here touches a sheet. `whole` applies the
 * rounding that the RoundingMode picks. Sums over several row spans join one SUM term per span
 * with "+", and each span can carry a sheet prefix from sheetPrefix.
 */
#include "output/formulas.h"

#include <QStringList>

namespace molvik::formulas {
namespace {

QString ref(const QString& prefix, const QString& column, int first, int last)
{
    // ref("", "M", 5, 9) gives M5:M9; a prefix stands only before the first cell.
    return QStringLiteral("%1%2%3:%2%4").arg(prefix, column).arg(first).arg(last);
}

// The calculation rounds up toward plus infinity; ROUNDUP would round a
// negative amount away from zero.
QString ceiling(const QString& expr)
{
    return QStringLiteral("-INT(-(%1))").arg(expr);
}

QString quoted(const QString& label)
{
    // For a label L this gives the criterion "=L", which matches cells holding exactly L.
    return QStringLiteral("\"=%1\"").arg(label);
}

}  // namespace

QString whole(RoundingMode rounding, const QString& expr)
{
    switch (rounding) {
    case RoundingMode::Truncate:
        return QStringLiteral("TRUNC(%1)").arg(expr);
    case RoundingMode::Up:
        return ceiling(expr);
    case RoundingMode::HalfAwayFromZero:
        break;
    }
    // HalfAwayFromZero reaches this ROUND with zero decimals.
    return QStringLiteral("ROUND(%1,0)").arg(expr);
}

QString sheetPrefix(const QString& sheetName)
{
    QString name = sheetName;
    // A quote inside the name is doubled, so a'b gives 'a''b'!.
    name.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QStringLiteral("'%1'!").arg(name);
}

QString sumWithoutSubtotals(const QString& x, const QString& k, const std::vector<Span>& spans, bool withoutTotals)
{
    QStringList parts;
    for (const Span& span : spans) {
        const QString values = ref(span.prefix, x, span.first, span.last);
        const QString labels = ref(span.prefix, k, span.first, span.last);
        // Each span takes the SUM of column x, then subtracts the x cells whose column-k label is
        // the subtotal label, and with withoutTotals also the total label, so those rows are not
        // counted twice.
        QString part = QStringLiteral("SUM(%1)-SUMIF(%2,%3,%1)").arg(values, labels, quoted(kSubtotalLabel));
        if (withoutTotals)
            part += QStringLiteral("-SUMIF(%2,%3,%1)").arg(values, labels, quoted(kTotalLabel));
        parts << part;
    }
    return parts.join(QLatin1Char('+'));
}

QString plainSum(const QString& x, const std::vector<Span>& spans)
{
    QStringList parts;
    for (const Span& span : spans)
        parts << QStringLiteral("SUM(%1)").arg(ref(span.prefix, x, span.first, span.last));
    return parts.join(QLatin1Char('+'));
}

QString unitPriceFromAmount(RoundingMode rounding, const QString& s, const QString& m, int row)
{
    const QString sr = s + QString::number(row);
    // A quantity of 0 or 1 leaves the cell empty. Otherwise the amount is divided by the quantity:
    // for s "S", m "M" and row 7 with half rounding, the result is
    // IF(AND(S7<>0,S7<>1),ROUND(M7/S7,0),"").
    return QStringLiteral("IF(AND(%1<>0,%1<>1),%2,\"\")").arg(sr, whole(rounding, m + QString::number(row) + QLatin1Char('/') + sr));
}

QString amount(RoundingMode rounding, const QString& s, const QString& t, int row)
{
    return whole(rounding, s + QString::number(row) + QLatin1Char('*') + t + QString::number(row));
}

QString profitRate(const QString& m, const QString& nk, int row)
{
    const QString mr = m + QString::number(row);
    return QStringLiteral("(%1-%2)/%1*100").arg(mr, nk + QString::number(row));
}

QString profit(const QString& m, const QString& nk, int row)
{
    return m + QString::number(row) + QLatin1Char('-') + nk + QString::number(row);
}

QString expense(RoundingMode rounding, const QString& m, const QString& k, const std::vector<Span>& base,
                const QString& rate, const QString& unit)
{
    // The rate is a percent of the base total, rounded to whole multiples of `unit`. With a base
    // of 12345, rate 10 and unit 100, Truncate gives TRUNC(1234.5/100)*100, which is 1200.
    const QString x = QStringLiteral("(%1)*%2/100").arg(sumWithoutSubtotals(m, k, base), rate);
    return whole(rounding, x + QLatin1Char('/') + unit) + QLatin1Char('*') + unit;
}

QString expenseNet(RoundingMode rounding, const QString& m, int row, const QString& costRate)
{
    return whole(rounding, m + QString::number(row) + QLatin1Char('*') + costRate + QStringLiteral("/100"));
}

QString tax(const QString& taxKubun, const QString& column, int totalRow, const QString& rate)
{
    const QString product = QStringLiteral("%1%2*%3/100").arg(column).arg(totalRow).arg(rate);
    // The tax kubun picks the rounding, and truncation uses ROUNDDOWN here rather than TRUNC.
    switch (roundingModeOrHalf(taxKubun)) {
    case RoundingMode::Truncate:
        return QStringLiteral("ROUNDDOWN(%1, 0)").arg(product);
    case RoundingMode::Up:
        return ceiling(product);
    case RoundingMode::HalfAwayFromZero:
        break;
    }
    return QStringLiteral("ROUND(%1, 0)").arg(product);
}

}  // namespace molvik::formulas
