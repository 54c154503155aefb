/*
 * Checks formatMoney against a table of patterns, each applied to a value parsed from typed text,
 * and checks that a null Money formats as an empty string whatever the pattern. As the cases
 * expect, ',' groups thousands and '0' and '#' are required and optional digits. Rounding goes
 * half away from zero, and a result that rounds to zero loses its minus sign. A backslash in the
 * pattern prints as ¥ and quoted text is copied as it is.
 */
#include "common/display_format.h"
#include "common/money.h"

#include <gtest/gtest.h>

namespace molvik {
namespace {

TEST(DisplayFormat, FormatsValuesByPattern)
{
    // One case: the pattern, the value as it would be typed, and the exact text formatMoney must
    // give for it.
    const struct {
        const char* format;
        const char* value;
        const char* expected;
    } cases[] = {
        {",0", "1234567", "1,234,567"},
        {",0", "1234.5", "1,235"},
        {",0", "-1234.5", "-1,235"},
        {",0", "999.4999", "999"},
        {",0", "0", "0"},
        {",0", "-0.4", "0"},
        {",0", "123", "123"},
        {",0.####", "1234.5", "1,234.5"},
        {",0.####", "-0.0001", "-0.0001"},
        {",0.####", "12", "12"},
        {",0.##", "1234.5678", "1,234.57"},
        {",0.##", "0.005", "0.01"},
        {",0.##", "-0.005", "-0.01"},
        {",0.##", "2.9999", "3"},
        {"0.####", "1234567.8901", "1234567.8901"},
        {"0.##", "1234.5", "1234.5"},
        {"0.##", "0.5", "0.5"},
        {"\\,0-", "12345", "¥12,345-"},
        {"\\,0-", "-12345", "-¥12,345-"},
        {"#,##0", "1234567", "1,234,567"},
        {"#,##0", "0", "0"},
        {"0", "-1234.5", "-1235"},
        {"0", "2.5", "3"},
        {"0.00", "3", "3.00"},
        {"0.0#", "3.456", "3.46"},
        {",#", "0", ""},
        {"#.##", "0.5", ".5"},
        {"000", "7", "007"},
        {"0\" 件\"", "12", "12 件"},
        {"", "-1234.5", "-1234.5"},
    };
    for (const auto& c : cases) {
        const QString format = QString::fromUtf8(c.format);
        // One test body runs every case, so the trace names the failing pattern and value.
        SCOPED_TRACE(std::string(c.format) + " " + c.value);
        EXPECT_EQ(formatMoney(Money::parse(QString::fromUtf8(c.value)).value(), format),
                  QString::fromUtf8(c.expected));
    }
}

TEST(DisplayFormat, NullIsEmpty)
{
    for (const char* format : {",0", "\\,0-", ",0.####", ""})
        EXPECT_EQ(formatMoney(Money(), QString::fromUtf8(format)), QString());
}

}  // namespace
}  // namespace molvik
