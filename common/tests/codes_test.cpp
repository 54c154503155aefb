/*
 * Tests the code helpers. The code-column rule clears empty text and upper-cases letters,
 * full-width ones included. nextCode numbers one past the largest code, padded like the code that
 * sorts last, and refuses to number when any code holds anything other than ASCII digits.
 */
#include "common/codes.h"
#include "common/error.h"

#include <gtest/gtest.h>

namespace molvik {
namespace {

TEST(Codes, CodeFieldRuleUpperCasesOrClears)
{
    EXPECT_FALSE(AnsiUpperCase_CD(QString()).isValid());
    EXPECT_EQ(AnsiUpperCase_CD(QStringLiteral("ab-12ｃ")).toString(), QStringLiteral("AB-12Ｃ"));
}

TEST(Codes, NextCodeIsLargestPlusOnePaddedToTheLastSortingCode)
{
    const struct {
        QStringList others;
        const char* expected;
    } cases[] = {
        {{}, "1"},
        {{QStringLiteral("0041"), QStringLiteral("0042")}, "0043"},
        {{QStringLiteral("9"), QStringLiteral("10")}, "11"},      // "9" sorts last
        {{QStringLiteral("0099")}, "0100"},
        {{QStringLiteral("99")}, "100"},
        {{QStringLiteral("007"), QString(), QStringLiteral("005")}, "008"},   // materials without a code
        {{QStringLiteral("9999999999")}, "10000000000"},
    };
    // Empty codes are skipped, and the result may grow past the padding by a digit, as "0099" to
    // "0100" and "99" to "100" show.
    for (const auto& c : cases)
        EXPECT_EQ(nextCode(c.others), QString::fromUtf8(c.expected)) << c.others.join(u',').toStdString();
}

TEST(Codes, NextCodeRefusesCodesThatAreNotPurelyNumeric)
{
    // Signs, spaces, separators and full-width digits all count as not purely numeric.
    for (const char* bad : {"A001", "12-3", "+5", "１２", "1 2"}) {
        try {
            nextCode({QStringLiteral("0001"), QString::fromUtf8(bad)});
            ADD_FAILURE() << "numbered after " << bad;
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), QStringLiteral("コードNoが数字のみでないため、自動採番することができません。"));
        }
    }
}

}  // namespace
}  // namespace molvik
