/*
 * Tests the date-text helpers. GetDateStr pads a real year/month/day to two-digit fields, trims
 * surrounding spaces, completes month/day with the current year, and returns any other text
 * unchanged. parseShortDate applies the given year's leap rule. CHK_STRTODATE clears empty text,
 * stores a valid date, or throws with its message.
 */
#include "common/date_text.h"
#include "common/error.h"

#include <gtest/gtest.h>

namespace molvik {
namespace {

TEST(DateText, GetDateStrNormalisesDatesAndKeepsTheRest)
{
    // Read at run time, so the month/day case matches whatever year the test runs in.
    const QString thisYear = QString::number(QDate::currentDate().year());
    const struct {
        QString typed;
        QString expected;
    } cases[] = {
        {QStringLiteral("2024/5/9"), QStringLiteral("2024/05/09")},
        {QStringLiteral("2024/05/09"), QStringLiteral("2024/05/09")},
        {QStringLiteral(" 2024/12/31 "), QStringLiteral("2024/12/31")},
        {QStringLiteral("5/9"), thisYear + QStringLiteral("/05/09")},
        {QStringLiteral("abc"), QStringLiteral("abc")},
        {QStringLiteral("2024/2/30"), QStringLiteral("2024/2/30")},
        {QStringLiteral("2024-05-09"), QStringLiteral("2024-05-09")},
        {QStringLiteral("2024/5/9/1"), QStringLiteral("2024/5/9/1")},
        {QStringLiteral(""), QStringLiteral("")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetDateStr(c.typed), c.expected) << c.typed.toStdString();
}

TEST(DateText, LeapDaysFollowTheGivenYear)
{
    EXPECT_EQ(parseShortDate(QStringLiteral("2/29"), 2024), QDate(2024, 2, 29));
    EXPECT_EQ(parseShortDate(QStringLiteral("2/29"), 2023), std::nullopt);
}

TEST(DateText, DateFieldRuleClearsStoresOrRefuses)
{
    EXPECT_FALSE(CHK_STRTODATE(QString()).isValid());
    EXPECT_EQ(CHK_STRTODATE(QStringLiteral("1970/1/2")).toDate(), QDate(1970, 1, 2));
    try {
        CHK_STRTODATE(QStringLiteral("1970/13/1"));
        ADD_FAILURE() << "accepted month 13";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("入力した値は日付として正しくありません。"));
    }
}

}  // namespace
}  // namespace molvik
