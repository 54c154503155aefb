/*
 * Tests rewriteReferences with three kinds of callback edit: deleting rows on one sheet, moving a
 * copied formula, and renaming the sheet a reference names. Each callback changes a Reference in
 * place and returns a bool. The expected strings show several things: a deleted target becomes
 * #REF!, text inside string literals is left alone, numbers, booleans and function names such as
 * LOG10 are left alone, and sheet prefixes are quoted where needed.
 */
#include "report/xlsx/formula_references.h"

#include <gtest/gtest.h>

namespace molvik::xlsx {
namespace {

// Deleting rows [first, first + count) of sheet "内訳", as seen from a formula on `formulaSheet`.
std::string afterDeletion(const std::string& formula, const std::string& formulaSheet, int first, int count)
{
    return rewriteReferences(formula, [&](Reference& reference) {
        const std::string& sheet = reference.sheet.empty() ? formulaSheet : reference.sheet;
        // References to any other sheet return true unchanged. An empty sheet means the formula's
        // own sheet, so unqualified references in a formula on the other sheet are never shifted.
        return !sameSheetName(sheet, "内訳") || shiftReferenceAfterDeletedRows(reference, first, count);
    });
}

struct DeletionCase {
    const char* formula;
    const char* formulaSheet;
    int first;  // zero-based
    int count;
    const char* expected;
};

TEST(FormulaReferences, DeletedRowsMoveTheReferencesBelowThem)
{
    // first is zero-based, so (5, 1) deletes row 6. H6 becomes #REF!, H20 becomes H19, H3 stays,
    // and H4:H12 shrinks to H4:H11. (4, 4) deletes rows 5–8, so all of H6:H7 becomes #REF!, and an
    // unquoted sheet prefix comes back quoted.
    const DeletionCase cases[] = {
        {"SUM(H4:H12)", "内訳", 5, 1, "SUM(H4:H11)"},
        {"SUM(H4:H12)", "内訳", 11, 3, "SUM(H4:H11)"},
        {"H20*$H$20+H$20", "内訳", 5, 2, "H18*$H$18+H$18"},
        {"H3+H20", "内訳", 5, 1, "H3+H19"},
        {"H6", "内訳", 5, 1, "#REF!"},
        {"SUM(H6:H7)", "内訳", 4, 4, "SUM(#REF!)"},
        {"'内訳'!H20", "表紙", 5, 1, "'内訳'!H19"},
        {"内訳!H20", "表紙", 5, 1, "'内訳'!H19"},
        {"'内訳'!H6", "表紙", 5, 1, "'内訳'!#REF!"},
        {"H20+'表紙'!H20", "表紙", 5, 1, "H20+'表紙'!H20"},
        {"SUM(H4:H9)-SUMIF(C4:C9,\"=[小　　　計]\",H4:H9)", "内訳", 5, 1, "SUM(H4:H8)-SUMIF(C4:C8,\"=[小　　　計]\",H4:H8)"},
        {"\"H20\"&H20", "内訳", 5, 1, "\"H20\"&H19"},
        {"'内訳'!$1:$3,'内訳'!$A:$B", "表紙", 1, 1, "'内訳'!$1:$2,'内訳'!$A:$B"},
        {"LOG10(H20)+1.5E+3+TRUE", "内訳", 5, 1, "LOG10(H19)+1.5E+3+TRUE"},
        {"IF(AND(E10<>0,E10<>1),ROUND(H10/E10,0),\"\")", "内訳", 0, 1, "IF(AND(E9<>0,E9<>1),ROUND(H9/E9,0),\"\")"},
    };
    for (const DeletionCase& c : cases) {
        // SCOPED_TRACE labels any failure with the formula of the case that failed.
        SCOPED_TRACE(c.formula);
        EXPECT_EQ(afterDeletion(c.formula, c.formulaSheet, c.first, c.count), c.expected);
    }
}

TEST(FormulaReferences, CopiedFormulasMoveOnlyTheirRelativeParts)
{
    const auto moved = [](const std::string& formula, int rows) {
        // The column offset is always 0 here; only rows move.
        return rewriteReferences(formula, [rows](Reference& reference) { return translateReference(reference, rows, 0); });
    };
    EXPECT_EQ(moved("ROUND(E4*G4,0)", 3), "ROUND(E7*G7,0)");
    // Only parts without $ move: $H$4 and H$4 keep row 4, while $H4 moves to row 7.
    EXPECT_EQ(moved("$H$4+H$4+$H4", 3), "$H$4+H$4+$H7");
    EXPECT_EQ(moved("'表紙'!H10", 1), "'表紙'!H11");
    // Moving H2 up two rows would reach row 0, so the whole reference becomes #REF!.
    EXPECT_EQ(moved("H2", -2), "#REF!");
}

TEST(FormulaReferences, RenamedSheetsAreQuotedWhereExcelNeedsIt)
{
    const auto renamed = [](const std::string& formula, const std::string& name) {
        return rewriteReferences(formula, [&](Reference& reference) {
            reference.sheet = name;
            return true;
        });
    };
    // A name with a space or parentheses is quoted.
    EXPECT_EQ(renamed("Sheet1!$A$1:$H$40", "内訳 (2)"), "'内訳 (2)'!$A$1:$H$40");
    // An apostrophe inside a quoted name is doubled.
    EXPECT_EQ(renamed("'内訳'!A1", "O'Brien"), "'O''Brien'!A1");
    // Letters, digits and an underscore need no quotes.
    EXPECT_EQ(renamed("'内訳'!A1", "Detail_2"), "Detail_2!A1");
    // A name that reads like a cell address is quoted.
    EXPECT_EQ(renamed("'内訳'!A1", "AB12"), "'AB12'!A1");
}

}  // namespace
}  // namespace molvik::xlsx
