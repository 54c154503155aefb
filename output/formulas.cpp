#include "output/formulas.h"

#include <QStringList>

namespace molvik::formulas {
namespace {

QString ref(const QString& prefix, const QString& column, int first, int last)
{
    return QStringLiteral("%1%2%3:%2%4").arg(prefix, column).arg(first).arg(last);
}

QString quoted(const QString& label)
{
    return QStringLiteral("\"=%1\"").arg(label);
}

}  // namespace

Rounding roundingOf(const QString& text)
{
    if (text == QStringLiteral("切捨て"))
        return Rounding::Trunc;
    if (text == QStringLiteral("切上げ"))
        return Rounding::RoundUp;
    return Rounding::Round;
}

QString whole(Rounding rounding, const QString& expr)
{
    switch (rounding) {
    case Rounding::Trunc:
        return QStringLiteral("TRUNC(%1)").arg(expr);
    case Rounding::RoundUp:
        return QStringLiteral("ROUNDUP(%1,0)").arg(expr);
    case Rounding::Round:
        break;
    }
    return QStringLiteral("ROUND(%1,0)").arg(expr);
}

QString sheetPrefix(const QString& sheetName)
{
    QString name = sheetName;
    name.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QStringLiteral("'%1'!").arg(name);
}

QString sumWithoutSubtotals(const QString& x, const QString& k, const std::vector<Span>& spans, bool withoutTotals)
{
    QStringList parts;
    for (const Span& span : spans) {
        const QString values = ref(span.prefix, x, span.first, span.last);
        const QString labels = ref(span.prefix, k, span.first, span.last);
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

QString unitPriceFromAmount(Rounding rounding, const QString& s, const QString& m, int row)
{
    const QString sr = s + QString::number(row);
    return QStringLiteral("IF(AND(%1<>0,%1<>1),%2,\"\")").arg(sr, whole(rounding, m + QString::number(row) + QLatin1Char('/') + sr));
}

QString amount(Rounding rounding, const QString& s, const QString& t, int row)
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

QString expense(Rounding rounding, const QString& m, const QString& k, const std::vector<Span>& base,
                const QString& rate, const QString& unit)
{
    const QString x = QStringLiteral("(%1)*%2/100").arg(sumWithoutSubtotals(m, k, base), rate);
    return whole(rounding, x + QLatin1Char('/') + unit) + QLatin1Char('*') + unit;
}

QString expenseNet(Rounding rounding, const QString& m, int row, const QString& costRate)
{
    return whole(rounding, m + QString::number(row) + QLatin1Char('*') + costRate + QStringLiteral("/100"));
}

QString tax(const QString& taxKubun, const QString& column, int totalRow, const QString& rate)
{
    const QString function = taxKubun == QStringLiteral("四捨五入") ? QStringLiteral("ROUND")
        : taxKubun == QStringLiteral("切捨て")                      ? QStringLiteral("ROUNDDOWN")
                                                                    : QStringLiteral("ROUNDUP");
    return QStringLiteral("%1(%2%3*%4/100, 0)").arg(function, column).arg(totalRow).arg(rate);
}

}  // namespace molvik::formulas
