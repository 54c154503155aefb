/*
 * Checks the pure text helpers of estimate lines with no database or window. treeNodeText builds a
 * node's label from the parts a TreeTextFlags picks. levelPath joins a node's ancestors into a
 * header path. roundToUnit rounds a Money to a unit under a RoundingMode, and evaluateExpression
 * reads arithmetic typed into a cell.
 */
#include "editor/tf_calculator.h"
#include "estimate/model/line_commands.h"
#include "estimate/model/line_display.h"
#include "estimate/model/mitsumori_tree.h"
#include "estimate/model/tree_data.h"

#include <gtest/gtest.h>

namespace molvik::test {
namespace {

// The parse result is dereferenced unchecked, so every literal passed here must be one
// Money::parse accepts.
Money money(const char* text)
{
    return *Money::parse(QString::fromUtf8(text));
}

// Sets only the No, name and spec and fixes the unit to m, which is the m that follows the
// quantity in the expected texts below.
TMitsumoriTreeData lineData(const char* no, const char* name, const char* shiyo = "")
{
    TMitsumoriTreeData d;
    d.KOMOKU_NO = QString::fromUtf8(no);
    d.KOMOKU_NAME = QString::fromUtf8(name);
    d.SHIYO = QString::fromUtf8(shiyo);
    d.TANI = QStringLiteral("m");
    return d;
}

TEST(LineDisplay, TreeNodeTextShowsTheChosenParts)
{
    TMitsumoriTreeData line = lineData("1", "配管", "SGP");
    line.M_SU = money("1234.5");
    line.M_KEI = money("98765");
    struct Case {
        TreeTextFlags flags;
        const char* expected;
    };
    // The flags run No and name, spec, quantity, amount: for example {true, true, false, false}
    // joins No and name with a dot, then adds the spec after a full-width space. Quantity and
    // amount get thousands separators in brackets.
    const Case cases[] = {
        {{true, false, false, false}, "1.配管"},
        {{true, true, false, false}, "1.配管　SGP"},
        {{true, true, true, true}, "1.配管　SGP　[1,234.5m]　[98,765円]"},
        {{false, false, true, false}, "[1,234.5m]"},
        {{false, false, false, true}, "[98,765円]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(treeNodeText(line, c.flags), QString::fromUtf8(c.expected)) << c.expected;
    // Without a No the dot goes too, and a zero quantity is left out even though its flag is on,
    // so only the name remains.
    line.KOMOKU_NO.clear();
    line.M_SU = Money::fromInt(0);
    EXPECT_EQ(treeNodeText(line, {true, false, true, false}), QStringLiteral("配管"));
}

TEST(LineDisplay, HeaderPathNamesTheAncestorsNearestLast)
{
    MitsumoriTree tree;
    MitsumoriNode* top = tree.addChild(nullptr);
    tree.setData(top, lineData("1", "設備工事"));
    MitsumoriNode* middle = tree.addChild(top);
    tree.setData(middle, lineData("2", "給水", "屋内"));
    MitsumoriNode* line = tree.addChild(middle);

    // A top-level node has no ancestors, so its path is empty. The line's own data is never set
    // because the path covers only the levels above it, from top down to middle.
    EXPECT_EQ(levelPath(top), QString());
    EXPECT_EQ(levelPath(line), QStringLiteral("1. 設備工事 - 2. 給水　屋内"));
    // A level without a No: its name alone.
    tree.setData(top, lineData("", "設備工事"));
    EXPECT_EQ(levelPath(line), QStringLiteral("設備工事 - 2. 給水　屋内"));
}

TEST(LineDisplay, RoundingToAUnitFollowsTheMode)
{
    // With unit 100, Truncate cuts 1234.5 down to 1200. A unit of 0 leaves the value as it is.
    // -1250 lies exactly between -1200 and -1300, and HalfAwayFromZero takes -1300.
    EXPECT_EQ(roundToUnit(money("1234.5"), 100, RoundingMode::Truncate).toString(), QStringLiteral("1200"));
    EXPECT_EQ(roundToUnit(money("1234.5"), 0, RoundingMode::Truncate).toString(), QStringLiteral("1234.5"));
    EXPECT_EQ(roundToUnit(money("-1250"), 100, RoundingMode::HalfAwayFromZero).toString(), QStringLiteral("-1300"));
}

TEST(Calculator, ReadsSumsWithTheUsualPrecedence)
{
    // The comma is read as a thousands separator: 1,200*3 = 3600 and (10-4)/4 = 1.5, so the sum is
    // 3601.5, with * and / binding tighter than + and parentheses first.
    EXPECT_EQ(evaluateExpression(QStringLiteral("1,200*3+(10-4)/4"))->toString(), QStringLiteral("3601.5"));
    // A minus right after an operator is read as a sign, so -2*-3 is 6.
    EXPECT_EQ(evaluateExpression(QStringLiteral("-2*-3"))->toString(), QStringLiteral("6"));
    // Division by zero, a dangling operator and a letter each give an empty result instead of a
    // value.
    EXPECT_FALSE(evaluateExpression(QStringLiteral("5/0")));
    EXPECT_FALSE(evaluateExpression(QStringLiteral("3+")));
    EXPECT_FALSE(evaluateExpression(QStringLiteral("a")));
}

}  // namespace
}  // namespace molvik::test
