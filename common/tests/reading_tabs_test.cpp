/*
 * Checks the index tabs and readingMatchesTab. The tabs are '全' followed by the heads of the
 * hiragana rows. '全' takes any reading, and a reading falls under the row of its first hiragana,
 * voiced and semi-voiced forms included, with ん and を under わ. A reading starting with small kana,
 * katakana, half-width kana or kanji, or an empty one, falls under no row tab.
 */
#include "common/reading_tabs.h"

#include <gtest/gtest.h>

namespace molvik {
namespace {

TEST(ReadingTabs, TabsInOrder)
{
    EXPECT_EQ(readingTabs().join(QString()), QStringLiteral("全あかさたなはまやらわ"));
}

TEST(ReadingTabs, ReadingsFallUnderTheirRowWithVoicedForms)
{
    const struct {
        const char* reading;
        const char* tab;  // the one kana tab it falls under, "" for none
    } cases[] = {
        {"あおき", "あ"},   {"がっこう", "か"}, {"ぞうえん", "さ"}, {"ぢから", "た"},
        {"どぼく", "た"},   {"のぐち", "な"},   {"ばば", "は"},     {"ぽんぷ", "は"},
        {"もり", "ま"},     {"よしだ", "や"},   {"ろっく", "ら"},   {"をか", "わ"},
        {"んご", "わ"},     {"ぁい", ""},       {"ゃま", ""},       {"アオキ", ""},
        {"ｱｵｷ", ""},       {"", ""},           {"山田", ""},
    };
    for (const auto& c : cases) {
        const QString reading = QString::fromUtf8(c.reading);
        EXPECT_TRUE(readingMatchesTab(reading, u"全")) << c.reading;
        for (const QString& tab : readingTabs().mid(1))
            EXPECT_EQ(readingMatchesTab(reading, tab), tab == QString::fromUtf8(c.tab))
                << c.reading << " under " << tab.toStdString();
    }
}

}  // namespace
}  // namespace molvik
