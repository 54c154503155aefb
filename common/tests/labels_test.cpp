/*
 * Checks each label series mostly at the numbers where its text grows from one character to two
 * and where it stops. An empty expected string marks a number the series has no label for, such as
 * 0, or 676 for ToA.
 */
#include "common/labels.h"

#include <gtest/gtest.h>

namespace molvik {
namespace {

struct LabelCase {
    const char* name;
    // The series under test, as a plain function pointer, so that one table covers all of them.
    QString (*label)(int);
    int n;
    const char* expected;
};

TEST(Labels, EachSeriesAtItsEdges)
{
    const LabelCase cases[] = {
        {"ToA", ToA, 1, "A"},
        {"ToA", ToA, 26, "Z"},
        {"ToA", ToA, 27, "AA"},
        {"ToA", ToA, 52, "AZ"},
        {"ToA", ToA, 53, "BA"},
        {"ToA", ToA, 675, "YY"},
        {"ToA", ToA, 676, ""},
        {"ToA", ToA, 0, ""},
        {"ToAs", ToAs, 28, "ab"},
        {"ToAs", ToAs, 676, ""},
        {"ToKANA", ToKANA, 1, "ア"},
        {"ToKANA", ToKANA, 46, "ン"},
        {"ToKANA", ToKANA, 47, "アア"},
        {"ToKANA", ToKANA, 92, "アン"},
        {"ToKANA", ToKANA, 2115, "ヲヲ"},
        {"ToKANA", ToKANA, 2116, ""},
        {"ToKANAs", ToKANAs, 45, "ｦ"},
        {"ToKANAs", ToKANAs, 48, "ｱｲ"},
        {"ToKANAs", ToKANAs, 2116, ""},
        {"ToRoma", ToRoma, 1, "Ⅰ"},
        {"ToRoma", ToRoma, 9, "Ⅸ"},
        {"ToRoma", ToRoma, 10, "Ⅹ"},
        {"ToRoma", ToRoma, 11, "ⅠⅠ"},
        {"ToRoma", ToRoma, 19, "ⅠⅨ"},
        {"ToRoma", ToRoma, 20, "ⅡⅩ"},
        {"ToRoma", ToRoma, 21, "ⅡⅠ"},
        {"ToRoma", ToRoma, 99, "ⅨⅨ"},
        {"ToRoma", ToRoma, 100, ""},
        {"ToRomas", ToRomas, 10, "ⅹ"},
        {"ToRomas", ToRomas, 34, "ⅲⅳ"},
        {"ToSuKakko", ToSuKakko, 12, "(12)"},
        {"ToSuKakko2", ToSuKakko2, 3, "[3]"},
    };
    for (const LabelCase& c : cases)
        EXPECT_EQ(c.label(c.n), QString::fromUtf8(c.expected)) << c.name << "(" << c.n << ")";
}

}  // namespace
}  // namespace molvik
