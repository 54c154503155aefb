/*
 * Checks that text bound as a parameter survives a temporary SJIS database. A few typed characters
 * come back as CP932 counterparts, and the stored bytes equal cp932::encode. An equal parameter
 * finds the row again. A character without a CP932 code is refused with a message that names it.
 */
#include "common/cp932.h"
#include "db/firebird.h"
#include "testsupport/temp_database.h"

#include <gtest/gtest.h>

using namespace molvik;

TEST(CodecRoundTrip, SjisDatabaseKeepsEveryCp932CharacterByteExact)
{
    test::TempDatabase db;
    db.run({QStringLiteral("CREATE TABLE T_TEXT (ID INTEGER, BODY VARCHAR(100))")});

    const QString typed = QStringLiteral("日本語 ｶﾀｶﾅ ㈱ ①②③ Ⅰ 髙 ⅱ ～ － ＼ 〜 − ‖");
    // Differs from typed only in the last three characters, which the encoding maps to other
    // forms.
    const QString stored = QStringLiteral("日本語 ｶﾀｶﾅ ㈱ ①②③ Ⅰ 髙 ⅱ ～ － ＼ ～ － ∥");

    Transaction tx(db.connection);
    Statement(tx, QStringLiteral("INSERT INTO T_TEXT VALUES (1, ?)")).execute({typed});
    EXPECT_EQ(queryValue(tx, QStringLiteral("SELECT BODY FROM T_TEXT")).toString(), stored);
    EXPECT_EQ(queryValue(tx, QStringLiteral("SELECT CAST(BODY AS VARCHAR(200) CHARACTER SET OCTETS) FROM T_TEXT"))
                  .toByteArray(),
              cp932::encode(stored));
    // Found again by an equal parameter, never by composing the text into SQL.
    EXPECT_EQ(queryValue(tx, QStringLiteral("SELECT ID FROM T_TEXT WHERE BODY = ?"), {typed}).toLongLong(), 1);

    try {
        Statement(tx, QStringLiteral("INSERT INTO T_TEXT VALUES (2, ?)")).execute({QStringLiteral("工事😀")});
        ADD_FAILURE() << "an emoji was stored";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("😀"))) << e.message().toStdString();
    }
    // The refused insert left no row behind.
    EXPECT_EQ(queryValue(tx, QStringLiteral("SELECT COUNT(*) FROM T_TEXT")).toLongLong(), 1);
}
