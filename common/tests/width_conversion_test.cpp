/*
 * Checks both width conversions. Each pair in kBothWays must turn into the other in both
 * directions, and its full-width side must be encodable in cp932. Characters with no other width
 * must pass through both directions unchanged. Typographic quotes and the hyphen must narrow to
 * ASCII.
 */
#include "common/cp932.h"
#include "common/width_conversion.h"

#include <gtest/gtest.h>

namespace molvik {
namespace {

struct WidthCase {
    const char* half;
    const char* full;
};

// Pairs that convert into each other in both directions.
const WidthCase kBothWays[] = {
    {"ｶﾞ", "ガ"},
    {"ﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ", "パピプペポ"},
    {"ｳﾞｧｲｵﾘﾝ", "ヴァイオリン"},
    {"ｷｬｯﾁｰ･ｺﾋﾟｰ", "キャッチー・コピー"},
    {"｢ﾃｽﾄ｣｡､", "「テスト」。、"},
    {"ABC xyz 0129", "ＡＢＣ　ｘｙｚ　０１２９"},
    {"!#$%&()*+,-./:;<=>?@[]^_`{|}~", "！＃＄％＆（）＊＋，－．／：；＜＝＞？＠［］＾＿｀｛｜｝～"},
    {"\"'", "＂＇"},
    {"ﾞﾟ", "゛゜"},
    {"ﾅﾞ", "ナ゛"},   // no voiced ナ: the mark stays a character of its own
};

TEST(WidthConversion, ConvertsBothWays)
{
    for (const WidthCase& c : kBothWays) {
        const QString half = QString::fromUtf8(c.half);
        const QString full = QString::fromUtf8(c.full);
        EXPECT_EQ(ZENKAKU_TO_HANKAKU(full), half) << c.full;
        EXPECT_EQ(HANKAKU_TO_ZENKAKU(half), full) << c.half;
        EXPECT_TRUE(cp932::canEncode(full)) << c.full;
    }
}

TEST(WidthConversion, LeavesWhatHasNoOtherWidth)
{
    // The backslash and the yen sign stay as they are in both directions, as do hiragana, kanji
    // and symbols such as ㈱.
    const QString untouched = QStringLiteral("ひらがな漢字㈱①ⅰ\\￥ヵヶ");
    EXPECT_EQ(ZENKAKU_TO_HANKAKU(untouched), untouched);
    EXPECT_EQ(HANKAKU_TO_ZENKAKU(untouched), untouched);
}

TEST(WidthConversion, TypographicQuotesAndHyphenNarrowToAscii)
{
    EXPECT_EQ(ZENKAKU_TO_HANKAKU(QStringLiteral("”１’‐２")), QStringLiteral("\"1'-2"));
}

}  // namespace
}  // namespace molvik
