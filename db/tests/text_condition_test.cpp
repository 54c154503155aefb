/*
 * Checks TextCondition against a small table of names chosen to trip up server-side text matching.
 * The SQL fragment from sql() only narrows the rows to candidates, and accepts() then decides on
 * each fetched value. A case passes when the accepted ids equal the expected ids and the
 * candidates include them all. The server filter may therefore return extra rows but must never
 * drop a match. threeWidthForms is checked on its own at the end.
 */
#include "db/text_condition.h"

#include "db/firebird.h"
#include "testsupport/temp_database.h"

#include <gtest/gtest.h>

#include <set>

namespace molvik {
namespace {

// Stored names beside which the server's own text functions fail (髙) or
// confuse characters (㈱ ① Ⅰ are one to LIKE); ア is the bytes 83 41, so
// "A" matches its second byte; NULL, empty and blank values.
const std::vector<std::pair<int, QVariant>> kRows = {
    {1, QStringLiteral("髙橋建設")},  {2, QStringLiteral("高橋建設")},  {3, QStringLiteral("㈱山田工務店")},
    {4, QStringLiteral("①山田工務店")}, {5, QStringLiteral("Ⅰ期工事")},    {6, QStringLiteral("アイウ")},
    {7, QStringLiteral("ｱｲｳ")},        {8, QStringLiteral("ABC")},       {9, QVariant()},
    {10, QString()},                   {11, QStringLiteral("  ")},
};

// One table-driven case: the match kind, the typed text as UTF-8, which width forms to try, and
// the ids that must be accepted.
struct Case {
    TextMatch match;
    const char* text;
    TextForms forms;
    std::set<int> expected;
};

class TextConditionTest : public ::testing::Test {
protected:
    // Creates T_NAMES and inserts every kRows entry, including the NULL, empty and blank values.
    // The commit makes the rows visible to the transactions that run() opens later.
    void SetUp() override
    {
        db.run({QStringLiteral("CREATE TABLE T_NAMES (ID INTEGER, NAME VARCHAR(200))")});
        Transaction tx(db.connection);
        Statement insert(tx, QStringLiteral("INSERT INTO T_NAMES VALUES (?, ?)"));
        for (const auto& [id, name] : kRows)
            insert.execute({id, name});
        tx.commit();
    }

    // The ids the server lists as candidates, and those accepted after decoding.
    std::pair<std::set<int>, std::set<int>> run(const TextCondition& condition)
    {
        // params is filled by the sql() call and then bound on open, so the fragment's
        // placeholders get their values from that same call.
        Params params;
        const QString sql = QStringLiteral("SELECT ID, NAME FROM T_NAMES WHERE ") + condition.sql(params);
        Transaction tx(db.connection);
        Statement statement(tx, sql);
        statement.open(params);
        std::set<int> candidates, accepted;
        while (statement.fetch()) {
            const int id = statement.value(0).toInt();
            candidates.insert(id);
            // accepts() receives the raw column value, a null QVariant for row 9, so NULL handling
            // lives in accepts() and not in the SQL.
            if (condition.accepts(statement.value(1)))
                accepted.insert(id);
        }
        tx.commit();
        return {candidates, accepted};
    }

    test::TempDatabase db;
};

// With empty text, Contains and Is both select the NULL, empty and blank rows 9 to 11, and IsNot
// selects only rows 1 to 8. IsNot with text that appears nowhere still leaves out row 9, so NULL
// never counts as differing. ThreeWidths cases treat half-width and full-width katakana as the
// same, so rows 6 and 7 match each other.
TEST_F(TextConditionTest, EveryTestNeverFailsAndNeverConfusesCharacters)
{
    const auto typed = TextForms::AsTyped;
    const auto widths = TextForms::ThreeWidths;
    const Case cases[] = {
        {TextMatch::Contains, "髙", typed, {1}},
        {TextMatch::Contains, "高", typed, {2}},
        {TextMatch::Contains, "㈱", typed, {3}},
        {TextMatch::Contains, "①", typed, {4}},
        {TextMatch::Contains, "Ⅰ", typed, {5}},
        {TextMatch::Contains, "山田", typed, {3, 4}},
        {TextMatch::Contains, "A", typed, {8}},   // not the second byte of ア
        {TextMatch::Contains, "ｲｳ", typed, {7}},
        {TextMatch::Contains, "ｲｳ", widths, {6, 7}},
        {TextMatch::Contains, "イウ", widths, {6, 7}},
        {TextMatch::Contains, "", typed, {9, 10, 11}},
        {TextMatch::Contains, "😀", typed, {}},
        {TextMatch::Is, "髙橋建設", typed, {1}},
        {TextMatch::Is, "㈱山田工務店", typed, {3}},
        {TextMatch::Is, "ｱｲｳ", widths, {6, 7}},
        {TextMatch::Is, "", typed, {9, 10, 11}},
        {TextMatch::IsNot, "㈱山田工務店", typed, {1, 2, 4, 5, 6, 7, 8, 10, 11}},
        {TextMatch::IsNot, "アイウ", widths, {1, 2, 3, 4, 5, 8, 10, 11}},
        {TextMatch::IsNot, "", typed, {1, 2, 3, 4, 5, 6, 7, 8}},
        {TextMatch::IsNot, "😀", typed, {1, 2, 3, 4, 5, 6, 7, 8, 10, 11}},
        {TextMatch::Prefix, "髙", typed, {1}},
        {TextMatch::Prefix, "①", typed, {4}},
        {TextMatch::Prefix, "B", typed, {}},
        {TextMatch::Prefix, "ｱ", widths, {6, 7}},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        // The trace names the case by its text and the numeric value of its match kind.
        SCOPED_TRACE(text.toStdString() + " match " + std::to_string(int(c.match)));
        const TextCondition condition(QStringLiteral("NAME"), c.match, text, c.forms);
        const auto [candidates, accepted] = run(condition);
        EXPECT_EQ(accepted, c.expected);
        // std::includes needs both ranges sorted, which std::set guarantees.
        EXPECT_TRUE(std::includes(candidates.begin(), candidates.end(), c.expected.begin(), c.expected.end()));
    }
}

// The typed form always comes first, and duplicate forms are removed. Kanji therefore yield a
// single form, and ｶﾞｽ yields two because one of its width variants equals the typed text. Mixed
// ＡB yields typed, all full-width and all half-width forms.
TEST(TextConditionForms, ThreeWidthsAreDistinctAndTypedFirst)
{
    EXPECT_EQ(threeWidthForms(QStringLiteral("ｶﾞｽ")),
              (QStringList{QStringLiteral("ｶﾞｽ"), QStringLiteral("ガス")}));
    EXPECT_EQ(threeWidthForms(QStringLiteral("漢字")), QStringList{QStringLiteral("漢字")});
    EXPECT_EQ(threeWidthForms(QStringLiteral("ＡB")),
              (QStringList{QStringLiteral("ＡB"), QStringLiteral("ＡＢ"), QStringLiteral("AB")}));
}

}  // namespace
}  // namespace molvik
