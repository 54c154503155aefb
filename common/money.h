#pragma once

#include <QMetaType>
#include <QString>
#include <QStringView>

#include <optional>

namespace molvik {

// The three rounding modes, carried everywhere as their Japanese texts.
enum class RoundingMode {
    HalfAwayFromZero,  // "四捨五入"
    Truncate,          // "切捨て"
    Up,                // "切上げ"
};

// "四捨五入" and "切捨て" name their modes; every other text, empty included,
// rounds up, so an unexpected stored text still yields a whole amount.
RoundingMode roundingModeFromText(const QString& text);
// The same, for the places where an empty mode means "四捨五入".
RoundingMode roundingModeOrHalf(const QString& text);
QString roundingModeText(RoundingMode mode);

// A decimal with four places: amounts, quantities, unit prices and rates.
// Held as a count of ten-thousandths so sums never drift; null (an empty
// column) is kept apart from zero because the calculation tests for it.
// Values beyond about ±9.2e14 cannot be held; producing one throws
// molvik::Error rather than wrapping round.
class Money {
public:
    static constexpr qint64 kUnitsPerWhole = 10000;

    Money() = default;  // null

    static Money fromUnits(qint64 tenThousandths);
    static Money fromInt(qint64 whole);
    // Database columns are DOUBLE PRECISION: take the nearest ten-thousandth,
    // so 333.33 read back is exactly 333.33. NaN reads as null.
    static Money fromDouble(double value);
    // Text as typed: optional sign, thousands commas (in groups of three),
    // at most four decimals.
    // Blank text is a null value; anything unreadable is nullopt.
    static std::optional<Money> parse(QStringView text);

    bool isNull() const { return null_; }
    bool isZero() const { return !null_ && units_ == 0; }
    qint64 units() const { return null_ ? 0 : units_; }
    double toDouble() const;
    Money orZero() const { return null_ ? fromUnits(0) : *this; }

    // Plain text without separators or trailing zeros; empty for null.
    QString toString() const;

    // In sums null counts as 0, but null + null stays null.
    Money operator-() const;
    Money& operator+=(const Money& other);
    Money& operator-=(const Money& other);
    friend Money operator+(Money a, const Money& b) { return a += b; }
    friend Money operator-(Money a, const Money& b) { return a -= b; }

    // Equality tells null from zero; ordering compares values, null as 0.
    friend bool operator==(const Money& a, const Money& b)
    {
        return a.null_ == b.null_ && a.units() == b.units();
    }
    friend bool operator<(const Money& a, const Money& b) { return a.units() < b.units(); }
    friend bool operator>(const Money& a, const Money& b) { return b < a; }
    friend bool operator<=(const Money& a, const Money& b) { return !(b < a); }
    friend bool operator>=(const Money& a, const Money& b) { return !(a < b); }

private:
    qint64 units_ = 0;
    bool null_ = true;
};

// The exact value of a product or quotient of money values, a fraction of
// 128-bit integers, so that nothing is lost before the one final rounding.
// A null operand makes the result null, and so does a division by zero:
// callers avoid both, but a bad row then yields an empty result instead of
// stopping the program. A fraction that outgrows 128 bits throws
// molvik::Error.
class Exact {
public:
    Exact() = default;  // null
    Exact(const Money& value);  // implicit on purpose: every money value is exact

    bool isNull() const { return null_; }

    friend Exact operator*(const Exact& a, const Exact& b);
    friend Exact operator/(const Exact& a, const Exact& b);
    friend Exact operator*(const Exact& a, qint64 factor);
    friend Exact operator/(const Exact& a, qint64 divisor);
    friend Money roundToWhole(const Exact& value, RoundingMode mode);
    friend Money roundTo4(const Exact& value, RoundingMode mode);

private:
    Exact(__int128 numerator, __int128 denominator);

    __int128 numerator_ = 0;
    __int128 denominator_ = 1;  // always positive
    bool null_ = true;
};

Exact operator*(const Exact& a, const Exact& b);
Exact operator/(const Exact& a, const Exact& b);
Exact operator*(const Exact& a, qint64 factor);
Exact operator/(const Exact& a, qint64 divisor);

// Rounds to a whole number by the mode: `Roundoff`, truncation or `CeilEx`.
Money roundToWhole(const Exact& value, RoundingMode mode);
// Rounds to four places by the mode, for values kept to four decimals.
Money roundTo4(const Exact& value, RoundingMode mode);

// Half away from zero to a whole number.
Money Roundoff(const Money& value);
// Up to the next whole number when there is any fraction (toward +infinity).
Money CeilEx(const Money& value);

}  // namespace molvik

Q_DECLARE_METATYPE(molvik::Money)
