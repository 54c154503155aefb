/*
 * Tests the estimate calculation through scripted editing on a temporary database. EdgeCases runs
 * a table of step lists through EditingScript, each on a new estimate at the company rounding
 * 四捨五入. After each case it checks that no node lags behind its stored row. The other tests check
 * that a too-large amount names its line, that a change at the bottom of five levels rewrites only
 * the rows on its path, and that a full recalculation matches retyping every ordinary line.
 */
#include "editing_script.h"
#include "estimate_fixture.h"

#include "estimate/model/line_kind.h"
#include "testsupport/temp_database.h"

#include <gtest/gtest.h>

namespace molvik::test {
namespace {

// Each test gets a fresh TempDatabase, prepared as the program prepares a new main database.
class Calculation : public ::testing::Test {
protected:
    Calculation() { prepareMainDatabase(db.connection); }

    // A new estimate as the editor opens it, at the shipped company rounding.
    void startEstimate(Client& client)
    {
        EditingScript(client).run(QStringLiteral("company 四捨五入"));
        client.newEstimate();
    }

    TempDatabase db;
};

// steps are EditingScript commands run in order; "expect" steps check a value of the current line,
// its parent (^), a numbered line (#n) or the header.
struct CalculationCase {
    const char* name;
    std::vector<const char*> steps;
};

// Worked numbers: 3 × 333.33 = 999.99 rounds to 1000 and keeps 1000 after the company mode changes
// until the price is retyped; −2.5 rounds to −3 but truncates and rounds up to −2; 12345 − 345 =
// 12000, tax 1200, plus −100 gives 13100, and the profit rate is 2000 / 12000 = 16.6667 %; 1234 ×
// 0.08 = 98.72 gives 99, 98 and 99 by the estimate's three modes; 15 % of 12345 is 1851.75, so
// 1900 at a unit of 100 and 1852 at a unit of 0.
const CalculationCase kCases[] = {
    {"line amounts round by the company's mode at the moment of calculation",
     {"M_SU 3", "M_TANKA 333.33", "expect . M_KEI 1000",
      "company 切捨て", "expect . M_KEI 1000", "M_TANKA 333.33", "expect . M_KEI 999",
      "company 切上げ", "M_SU 3", "expect . M_KEI 1000",
      "header TAX_KUBUN 切捨て", "expect . M_KEI 1000"}},
    {"a negative amount rounds away from zero, truncates and rounds up towards zero",
     {"M_SU -2.5", "M_TANKA 1", "expect . M_KEI -3",
      "company 切捨て", "M_TANKA 1", "expect . M_KEI -2",
      "company 切上げ", "M_TANKA 1", "expect . M_KEI -2"}},
    {"a unit price before any quantity leaves the amount empty until the quantity comes",
     {"M_TANKA 100", "expect . M_KEI -", "expect . NET_SU1 -",
      "NET_TANKA1 80", "expect . NET_KEI1 -",
      "M_SU 2", "expect . M_KEI 200", "expect . NET_SU1 2", "expect . NET_KEI1 160",
      "expect . RIEKI1 40", "expect . RIEKI_RITSU1 20",
      "expect header M_SYOKEI 200", "expect header NET_KEI1 160"}},
    {"a heading in 単価 mode multiplies its quantity by the children's total",
     {"M_SU 2", "down 単価", "M_SU 1", "M_TANKA 1000", "next", "M_SU 1", "M_TANKA 500",
      "expect ^ CHILD_COUNT 2", "expect ^ M_TANKA 1500", "expect ^ M_KEI 3000", "expect header M_SYOKEI 3000",
      "up", "M_SU -", "expect . M_KEI -", "expect header M_SYOKEI 0",
      "M_SU 0", "expect . M_KEI 0", "M_SU 1", "expect . M_KEI 1500",
      "M_SU 3", "expect . M_KEI 4500", "expect header M_SYOKEI 4500"}},
    {"a heading in 金額 mode carries the total and derives its unit price",
     {"M_SU 3", "down 金額", "M_SU 1", "M_TANKA 1000", "expect ^ M_KEI 1000", "expect ^ M_TANKA 333",
      "up", "M_SU 2", "expect . M_TANKA 500",
      "M_SU 1", "expect . M_TANKA -", "expect . M_KEI 1000",
      "M_SU 0", "expect . M_TANKA -",
      "M_SU -", "expect . M_TANKA -", "expect . M_KEI 1000", "expect header M_SYOKEI 1000",
      "company 切上げ", "M_SU 3", "expect . M_TANKA 334"}},
    {"subtotals sum since the previous one, the total sums the whole level",
     {"M_SU 1", "down 単価", "M_SU 1", "M_TANKA 1000", "next", "M_SU 1", "M_TANKA 2000", "subtotal",
      "next", "M_SU 1", "M_TANKA 500", "subtotal", "total",
      "expect #3 M_SYOKEI 3000", "expect #3 M_SU_SYOKEI 2", "expect #3 SYOKEI_RIEKI_RITSU1 100",
      "expect #5 M_SYOKEI 500", "expect #6 M_SYOKEI 3500", "expect #6 M_SU_SYOKEI 3",
      "expect ^ M_TANKA 3500", "expect ^ M_KEI 3500", "expect header M_SYOKEI 3500"}},
    {"a level-range expense line, and a second one right after it on base 0",
     {"M_SU 1", "M_TANKA 10000", "next", "M_SU 1", "M_TANKA 20000",
      "expense 経費(階層) 10 1000 切上げ 80", "expect . M_KEI 3000", "expect . NET_KEI1 2400",
      "expense 経費(階層) 10 1000 切上げ 80", "expect . M_KEI 0", "expect . NET_KEI1 0",
      "expect header M_SYOKEI 33000"}},
    {"expense bases, rounding steps and modes",
     {"M_SU 1", "M_TANKA 5000", "subtotal", "next", "M_SU 1", "M_TANKA 12345",
      "expense 経費(小計) 15 100 四捨五入 -", "expect . M_KEI 1900", "expect . NET_KEI1 0",
      "next", "M_SU 1", "M_TANKA 7655",
      "expense 経費(階層) 15 100 切捨て 50", "expect . M_KEI 1100", "expect . NET_KEI1 550",
      "next", "M_SU 1", "M_TANKA 12345",
      "expense 経費(小計) 15 0 切上げ 100", "expect . M_KEI 1852", "expect . NET_KEI1 1852",
      "expect header M_SYOKEI 42197"}},
    {"tax after the discount before tax, the discount after tax added last",
     {"M_SU 1", "M_TANKA 12345", "NET_TANKA1 10000",
      "header M_BE_NEBIKI -345", "header M_AF_NEBIKI -100",
      "expect header M_SYOKEI 12345", "expect header M_KEI 12000", "expect header M_TAX 1200",
      "expect header M_KEI_KOMI 13100", "expect header NET_KEI1 10000", "expect header NET_TAX1 1000",
      "expect header NET_KEI_KOMI1 11000", "expect header KEI_RIEKI1 2000",
      "expect header KEI_RIEKI_RITSU1 16.6667", "expect header KEI_KOMI_RIEKI1 2100",
      "expect header KEI_KOMI_RIEKI_RITSU1 16.0305"}},
    {"tax rate 8 rounds by the estimate's mode, never the company's",
     {"header TAX_RITSU 8", "M_SU 1", "M_TANKA 1234", "expect header M_TAX 99",
      "header TAX_KUBUN 切捨て", "expect header M_TAX 98", "expect . M_KEI 1234",
      "header TAX_KUBUN 切上げ", "expect header M_TAX 99",
      "company 切捨て", "header TAX_KUBUN 四捨五入", "expect header M_TAX 99"}},
    {"an estimate of subtotals only sums to 0 with no profit rate",
     {"kind 小計", "subtotal", "expect header M_SYOKEI 0", "expect header M_KEI 0",
      "expect header M_KEI_KOMI 0", "expect header KEI_RIEKI_RITSU1 -",
      "expect #1 M_SYOKEI 0", "expect #1 SYOKEI_RIEKI_RITSU1 -"}},
};

TEST_F(Calculation, EdgeCases)
{
    Client client(db.connection);
    // SCOPED_TRACE puts the case name on every failure; a fatal failure ends the whole test, since
    // later cases would run on a broken client.
    for (const CalculationCase& c : kCases) {
        SCOPED_TRACE(c.name);
        startEstimate(client);
        EditingScript script(client);
        for (const char* step : c.steps) {
            script.run(QString::fromUtf8(step));
            if (::testing::Test::HasFatalFailure())
                return;
        }
        EXPECT_EQ(nodesLaggingBehind(client.ws()), QStringList());
    }
}

// An amount too large to compute names the line that has it.
TEST_F(Calculation, AnAmountTooLargeNamesItsLine)
{
    // One level of three ordinary lines, named 項目1 to 項目3 by the writer, which lets the update
    // single out 項目2.
    const QString id = writeSampleEstimate(db.connection, {{3, 0}}, false, 8);
    executeInOwnTransaction(db.connection,
                            QStringLiteral("UPDATE T_MITSUMORI_SUB SET M_SU = 900000000, M_TANKA = 900000000,"
                                           " KOMOKU_NAME = ? WHERE M_ID = ? AND KOMOKU_NAME = ?"),
                            {QStringLiteral("巨大な行"), id, QStringLiteral("項目2")});
    Client client(db.connection);
    // Opening does not calculate, so the overflow can surface only in recalculateAll.
    client.module->records.open(id, OpenMode::Modify);
    try {
        client.module->calc.recalculateAll();
        ADD_FAILURE() << "calculated";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("内訳「巨大な行」の計算でエラーが発生しました。\n"
                                              "数値が大きすぎるため計算できません。"));
    }
}

// Bottom-level change: with M_SU 1 the bottom level sums 10 + 100 = 110, and each heading doubles
// its children and adds a 100 sibling: 220 + 100, 640 + 100, 1480 + 100, 3160 + 100 = 3260. With
// M_SU 3 the bottom sums 130, giving 3480 + 100 = 3580.
TEST_F(Calculation, AChangeAtTheBottomOfFiveLevelsRewritesOnlyItsPathUpToTheHeader)
{
    Client client(db.connection);
    startEstimate(client);
    EditingScript script(client);
    for (const char* step : {"M_SU 2", "down 単価", "M_SU 2", "down 単価", "M_SU 2", "down 単価", "M_SU 2", "down 単価",
                             "M_SU 1", "M_TANKA 10", "next", "M_SU 1", "M_TANKA 100",
                             "up", "next", "M_SU 1", "M_TANKA 100", "up", "next", "M_SU 1", "M_TANKA 100",
                             "up", "next", "M_SU 1", "M_TANKA 100", "up", "next", "M_SU 1", "M_TANKA 100",
                             "expect header M_SYOKEI 3260", "go 1.1.1.1.1"})
        script.run(QString::fromUtf8(step));
    const RowTexts before = lineTexts(client.ws().CDS_MITSUMORI_SUB);

    script.run(QStringLiteral("M_SU 3"));

    for (const char* step : {"expect header M_SYOKEI 3580", "expect header M_TAX 358", "expect header M_KEI_KOMI 3938",
                             "expect . M_KEI 30", "go 1.1.1.1", "expect . M_KEI 260", "go 1.1.1", "expect . M_KEI 720",
                             "go 1.1", "expect . M_KEI 1640", "go 1", "expect . M_KEI 3480"})
        script.run(QString::fromUtf8(step));
    const RowTexts after = lineTexts(client.ws().CDS_MITSUMORI_SUB);
    QStringList rewritten;
    // A row counts as rewritten when any of its texts differ; its name and level only label the
    // failure message.
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (before.value(it.key()) != it.value())
            rewritten << client.ws().tree.findBySubId(it.key())->data().KOMOKU_NAME
                             + QString::number(client.ws().tree.findBySubId(it.key())->level());
    // Five rows: the changed line and its four headings; the sibling lines must stay as they were.
    EXPECT_EQ(rewritten.size(), 5) << rewritten.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(nodesLaggingBehind(client.ws()), QStringList());
}

TEST_F(Calculation, FullRecalculationGivesWhatEditingEveryLineGives)
{
    // Three levels with kinds, written with every computed amount empty.
    const QString id = writeSampleEstimate(db.connection, {{6, 2}, {6, 2}, {5, 0}}, true, 7);

    // One client recalculates everything at once; the other reaches the same state by posting each
    // ordinary line again in tree order.
    Client recalculated(db.connection);
    recalculated.module->records.open(id, OpenMode::Modify);
    const RowTexts loaded = lineTexts(recalculated.ws().CDS_MITSUMORI_SUB);
    recalculated.module->calc.recalculateAll();

    Client edited(db.connection);
    edited.module->records.open(id, OpenMode::Modify);
    MitsumoriWorkingSet& ws = edited.ws();
    ClientDataset& lines = ws.CDS_MITSUMORI_SUB;
    for (MitsumoriNode* node : ws.tree.inTreeOrder()) {
        const TMitsumoriTreeData& d = node->data();
        if (lineKind(d.KUBUN_FLG, d.KEIHI_RITSU, node->childCount()) != LineKind::Ordinary)
            continue;
        // Typed again as they stand: quoted side first, so that an empty
        // execution quantity ends up empty again.
        const QVariantList typed{moneyValue(d.M_SU), moneyValue(d.M_TANKA), moneyValue(d.NET_SU1),
                                 moneyValue(d.NET_TANKA1)};
        ws.tree.setFocused(node);
        ASSERT_TRUE(ws.moveCursorTo(node));
        lines.edit();
        const LineFields& f = ws.lineFields();
        lines.setValue(f.M_SU, typed[0]);
        lines.setValue(f.M_TANKA, typed[1]);
        lines.setValue(f.NET_SU1, typed[2]);
        lines.setValue(f.NET_TANKA1, typed[3]);
        lines.post();
    }

    const RowTexts result = lineTexts(recalculated.ws().CDS_MITSUMORI_SUB);
    // Differing from the loaded rows shows the recalculation actually filled the amounts the
    // writer left empty.
    EXPECT_NE(result, loaded);
    EXPECT_EQ(result, lineTexts(lines));
    EXPECT_EQ(headerTexts(recalculated.ws().CDS_MITSUMORI), headerTexts(ws.CDS_MITSUMORI));
    EXPECT_EQ(nodesLaggingBehind(recalculated.ws()), QStringList());
}

}  // namespace
}  // namespace molvik::test
