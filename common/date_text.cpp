/*
 * Reads typed dates as y/m/d or m/d into QDate, the base for both the focus-loss reformatter and
 * the date field input rule.
 */
#include "common/date_text.h"

#include "common/error.h"

#include <QRegularExpression>

namespace molvik {

std::optional<QDate> parseShortDate(const QString& text, int currentYear)
{
    static const QRegularExpression pattern(QStringLiteral("^(?:(\\d{4})/)?(\\d{1,2})/(\\d{1,2})$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    // A month-day entry takes the year from the caller, which defaults to the current year.
    const int year = match.hasCaptured(1) ? match.captured(1).toInt() : currentYear;
    const QDate date(year, match.captured(2).toInt(), match.captured(3).toInt());
    // QDate refuses impossible days, so "2/30" gives no value instead of a shifted date.
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString GetDateStr(const QString& text)
{
    const std::optional<QDate> date = parseShortDate(text);
    // Text that is not a date is returned as typed, so the box keeps the user's entry.
    return date ? date->toString(QStringLiteral("yyyy/MM/dd")) : text;
}

QVariant CHK_STRTODATE(const QString& entry)
{
    if (entry.isEmpty())
        return {};
    if (const std::optional<QDate> date = parseShortDate(entry))
        return *date;
    throw Error(QStringLiteral("入力した値は日付として正しくありません。"));
}

}  // namespace molvik
