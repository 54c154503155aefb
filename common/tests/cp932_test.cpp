#include "common/cp932.h"
#include "common/error.h"

#include <gtest/gtest.h>

namespace molvik {
namespace {

// NEC row 13 (㈱ ① Ⅰ), IBM extensions (髙 ⅱ), half-width kana, and the
// full-width forms that must not collapse into ASCII.
const QString kMixed = QStringLiteral("日本語 ｶﾀｶﾅ ㈱ ①②③ Ⅰ 髙 ⅱ ～ － ＼ \\ ~");
const QByteArray kMixedBytes = QByteArray::fromHex(
    "93fa967b8cea20b6c0b6c520878a2087408741874220875420fbfc20fa41"
    "20816020817c20815f205c207e");

TEST(Cp932, RoundTripIsByteExact) {
    const QByteArray bytes = cp932::encode(kMixed);
    EXPECT_EQ(bytes.toHex(), kMixedBytes.toHex());
    EXPECT_EQ(cp932::decode(bytes), kMixed);
    EXPECT_TRUE(cp932::canEncode(kMixed));
}

// Every character CP932 holds, in one text: what is written reads back.
TEST(Cp932, EveryCharacterItHoldsReadsBack) {
    QString all;
    for (char16_t c = 1; c < 0xFFFF; ++c) {
        const QString one(QChar{c});
        if (!QChar::isSurrogate(c) && cp932::mapJisLookalikes(one) == one && cp932::canEncode(one))
            all += one;
    }
    ASSERT_GT(all.size(), 7000);
    EXPECT_EQ(cp932::decode(cp932::encode(all)), all);
}

TEST(Cp932, JisStyleCharactersBecomeTheirLookalikes) {
    const QString typed = QStringLiteral("〜−‖¬¢£—¥");
    const QString lookalikes = QStringLiteral("～－∥￢￠￡―￥");
    EXPECT_EQ(cp932::mapJisLookalikes(typed), lookalikes);
    EXPECT_EQ(cp932::decode(cp932::encode(typed)), lookalikes);
}

TEST(Cp932, RefusesCharactersItCannotHoldAndNamesThem) {
    // U+203E would be written as 0x7E and read back as '~'.
    for (const QString& bad : {QStringLiteral("😀"), QStringLiteral("한"), QStringLiteral("‾")}) {
        const QString text = QStringLiteral("見積") + bad + QStringLiteral("書");
        EXPECT_FALSE(cp932::canEncode(text)) << text.toStdString();
        try {
            cp932::encode(text);
            ADD_FAILURE() << "encoded " << text.toStdString();
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), QStringLiteral("文字「%1」はシフトJISで保存できません。").arg(bad));
        }
    }
}

TEST(Cp932, RefusesBytesThatAreNotCp932) {
    const QByteArray cases[] = {
        QByteArray("\x81", 1),        // lead byte at the end
        QByteArray("ab\x81\x20", 4),  // lead byte with a bad trail byte
        QByteArray("\x85\x40", 2),    // unassigned row
        QByteArray("\xA0", 1),
        QByteArray("\xFD", 1),
    };
    for (const QByteArray& bytes : cases)
        EXPECT_THROW(cp932::decode(bytes), Error) << bytes.toHex().toStdString();
}

}  // namespace
}  // namespace molvik
