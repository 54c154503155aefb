/*
 * Implements Money, a checked qint64 count of ten-thousandths, along with the texts of the
 * rounding modes and the Exact fraction type. Every non-null Money is built through fromUnits,
 * which refuses INT64_MIN and anything outside the qint64 range. Exact turns a Money into a
 * reduced 128-bit fraction and multiplies or divides with overflow checks. roundToWhole and
 * roundTo4 are the only way back from Exact to Money, and both go through roundQuotient. Overflow
 * at any step throws Error with one shared message.
 */
#include "common/money.h"

#include "common/error.h"

#include <cmath>
#include <limits>

namespace molvik {

namespace {

// The largest unit count a Money may hold; the lower limit is its negation, one above INT64_MIN.
constexpr qint64 kMaxUnits = std::numeric_limits<qint64>::max();
constexpr int kDecimals = 4;

// Lets QVariant(Money).toString() give the plain text, as for any number.
const bool moneyConvertsToText = QMetaType::registerConverter<Money, QString>(&Money::toString);

[[noreturn]] void throwTooLarge()
{
    throw Error(QStringLiteral("数値が大きすぎるため計算できません。"));
}

// Keeps INT64_MIN out so that negation can never overflow.
qint64 checkedUnits(__int128 units)
{
    // Example: INT64_MAX units plus 1 unit reaches 2^63 in 128 bits and throws here instead of
    // wrapping round.
    if (units > kMaxUnits || units < -kMaxUnits)
        throwTooLarge();
    return static_cast<qint64>(units);
}

__int128 absolute(__int128 v) { return v < 0 ? -v : v; }

__int128 gcd(__int128 a, __int128 b)
{
    a = absolute(a);
    b = absolute(b);
    while (b != 0) {
        const __int128 r = a % b;
        a = b;
        b = r;
    }
    return a;
}

__int128 multiply(__int128 a, __int128 b)
{
    __int128 product;
    // A product that does not fit in 128 bits throws instead of wrapping, so a fraction that grows
    // too large stops the calculation.
    if (__builtin_mul_overflow(a, b, &product))
        throwTooLarge();
    return product;
}

// numerator / denominator (denominator > 0) rounded to an integer by the mode.
__int128 roundQuotient(__int128 numerator, __int128 denominator, RoundingMode mode)
{
    const __int128 quotient = numerator / denominator;  // truncates toward zero
    const __int128 remainder = numerator % denominator;  // sign of the numerator
    switch (mode) {
    case RoundingMode::Truncate:
        return quotient;
    case RoundingMode::HalfAwayFromZero:
        // Compares the remainder with its distance to the next multiple, which avoids doubling it:
        // 7/2 has remainder 1 >= 2-1, so it gives 4, and -7/2 gives -4.
        if (absolute(remainder) >= denominator - absolute(remainder))
            return quotient + (numerator < 0 ? -1 : 1);
        return quotient;
    case RoundingMode::Up:
        // Rounds toward +infinity; with a negative remainder the truncated quotient already lies
        // above the value, so -7/2 gives -3.
        return quotient + (remainder > 0 ? 1 : 0);
    }
    return quotient;
}

// Rounds numerator / denominator to a multiple of unitsPerStep ten-thousandths.
Money roundToStep(__int128 numerator, __int128 denominator, RoundingMode mode,
                  qint64 unitsPerStep)
{
    // Scales the fraction so that it counts steps. For whole rounding the factor is 1: 1.2345
    // (2469/2000) gives 1 step, because 469 < 1531, and so 10000 units. For roundTo4 the factor is
    // 10000.
    const __int128 steps = roundQuotient(
        multiply(numerator, Money::kUnitsPerWhole / unitsPerStep), denominator, mode);
    return Money::fromUnits(checkedUnits(multiply(steps, unitsPerStep)));
}

}  // namespace

RoundingMode roundingModeFromText(const QString& text)
{
    if (text == QStringLiteral("四捨五入"))
        return RoundingMode::HalfAwayFromZero;
    if (text == QStringLiteral("切捨て"))
        return RoundingMode::Truncate;
    return RoundingMode::Up;
}

RoundingMode roundingModeOrHalf(const QString& text)
{
    return text.isEmpty() ? RoundingMode::HalfAwayFromZero : roundingModeFromText(text);
}

// The inverse of roundingModeFromText; a value outside the three enumerators gives an empty text.
QString roundingModeText(RoundingMode mode)
{
    switch (mode) {
    case RoundingMode::HalfAwayFromZero:
        return QStringLiteral("四捨五入");
    case RoundingMode::Truncate:
        return QStringLiteral("切捨て");
    case RoundingMode::Up:
        return QStringLiteral("切上げ");
    }
    return {};
}

// Clearing null_ here makes fromUnits(0) zero rather than null.
Money Money::fromUnits(qint64 tenThousandths)
{
    Money m;
    m.units_ = checkedUnits(tenThousandths);
    m.null_ = false;
    return m;
}

Money Money::fromInt(qint64 whole)
{
    // The multiplication is done in 128 bits, so a whole number beyond about 9.2e14 throws instead
    // of overflowing qint64.
    return fromUnits(checkedUnits(static_cast<__int128>(whole) * kUnitsPerWhole));
}

Money Money::fromDouble(double value)
{
    if (std::isnan(value))
        return {};
    // Rounds the scaled double to the nearest unit: 333.33, held as slightly less than that,
    // becomes exactly 3333300 units.
    const double units = std::round(value * kUnitsPerWhole);
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double kLimit = 9223372036854775808.0;
    // Infinities fail both comparisons and throw; exactly ±2^63 is refused as well, because that
    // value would not fit the cast.
    if (!(units < kLimit && units > -kLimit))
        throwTooLarge();
    return fromUnits(static_cast<qint64>(units));
}

std::optional<Money> Money::parse(QStringView text)
{
    // Text that is blank after trimming is a null value, not an error.
    text = text.trimmed();
    if (text.isEmpty())
        return Money();

    qsizetype i = 0;
    bool negative = false;
    if (text[0] == u'-' || text[0] == u'+') {
        negative = text[0] == u'-';
        ++i;
    }

    __int128 units = 0;
    int digits = 0;
    int decimals = -1;  // -1 until the decimal point is seen
    int groupDigits = -1;   // digits since the last thousands comma, -1 before the first
    int leadingDigits = 0;  // whole digits before the first comma
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            if (decimals == kDecimals)
                return std::nullopt;  // a fifth decimal
            if (decimals >= 0)
                ++decimals;
            else if (groupDigits >= 0)
                ++groupDigits;
            else
                ++leadingDigits;
            // Only the digits are accumulated here, unscaled. The check right after keeps units at
            // or below kMaxUnits, so the next *10 cannot overflow __int128.
            units = units * 10 + (c.unicode() - u'0');
            if (units > kMaxUnits)
                return std::nullopt;
            ++digits;
        } else if (c == u',') {
            // Thousands commas only: one to three digits before the first,
            // exactly three between and after them, in the whole part.
            if (decimals >= 0 || groupDigits == 0 || (groupDigits > 0 && groupDigits != 3)
                || (groupDigits < 0 && (leadingDigits == 0 || leadingDigits > 3)))
                return std::nullopt;
            // Opens a new group. "1,234,567" passes with one leading digit and groups of three;
            // ",123", "1,,234" and "1234,567" are refused above.
            groupDigits = 0;
        } else if (c == u'.' && decimals < 0) {
            // The decimal point closes the last group, which must be complete: "1,23.5" is
            // refused.
            if (groupDigits >= 0 && groupDigits != 3)
                return std::nullopt;
            decimals = 0;
        } else {
            return std::nullopt;
        }
    }
    // Refuses text with no digit at all, such as "-" or ".", and a final group that is not three
    // digits long when there are no decimals.
    if (digits == 0 || (decimals < 0 && groupDigits >= 0 && groupDigits != 3))
        return std::nullopt;

    // Scales to ten-thousandths: "-1.5" has units 15 and one decimal, so three multiplications
    // give 15000 and the result is -15000 units.
    for (int d = decimals < 0 ? 0 : decimals; d < kDecimals; ++d)
        units *= 10;
    // Scaling can push past the limit a value whose digits passed the check, for example a
    // 16-digit whole part.
    if (units > kMaxUnits)
        return std::nullopt;
    return fromUnits(static_cast<qint64>(negative ? -units : units));
}

double Money::toDouble() const
{
    // One division, so the result is the double nearest to the decimal value.
    return static_cast<double>(units()) / kUnitsPerWhole;
}

QString Money::toString() const
{
    if (null_)
        return {};
    // The sign is added at the end, so -0.5 (-5000 units) still prints "-0.5" although its whole
    // part is 0.
    const qint64 magnitude = units_ < 0 ? -units_ : units_;
    QString text = QString::number(magnitude / kUnitsPerWhole);
    if (qint64 fraction = magnitude % kUnitsPerWhole; fraction != 0) {
        // Pads the fraction to four digits before dropping trailing zeros: 500 becomes "0500",
        // then "05", so 1.05 prints as "1.05".
        QString decimals = QStringLiteral("%1").arg(fraction, kDecimals, 10, QLatin1Char('0'));
        while (decimals.endsWith(u'0'))
            decimals.chop(1);
        text += u'.';
        text += decimals;
    }
    if (units_ < 0)
        text.prepend(u'-');
    return text;
}

Money Money::operator-() const
{
    return null_ ? Money() : fromUnits(-units_);
}

Money& Money::operator+=(const Money& other)
{
    // A null right-hand side leaves the value unchanged. A null left-hand side counts as 0 and
    // becomes non-null, so null + 0 gives zero.
    if (other.null_)
        return *this;
    *this = fromUnits(checkedUnits(static_cast<__int128>(units()) + other.units_));
    return *this;
}

Money& Money::operator-=(const Money& other)
{
    // Negation keeps a null as null, so subtracting a null changes nothing.
    return *this += -other;
}

// Reduces units/10000 at once: 2.5 (25000 units) becomes 5/2. A null Money gives 0/1, marked null.
Exact::Exact(const Money& value)
    : numerator_(value.units()), denominator_(Money::kUnitsPerWhole), null_(value.isNull())
{
    const __int128 common = gcd(numerator_, denominator_);
    numerator_ /= common;
    denominator_ /= common;
}

// Stores the fraction as given, without reducing it; each caller passes a positive denominator.
Exact::Exact(__int128 numerator, __int128 denominator)
    : numerator_(numerator), denominator_(denominator), null_(false)
{
}

Exact operator*(const Exact& a, const Exact& b)
{
    if (a.null_ || b.null_)
        return {};
    // Cancelling crosswise first keeps the fraction small.
    const __int128 g1 = gcd(a.numerator_, b.denominator_);
    const __int128 g2 = gcd(b.numerator_, a.denominator_);
    // For 5/2 × 4/15, g1 = gcd(5,15) = 5 and g2 = gcd(4,2) = 2, which gives (1×2)/(1×3) = 2/3.
    return Exact(multiply(a.numerator_ / g1, b.numerator_ / g2),
                 multiply(a.denominator_ / g2, b.denominator_ / g1));
}

Exact operator/(const Exact& a, const Exact& b)
{
    if (a.null_ || b.null_ || b.numerator_ == 0)
        return {};
    // Inverts b and moves its sign into the numerator, so the denominator stays positive: dividing
    // by -2/3 multiplies by -3/2.
    const __int128 sign = b.numerator_ < 0 ? -1 : 1;
    return a * Exact(sign * b.denominator_, sign * b.numerator_);
}

Exact operator*(const Exact& a, qint64 factor)
{
    return a * Exact(factor, 1);
}

Exact operator/(const Exact& a, qint64 divisor)
{
    return a / Exact(divisor, 1);
}

Money roundToWhole(const Exact& value, RoundingMode mode)
{
    if (value.null_)
        return {};
    return roundToStep(value.numerator_, value.denominator_, mode, Money::kUnitsPerWhole);
}

Money roundTo4(const Exact& value, RoundingMode mode)
{
    if (value.null_)
        return {};
    return roundToStep(value.numerator_, value.denominator_, mode, 1);
}

// The Money converts implicitly to its reduced Exact fraction before rounding.
Money Roundoff(const Money& value)
{
    return roundToWhole(value, RoundingMode::HalfAwayFromZero);
}

Money CeilEx(const Money& value)
{
    return roundToWhole(value, RoundingMode::Up);
}

}  // namespace molvik
