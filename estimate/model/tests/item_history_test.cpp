/*
 * Checks loadItemHistory's partial and exact searches over line texts that mix extension
 * characters, special characters and both widths of katakana. The fixture writes two sample
 * estimates into a fresh database. It overwrites the first estimate's lines, in M_SUB_ID order,
 * with the table of names, then gives every line of the second the same mixed text, so each search
 * also scans lines it must not return. found runs a search in its own transaction and returns
 * sorted "name/quantity" strings, and the single test compares these with the expected list case
 * by case.
 */
#include "estimate_fixture.h"

#include "common/money.h"
#include "estimate/model/fields.h"
#include "estimate/model/item_history.h"
#include "testsupport/temp_database.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace molvik::test {
namespace {

// Lines whose texts hold IBM extension characters (髙), NEC special
// characters (㈱ ① Ⅰ) and both widths of katakana, beside ordinary ones.
class ItemHistory : public ::testing::Test {
protected:
    ItemHistory()
    {
        prepareMainDatabase(db.connection);
        // The first estimate's lines receive the table below; the second's receive the text set by
        // executeIn further down.
        const QString mId = writeSampleEstimate(db.connection, {{7, 0}}, false, 1);
        const QString other = writeSampleEstimate(db.connection, {{1, 0}}, false, 2);
        struct Line {
            QString name;
            // These are QVariant so that a column can stay null ({}). That differs from the empty
            // QString given as ①特製ボルト's TEKIYO, on which the "an empty text counts as empty" case
            // relies.
            QVariant shiyo, tani, tekiyo;
            double quantity;
        };
        const std::vector<Line> lines = {
            {QStringLiteral("髙橋ボルト"), QStringLiteral("M12"), QStringLiteral("本"), {}, 3},
            {QStringLiteral("高橋ボルト"), QStringLiteral("M12"), QStringLiteral("本"), {}, 3},
            {QStringLiteral("㈱特製ボルト"), {}, {}, {}, 1},
            {QStringLiteral("①特製ボルト"), {}, {}, QString(), 1},
            {QStringLiteral("生コンクリート"), QStringLiteral("Ⅰ型"), {}, QStringLiteral("髙野生コン"), 2},
            {QStringLiteral("ｺﾝｸﾘｰﾄ打設"), {}, {}, {}, 2},
            {QStringLiteral("髙橋ボルト"), {}, {}, {}, 4},
        };
        Transaction transaction(db.connection);
        // Fetching ids in M_SUB_ID order pairs each table entry with one stored line. EXPECT_TRUE
        // flags an estimate with fewer lines than entries.
        Statement ids(transaction, QStringLiteral("SELECT M_SUB_ID FROM T_MITSUMORI_SUB WHERE M_ID = ? ORDER BY M_SUB_ID"));
        ids.open({mId});
        Statement update(transaction, QStringLiteral("UPDATE T_MITSUMORI_SUB SET KOMOKU_NAME = ?, SHIYO = ?, TANI = ?,"
                                                     " TEKIYO = ?, M_SU = ? WHERE M_SUB_ID = ?"));
        for (const Line& line : lines) {
            EXPECT_TRUE(ids.fetch());
            update.execute({line.name, line.shiyo, line.tani, line.tekiyo, line.quantity, ids.value(0)});
        }
        // Lines elsewhere that every search scans.
        executeIn(transaction, QStringLiteral("UPDATE T_MITSUMORI_SUB SET KOMOKU_NAME = ?, TEKIYO = ? WHERE M_ID = ?"),
                  {QStringLiteral("髙ⅱ"), QStringLiteral("㈱①Ⅰ髙"), other});
        // The commit comes before any search, because found opens transactions of its own.
        transaction.commit();
    }

    static void executeIn(Transaction& transaction, const QString& sql, const Params& params)
    {
        Statement statement(transaction, sql);
        statement.execute(params);
    }

    // The names found, with their quantities where two share a name.
    QStringList found(const ItemHistorySearch& search)
    {
        Transaction transaction(db.connection);
        ClientDataset rows;
        loadItemHistory(rows, transaction, search);
        QStringList names;
        for (int row = 0; row < rows.rowCount(); ++row)
            names << rows.valueAt(row, rows.field(QStringLiteral("KOMOKU_NAME"))).toString() + QLatin1Char('/')
                    + moneyOf(rows.valueAt(row, rows.field(QStringLiteral("M_SU")))).toString();
        // Sorting makes the comparison independent of the order in which rows come back.
        names.sort();
        return names;
    }

    TempDatabase db;
};

// Sets only name and 仕様 and leaves exact at its default.
ItemHistorySearch partial(const QString& name, const QString& shiyo = {})
{
    ItemHistorySearch s;
    s.KOMOKU_NAME = name;
    s.SHIYO = shiyo;
    return s;
}

// Builds on partial, sets the exact flag, and adds the unit and the quantity as text.
ItemHistorySearch exact(const QString& name, const QString& shiyo = {}, const QString& tani = {}, const QString& quantity = {})
{
    ItemHistorySearch s = partial(name, shiyo);
    s.exact = true;
    s.TANI = tani;
    s.M_SU = quantity;
    return s;
}

TEST_F(ItemHistory, EveryConditionFindsExactlyItsLinesAndNoStatementFails)
{
    struct Case {
        const char* name;
        ItemHistorySearch search;
        QStringList expected;
    };
    // Each case gives the complete sorted list it must find; an empty list demands that no row is
    // found.
    const std::vector<Case> cases = {
        {"髙 never matches 高", partial(QStringLiteral("髙橋")), {QStringLiteral("髙橋ボルト/3"), QStringLiteral("髙橋ボルト/4")}},
        {"高 never matches 髙", partial(QStringLiteral("高橋")), {QStringLiteral("高橋ボルト/3")}},
        {"㈱ never matches ①", partial(QStringLiteral("㈱")), {QStringLiteral("㈱特製ボルト/1")}},
        {"① never matches ㈱", partial(QStringLiteral("①特製")), {QStringLiteral("①特製ボルト/1")}},
        {"half-width katakana finds both widths", partial(QStringLiteral("ｺﾝｸﾘｰﾄ")),
         {QStringLiteral("生コンクリート/2"), QStringLiteral("ｺﾝｸﾘｰﾄ打設/2")}},
        {"仕様 alone, Ⅰ", partial({}, QStringLiteral("Ⅰ")), {QStringLiteral("生コンクリート/2")}},
        {"partial match ignores the number boxes", [] {
             // M_SU is set to 3 on a partial search, yet both 髙橋ボルト lines (3 and 4) are expected,
             // so a partial search does not filter by quantity.
             ItemHistorySearch s = partial(QStringLiteral("髙橋"));
             s.M_SU = QStringLiteral("3");
             return s;
         }(), {QStringLiteral("髙橋ボルト/3"), QStringLiteral("髙橋ボルト/4")}},
        {"exact: the other boxes empty want empty columns", exact(QStringLiteral("髙橋ボルト")),
         {QStringLiteral("髙橋ボルト/4")}},
        {"exact with 仕様 and unit", exact(QStringLiteral("髙橋ボルト"), QStringLiteral("M12"), QStringLiteral("本")),
         {QStringLiteral("髙橋ボルト/3")}},
        {"exact: an empty text counts as empty", exact(QStringLiteral("①特製ボルト")), {QStringLiteral("①特製ボルト/1")}},
        {"exact: a part of the name is no match", exact(QStringLiteral("髙橋")), {}},
        {"exact with a quantity", exact(QStringLiteral("髙橋ボルト"), {}, {}, QStringLiteral("4")), {QStringLiteral("髙橋ボルト/4")}},
        {"exact with another quantity", exact(QStringLiteral("髙橋ボルト"), {}, {}, QStringLiteral("3")), {}},
        {"exact: a quantity that is no number adds nothing", exact(QStringLiteral("髙橋ボルト"), {}, {}, QStringLiteral("abc")),
         {QStringLiteral("髙橋ボルト/4")}},
        {"a text no stored line can hold", partial(QStringLiteral("😀")), {}},
    };
    for (const Case& c : cases) {
        // Labels each failure with the case's name.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(found(c.search), c.expected);
    }
    // A search with every box empty is not searchable.
    EXPECT_FALSE(ItemHistorySearch{}.searchable());
    // A name and 仕様 made only of a half-width and a full-width space are not searchable either.
    EXPECT_FALSE(exact(QStringLiteral(" "), QStringLiteral("　")).searchable());
}

}  // namespace
}  // namespace molvik::test
