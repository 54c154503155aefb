/*
 * Tests SchemaUpgrade::UpgradeSchema on temporary databases in several states: bare base tables,
 * the oldest data generation, an up-to-date database, single dropped columns, a missing step
 * record, and forced failures in a DDL step and a data step. Each step that runs is listed in
 * UpgradeResult::appliedSteps and recorded in T_SCHEMA_STEP. A later run applies only the steps
 * the probes find incomplete. Every read helper opens its own Transaction per query, while run()
 * commits each statement on its own. The fixture counts the started and finished callbacks, and
 * upgradeFully zeroes the counts so the next upgrade is counted alone.
 */
#include "db/upgrade.h"

#include "common/money.h"
#include "db/schema.h"
#include "testsupport/temp_database.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>

using namespace molvik;

namespace {

// Steps 13, 16, 25 and 27 are not in this list. Step 27 renames a misspelt column-map name, and a
// map just written by the upgrade has none. The failure test also expects a failed run and its
// resumed run to add up to exactly this list.
const QList<int> kEveryStepFromBaseTables{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15,
                                          17, 18, 19, 20, 21, 22, 23, 24, 26, 28, 29};

// Reads column 0 of every row in a Transaction of its own, so a call does not depend on any
// transaction the test holds open.
QVariantList values(Connection& connection, const QString& sql, const Params& params = {})
{
    Transaction tx(connection);
    Statement statement(tx, sql);
    statement.open(params);
    QVariantList result;
    while (statement.fetch())
        result << statement.value(0);
    return result;
}

// An invalid value becomes the text "NULL" so that NULLs show in list comparisons; any other value
// is trimmed of padding.
QStringList strings(Connection& connection, const QString& sql, const Params& params = {})
{
    QStringList result;
    for (const QVariant& value : values(connection, sql, params))
        result << (value.isValid() ? value.toString().trimmed() : QStringLiteral("NULL"));
    return result;
}

// QList::value gives an invalid QVariant when there are no rows, so a query with no rows counts as
// 0.
qlonglong count(Connection& connection, const QString& sql, const Params& params = {})
{
    return values(connection, sql, params).value(0).toLongLong();
}

QStringList columnsOf(Connection& connection, const QString& table)
{
    return strings(connection,
                   QStringLiteral("SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ?"
                                  " ORDER BY RDB$FIELD_POSITION"),
                   {table});
}

// Reuses count to read one number. A missing column also yields 0, the same as a column in the
// first position.
qlonglong fieldPosition(Connection& connection, const QString& table, const QString& column)
{
    return count(connection,
                 QStringLiteral("SELECT RDB$FIELD_POSITION FROM RDB$RELATION_FIELDS"
                                " WHERE RDB$RELATION_NAME = ? AND RDB$FIELD_NAME = ?"),
                 {table, column});
}

// Each statement commits in a transaction of its own, so setup changes are visible to the
// transactions SchemaUpgrade opens later.
void run(Connection& connection, const QString& sql, const Params& params = {})
{
    executeInOwnTransaction(connection, sql, params);
}

// Base tables as the oldest generation had them, holding customers whose
// names the server's parser would refuse as literals, estimates with and
// without a customer, and breakdown lines of every kind the upgrade touches.
void fillOlderGeneration(Connection& connection)
{
    createBaseTables(connection);
    run(connection, QStringLiteral("INSERT INTO T_KAISYA (KAISYA_NAME, TAX_KUBUN, TAX_RITSU) VALUES (?, ?, ?)"),
        {QStringLiteral("㈱髙木組"), QStringLiteral("切り捨て"), 8});
    const QString customer = QStringLiteral("INSERT INTO T_CUSTMOR (CUST_ID, CUST_CD, CUST_NAME) VALUES (?, ?, ?)");
    run(connection, customer, {QStringLiteral("0000000001"), QStringLiteral("A1"), QStringLiteral("O'Brien建設㈱")});
    run(connection, customer, {QStringLiteral("0000000002"), QStringLiteral("A2"), QStringLiteral("髙橋'工務店")});
    run(connection, customer, {QStringLiteral("0000000003"), QStringLiteral("A3"), QVariant()});
    const QString estimate = QStringLiteral("INSERT INTO T_MITSUMORI (M_ID, CUST_ID) VALUES (?, ?)");
    run(connection, estimate, {QStringLiteral("0000000001"), QStringLiteral("0000000001")});
    run(connection, estimate, {QStringLiteral("0000000002"), QStringLiteral("0000000002")});
    run(connection, estimate, {QStringLiteral("0000000003"), QVariant()});
    run(connection, estimate, {QStringLiteral("0000000004"), QStringLiteral("0000000003")});
    const QString line =
        QStringLiteral("INSERT INTO T_MITSUMORI_SUB (M_ID, M_SUB_ID, CHILD_COUNT, KUBUN_FLG) VALUES (?, ?, ?, ?)");
    run(connection, line, {QStringLiteral("0000000001"), QStringLiteral("1"), 2, QStringLiteral("経費(階層)")});
    run(connection, line, {QStringLiteral("0000000001"), QStringLiteral("2"), 0, QStringLiteral("経費(小計)")});
    run(connection, line, {QStringLiteral("0000000001"), QStringLiteral("3"), QVariant(), QStringLiteral("明細")});
    run(connection, line, {QStringLiteral("0000000001"), QStringLiteral("4"), 1, QStringLiteral("見出し")});
    run(connection, line, {QStringLiteral("0000000001"), QStringLiteral("5"), 0, QStringLiteral("経費")});
}

class Upgrade : public ::testing::Test {
protected:
    // Both folders lie under the temporary directory and are not created here. The upgrade deletes
    // stale layout files from gridFolder, and templatesFolder prefixes the XLS_PATH of each
    // default format.
    UpgradeEnvironment environment() const
    {
        return {folders.path() + QStringLiteral("/GRIDPass"), folders.path() + QStringLiteral("/excel")};
    }

    // A new SchemaUpgrade is built for every call. The counters are not reset here, so they add up
    // across calls until upgradeFully or the test resets them.
    UpgradeResult upgrade()
    {
        SchemaUpgrade upgrade(db.connection, environment());
        upgrade.started = [this] { ++startedCount; };
        upgrade.finished = [this] { ++finishedCount; };
        return upgrade.UpgradeSchema();
    }

    void upgradeFully()
    {
        createBaseTables(db.connection);
        const UpgradeResult result = upgrade();
        ASSERT_TRUE(result.ok) << result.message.toStdString();
        // Zeroing the counters lets tests check the callbacks of their next upgrade alone.
        startedCount = finishedCount = 0;
    }

    test::TempDatabase db;
    QTemporaryDir folders;
    int startedCount = 0;
    int finishedCount = 0;
};

TEST_F(Upgrade, BringsTheOldestGenerationUpToDateKeepingItsData)
{
    fillOlderGeneration(db.connection);
    // The grid folder must exist before the layout files can be created in it.
    QDir().mkpath(environment().gridFolder);
    const QStringList staleLayouts{QStringLiteral("F_mitsumori_sub_GRID2_UCHWAKE_A.grd"),
                                   QStringLiteral("F_mitsumori_sub_GRID2_UCHWAKE_M.grd"),
                                   QStringLiteral("F_buzai_list.grd")};
    // F_customer_list.grd is created alongside the stale files to show that the upgrade deletes
    // only the files it names.
    for (const QString& name : staleLayouts + QStringList{QStringLiteral("F_customer_list.grd")}) {
        QFile file(environment().gridFolder + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    const UpgradeResult result = upgrade();

    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(result.failedStep, 0);
    EXPECT_TRUE(result.stepErrorText().isEmpty());
    // T_FORMAT is created with NET_FLG, HIDE_CHILD_PRINT_FLG and
    // DTL_NOT_KAIPAGE_FLG, so steps 13 and 16 find nothing to do.
    EXPECT_EQ(result.appliedSteps, kEveryStepFromBaseTables);
    // The callbacks fire once each for the whole run, not once per step.
    EXPECT_EQ(startedCount, 1);
    EXPECT_EQ(finishedCount, 1);
    for (const QString& name : staleLayouts)
        EXPECT_FALSE(QFile::exists(environment().gridFolder + QLatin1Char('/') + name)) << name.toStdString();
    EXPECT_TRUE(QFile::exists(environment().gridFolder + QStringLiteral("/F_customer_list.grd")));

    Connection& c = db.connection;
    // Each estimate gets its customer's name copied verbatim, apostrophes and ㈱ included. This
    // works even though such names would be refused as SQL literals. Estimate 3 has no customer
    // and estimate 4's customer has a NULL name; both get an empty string. All four take the
    // company tax rate of 8.
    EXPECT_EQ(strings(c, QStringLiteral("SELECT CUST_NAME FROM T_MITSUMORI ORDER BY M_ID")),
              (QStringList{QStringLiteral("O'Brien建設㈱"), QStringLiteral("髙橋'工務店"), QString(), QString()}));
    EXPECT_EQ(count(c, QStringLiteral("SELECT COUNT(*) FROM T_MITSUMORI WHERE CUST_NAME = '' AND TAX_RITSU = 8")), 2);
    EXPECT_EQ(count(c, QStringLiteral("SELECT COUNT(*) FROM T_MITSUMORI WHERE TAX_RITSU = 8")), 4);

    EXPECT_EQ(strings(c, QStringLiteral("SELECT M_SUB_ID FROM T_MITSUMORI_SUB WHERE TENKI_KUBUN = ? ORDER BY 1"),
                      {QStringLiteral("金額")}),
              (QStringList{QStringLiteral("1"), QStringLiteral("4")}));
    EXPECT_EQ(count(c, QStringLiteral("SELECT COUNT(*) FROM T_MITSUMORI_SUB WHERE TENKI_KUBUN IS NOT NULL")), 2);
    EXPECT_EQ(strings(c, QStringLiteral("SELECT M_SUB_ID FROM T_MITSUMORI_SUB"
                                        " WHERE KEIHI_MARUME = 1 AND KEIHI_HASU_SYORI = ? ORDER BY 1"),
                      {QStringLiteral("切り捨て")}),
              (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(count(c, QStringLiteral("SELECT COUNT(*) FROM T_MITSUMORI_SUB"
                                      " WHERE KEIHI_MARUME IS NOT NULL OR KEIHI_HASU_SYORI IS NOT NULL")),
              2);
    EXPECT_EQ(strings(c, QStringLiteral("SELECT ZEI_STR FROM T_KAISYA")),
              QStringList{QStringLiteral("見積金額に消費税は含まれておりません。")});

    // Positions counted from 1 in the table listing; the catalogue counts from 0.
    EXPECT_EQ(columnsOf(c, QStringLiteral("T_MITSUMORI")).join(QLatin1Char(' ')),
              QStringLiteral("M_ID INSERT_DATE UPDATE_DATE M_NO CUST_ID CUST_NAME M_SAKI KEISYO KOJI_NAME M_DATE"
                             " M_SYOKEI M_BE_NEBIKI M_KEI M_TAX M_AF_NEBIKI M_KEI_KOMI NET_KEI1 NET_TAX1"
                             " NET_KEI_KOMI1 NET_KEI2 NET_TAX2 NET_KEI_KOMI2 NET_KEI3 NET_TAX3 NET_KEI_KOMI3"
                             " YUKOKIGEN NONYU_BASYO NONYU_KIJITSU PAY_JOKEN M_TITLE M_BE_NEBIKI_TEKIYO"
                             " M_AF_NEBIKI_TEKIYO JYOKYO_FLG TANTO_ID M_BIKOU1 M_BIKOU2 M_BIKOU3 M_BIKOU4"
                             " M_BIKOU5 M_BIKOU6 M_BIKOU TAX_RITSU TAX_KUBUN YUBIN ADDRESS1 ADDRESS2 ADDRESS3"
                             " ADDRESS4 ADDRESS5 TEL FAX"));
    // CUST_NAME goes in right after CUST_ID instead of being appended at the end. M_BIKOU5 and
    // M_BIKOU6 go right after M_BIKOU4 and before M_BIKOU.
    EXPECT_EQ(fieldPosition(c, QStringLiteral("T_MITSUMORI"), QStringLiteral("CUST_NAME")), 5);
    EXPECT_EQ(fieldPosition(c, QStringLiteral("T_MITSUMORI"), QStringLiteral("M_BIKOU5")), 38);
    EXPECT_EQ(fieldPosition(c, QStringLiteral("T_MITSUMORI"), QStringLiteral("M_BIKOU6")), 39);
    // In T_KAISYA the base M_BIKOU4 sits at list index 28, so the two new columns land at 29 and
    // 30, before MEMBER_ID.
    EXPECT_EQ(columnsOf(c, QStringLiteral("T_KAISYA")).indexOf(QStringLiteral("M_BIKOU5")), 29);
    EXPECT_EQ(columnsOf(c, QStringLiteral("T_KAISYA")).indexOf(QStringLiteral("M_BIKOU6")), 30);
    // The base table has 24 columns with M_PRINT_FLG last, at index 23, so mid(23) shows the six
    // appended columns in their added order.
    EXPECT_EQ(columnsOf(c, QStringLiteral("T_MITSUMORI_SUB")).mid(23).join(QLatin1Char(' ')),
              QStringLiteral("M_PRINT_FLG KEIHI_RITSU KEIHI_RIEKI_RITSU TENKI_KUBUN HIDE_CHILD_FLG KEIHI_MARUME"
                             " KEIHI_HASU_SYORI"));
    EXPECT_EQ(columnsOf(c, QStringLiteral("T_BUZAI")).last(), QStringLiteral("TEKIYO"));
    EXPECT_EQ(columnsOf(c, QStringLiteral("T_TMP")), QStringList{QStringLiteral("TMP_ID")});

    // T_B_KUBUN gets a single root row: zero ids, level 0, no parent, named <すべて>.
    EXPECT_EQ(strings(c, QStringLiteral("SELECT B_KUBUN_ID || '/' || B_LINK_ID || '/' || NODE_LEVEL || '/' ||"
                                        " COALESCE(P_B_LINK_ID, 'NULL') FROM T_B_KUBUN")),
              QStringList{QStringLiteral("0000000000/0000000000/0/NULL")});
    EXPECT_EQ(strings(c, QStringLiteral("SELECT B_KUBUN_NAME FROM T_B_KUBUN")),
              QStringList{QStringLiteral("<すべて>")});
    // The new procedures hand out ids through the output named NEW_ID. The format generator
    // already stands at 30 after the defaults, so STR_GET_FORMAT_ID yields 31, while the others
    // start at 1.
    Transaction tx(c);
    for (const auto& [procedure, next] : {std::pair{"STR_GET_B_KUBUN_ID", 1}, std::pair{"STR_GET_B_LINK_ID", 1},
                                          std::pair{"STR_GET_BUZAI_ID", 1}, std::pair{"STR_GET_FORMAT_ID", 31}}) {
        Statement call(tx, QStringLiteral("EXECUTE PROCEDURE ") + QLatin1String(procedure));
        call.execute();
        EXPECT_EQ(call.value(QStringLiteral("NEW_ID")).toLongLong(), next) << procedure;
    }
}

TEST_F(Upgrade, WritesTheDefaultFormats)
{
    upgradeFully();

    // Cells of the format tables, "–" for NULL: SELECT_FLG TANKA_FLG
    // DTL_ON_HYOSHI_FLG | cover start, column, rows | sheet start, column,
    // rows | NET_FLG HIDE_CHILD_PRINT_FLG DTL_NOT_KAIPAGE_FLG | item flags |
    // item positions on the cover | on the sheets.
    struct Expected {
        int id;
        const char* name;
        const char* file;
        int sort;
        const char* cells;
    };
    // Rows are listed by id, not by sort key; they are sorted below to match the SORT_ID order of
    // the query. The eleven ids up to 26 have no number formats, and 27 to 29 do.
    const Expected expected[] = {
        {12, "見積書　横　内訳備考なし", "見積書_横_備考なし.xlsx", 15,
         "– – – | –, –, – | 3, –, 30 | ○ – – | ○ ○ ○ ○ – ○ ○ – ○ – – – – | 1 2 3 4 9 5 6 10 7 11 12 13 8 | 1 2 3 4 9 5 6 10 7 11 12 13 8"},
        {19, "請求書　横", "請求書_横.xlsx", 25,
         "– – – | –, –, – | 3, –, 30 | ○ – – | ○ ○ ○ ○ – ○ ○ – ○ – – – ○ | 1 2 3 4 9 5 6 10 7 11 12 13 8 | 1 2 3 4 9 5 6 10 7 11 12 13 8"},
        {14, "見積書　縦", "見積書_縦.xlsx", 16,
         "○ – ○ | 20, –, 31 | 4, –, 46 | ○ – ○ | ○ ○ ○ ○ – ○ ○ – ○ – – – ○ | 1 4 22 38 9 44 49 10 58 58 12 13 68 | 1 4 22 38 9 44 49 10 58 58 12 13 68"},
        {15, "見積書　横　ロゴマークあり", "見積書_横_ロゴあり.xlsx", 12,
         "– – – | –, –, – | 3, –, 30 | ○ – – | ○ ○ ○ ○ – ○ ○ – ○ – – – ○ | 1 2 3 4 9 5 6 10 7 11 12 13 8 | 1 2 3 4 9 5 6 10 7 11 12 13 8"},
        {21, "請求書　縦", "請求書_縦.xlsx", 26,
         "– – ○ | 20, –, 31 | 4, –, 46 | ○ – ○ | ○ ○ ○ ○ – ○ ○ – ○ – – – ○ | 1 4 22 38 9 44 49 10 58 58 12 13 68 | 1 4 22 38 9 44 49 10 58 42 12 13 68"},
        {22, "実行予算書　縦", "実行予算書_縦.xlsx", 24,
         "– ○ – | –, –, – | 4, –, 46 | ○ ○ ○ | ○ ○ ○ – ○ ○ – ○ – ○ – – ○ | 1 4 22 38 38 44 49 49 58 58 12 13 68 | 1 4 22 38 38 44 49 49 58 58 12 13 68"},
        {24, "見積書　横", "見積書_横.xlsx", 13,
         "– – – | –, –, – | 3, –, 30 | ○ – – | ○ ○ ○ ○ – ○ ○ – ○ – – – ○ | 1 2 3 4 9 5 6 10 7 11 12 13 8 | 1 2 3 4 9 5 6 10 7 11 12 13 8"},
        {25, "見積書　縦　カラー（グリーン）", "見積書_縦_緑.xlsx", 17,
         "– – ○ | 20, –, 31 | 4, –, 46 | ○ – ○ | ○ ○ ○ ○ – ○ ○ – ○ – – – ○ | 1 4 22 38 9 44 49 10 58 58 12 13 68 | 1 4 22 38 9 44 49 10 58 58 12 13 68"},
        {26, "見積書　縦　カラー（ブルー）", "見積書_縦_青.xlsx", 18,
         "– – ○ | 20, –, 31 | 4, –, 46 | ○ – ○ | ○ ○ ○ ○ – ○ ○ – ○ – – – ○ | 1 4 22 38 9 44 49 10 58 58 12 13 68 | 1 4 22 38 9 44 49 10 58 58 12 13 68"},
        {18, "見積書　縦　内訳備考なし", "見積書_縦_明細備考なし.xlsx", 19,
         "– – ○ | 20, –, 31 | 4, –, 46 | ○ – ○ | ○ ○ ○ ○ – ○ ○ – ○ – – – – | 1 5 27 46 9 53 58 10 67 58 12 13 68 | 1 5 27 46 9 53 58 10 67 42 12 13 52"},
        {16, "実行予算書　横", "実行予算書_横.xlsx", 21,
         "– ○ – | –, –, – | 3, –, 30 | ○ ○ ○ | ○ ○ ○ – ○ ○ – ○ – ○ – – ○ | 1 2 3 4 9 5 6 10 7 11 12 13 8 | 1 2 3 4 4 5 6 6 7 7 12 13 8"},
        // Added after the highest id and sort key then in use, 26 each.
        {27, "見積書　横　表紙なし", "見積書_横_表紙なし.xlsx", 27,
         "○ – ○ | 18, –, 13 | 4, –, 23 | ○ – ○ | ○ ○ ○ ○ – ○ ○ – ○ – – – ○ | 1 6 33 58 9 67 73 10 83 58 12 13 94 | 1 6 33 58 9 67 73 10 83 58 12 13 94"},
        {28, "見積書　横　表紙なし　備考なし", "見積書_横_表紙なし_備考なし.xlsx", 28,
         "– – ○ | 13, –, 16 | 4, –, 23 | ○ – ○ | ○ ○ ○ ○ – ○ ○ – ○ – – – ○ | 1 6 33 58 9 67 73 10 83 58 12 13 94 | 1 6 33 58 9 67 73 10 83 58 12 13 94"},
        {29, "見積書　横　小数点位置合わせ", "見積書_横_小数点位置合わせ.xlsx", 29,
         "– – – | –, –, – | 3, –, 30 | ○ – – | ○ ○ ○ ○ – ○ ○ – ○ – – – ○ | 1 2 3 4 9 5 6 10 7 11 12 13 8 | 1 2 3 4 9 5 6 10 7 11 12 13 8"},
    };
    // Each of these 13 item names is joined with _FLG, _COL1 and _COL2 to form the last three
    // groups, so NO gives NO_FLG, NO_COL1 and NO_COL2. That makes seven groups in all, one for
    // each cell field in the expected text.
    const QString items[] = {QStringLiteral("NO"),      QStringLiteral("KOMOKU"),       QStringLiteral("SHIYO"),
                             QStringLiteral("M_SU"),    QStringLiteral("NET_SU1"),      QStringLiteral("TANI"),
                             QStringLiteral("M_TANKA"), QStringLiteral("NET_TANKA1"),   QStringLiteral("M_KEI"),
                             QStringLiteral("NET_KEI1"), QStringLiteral("RIEKI_RITSU1"), QStringLiteral("RIEKI1"),
                             QStringLiteral("TEKIYO")};
    QStringList groups{QStringLiteral("SELECT_FLG TANKA_FLG DTL_ON_HYOSHI_FLG"),
                       QStringLiteral("DTL_START_ROW1 DTL_START_COL1 UCHIWAKE_ROW_COUNT1"),
                       QStringLiteral("DTL_START_ROW2 DTL_START_COL2 UCHIWAKE_ROW_COUNT2"),
                       QStringLiteral("NET_FLG HIDE_CHILD_PRINT_FLG DTL_NOT_KAIPAGE_FLG")};
    for (const QString& suffix : {QStringLiteral("_FLG"), QStringLiteral("_COL1"), QStringLiteral("_COL2")}) {
        QStringList names;
        for (const QString& item : items)
            names << item + suffix;
        groups << names.join(QLatin1Char(' '));
    }

    Transaction tx(db.connection);
    Statement select(tx, QStringLiteral("SELECT * FROM T_FORMAT ORDER BY SORT_ID"));
    select.open();
    QStringList rows;
    while (select.fetch()) {
        QStringList cells;
        for (const QString& group : groups) {
            QStringList texts;
            for (const QString& column : group.split(QLatin1Char(' '))) {
                // Columns are read by name, so the order of columns in SELECT * does not matter.
                const QVariant value = select.value(column);
                texts << (value.isValid() ? value.toString() : QStringLiteral("–"));
            }
            // Only the two start, column and row-count groups have ROW in their names, which is
            // why the expected text reads "3, –, 30" for them and uses plain spaces elsewhere.
            cells << texts.join(group.contains(QStringLiteral("ROW")) ? QStringLiteral(", ") : QStringLiteral(" "));
        }
        rows << QStringLiteral("%1 %2 %3 %4 %5")
                    .arg(select.value(QStringLiteral("FORMAT_ID")).toString(),
                         select.value(QStringLiteral("FORMAT_NAME")).toString(),
                         select.value(QStringLiteral("XLS_PATH")).toString(),
                         select.value(QStringLiteral("SORT_ID")).toString(), cells.join(QStringLiteral(" | ")));
        // Fixed in every default.
        EXPECT_FALSE(select.value(QStringLiteral("KOJI_NAME_FLG")).isValid());
        EXPECT_FALSE(select.value(QStringLiteral("SHEET_NAME_KIKAKU")).isValid());
        EXPECT_EQ(select.value(QStringLiteral("FUNC_FLG")).toString(), QStringLiteral("○"));
        EXPECT_EQ(select.value(QStringLiteral("TAX_FLG")).toString(), QStringLiteral("○"));
        EXPECT_EQ(select.value(QStringLiteral("SHEET_NAME_NO")).toString(), QStringLiteral("○"));
        EXPECT_EQ(select.value(QStringLiteral("SHEET_NAME_KOMOKU")).toString(), QStringLiteral("○"));
        EXPECT_EQ(select.value(QStringLiteral("FILE_NAME_KUBUN")).toString(), QStringLiteral("見積No"));
        for (const char* column : {"MIDASHI_B_FLG", "MIDASHI_I_FLG", "MIDASHI_U_FLG", "MIDASHI_FONT"})
            EXPECT_FALSE(select.value(QLatin1String(column)).isValid()) << column;
    }
    QStringList expectedRows;
    for (const Expected& e : expected)
        expectedRows << QStringLiteral("%1 %2 %3 %4 %5")
                            .arg(e.id)
                            .arg(QString::fromUtf8(e.name),
                                 environment().templatesFolder + QLatin1Char('/') + QString::fromUtf8(e.file))
                            .arg(e.sort)
                            .arg(QString::fromUtf8(e.cells));
    // The format names use ideographic spaces, so splitting on the ASCII space puts SORT_ID in
    // field 3. Sorting on it numerically gives the order of the query.
    std::sort(expectedRows.begin(), expectedRows.end(), [](const QString& a, const QString& b) {
        return a.section(QLatin1Char(' '), 3, 3).toInt() < b.section(QLatin1Char(' '), 3, 3).toInt();
    });
    // Comparing one joined string per side makes a failure print both tables line by line.
    EXPECT_EQ(rows.join(QLatin1Char('\n')).toStdString(), expectedRows.join(QLatin1Char('\n')).toStdString());

    const QString numberFormats =
        QStringLiteral("SELECT SU_DECIMAL_FORMAT || '|' || TANKA_DECIMAL_FORMAT || '|' || SU_FORMAT || '|' ||"
                       " TANKA_FORMAT FROM T_FORMAT WHERE FORMAT_ID = ?");
    // The quoted spaces are literal text inside the spreadsheet number formats, and the four
    // formats are joined with '|' as in the query.
    const QString plain = QStringLiteral(R"(#,##0.####" ";[赤]-#,##0.####" "|#,##0.##" ";[赤]-#,##0.##" "|)"
                                         R"(#,###" ";[赤]-#,###" "|#,###" ";[赤]-#,###" ")");
    EXPECT_EQ(strings(db.connection, numberFormats, {27}), QStringList{plain});
    EXPECT_EQ(strings(db.connection, numberFormats, {28}), QStringList{plain});
    // Format 29 uses ? digit places, which pad with spaces so decimal points line up, and fixed
    // runs of 6 and 4 quoted spaces.
    EXPECT_EQ(strings(db.connection, numberFormats, {29}),
              QStringList{QStringLiteral(R"(#,##0.????" ";[赤]-#,##0.????" "|#,##0.??" ";[赤]-#,##0.??" "|)")
                          + QStringLiteral("#,###\"") + QString(6, u' ') + QStringLiteral("\";[赤]-#,###\"")
                          + QString(6, u' ') + QStringLiteral("\"|#,###\"") + QString(4, u' ')
                          + QStringLiteral("\";[赤]-#,###\"") + QString(4, u' ') + QStringLiteral("\"")});
    // COALESCE is NULL only when all four formats are NULL, so all 11 older defaults carry no
    // number format.
    EXPECT_EQ(count(db.connection, QStringLiteral("SELECT COUNT(*) FROM T_FORMAT WHERE FORMAT_ID < 27 AND"
                                                  " COALESCE(SU_DECIMAL_FORMAT, TANKA_DECIMAL_FORMAT, SU_FORMAT,"
                                                  " TANKA_FORMAT) IS NULL")),
              11);
    // The generator stands at 30, one above the highest default id of 29.
    EXPECT_EQ(queryValue(tx, QStringLiteral("SELECT GEN_ID(GEN_FORMAT_ID, 0) FROM RDB$DATABASE")).toLongLong(), 30);
}

TEST_F(Upgrade, WritesTheColumnMapAndSpreadsheetColumnLetters)
{
    upgradeFully();
    Connection& c = db.connection;

    const QString row = QStringLiteral("SELECT COL_NAME || ' ' || COL_CAPTION || ' ' || COL_KUBUN || ' ' ||"
                                       " TABLE_NAME || ' ' || IN_FLG || OUT_FLG FROM T_COLUMN WHERE COL_ID = ?");
    const std::pair<int, const char*> columnMap[] = {
        {1, "BUZAI_CD CodeNo 文字列 部材 ●●"},        {4, "M_SU 見積数量 数値 部材 ●●"},
        {9, "TEKIYO 備考 文字列 部材 ●●"},            {10, "CUST_CD コードNo 文字列 顧客 ●●"},
        {12, "CUST_NAME_KANA ふりがな 文字列 顧客 ●●"}, {17, "YUBIN 〒 文字列 顧客 ●●"},
        {27, "BIRTH 生年月日 日付 社員 ●●"},          {37, "GYOSYA_BIKOU 備考 文字列 社員 ●●"},
    };
    for (const auto& [id, expected] : columnMap)
        EXPECT_EQ(strings(c, row, {id}), QStringList{QString::fromUtf8(expected)}) << id;
    // Minimum 1, maximum 37 and a count of 37 mean the 37 fully flagged rows with a table name
    // cover every id from 1 to 37.
    EXPECT_EQ(strings(c, QStringLiteral("SELECT MIN(COL_ID) || '-' || MAX(COL_ID) || ' ' || COUNT(*) FROM T_COLUMN"
                                        " WHERE TABLE_NAME IS NOT NULL AND IN_FLG = ? AND OUT_FLG = ?"),
                      {QStringLiteral("●"), QStringLiteral("●")}),
              QStringList{QStringLiteral("1-37 37")});
    EXPECT_EQ(columnsOf(c, QStringLiteral("T_COLUMN")).last(), QStringLiteral("TABLE_NAME"));

    const std::pair<int, const char*> letters[] = {{1, "B"}, {2, "C"}, {25, "Z"}, {26, "AA"},
                                                   {51, "AZ"}, {52, "BA"}, {255, "IV"}};
    for (const auto& [index, letter] : letters)
        EXPECT_EQ(strings(c, QStringLiteral("SELECT COL_A FROM T_XLS_COL WHERE COL_I = ?"), {index}),
                  QStringList{QLatin1String(letter)})
            << index;
    EXPECT_EQ(strings(c, QStringLiteral("SELECT MIN(COL_I) || '-' || MAX(COL_I) || ' ' || COUNT(*) FROM T_XLS_COL")),
              QStringList{QStringLiteral("1-255 255")});
}

// On an up-to-date database only the probes run: no step is applied, and neither callback fires,
// not even started.
TEST_F(Upgrade, UpToDateDatabaseOnlyRunsTheProbes)
{
    upgradeFully();
    const UpgradeResult result = upgrade();
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(result.appliedSteps.isEmpty()) << result.appliedSteps.size();
    EXPECT_EQ(startedCount, 0);
    EXPECT_EQ(finishedCount, 0);
}

struct MissingColumnCase {
    // Split on ';' before running, so a single statement cannot contain a semicolon.
    const char* drop;       // statements separated by ';'
    int step;
    const char* changedRows;   // ids of the rows the step fills
    QStringList expected;
};

// Lets gtest show a case as its step number instead of a byte dump.
void PrintTo(const MissingColumnCase& c, std::ostream* os)
{
    *os << "step " << c.step;
}

class UpgradeMissingColumn : public Upgrade, public ::testing::WithParamInterface<MissingColumnCase> {};

// Upgrades the oldest generation, damages one step's objects, and upgrades again. Only the step
// that owns the lost objects runs, and it refills their data from the remaining rows.
TEST_P(UpgradeMissingColumn, RunsOnlyTheStepThatAddsIt)
{
    fillOlderGeneration(db.connection);
    ASSERT_TRUE(upgrade().ok);
    for (const QString& sql : QString::fromLatin1(GetParam().drop).split(QLatin1Char(';')))
        run(db.connection, sql);

    const UpgradeResult result = upgrade();

    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(result.appliedSteps, QList<int>{GetParam().step});
    if (GetParam().changedRows) {
        // The query joins id and value into one string, so a single comparison checks both which
        // rows were filled and with what.
        EXPECT_EQ(strings(db.connection, QString::fromUtf8(GetParam().changedRows)), GetParam().expected);
    }
}

// In the step 19 case the step reruns although its column exists, because its record row was
// deleted, so the record decides once it exists. The step 13 case expects all 14 formats to hold
// ○. Cases are named Step followed by the step number.
INSTANTIATE_TEST_SUITE_P(
    Upgrade, UpgradeMissingColumn,
    ::testing::Values(
        MissingColumnCase{"ALTER TABLE T_MITSUMORI_SUB DROP TENKI_KUBUN", 10,
                          "SELECT M_SUB_ID || TENKI_KUBUN FROM T_MITSUMORI_SUB WHERE TENKI_KUBUN IS NOT NULL ORDER BY 1",
                          {QStringLiteral("1金額"), QStringLiteral("4金額")}},
        MissingColumnCase{"ALTER TABLE T_FORMAT DROP NET_FLG", 13,
                          "SELECT COUNT(*) || NET_FLG FROM T_FORMAT GROUP BY NET_FLG", {QStringLiteral("14○")}},
        MissingColumnCase{"ALTER TABLE T_FORMAT DROP HIDE_CHILD_PRINT_FLG;ALTER TABLE T_FORMAT DROP DTL_NOT_KAIPAGE_FLG",
                          16, nullptr, {}},
        // A step whose objects are partly lost gets them back.
        MissingColumnCase{"ALTER TABLE T_MITSUMORI DROP ADDRESS4;ALTER TABLE T_MITSUMORI DROP ADDRESS5", 22,
                          "SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'T_MITSUMORI'"
                          " AND RDB$FIELD_NAME IN ('YUBIN', 'ADDRESS4', 'ADDRESS5')",
                          {QStringLiteral("3")}},
        // A step whose DDL was committed but whose rows were not is finished.
        MissingColumnCase{"ALTER TABLE T_MITSUMORI DROP TAX_RITSU;DELETE FROM T_SCHEMA_STEP WHERE STEP_NO = 19;"
                          "ALTER TABLE T_MITSUMORI ADD TAX_RITSU DOUBLE PRECISION",
                          19, "SELECT COUNT(*) || ' at ' || CAST(TAX_RITSU AS INTEGER) FROM T_MITSUMORI GROUP BY TAX_RITSU",
                          {QStringLiteral("4 at 8")}},
        MissingColumnCase{"ALTER TABLE T_KAISYA DROP TOUROKU_NO", 28,
                          "SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'T_KAISYA'"
                          " AND RDB$FIELD_NAME = 'TOUROKU_NO'",
                          {QStringLiteral("1")}},
        MissingColumnCase{"ALTER TABLE T_GYOSYA DROP K410;ALTER TABLE T_GYOSYA DROP K420;ALTER TABLE T_GYOSYA DROP K450",
                          29,
                          "SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'T_GYOSYA'"
                          " AND RDB$FIELD_NAME IN ('K410', 'K420', 'K450')",
                          {QStringLiteral("3")}}),
    [](const ::testing::TestParamInfo<MissingColumnCase>& info) { return "Step" + std::to_string(info.param.step); });

// A database upgraded before completed steps were recorded: the objects
// decide which steps are complete, and the record begins with them.
TEST_F(Upgrade, WithoutARecordTheObjectsDecideAndTheRecordBegins)
{
    fillOlderGeneration(db.connection);
    ASSERT_TRUE(upgrade().ok);
    // With T_SCHEMA_STEP gone the upgrade must judge every step by its objects, and only step 10's
    // TENKI_KUBUN is missing.
    run(db.connection, QStringLiteral("DROP TABLE T_SCHEMA_STEP"));
    run(db.connection, QStringLiteral("ALTER TABLE T_MITSUMORI_SUB DROP TENKI_KUBUN"));

    const UpgradeResult result = upgrade();

    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(result.appliedSteps, QList<int>{10});
    QStringList recorded;
    // The rebuilt record holds step 0, every base-table step, and 13 and 16, whose objects exist
    // from the start. Steps 25 and 27 are not recorded.
    for (int step : kEveryStepFromBaseTables + QList<int>{13, 16})
        recorded << QString::number(step);
    recorded.prepend(QStringLiteral("0"));
    // The step numbers are sorted numerically because a text sort would put "10" before "2", which
    // would not match ORDER BY 1 on the numbers.
    std::sort(recorded.begin(), recorded.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    EXPECT_EQ(strings(db.connection, QStringLiteral("SELECT STEP_NO FROM T_SCHEMA_STEP ORDER BY 1")), recorded);
    // Once the record is rebuilt, a further run has nothing left to apply.
    EXPECT_TRUE(upgrade().appliedSteps.isEmpty());
}

TEST_F(Upgrade, AddsTheLaterFormatsAfterWhateverFormatsThereAre)
{
    upgradeFully();
    run(db.connection, QStringLiteral("DELETE FROM T_FORMAT"));

    // With the number format columns in place there is nothing to add.
    EXPECT_TRUE(upgrade().appliedSteps.isEmpty());
    EXPECT_EQ(count(db.connection, QStringLiteral("SELECT COUNT(*) FROM T_FORMAT")), 0);

    for (const char* column : {"SU_DECIMAL_FORMAT", "TANKA_DECIMAL_FORMAT", "SU_FORMAT", "TANKA_FORMAT"})
        run(db.connection, QStringLiteral("ALTER TABLE T_FORMAT DROP ") + QLatin1String(column));
    const UpgradeResult result = upgrade();

    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(result.appliedSteps, QList<int>{17});
    // Step 17 numbers its three formats from the highest id and sort key in use. With an empty
    // table that is 0, so they get 1 to 3 and the generator ends at 4. In the full run the highest
    // was 26, giving 27 to 29 and a generator at 30.
    EXPECT_EQ(strings(db.connection, QStringLiteral("SELECT FORMAT_ID || '/' || SORT_ID || ' ' || FORMAT_NAME"
                                                    " FROM T_FORMAT ORDER BY FORMAT_ID")),
              (QStringList{QStringLiteral("1/1 見積書　横　表紙なし"), QStringLiteral("2/2 見積書　横　表紙なし　備考なし"),
                           QStringLiteral("3/3 見積書　横　小数点位置合わせ")}));
    EXPECT_EQ(count(db.connection, QStringLiteral("SELECT GEN_ID(GEN_FORMAT_ID, 0) FROM RDB$DATABASE")), 4);
}

struct MisspeltNameCase {
    QList<int> misspeltRows;
    QList<int> appliedSteps;
    QStringList namesAfter;
};

void PrintTo(const MisspeltNameCase& c, std::ostream* os)
{
    *os << c.misspeltRows.size() << " misspelt rows";
}

class UpgradeMisspeltName : public Upgrade, public ::testing::WithParamInterface<MisspeltNameCase> {};

// Rows 12 and 26 normally hold CUST_NAME_KANA and GYOSYA_NAME_KANA. When only row 12 is misspelt,
// step 27 restores it. When both rows carry the same misspelling, no step runs and both keep it,
// so the rename happens only when exactly one row is misspelt.
TEST_P(UpgradeMisspeltName, RenamesOnlyASingleMisspeltColumnName)
{
    upgradeFully();
    for (int id : GetParam().misspeltRows)
        run(db.connection, QStringLiteral("UPDATE T_COLUMN SET COL_NAME = 'CUST_NAME_KAKA' WHERE COL_ID = ?"), {id});

    const UpgradeResult result = upgrade();

    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(result.appliedSteps, GetParam().appliedSteps);
    EXPECT_EQ(strings(db.connection, QStringLiteral("SELECT COL_NAME FROM T_COLUMN WHERE COL_ID IN (12, 26)"
                                                    " ORDER BY COL_ID")),
              GetParam().namesAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Upgrade, UpgradeMisspeltName,
    ::testing::Values(MisspeltNameCase{{12}, {27}, {QStringLiteral("CUST_NAME_KANA"), QStringLiteral("GYOSYA_NAME_KANA")}},
                      MisspeltNameCase{{12, 26}, {}, {QStringLiteral("CUST_NAME_KAKA"), QStringLiteral("CUST_NAME_KAKA")}}),
    [](const ::testing::TestParamInfo<MisspeltNameCase>& info) {
        // The cases are named OneRow and TwoRows after the number of misspelt rows.
        return info.param.misspeltRows.size() == 1 ? std::string("OneRow") : std::string("TwoRows");
    });

struct FailureCase {
    const char* name;
    int step;
    // Prepares the database so the step under test fails; removeCause is the SQL that clears the
    // obstacle before the run is resumed.
    std::function<void(Connection&)> causeFailure;
    const char* removeCause;
    const char* leftovers;   // counts what the failed step must not leave behind
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class UpgradeFailure : public Upgrade, public ::testing::WithParamInterface<FailureCase> {};

// A failed run must report the step in failedStep and in stepErrorText, leave a message, and leave
// that step out of appliedSteps. Finished must fire as often as started, and the leftovers query
// must count nothing, so the failed step's work is rolled back. The resumed run starts at the
// failed step. For step 8 the two runs together apply every base-table step, so steps 1 to 7
// stayed applied across the failure.
TEST_P(UpgradeFailure, StopsAtTheFailedStepLeavingNothingOfItAndResumesThere)
{
    const FailureCase& failure = GetParam();
    failure.causeFailure(db.connection);

    const UpgradeResult failed = upgrade();

    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.failedStep, failure.step);
    EXPECT_EQ(failed.stepErrorText(), QStringLiteral("更新エラー (%1)").arg(failure.step));
    EXPECT_FALSE(failed.message.isEmpty());
    EXPECT_FALSE(failed.appliedSteps.contains(failure.step));
    EXPECT_EQ(finishedCount, startedCount);
    EXPECT_EQ(count(db.connection, QString::fromLatin1(failure.leftovers)), 0);

    run(db.connection, QString::fromLatin1(failure.removeCause));
    const UpgradeResult resumed = upgrade();

    ASSERT_TRUE(resumed.ok) << resumed.message.toStdString();
    ASSERT_FALSE(resumed.appliedSteps.isEmpty());
    EXPECT_EQ(resumed.appliedSteps.first(), failure.step);
    EXPECT_EQ(failed.appliedSteps + resumed.appliedSteps,
              failure.step == 8 ? kEveryStepFromBaseTables : QList<int>{26});
}

INSTANTIATE_TEST_SUITE_P(
    Upgrade, UpgradeFailure,
    ::testing::Values(
        // The third DDL statement of the step meets a table of the procedure's name.
        FailureCase{"Ddl", 8,
                    [](Connection& c) {
                        createBaseTables(c);
                        // The table takes the name the step's procedure needs. The leftovers query
                        // then checks that T_FORMAT and GEN_FORMAT_ID, created earlier in the same
                        // step, are rolled back as well.
                        run(c, QStringLiteral("CREATE TABLE STR_GET_FORMAT_ID (A INTEGER)"));
                    },
                    "DROP TABLE STR_GET_FORMAT_ID",
                    "SELECT (SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'T_FORMAT')"
                    " + (SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = 'GEN_FORMAT_ID')"
                    " FROM RDB$DATABASE"},
        // The last column-map row is there already: the rows before it are
        // written, then the key refuses it.
        FailureCase{"Data", 26,
                    [](Connection& c) {
                        createBaseTables(c);
                        // A full upgrade with a default environment; the result is ignored because
                        // only the resulting schema matters here.
                        SchemaUpgrade(c, {}).UpgradeSchema();
                        // Dropping TABLE_NAME makes the probe report step 26 as incomplete.
                        run(c, QStringLiteral("ALTER TABLE T_COLUMN DROP TABLE_NAME"));
                        // Row 37 is kept, so when step 26 writes its rows again the key refuses
                        // row 37 after rows 10 to 36 are written. The leftovers query then expects
                        // none of those rows and no TABLE_NAME column.
                        run(c, QStringLiteral("DELETE FROM T_COLUMN WHERE COL_ID BETWEEN 10 AND 36"));
                    },
                    "DELETE FROM T_COLUMN WHERE COL_ID = 37",
                    "SELECT (SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'T_COLUMN'"
                    " AND RDB$FIELD_NAME = 'TABLE_NAME') + (SELECT COUNT(*) FROM T_COLUMN WHERE COL_ID BETWEEN 10"
                    " AND 36) FROM RDB$DATABASE"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

}  // namespace
