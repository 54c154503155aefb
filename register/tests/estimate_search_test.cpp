/*
 * Tests the estimate search against a temporary database holding four estimates and their lines.
 * It checks which estimate numbers each condition lists, that an unreadable period or a sort
 * clause other than a column is refused with Error, and that saved conditions read back from the
 * settings store. SetUp writes all headers and lines in one transaction before each test. found
 * builds an EstimateSearch sorted by M.M_NO, loads it into a ClientDataset and collects the M_NO
 * column, so each expected list is in M_NO order.
 */
#include "register/estimate_search.h"

#include "common/error.h"
#include "db/dataset.h"
#include "db/firebird.h"
#include "estimate/model/sample_estimate.h"
#include "settings/settings_store.h"
#include "testsupport/temp_database.h"
#include "testsupport/temp_env.h"

#include <gtest/gtest.h>

#include <QDate>

namespace molvik {
namespace {

// One line of an estimate; an empty QVariant gives the column no text, which the cases on missing
// values depend on.
struct Line {
    QVariant item, shiyo, remark;
};

// One estimate header: no becomes M_NO, and tanto holds a T_GYOSYA id as text, not an employee
// code.
struct Estimate {
    const char* no;
    QVariant customer, saki, koji, memo, tanto;
    QDate date;
    std::vector<Line> lines;
};

// Wraps a UTF-8 literal as a QString in a QVariant, so the table below can hold Japanese text next
// to empty QVariants.
QVariant t(const char* text)
{
    return QString::fromUtf8(text);
}

// Customers, sites, construction names and lines holding 髙, ㈱, ①, Ⅰ beside
// ordinary ones; アスファルト begins with the bytes 83 41, whose second is "A".
std::vector<Estimate> estimates()
{
    // 1001 and 1002 differ in 髙 versus 高 in the customer name. 2001 has no 見積先 or 工事名 at all,
    // while 2002 has empty strings; the 工事名 を含む empty case expects both.
    return {
        {"1001", t("髙橋建設"), t("A"), t("㈱本社改修"), t("急ぎ"), t("90001"), QDate(2026, 4, 10),
         {{t("ｺﾝｸﾘｰﾄ打設"), t("厚100"), {}}, {t("鉄筋"), t("Ⅰ型"), t("㈱")}}},
        {"1002", t("高橋建設"), t("AB"), t("①号棟新築"), {}, {}, QDate(2026, 4, 30),
         {{t("コンクリート打設"), t("厚200"), {}}, {t("型枠"), t("厚100"), {}}, {t("アスファルト"), {}, {}}}},
        {"2001", t("㈱山田"), {}, {}, {}, t("90002"), QDate(2026, 5, 1),
         {{t("Ⅰ期足場"), t("髙所"), t("①")}}},
        {"2002", t("①山田"), t(""), t(""), {}, {}, QDate(2026, 3, 31), {{t("鉄筋"), {}, {}}}},
    };
}

class EstimateSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        prepareMainDatabase(db.connection);
        Transaction tx(db.connection);
        Statement header(tx, QStringLiteral("INSERT INTO T_MITSUMORI (M_ID, M_NO, CUST_NAME, M_SAKI, KOJI_NAME, M_BIKOU,"
                                            " TANTO_ID, M_DATE) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        Statement line(tx, QStringLiteral("INSERT INTO T_MITSUMORI_SUB (M_ID, M_SUB_ID, KOMOKU_NAME, SHIYO, TEKIYO)"
                                          " VALUES (?, ?, ?, ?, ?)"));
        // Both counters run across all estimates, so M_SUB_ID never repeats between estimates.
        int id = 0, lineId = 0;
        for (const Estimate& e : estimates()) {
            // Ten digits, zero-padded: the first estimate's M_ID is 0000000001, its second line's
            // M_SUB_ID 0000000002.
            const QString mId = QStringLiteral("%1").arg(++id, 10, 10, QLatin1Char('0'));
            // The date is written as midnight of that day.
            header.execute({mId, QString::fromUtf8(e.no), e.customer, e.saki, e.koji, e.memo, e.tanto,
                            QDateTime(e.date, QTime(0, 0))});
            for (const Line& l : e.lines)
                line.execute({mId, QStringLiteral("%1").arg(++lineId, 10, 10, QLatin1Char('0')), l.item, l.shiyo,
                              l.remark});
        }
        // Committed only after every header and line is written.
        tx.commit();
    }

    // The M_NOs the search lists, in M_NO order.
    QStringList found(const EstimateSearchConditions& conditions)
    {
        // Sorting by M.M_NO makes the returned list comparable with the expected lists regardless
        // of insertion order.
        const EstimateSearch search(conditions, QStringLiteral("M.M_NO"));
        ClientDataset list;
        search.load(db.connection, list);
        QStringList numbers;
        for (int row = 0; row < list.rowCount(); ++row)
            numbers << list.valueAt(row, list.field(QStringLiteral("M_NO"))).toString();
        return numbers;
    }

    test::TempDatabase db;
};

// A ticked condition row. In the cases, 0 is を含む, 1 is である and 2 is でない, except that the 担当者 cases
// pass 1 for でない.
SearchTextRow row(const char* text, int op = 0)
{
    return {true, QString::fromUtf8(text), op};
}

// With 担当者 である, text 001 and tantoId 90001, only 1001 is found. An unknown code XYZ with no
// tantoId lists the estimates without a TANTO_ID under である (1002, 2002) and those with one under
// でない.
TEST_F(EstimateSearchTest, EveryConditionListsExactlyTheRightEstimates)
{
    enum { contains, is, isNot };
    using C = EstimateSearchConditions;
    const struct {
        const char* what;
        std::function<void(C&)> set;
        QStringList expected;
    } cases[] = {
        {"no row ticked", [](C&) {}, {"1001", "1002", "2001", "2002"}},
        {"見積No を含む", [](C& c) { c.M_NO = row("100"); }, {"1001", "1002"}},
        {"見積No である", [](C& c) { c.M_NO = row("2001", is); }, {"2001"}},
        {"見積日", [](C& c) { c.dateUsed = true, c.startDate = "2026/04/01", c.endDate = "2026/4/30"; },
         {"1001", "1002"}},
        {"顧客名 髙", [](C& c) { c.CUST_NAME = row("髙"); }, {"1001"}},
        {"顧客名 高", [](C& c) { c.CUST_NAME = row("高"); }, {"1002"}},
        {"顧客名 ㈱", [](C& c) { c.CUST_NAME = row("㈱"); }, {"2001"}},
        {"顧客名 ①", [](C& c) { c.CUST_NAME = row("①"); }, {"2002"}},
        {"顧客名 である", [](C& c) { c.CUST_NAME = row("髙橋建設", is); }, {"1001"}},
        {"顧客名 でない", [](C& c) { c.CUST_NAME = row("㈱山田", isNot); }, {"1001", "1002", "2002"}},
        {"見積先 でない A: not NULL", [](C& c) { c.M_SAKI = row("A", isNot); }, {"1002", "2002"}},
        {"見積先 を含む A", [](C& c) { c.M_SAKI = row("A"); }, {"1001", "1002"}},
        {"工事名 を含む ㈱", [](C& c) { c.KOJI_NAME = row("㈱"); }, {"1001"}},
        {"工事名 を含む ①", [](C& c) { c.KOJI_NAME = row("①"); }, {"1002"}},
        {"工事名 を含む empty", [](C& c) { c.KOJI_NAME = row(""); }, {"2001", "2002"}},
        {"工事名 でない empty", [](C& c) { c.KOJI_NAME = row("", isNot); }, {"1001", "1002"}},
        {"担当者 である", [](C& c) { c.TANTO = row("001"), c.tantoId = "90001"; }, {"1001"}},
        {"担当者 でない", [](C& c) { c.TANTO = row("001", 1), c.tantoId = "90001"; }, {"2001"}},
        {"担当者 unknown である", [](C& c) { c.TANTO = row("XYZ"); }, {"1002", "2002"}},
        {"担当者 unknown でない", [](C& c) { c.TANTO = row("XYZ", 1); }, {"1001", "2001"}},
        {"メモ である", [](C& c) { c.M_BIKOU = row("急ぎ", is); }, {"1001"}},
        {"項目 half-width finds full-width", [](C& c) { c.KOMOKU_NAME = row("ｺﾝｸﾘｰﾄ"); }, {"1001", "1002"}},
        {"項目 full-width finds half-width", [](C& c) { c.KOMOKU_NAME = row("コンクリート打設", is); },
         {"1001", "1002"}},
        {"項目 and 規格 on one line",
         [](C& c) { c.KOMOKU_NAME = row("コンクリート"), c.SHIYO = row("厚100"); },
         {"1001"}},
        {"項目 でない", [](C& c) { c.KOMOKU_NAME = row("鉄筋", isNot); }, {"1001", "1002", "2001"}},
        {"項目 A is not the second byte of ア", [](C& c) { c.KOMOKU_NAME = row("A"); }, {}},
        {"項目 Ⅰ", [](C& c) { c.KOMOKU_NAME = row("Ⅰ"); }, {"2001"}},
        {"規格 髙", [](C& c) { c.SHIYO = row("髙"); }, {"2001"}},
        {"規格 Ⅰ", [](C& c) { c.SHIYO = row("Ⅰ"); }, {"1001"}},
        {"備考 ① である", [](C& c) { c.TEKIYO = row("①", is); }, {"2001"}},
        {"備考 ㈱", [](C& c) { c.TEKIYO = row("㈱"); }, {"1001"}},
        {"header and line together", [](C& c) { c.CUST_NAME = row("橋"), c.KOMOKU_NAME = row("鉄筋"); }, {"1001"}},
    };
    // Each case starts from default conditions, so only the rows its lambda sets are ticked, and
    // SCOPED_TRACE names the failing case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        C conditions;
        c.set(conditions);
        EXPECT_EQ(found(conditions), c.expected);
    }
}

TEST_F(EstimateSearchTest, AnUnreadableDateStopsTheLoadAndOnlyAColumnSorts)
{
    EstimateSearchConditions conditions;
    conditions.dateUsed = true;
    conditions.startDate = QStringLiteral("2026/13/01");
    conditions.endDate = QStringLiteral("2026/04/30");
    try {
        // The constructor itself throws for month 13, so no load is attempted.
        EstimateSearch(conditions, QStringLiteral("M_ID"));
        ADD_FAILURE() << "an unreadable date was searched";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), kSearchBadPeriodMessage);
    }
    // Accepted: a bare column, a table-qualified one, and one followed by DESC.
    for (const char* sort : {"M_ID", "M.M_NO DESC", "G.GYOSYA_NAME_KANA"})
        EXPECT_TRUE(isRegisterSortClause(QString::fromUtf8(sort))) << sort;
    // Refused: a second statement, a number, a subquery after a comma, and an empty string.
    for (const char* sort : {"M_ID; DELETE FROM T_MITSUMORI", "1", "M_ID DESC, (SELECT 1)", ""})
        EXPECT_THROW(EstimateSearch(EstimateSearchConditions(), QString::fromUtf8(sort)), Error) << sort;
}

TEST(SavedSearch, RowsComeBackTickedAndAMissingValueEndsOnlyItsRow)
{
    test::TempEnv env;
    // The store lives under the temporary environment, so saved values vanish with the test.
    SettingsStore store(env.path(QStringLiteral("program")));
    EstimateSearchConditions saved;
    saved.KOJI_NAME = row("㈱本社", 2);
    saved.TANTO = row("001", 1);
    saved.dateUsed = true;
    saved.startDate = QStringLiteral("2026/04/01");
    saved.endDate = QStringLiteral("2026/04/30");
    // An unticked row is stored with text and operator, yet it reads back unticked with empty
    // text; only ticked rows keep their text.
    saved.M_SAKI = {false, QStringLiteral("kept unticked"), 1};
    saveSearch(store, saved);

    EstimateSearchConditions read;
    readSavedSearch(store, read);
    EXPECT_TRUE(read.KOJI_NAME.used);
    EXPECT_EQ(read.KOJI_NAME.text, QStringLiteral("㈱本社"));
    EXPECT_EQ(read.KOJI_NAME.op, 2);
    EXPECT_EQ(read.TANTO.op, 1);
    EXPECT_TRUE(read.dateUsed);
    EXPECT_EQ(read.endDate, QStringLiteral("2026/04/30"));
    EXPECT_FALSE(read.M_SAKI.used);
    EXPECT_TRUE(read.M_SAKI.text.isEmpty());

    // Without its operator the row is ticked and keeps the text only.
    store.writeWindowValue(QStringLiteral("F_mitsumori_sql"), QStringLiteral("CB4"), QStringLiteral("x"));
    EstimateSearchConditions partly;
    readSavedSearch(store, partly);
    EXPECT_TRUE(partly.KOJI_NAME.used);
    EXPECT_EQ(partly.KOJI_NAME.text, QStringLiteral("㈱本社"));
    EXPECT_EQ(partly.KOJI_NAME.op, 0);
}

}  // namespace
}  // namespace molvik
