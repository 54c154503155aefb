/*
 * Formats Money with stored display patterns. parsePattern splits the format into a literal
 * prefix, one run of pattern characters and a literal suffix. formatMoney rounds the value's
 * integer units to the shown decimals, builds the integer and decimal digits separately, and
 * reassembles them around the literals with a leading minus.
 */
#include "common/display_format.h"

#include "common/money.h"

namespace molvik {

namespace {

// A display format taken apart: literal text around one number pattern.
struct NumberPattern {
    QString prefix;
    QString suffix;
    bool grouping = false;
    // Counts only the '0's before the point, because '#'s set no minimum.
    int minIntegerDigits = 0;
    // Index of the last '0' after the point, so "0.0#0" needs three decimals.
    int minDecimals = 0;
    int maxDecimals = 0;
};

bool isPatternChar(QChar c)
{
    return c == u'0' || c == u'#' || c == u',' || c == u'.';
}

// Reads literal text from `pos` up to the first pattern character outside
// quotes (or to the end when `toEnd`), resolving quotes and the yen sign.
QString readLiteral(QStringView format, qsizetype& pos, bool toEnd)
{
    QString text;
    while (pos < format.size()) {
        const QChar c = format[pos];
        if (c == u'"' || c == u'\'') {
            // An unclosed quote takes the rest of the format as literal text.
            const qsizetype close = format.indexOf(c, pos + 1);
            const qsizetype end = close < 0 ? format.size() : close;
            text += format.mid(pos + 1, end - pos - 1);
            pos = close < 0 ? end : close + 1;
        } else if (!toEnd && isPatternChar(c)) {
            break;
        } else {
            text += c == u'\\' ? QChar(0x00A5) : c;
            ++pos;
        }
    }
    return text;
}

NumberPattern parsePattern(QStringView format)
{
    NumberPattern pattern;
    qsizetype pos = 0;
    pattern.prefix = readLiteral(format, pos, false);
    bool inDecimals = false;
    // The number ends at the first non-pattern character or at a second '.', and the rest goes to
    // the suffix.
    for (; pos < format.size() && isPatternChar(format[pos]); ++pos) {
        const QChar c = format[pos];
        if (c == u'.') {
            if (inDecimals)
                break;
            inDecimals = true;
        } else if (c == u',') {
            // Commas among the decimals are skipped and do not turn grouping on.
            pattern.grouping = pattern.grouping || !inDecimals;
        } else if (inDecimals) {
            ++pattern.maxDecimals;
            if (c == u'0')
                pattern.minDecimals = pattern.maxDecimals;
        } else if (c == u'0') {
            ++pattern.minIntegerDigits;
        }
    }
    pattern.suffix = readLiteral(format, pos, true);
    return pattern;
}

QString groupThousands(const QString& digits)
{
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A comma goes before each digit that starts a group of three counted from the right:
        // "1234567" gives "1,234,567".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += u',';
        grouped += digits[i];
    }
    return grouped;
}

}  // namespace

QString formatMoney(const Money& value, QStringView displayFormat)
{
    if (value.isNull())
        return {};
    if (displayFormat.isEmpty())
        return value.toString();

    const NumberPattern pattern = parsePattern(displayFormat);

    // Round the magnitude to the shown decimals; Money itself has only four.
    constexpr int kMoneyDecimals = 4;
    // Decimals beyond Money's four are padded with zeros below rather than computed.
    const int keptDecimals = qMin(pattern.maxDecimals, kMoneyDecimals);
    quint64 step = 1;
    for (int i = keptDecimals; i < kMoneyDecimals; ++i)
        step *= 10;
    // Negating in unsigned arithmetic keeps the most negative unit count from overflowing.
    const quint64 magnitude = value.units() < 0 ? 0 - quint64(value.units()) : quint64(value.units());
    // Half away from zero on the magnitude: for "0.#", step is 1000, and 12500 units (1.25) give
    // 12 + 1 = 13, shown as 1.3.
    const quint64 rounded = magnitude / step + (magnitude % step * 2 >= step ? 1 : 0);
    quint64 scale = 1;
    for (int i = 0; i < keptDecimals; ++i)
        scale *= 10;

    const quint64 whole = rounded / scale;
    // A zero integer part is left empty, so "#.##" shows 0.5 as ".5" while "0.##" shows "0.5".
    QString integerPart = whole == 0 ? QString() : QString::number(whole);
    while (integerPart.size() < pattern.minIntegerDigits)
        integerPart.prepend(u'0');
    if (pattern.grouping)
        integerPart = groupThousands(integerPart);

    // The field width pads with leading zeros: 5 units kept to four decimals give "0005".
    QString decimals = keptDecimals == 0
        ? QString()
        : QStringLiteral("%1").arg(rounded % scale, keptDecimals, 10, QLatin1Char('0'));
    while (decimals.size() < pattern.maxDecimals)
        decimals += u'0';
    // Trailing zeros beyond the last '0' of the pattern are dropped, so ",0.####" shows 2.5 as
    // "2.5".
    while (decimals.size() > pattern.minDecimals && decimals.endsWith(u'0'))
        decimals.chop(1);

    QString text;
    // The sign goes before the prefix, so "\,0" formats -1000 as "-¥1,000".
    if (value.units() < 0 && rounded != 0)
        text += u'-';
    text += pattern.prefix;
    text += integerPart;
    if (!decimals.isEmpty()) {
        text += u'.';
        text += decimals;
    }
    text += pattern.suffix;
    return text;
}

}  // namespace molvik
