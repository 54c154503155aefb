/*
 * Tests the bulk line tools on a real estimate built by EditingScript steps, and tests the
 * formulas behind them on their own. Each LineTools fixture prepares a fresh database, sets the
 * company rounding to 四捨五入 through the script and starts a new estimate. The cases then drive
 * MitsumoriLineTools over the working set and read columns of top-level lines. Afterwards they
 * check that a full recalculation leaves lines, header and nodes exactly as the tool did.
 * LineToolFormulas cases call bulkUnitPrice, bulkQuantity and numberingLabel directly with rates
 * and sources given as text.
 */
#include "editing_script.h"
#include "estimate_fixture.h"

#include "common/labels.h"
#include "estimate/model/line_kind.h"
#include "estimate/model/line_tools.h"
#include "estimate/model/undo_points.h"
#include "testsupport/temp_database.h"

#include <gtest/gtest.h>

namespace molvik::test {
namespace {

class LineTools : public ::testing::Test {
protected:
    LineTools()
    {
        prepareMainDatabase(db.connection);
        client = std::make_unique<Client>(db.connection);
        // The company's rounding is set before the estimate is created.
        run({"company 四捨五入"});
        client->newEstimate();
    }

    void run(std::initializer_list<const char*> steps)
    {
        // A fresh script serves each call; it holds only the client, and focus lives in the tree,
        // so focus carries over from one call to the next.
        EditingScript script(*client);
        for (const char* step : steps) {
            script.run(QString::fromUtf8(step));
            // A fatal failure in a step, such as a missing line, stops the list at that step and
            // names it.
            ASSERT_FALSE(::testing::Test::HasFatalFailure()) << step;
        }
    }
    MitsumoriWorkingSet& ws() { return client->ws(); }
    MitsumoriNode* focused() { return ws().tree.focused(); }
    // top is 0-based, unlike the script's 1-based "go" paths.
    MitsumoriNode* top(int i) { return ws().tree.topLevel().at(size_t(i)); }
    QString value(const MitsumoriNode* node, const char* field)
    {
        const QVariant v = ws().CDS_MITSUMORI_SUB.valueOf(ws().rowOf(node), ws().CDS_MITSUMORI_SUB.field(QLatin1String(field)));
        // Money and missing values print through moneyOf; the expectations below read such empty
        // cells as "".
        return v.metaType() == QMetaType::fromType<Money>() || !v.isValid() ? moneyOf(v).toString() : v.toString();
    }
    QStringList column(const char* field)
    {
        QStringList values;
        // Only top-level lines are read, in tree order; a child needs value() with its own node.
        for (MitsumoriNode* node : ws().tree.topLevel())
            values << value(node, field);
        return values;
    }
    // What a full recalculation of every line gives must be what the tool left.
    void expectFullRecalculationAgrees()
    {
        // Lines and header are captured before recalculateAll, so any difference it makes shows
        // that the tool's own update disagreed with a full one.
        const RowTexts lines = lineTexts(ws().CDS_MITSUMORI_SUB);
        const QStringList header = headerTexts(ws().CDS_MITSUMORI);
        client->module->calc.recalculateAll();
        EXPECT_EQ(lineTexts(ws().CDS_MITSUMORI_SUB), lines);
        EXPECT_EQ(headerTexts(ws().CDS_MITSUMORI), header);
        EXPECT_EQ(nodesLaggingBehind(ws()), QStringList());
    }

    TempDatabase db;
    std::unique_ptr<Client> client;
    // A fresh tools object is built over the working set and the module's calc on each call.
    MitsumoriLineTools tools() { return MitsumoriLineTools(ws(), client->module->calc); }
};

TEST_F(LineTools, UnitPricesFromCostByAProfitRateRollUpOnceAndUndoAsOne)
{
    // Costs 800, 1,234 and none; a subtotal, an expense line and a heading
    // stand in the level and are left alone.
    run({"M_SU 2", "NET_TANKA1 800", "M_TANKA 900", "next", "M_SU 3", "NET_TANKA1 1234", "next", "M_SU 1",
         "M_TANKA 500", "subtotal", "expense 経費(階層) 10 1 四捨五入 80", "next", "M_SU 1", "down 単価", "M_SU 1",
         "M_TANKA 700", "NET_TANKA1 600", "go 1"});
    // The undo point is recorded before any tool runs, so the one undo at the end must take back
    // every change at once.
    MitsumoriUndoPoints undo(ws());
    undo.record();
    const RowTexts before = lineTexts(ws().CDS_MITSUMORI_SUB);
    const QStringList headerBefore = headerTexts(ws().CDS_MITSUMORI);

    UnitPriceChange change;
    change.option = BulkOption::A;
    change.rate = Money::fromInt(100);
    // A count of zero must come with unchanged line texts, which the next check confirms.
    EXPECT_EQ(tools().changeUnitPrices(focused(), change), 0);   // 1 − 100 % leaves no price
    EXPECT_EQ(lineTexts(ws().CDS_MITSUMORI_SUB), before);

    change.rate = Money::fromInt(25);
    change.unit = 10;
    change.mode = RoundingMode::HalfAwayFromZero;
    change.range = BulkRange::Level;
    // Three lines change: the two with a cost get new prices and the one without a cost is
    // emptied. The subtotal, the expense line and the heading are skipped.
    EXPECT_EQ(tools().changeUnitPrices(focused(), change), 3);
    // 800 ÷ 0.75 = 1,066.67 → 1,070; 1,234 ÷ 0.75 = 1,645.33 → 1,650; no cost, no price.
    EXPECT_EQ(column("M_TANKA"), (QStringList{"1070", "1650", "", "", "", "700"}));
    // M_KEI is quantity times price: 2 × 1,070 = 2,140 and 3 × 1,650 = 4,950. The expense line's
    // 709 is 10 % of 7,090, and the heading's 700 comes from its child.
    EXPECT_EQ(column("M_KEI"), (QStringList{"2140", "4950", "", "", "709", "700"}));
    // top(3) is the subtotal: 2,140 + 4,950 = 7,090.
    EXPECT_EQ(value(top(3), "M_SYOKEI"), QStringLiteral("7090"));
    // The child under the heading lies outside the top level that the Level range covers, so it
    // keeps its 700.
    EXPECT_EQ(value(top(5)->children().front(), "M_TANKA"), QStringLiteral("700"));
    // The header subtotal is 7,090 + 709 + 700 = 8,499.
    EXPECT_EQ(moneyOf(ws().CDS_MITSUMORI.value(QStringLiteral("M_SYOKEI"))).toString(), QStringLiteral("8499"));
    expectFullRecalculationAgrees();

    ASSERT_TRUE(undo.canUndo());
    // One undo restores both the lines and the header.
    undo.undo();
    EXPECT_EQ(lineTexts(ws().CDS_MITSUMORI_SUB), before);
    EXPECT_EQ(headerTexts(ws().CDS_MITSUMORI), headerBefore);
}

// One bulkUnitPrice case. Rate and source are parsed as Money, and an empty source stands for a
// line without that value.
struct UnitPriceCase {
    BulkOption option;
    const char* rate;
    qint64 unit;
    RoundingMode mode;
    const char* source;
    std::optional<const char*> expected;   // nullopt: left as it is; "" emptied
};

TEST(LineToolFormulas, UnitPrices)
{
    // Worked: A at 30 % on 1,000 is 1,000 ÷ 0.7 = 1,428.57, up to tens 1,430; D at 90 % on 10,001
    // is 9,000.9, up to ten-thousands 10,000. B at 100 % and C at 0 % leave the price as it is,
    // and an empty source comes back empty under A and B but is left alone under D.
    const UnitPriceCase cases[] = {
        {BulkOption::A, "30", 10, RoundingMode::Up, "1000", "1430"},
        {BulkOption::A, "25", 1, RoundingMode::Truncate, "1000", "1333"},
        {BulkOption::A, "25", 10, RoundingMode::HalfAwayFromZero, "", ""},
        {BulkOption::B, "20", 100, RoundingMode::HalfAwayFromZero, "1234", "1000"},
        {BulkOption::B, "100", 1, RoundingMode::HalfAwayFromZero, "1234", std::nullopt},
        {BulkOption::B, "20", 1, RoundingMode::HalfAwayFromZero, "", ""},
        {BulkOption::C, "110", 1000, RoundingMode::Truncate, "12345", "13000"},
        {BulkOption::C, "0", 1, RoundingMode::Truncate, "12345", std::nullopt},
        {BulkOption::D, "90", 1, RoundingMode::Up, "", std::nullopt},
        {BulkOption::D, "90", 10000, RoundingMode::Up, "10001", "10000"},
    };
    for (const UnitPriceCase& c : cases) {
        UnitPriceChange change;
        change.option = c.option;
        change.rate = *Money::parse(QString::fromLatin1(c.rate));
        change.unit = c.unit;
        change.mode = c.mode;
        const std::optional<Money> result = bulkUnitPrice(change, *Money::parse(QString::fromLatin1(c.source)));
        SCOPED_TRACE(std::string(c.rate) + " on " + c.source);
        // Whether there is a result is checked first, because the text is compared only when both
        // sides hold one.
        ASSERT_EQ(result.has_value(), c.expected.has_value());
        if (result) {
            EXPECT_EQ(result->toString(), QLatin1String(*c.expected));
        }
    }
}

struct QuantityCase {
    BulkOption option;
    const char* rate;
    int place;
    RoundingMode mode;
    const char* source;
    std::optional<const char*> expected;
};

TEST(LineToolFormulas, Quantities)
{
    // Worked: 12.3 × 110 % = 13.53, which place 1 rounds to 14, place 2 to 13.5 and place 5 keeps
    // as 13.53, so place k keeps k − 1 decimals. Likewise 0.011 × 105 % = 0.01155 goes up at place
    // 3 to 0.02, and 3 × 150 % = 4.5 is cut to 4.
    const QuantityCase cases[] = {
        {BulkOption::A, "110", 1, RoundingMode::HalfAwayFromZero, "12.3", "14"},
        {BulkOption::A, "110", 2, RoundingMode::HalfAwayFromZero, "12.3", "13.5"},
        {BulkOption::A, "110", 5, RoundingMode::HalfAwayFromZero, "12.3", "13.53"},
        {BulkOption::A, "110", 1, RoundingMode::HalfAwayFromZero, "", ""},
        {BulkOption::B, "33.3333", 5, RoundingMode::Truncate, "1", "0.3333"},
        {BulkOption::B, "105", 3, RoundingMode::Up, "0.011", "0.02"},
        {BulkOption::C, "0", 1, RoundingMode::HalfAwayFromZero, "7", std::nullopt},
        {BulkOption::C, "50", 1, RoundingMode::HalfAwayFromZero, "", std::nullopt},
        {BulkOption::D, "150", 1, RoundingMode::Truncate, "3", "4"},
    };
    for (const QuantityCase& c : cases) {
        QuantityChange change;
        change.option = c.option;
        change.rate = *Money::parse(QString::fromLatin1(c.rate));
        change.place = c.place;
        change.mode = c.mode;
        const std::optional<Money> result = bulkQuantity(change, *Money::parse(QString::fromLatin1(c.source)));
        SCOPED_TRACE(std::string(c.rate) + " on " + c.source);
        ASSERT_EQ(result.has_value(), c.expected.has_value());
        if (result) {
            EXPECT_EQ(result->toString(), QLatin1String(*c.expected));
        }
    }
}

TEST_F(LineTools, ExecutionQuantitiesOfOneSubtotalBlock)
{
    // line, 小計, line, line, 小計, line: the block of the fourth line is the
    // third and fourth.
    run({"M_SU 10", "next", "M_SU 1", "M_TANKA 100", "subtotal", "next", "M_SU 10", "NET_TANKA1 100", "next",
         "M_SU 2.5", "NET_TANKA1 10", "subtotal", "next", "M_SU 10", "go 5"});
    QuantityChange change;
    change.option = BulkOption::B;
    change.rate = Money::fromInt(105);
    change.place = 1;
    change.mode = RoundingMode::HalfAwayFromZero;
    change.range = BulkRange::SubtotalBlock;
    // top(3) is the fourth line, and its block runs from after the first subtotal up to the
    // second, so two lines change.
    EXPECT_EQ(tools().changeQuantities(top(3), change), 2);
    // 10.5 → 11, 2.625 → 3; the other blocks keep the quantity their typing copied.
    EXPECT_EQ(column("NET_SU1"), (QStringList{"10", "1", "", "11", "3", "", "10"}));
    // NET_KEI1 is NET_SU1 × NET_TANKA1: 11 × 100 = 1,100 and 3 × 10 = 30. The first line has no
    // NET_TANKA1 and so no NET_KEI1.
    EXPECT_EQ(column("NET_KEI1"), (QStringList{"", "", "", "1100", "30", "", ""}));
    // top(5) is the second subtotal: 1,100 + 30 = 1,130.
    EXPECT_EQ(value(top(5), "NET_SYOKEI1"), QStringLiteral("1130"));
    expectFullRecalculationAgrees();
}

TEST_F(LineTools, RangesWithinTheLevel)
{
    run({"M_SU 1", "next", "M_SU 1", "subtotal", "next", "M_SU 1"});
    // Turns nodes into 1-based positions within their level, so the lists read like the script's
    // "go" paths.
    const auto positions = [](const std::vector<MitsumoriNode*>& nodes) {
        QList<int> result;
        for (const MitsumoriNode* node : nodes)
            result << node->index() + 1;
        return result;
    };
    // The level is line, line, subtotal, line. A subtotal block ends with its subtotal, so the
    // first block is positions 1 and 2 and the one after it is position 4 alone.
    EXPECT_EQ(positions(MitsumoriLineTools::rangeOf(top(1), BulkRange::SubtotalBlock)), (QList<int>{1, 2}));
    EXPECT_EQ(positions(MitsumoriLineTools::rangeOf(top(3), BulkRange::SubtotalBlock)), (QList<int>{4}));
    EXPECT_EQ(positions(MitsumoriLineTools::rangeOf(top(1), BulkRange::CurrentLine)), (QList<int>{2}));
    EXPECT_EQ(positions(MitsumoriLineTools::rangeOf(top(1), BulkRange::Level)), (QList<int>{1, 2, 3, 4}));

    // Opening a lower level under the first line makes it a heading; its single child forms every
    // range by itself.
    run({"go 1", "down 単価", "M_SU 1"});
    for (BulkRange range : {BulkRange::CurrentLine, BulkRange::SubtotalBlock, BulkRange::Level})
        EXPECT_EQ(MitsumoriLineTools::rangeOf(focused(), range), std::vector<MitsumoriNode*>{focused()});
    // The heading above is not a line the tools write.
    EXPECT_FALSE(MitsumoriLineTools::takesBulkChange(top(0)));
    EXPECT_FALSE(MitsumoriLineTools::takesBulkChange(top(2)));
    EXPECT_TRUE(MitsumoriLineTools::takesBulkChange(top(1)));
}

TEST_F(LineTools, NumberingSkipsLinesWithoutQuantityAndKeepsSumLineNumbers)
{
    run({"M_SU 2", "M_TANKA 100", "next", "KOMOKU_NO x", "next", "M_SU 0", "subtotal", "KOMOKU_NO S1", "next",
         "M_SU 1", "M_TANKA 100", "expense 経費(小計) 5 1 四捨五入 80", "total", "KOMOKU_NO T", "go 1"});
    MitsumoriUndoPoints undo(ws());
    undo.record();
    // M_SU 0 counts as having no quantity, and lines left unnumbered lose their text, so x is
    // cleared.
    EXPECT_GT(tools().numberLines(top(0), NumberingSeries::Upper, NumberedLines::WithQuantity), 0);
    // The expense line has no quantity either; it has an amount.
    EXPECT_EQ(column("KOMOKU_NO"), (QStringList{"A", "", "", "S1", "B", "", "T"}));
    // Numbering by amount also numbers the expense line, which has an amount but no quantity.
    tools().numberLines(top(0), NumberingSeries::Parenthesised, NumberedLines::WithAmount);
    EXPECT_EQ(column("KOMOKU_NO"), (QStringList{"(1)", "", "", "S1", "(2)", "(3)", "T"}));
    // All numbers every line except the subtotal and the total, which keep S1 and T.
    tools().numberLines(top(0), NumberingSeries::Roman, NumberedLines::All);
    EXPECT_EQ(column("KOMOKU_NO"), (QStringList{"Ⅰ", "Ⅱ", "Ⅲ", "S1", "Ⅳ", "Ⅴ", "T"}));
    tools().numberLines(top(0), NumberingSeries::None, NumberedLines::All);
    EXPECT_EQ(column("KOMOKU_NO"), (QStringList{"", "", "", "S1", "", "", "T"}));
    EXPECT_EQ(nodesLaggingBehind(ws()), QStringList());
    // The single undo goes back to the point recorded before the first numbering, not just to
    // before the last one.
    undo.undo();
    EXPECT_EQ(column("KOMOKU_NO"), (QStringList{"", "x", "", "S1", "", "", "T"}));
}

TEST_F(LineTools, KatakanaNumbersGoOnPastOneRound)
{
    run({"M_SU 1"});
    for (int i = 1; i < 50; ++i)
        run({"next", "M_SU 1"});
    // The series holds 46 kana, ア for 1 up to ン for 46, so 47 starts over at アア and 50 is アエ.
    tools().numberLines(top(0), NumberingSeries::Katakana, NumberedLines::WithQuantity);
    EXPECT_EQ(value(top(0), "KOMOKU_NO"), QStringLiteral("ア"));
    EXPECT_EQ(value(top(45), "KOMOKU_NO"), QStringLiteral("ン"));
    EXPECT_EQ(value(top(46), "KOMOKU_NO"), QStringLiteral("アア"));
    EXPECT_EQ(value(top(49), "KOMOKU_NO"), QStringLiteral("アエ"));
    tools().numberLines(top(0), NumberingSeries::HalfKatakana, NumberedLines::All);
    // top(47) is the 48th line: ｱ, then ｲ.
    EXPECT_EQ(value(top(47), "KOMOKU_NO"), QStringLiteral("ｱｲ"));
}

TEST(LineToolFormulas, NumberingSeries)
{
    const std::pair<NumberingSeries, std::vector<const char*>> cases[] = {
        {NumberingSeries::Decimal, {"1", "2", "27"}},
        {NumberingSeries::Upper, {"A", "B", "AA"}},
        {NumberingSeries::Lower, {"a", "b", "aa"}},
        {NumberingSeries::Roman, {"Ⅰ", "Ⅱ", "ⅡⅦ"}},
        {NumberingSeries::SmallRoman, {"ⅰ", "ⅱ", "ⅱⅶ"}},
        {NumberingSeries::Katakana, {"ア", "イ", "ヒ"}},
        {NumberingSeries::HalfKatakana, {"ｱ", "ｲ", "ﾋ"}},
        {NumberingSeries::None, {"", "", ""}},
        {NumberingSeries::Parenthesised, {"(1)", "(2)", "(27)"}},
        {NumberingSeries::Bracketed, {"[1]", "[2]", "[27]"}},
    };
    // Letters run 26 deep, so 27 is AA. Roman 27 is written as Ⅱ then Ⅶ. Katakana still needs a
    // single kana for 27.
    for (const auto& [series, labels] : cases) {
        EXPECT_EQ(numberingLabel(series, 1), QString::fromUtf8(labels[0]));
        EXPECT_EQ(numberingLabel(series, 2), QString::fromUtf8(labels[1]));
        EXPECT_EQ(numberingLabel(series, 27), QString::fromUtf8(labels[2]));
    }
    // Numbers beyond a series' range give an empty label, here 100 for Roman and 2116 for
    // katakana.
    EXPECT_EQ(numberingLabel(NumberingSeries::Roman, 100), QString());
    EXPECT_EQ(numberingLabel(NumberingSeries::Katakana, 2116), QString());
}

}  // namespace
}  // namespace molvik::test
