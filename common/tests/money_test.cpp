/*
 * Tests Money, a signed amount held as whole units of 0.0001, and Exact, which its products and
 * quotients give before roundToWhole or roundTo4 brings them back to Money. For example, parsing
 * '1234.5' gives 12345000 units. The cases cover the three rounding modes and their texts,
 * conversion from and to double, strict parsing of typed text, and how a null Money differs from
 * zero yet counts as zero in sums. Overflow must be reported as Error instead of wrapping.
 */
#include "common/error.h"
#include "common/money.h"

#include <gtest/gtest.h>

#include <limits>

namespace molvik {
namespace {

// Shorthand for a Money written as typed text; every text passed here must parse.
Money m(const char* text)
{
    return Money::parse(QString::fromUtf8(text)).value();
}

// The expected whole number under each of the three modes for one value; label names the case in
// the trace.
struct WholeCase {
    const char* label;
    Exact value;
    qint64 halfAwayFromZero;
    qint64 truncate;
    qint64 up;
};

TEST(MoneyRounding, EachModeRoundsToWholeNumbers)
{
    // Up is a ceiling, not away from zero: -2.5 goes to -2 and 0.0001 to 1. Products are rounded
    // once at the end: 1234 × 0.08 = 98.72 gives 99, 98, 99, and 12345 × 15 / 100 / 100 = 18.5175
    // gives 19, 18, 19.
    const WholeCase cases[] = {
        {"2.5", m("2.5"), 3, 2, 3},
        {"-2.5", m("-2.5"), -3, -2, -2},
        {"-2.4999", m("-2.4999"), -2, -2, -2},
        {"0.0001", m("0.0001"), 0, 0, 1},
        {"7", m("7"), 7, 7, 7},
        {"3 x 333.33", Money::fromInt(3) * m("333.33"), 1000, 999, 1000},
        {"-2.5 x 1", m("-2.5") * m("1"), -3, -2, -2},
        {"tax 8 % of 1234", Money::fromInt(1234) * m("0.08"), 99, 98, 99},
        {"15 % of 12345 per 100", Money::fromInt(12345) * 15 / 100 / Money::fromInt(100), 19, 18, 19},
        {"1000 / 3", Money::fromInt(1000) / Money::fromInt(3), 333, 333, 334},
        {"1000 / -3", Money::fromInt(1000) / Money::fromInt(-3), -333, -333, -333},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(roundToWhole(c.value, RoundingMode::HalfAwayFromZero), Money::fromInt(c.halfAwayFromZero));
        EXPECT_EQ(roundToWhole(c.value, RoundingMode::Truncate), Money::fromInt(c.truncate));
        EXPECT_EQ(roundToWhole(c.value, RoundingMode::Up), Money::fromInt(c.up));
    }
}

TEST(MoneyRounding, IntermediateResultsAreExactToFourPlaces)
{
    // An Exact that already fits four places comes back unchanged whatever the mode; only 2 / 3 =
    // 0.666… shows the mode, as 0.6667 or 0.6666.
    EXPECT_EQ(roundTo4(Money::fromInt(3) * m("333.33"), RoundingMode::Truncate), m("999.99"));
    EXPECT_EQ(roundTo4(Money::fromInt(1234) * m("0.08"), RoundingMode::Truncate), m("98.72"));
    EXPECT_EQ(roundTo4(Money::fromInt(12345) * 15 / 100 / Money::fromInt(100), RoundingMode::Truncate),
              m("18.5175"));
    EXPECT_EQ(roundTo4(Money::fromInt(8) / 100, RoundingMode::HalfAwayFromZero), m("0.08"));
    EXPECT_EQ(roundTo4(Money::fromInt(2) / Money::fromInt(3), RoundingMode::HalfAwayFromZero), m("0.6667"));
    EXPECT_EQ(roundTo4(Money::fromInt(2) / Money::fromInt(3), RoundingMode::Truncate), m("0.6666"));
}

TEST(MoneyRounding, NamedOperations)
{
    // Roundoff rounds half away from zero and CeilEx rounds up, as the expected values show; a
    // null stays null.
    EXPECT_EQ(Roundoff(m("-2.5")), Money::fromInt(-3));
    EXPECT_EQ(CeilEx(m("-2.5")), Money::fromInt(-2));
    EXPECT_EQ(CeilEx(m("2.0001")), Money::fromInt(3));
    EXPECT_TRUE(Roundoff(Money()).isNull());
}

TEST(MoneyRounding, NullOperandsAndDivisionByZeroGiveNull)
{
    // A null operand or a zero divisor, given as Money or as an integer, makes the result null,
    // and rounding keeps it null instead of throwing.
    EXPECT_TRUE(roundToWhole(Money() * m("2"), RoundingMode::HalfAwayFromZero).isNull());
    EXPECT_TRUE(roundToWhole(m("2") / Money::fromInt(0), RoundingMode::HalfAwayFromZero).isNull());
    EXPECT_TRUE(roundToWhole(m("2") / 0, RoundingMode::Up).isNull());
    EXPECT_TRUE(roundTo4(Exact(), RoundingMode::Truncate).isNull());
}

TEST(MoneyRounding, ModeTexts)
{
    // Any text other than the three mode names, the empty one included, reads as Up.
    // roundingModeOrHalf differs only in reading the empty text as half away from zero.
    EXPECT_EQ(roundingModeFromText(QStringLiteral("四捨五入")), RoundingMode::HalfAwayFromZero);
    EXPECT_EQ(roundingModeFromText(QStringLiteral("切捨て")), RoundingMode::Truncate);
    EXPECT_EQ(roundingModeFromText(QStringLiteral("切上げ")), RoundingMode::Up);
    EXPECT_EQ(roundingModeFromText(QStringLiteral("その他")), RoundingMode::Up);
    EXPECT_EQ(roundingModeFromText(QString()), RoundingMode::Up);
    EXPECT_EQ(roundingModeOrHalf(QString()), RoundingMode::HalfAwayFromZero);
    EXPECT_EQ(roundingModeOrHalf(QStringLiteral("切捨て")), RoundingMode::Truncate);
    EXPECT_EQ(roundingModeOrHalf(QStringLiteral("その他")), RoundingMode::Up);
    // roundingModeText and roundingModeFromText must be inverses for every mode.
    for (auto mode : {RoundingMode::HalfAwayFromZero, RoundingMode::Truncate, RoundingMode::Up})
        EXPECT_EQ(roundingModeFromText(roundingModeText(mode)), mode);
}

TEST(Money, DoubleRoundTripKeepsFourPlaces)
{
    // A double as stored must come back rounded to four places, so 0.1 + 0.2 reads as 0.3 and 1 /
    // 3 as 0.3333. Turning that back into a double and again into Money must give the same value.
    const struct {
        double stored;
        const char* expected;
    } cases[] = {
        {1234567.8901, "1234567.8901"},
        {-0.0001, "-0.0001"},
        {0.1 + 0.2, "0.3"},
        {333.33, "333.33"},
        {1.0 / 3.0, "0.3333"},
        {-98.72, "-98.72"},
        {0.0, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        const Money read = Money::fromDouble(c.stored);
        EXPECT_EQ(read.toString(), QString::fromUtf8(c.expected));
        EXPECT_EQ(Money::fromDouble(read.toDouble()), read);
    }
    // NaN reads as null, while a value beyond the range of the units, or infinity, throws.
    EXPECT_TRUE(Money::fromDouble(std::numeric_limits<double>::quiet_NaN()).isNull());
    EXPECT_THROW(Money::fromDouble(1e20), Error);
    EXPECT_THROW(Money::fromDouble(std::numeric_limits<double>::infinity()), Error);
}

TEST(Money, ParsesTypedText)
{
    // Accepted text allows one optional sign and spaces around it. Commas may stand only between
    // groups of exactly three digits before the point, and at most four decimals may follow; '.5'
    // and '7.' are allowed.
    const struct {
        const char* text;
        qint64 units;
    } good[] = {
        {"1234.5", 12345000}, {"-0.0001", -1}, {"1,234", 12340000}, {" +12,345,678.25 ", 123456782500},
        {".5", 5000},         {"7.", 70000},   {"-0", 0},
    };
    for (const auto& c : good) {
        SCOPED_TRACE(c.text);
        const auto parsed = Money::parse(QString::fromUtf8(c.text));
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(*parsed, Money::fromUnits(c.units));
    }
    // Empty or blank text parses successfully, to a null Money, unlike text that fails to parse.
    for (const char* blank : {"", "   "})
        EXPECT_TRUE(Money::parse(QString::fromUtf8(blank)).value().isNull());
    // Rejected: a fifth decimal, stray letters, a lone sign or point, misplaced commas, a comma as
    // decimal separator, a doubled sign and a number too large for the units.
    for (const char* bad : {"1.23456", "abc", "12a", "1.2.3", "-", ".", "1,,234", ",123", "123,", "1,5", "1,2,3", "1,0000",
                            "12,34,567", "1234,567", "1,234.5,6", "1,23.5",
                            "1.234,5", "--1", "99999999999999999999"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Money::parse(QString::fromUtf8(bad)).has_value());
    }
}

TEST(Money, NullIsNotZeroButCountsAsZeroInSums)
{
    const Money null;
    const Money zero = Money::fromInt(0);
    EXPECT_TRUE(null.isNull());
    EXPECT_FALSE(null.isZero());
    EXPECT_TRUE(zero.isZero());
    EXPECT_NE(null, zero);
    EXPECT_EQ(null.orZero(), zero);
    EXPECT_EQ(null.toString(), QString());
    EXPECT_EQ(null.toDouble(), 0.0);

    // Null plus null stays null, but null with any number acts as zero, so a sum over lines with
    // blanks in them is the sum of the filled-in lines.
    EXPECT_TRUE((null + null).isNull());
    EXPECT_TRUE((-null).isNull());
    EXPECT_EQ(null + m("5"), m("5"));
    EXPECT_EQ(m("5") - null, m("5"));
    EXPECT_EQ(null - m("5"), m("-5"));
    Money sum;
    for (const Money& line : {Money(), m("1000"), Money(), m("-0.5")})
        sum += line;
    EXPECT_EQ(sum, m("999.5"));

    // In ordering a null ranks as zero: it is not below zero and is both <= and >= zero, yet it is
    // != zero, because equality tells null from zero.
    EXPECT_FALSE(null < zero);
    EXPECT_TRUE(null <= zero);
    EXPECT_TRUE(null >= zero);
    EXPECT_TRUE(null < m("0.0001"));
    EXPECT_TRUE(m("-0.0001") < null);
}

TEST(Money, OverflowIsReportedNotWrapped)
{
    // Each operation below would go beyond the qint64 range of units.
    const Money largest = Money::fromUnits(std::numeric_limits<qint64>::max());
    EXPECT_THROW(largest + m("0.0001"), Error);
    EXPECT_THROW(-largest - m("0.0001"), Error);
    // max / 1000 whole units would need max / 1000 × 10000 units, past the qint64 limit.
    EXPECT_THROW(Money::fromInt(std::numeric_limits<qint64>::max() / 1000), Error);
    EXPECT_THROW(roundToWhole(largest * largest, RoundingMode::Truncate), Error);
    // Cancelling before multiplying keeps a large but representable result exact.
    EXPECT_EQ(roundTo4(largest * largest / largest, RoundingMode::Truncate), largest);
}

}  // namespace
}  // namespace molvik
