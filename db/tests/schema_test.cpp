/*
 * Checks what createBaseTables and createZipTables leave in a new temporary database, and which
 * rows insertShippedRows adds on top. Small helpers read the Firebird catalogue (RDB$RELATIONS,
 * RDB$RELATION_FIELDS, RDB$INDICES) through a Statement inside the caller's Transaction and return
 * trimmed strings, so catalogue names compare with plain literals. The fixture builds the base
 * tables before each test body runs, so every TEST_F starts with those tables but without shipped
 * rows. Tests that need the shipped rows call insertShippedRows themselves. The postal code test
 * uses its own TempDatabase and no fixture.
 */
#include "db/schema.h"

#include "common/money.h"
#include "testsupport/temp_database.h"

#include <gtest/gtest.h>

#include <map>

using namespace molvik;

namespace {

// Cuts a space-separated list of names into a list; SkipEmptyParts drops the empty pieces that
// doubled or trailing spaces would leave.
QStringList split(const char* names)
{
    return QString::fromLatin1(names).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Opens the query with its parameters and collects column 0 of every fetched row as text. The trim
// removes the blank padding that catalogue name columns carry, which would otherwise break
// equality with literals. A query with no rows gives an empty list.
QStringList strings(Transaction& tx, const QString& sql, const Params& params = {})
{
    Statement statement(tx, sql);
    statement.open(params);
    QStringList result;
    while (statement.fetch())
        result << statement.value(0).toString().trimmed();
    return result;
}

// System flag 0 leaves out the catalogue's own relations, and a null view BLR leaves out views.
// The list is sorted so that it can be compared with the key order of a std::map of table names.
QStringList userTables(Transaction& tx)
{
    QStringList tables = strings(tx, QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS "
                                                    "WHERE RDB$SYSTEM_FLAG = 0 AND RDB$VIEW_BLR IS NULL"));
    tables.sort();
    return tables;
}

// Sorting on field position returns columns in declared order, so the tests check order as well as
// presence; an unknown table gives an empty list.
QStringList columnsOf(Transaction& tx, const QString& table)
{
    return strings(tx,
                   QStringLiteral("SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS "
                                  "WHERE RDB$RELATION_NAME = ? ORDER BY RDB$FIELD_POSITION"),
                   {table});
}

// The name is pasted into the SQL text, so only fixed procedure names go through here; the first
// output value is read after execute, and it is a null QVariant when the procedure returns NULL.
QVariant executeProcedure(Transaction& tx, const QString& name)
{
    Statement statement(tx, QStringLiteral("EXECUTE PROCEDURE ") + name);
    statement.execute();
    return statement.value(0);
}

// Reads a numeric column through Money and converts it to double so it can be compared with plain
// numeric literals.
double number(const QVariant& value)
{
    return value.value<Money>().toDouble();
}

// The constructor body runs after db is constructed, so each test gets a fresh database that
// already holds the base tables.
class Schema : public ::testing::Test {
protected:
    Schema() { createBaseTables(db.connection); }
    test::TempDatabase db;
};

}  // namespace

TEST_F(Schema, NewDatabaseHoldsEveryBaseTableWithItsColumnsInOrder)
{
    // The columns the upgrade appends later are absent here.
    const std::map<QString, QStringList> expected = {
        {QStringLiteral("T_MITSUMORI"),
         split("M_ID INSERT_DATE UPDATE_DATE M_NO CUST_ID M_SAKI KEISYO KOJI_NAME M_DATE M_SYOKEI "
               "M_BE_NEBIKI M_KEI M_TAX M_AF_NEBIKI M_KEI_KOMI NET_KEI1 NET_TAX1 NET_KEI_KOMI1 NET_KEI2 "
               "NET_TAX2 NET_KEI_KOMI2 NET_KEI3 NET_TAX3 NET_KEI_KOMI3 YUKOKIGEN NONYU_BASYO NONYU_KIJITSU "
               "PAY_JOKEN M_TITLE M_BE_NEBIKI_TEKIYO M_AF_NEBIKI_TEKIYO JYOKYO_FLG TANTO_ID M_BIKOU1 "
               "M_BIKOU2 M_BIKOU3 M_BIKOU4 M_BIKOU")},
        {QStringLiteral("T_MITSUMORI_SUB"),
         split("M_ID M_SUB_ID M_LINK_ID P_M_LINK_ID NODE_LEVEL CHILD_COUNT PAGE_KUBUN KUBUN_FLG KOMOKU_NO "
               "KOMOKU_NAME SHIYO M_SU NET_SU1 TANI M_TANKA M_KEI NET_RITSU1 NET_TANKA1 NET_KEI1 "
               "M_SU_SYOKEI M_SYOKEI NET_SYOKEI1 TEKIYO M_PRINT_FLG")},
        {QStringLiteral("T_KAISYA"),
         split("KAISYA_NAME HOJIN_KUBUN DAIHYOSYA TEL FAX URL MAIL EIGYO_NENDO KISYU KIMATSU KYOKA_CHIJI "
               "KYOKA_KEN KYOKA_KUBUN KYOKA_NEN KYOKA_NO YUBIN ADDRESS TAX_KUBUN TAX_RITSU BIKOU L_PASSWORD "
               "YUKOKIGEN NONYU_BASYO NONYU_KIJITSU PAY_JOKEN M_BIKOU1 M_BIKOU2 M_BIKOU3 M_BIKOU4 MEMBER_ID "
               "YUKOKIGEN_STR NONYU_BASYO_STR NONYU_KIJITSU_STR PAY_JOKEN_STR M_BIKOU_STR")},
        {QStringLiteral("T_CUSTMOR"),
         split("CUST_ID CUST_CD CUST_NAME CUST_NAME_S CUST_NAME_KANA SYOZOKU_ID YUBIN ADDRESS1 ADDRESS2 "
               "ADDRESS3 ADDRESS4 ADDRESS5 TEL FAX MAIL SHIMEBI NYUKIN_TSUKI NYUKINBI NYUKIN_HOU TAX_HASU "
               "CUST_BIKOU KEISYO TANTO_ID LIST_FLG")},
        {QStringLiteral("T_C_SYOZOKU"), split("SYOZOKU_ID SYOZOKU_CD SYOZOKU_NAME")},
        {QStringLiteral("T_GYOSYA"),
         split("GYOSYA_ID GYOSYA_CD GYOSYA_NAME GYOSYA_NAME_S GYOSYA_NAME_KANA KEISYO YUBIN ADDRESS1 "
               "ADDRESS2 ADDRESS3 ADDRESS4 ADDRESS5 TEL FAX MAIL GYOSYA_BIKOU BIRTH TAISYOKU SYAIN_FLG "
               "TAX_HASU LIST_FLG")},
        {QStringLiteral("T_KOMOKU"), split("KOMOKU_NAME SORT_ID")},
        {QStringLiteral("T_SHIYO"), split("SHIYO SORT_ID")},
        {QStringLiteral("T_TANI"), split("TANI SORT_ID")},
        {QStringLiteral("T_TEKIYO"), split("TEKIYO SORT_ID")},
        {QStringLiteral("T_LABEL"),
         split("LABEL_ID LABEL_NAME LABEL_MAKER LABEL_SIZE LABEL_COL LABEL_ROW LABEL_WIDTH LABEL_HEIGHT "
               "TOP_MARGIN LEFT_MARGIN MIDDLE_MARGIN WRITE_LEFT WRITE_TOP FONT_SIZE")},
        {QStringLiteral("T_KAMOKU"), split("KAMOKU_ID KAMOKU_NAME KAMOKU_BIKOU")},
        {QStringLiteral("T_TAX"), split("TAX_ID TAX_NAME TAX_RITSU TAX_BIKOU")},
    };

    Transaction tx(db.connection);
    QStringList names;
    // std::map visits its keys in sorted order, and for these ASCII names that order matches
    // QStringList::sort. names therefore lines up with userTables, and the final check catches
    // both extra and missing tables.
    for (const auto& [table, columns] : expected) {
        names << table;
        // Streaming the table name tags any mismatch with the table it belongs to.
        EXPECT_EQ(columnsOf(tx, table), columns) << table.toStdString();
    }
    EXPECT_EQ(userTables(tx), names);
}

// All three procedures run in one transaction, and each starts at 1 and advances by one per call
// on its own. Two calls to STR_GET_M_ID leave STR_GET_M_SUB_ID still returning 1 on its first
// call.
TEST_F(Schema, NewIdProceduresCountUpEachOnItsOwn)
{
    Transaction tx(db.connection);
    for (const char* procedure : {"STR_GET_M_ID", "STR_GET_M_SUB_ID", "STR_GET_M_LINK_ID"}) {
        const QString name = QString::fromLatin1(procedure);
        EXPECT_EQ(executeProcedure(tx, name).toLongLong(), 1) << procedure;
        EXPECT_EQ(executeProcedure(tx, name).toLongLong(), 2) << procedure;
    }
}

// On an empty table the procedure returns NULL. After 41 and then 7 are inserted it returns 41,
// the highest id in use, not the last one inserted. Each case uses its own Transaction.
TEST_F(Schema, MaxIdProceduresReturnTheHighestIdInUseOrNull)
{
    struct Case {
        const char* procedure;
        const char* insert;
    };
    const Case cases[] = {
        {"STR_GET_CUST_ID", "INSERT INTO T_CUSTMOR (CUST_ID, CUST_CD) VALUES (?, ?)"},
        {"STR_GET_GYOSYA_ID", "INSERT INTO T_GYOSYA (GYOSYA_ID, GYOSYA_CD) VALUES (?, ?)"},
    };
    for (const Case& c : cases) {
        const QString procedure = QString::fromLatin1(c.procedure);
        Transaction tx(db.connection);
        EXPECT_TRUE(executeProcedure(tx, procedure).isNull()) << c.procedure;

        Statement insert(tx, QString::fromLatin1(c.insert));
        // The ids are zero-padded ten-character strings, the form the id columns hold.
        insert.execute({QStringLiteral("0000000041"), QStringLiteral("A41")});
        insert.execute({QStringLiteral("0000000007"), QStringLiteral("A7")});
        EXPECT_EQ(executeProcedure(tx, procedure).toLongLong(), 41) << c.procedure;
    }
}

// M_ID must take all ten characters, and KOJI_NAME must take 100 copies of a kanji that needs
// several bytes. The 101-character insert must throw DbError, so the width is counted in
// characters and the column refuses longer text instead of cutting it.
TEST_F(Schema, IdAndTextColumnsHoldTheirFullWidth)
{
    const QString id = QStringLiteral("0000000041");
    const QString name = QString(100, QChar(0x5DE5));   // 工 x 100
    Transaction tx(db.connection);
    Statement(tx, QStringLiteral("INSERT INTO T_MITSUMORI (M_ID, KOJI_NAME) VALUES (?, ?)")).execute({id, name});
    EXPECT_EQ(queryValue(tx, QStringLiteral("SELECT M_ID FROM T_MITSUMORI")).toString(), id);
    EXPECT_EQ(queryValue(tx, QStringLiteral("SELECT KOJI_NAME FROM T_MITSUMORI WHERE M_ID = ?"), {id}).toString(),
              name);

    EXPECT_THROW(Statement(tx, QStringLiteral("INSERT INTO T_MITSUMORI (M_ID, KOJI_NAME) VALUES (?, ?)"))
                     .execute({QStringLiteral("0000000042"), name + QChar(0x5DE5)}),
                 DbError);
}

TEST_F(Schema, ShippedRowsHoldTheCompanyDefaultsAndMasters)
{
    // The shipped rows are not part of the fixture, so they are inserted here before the
    // transaction opens.
    insertShippedRows(db.connection);
    Transaction tx(db.connection);

    EXPECT_EQ(queryValue(tx, QStringLiteral("SELECT COUNT(*) FROM T_KAISYA")).toLongLong(), 1);
    Statement company(tx, QStringLiteral("SELECT TAX_RITSU, TAX_KUBUN, YUKOKIGEN_STR FROM T_KAISYA"));
    company.open();
    // ASSERT stops the test when T_KAISYA has no row, so the value reads below never run against a
    // statement that fetched nothing.
    ASSERT_TRUE(company.fetch());
    EXPECT_EQ(number(company.value(0)), 10.0);
    EXPECT_EQ(company.value(1).toString(), QStringLiteral("四捨五入"));
    EXPECT_EQ(company.value(2).toString(), QStringLiteral("有効期限"));

    // value(0) is the unit with the lowest SORT_ID, so this checks which unit comes first in the
    // master list.
    EXPECT_EQ(strings(tx, QStringLiteral("SELECT TANI FROM T_TANI ORDER BY SORT_ID")).value(0), QStringLiteral("式"));
    EXPECT_TRUE(strings(tx, QStringLiteral("SELECT TANI FROM T_TANI")).contains(QStringLiteral("㎡")));
    // Every other shipped master list has to hold at least one row.
    for (const char* table : {"T_KOMOKU", "T_SHIYO", "T_TEKIYO", "T_TAX", "T_KAMOKU", "T_C_SYOZOKU"}) {
        EXPECT_GT(queryValue(tx, QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(table)).toLongLong(), 0)
            << table;
    }
}

// Every shipped label layout must fit on A4 portrait, 210 by 297. Across the page the test adds
// left margin, the label widths and the gaps between columns. For example, a left margin of 10
// with 2 columns of width 90 and a gap of 5 gives 10 + 180 + 5 = 195, which fits. Down the page it
// adds top margin plus rows × height, with no gap between rows.
TEST_F(Schema, ShippedLabelLayoutsFitOnA4)
{
    insertShippedRows(db.connection);
    Transaction tx(db.connection);
    Statement labels(tx, QStringLiteral("SELECT LABEL_ID, LABEL_SIZE, LABEL_COL, LABEL_ROW, LABEL_WIDTH, "
                                        "LABEL_HEIGHT, TOP_MARGIN, LEFT_MARGIN, MIDDLE_MARGIN, WRITE_LEFT, "
                                        "WRITE_TOP, FONT_SIZE FROM T_LABEL"));
    labels.open();
    int layouts = 0;
    while (labels.fetch()) {
        ++layouts;
        // Tags each failure below with the LABEL_ID of the layout being checked.
        SCOPED_TRACE(labels.value(0).toString().toStdString());
        const int columns = labels.value(2).toInt();
        const int rows = labels.value(3).toInt();
        const double width = number(labels.value(4));
        const double height = number(labels.value(5));
        EXPECT_EQ(labels.value(1).toString(), QStringLiteral("A4"));
        EXPECT_GE(columns, 1);
        EXPECT_GE(rows, 1);
        EXPECT_LE(number(labels.value(7)) + columns * width + (columns - 1) * number(labels.value(8)), 210.0);
        EXPECT_LE(number(labels.value(6)) + rows * height, 297.0);
        // Twice the write offset must stay under the label size, so the offsets leave room on both
        // sides of the text.
        EXPECT_LT(2 * labels.value(9).toInt(), width);
        EXPECT_LT(2 * labels.value(10).toInt(), height);
        EXPECT_GT(labels.value(11).toInt(), 0);
    }
    // Without this check, an empty T_LABEL would pass because the loop body never runs.
    EXPECT_GT(layouts, 0);
}

// The postal code database is built on its own and holds only T_ZIP. The index query returns one
// row per index segment on T_ZIP, so the expected single ZIPCODE row means exactly one segment
// exists, on that column.
TEST(SchemaZip, PostalCodeDatabaseHoldsTZipOnly)
{
    test::TempDatabase zip;
    createZipTables(zip.connection);
    Transaction tx(zip.connection);
    EXPECT_EQ(userTables(tx), QStringList{QStringLiteral("T_ZIP")});
    EXPECT_EQ(columnsOf(tx, QStringLiteral("T_ZIP")), split("ZIPCODE TODOUHUKEN SIKUTYOUSON TYOUIKI"));
    EXPECT_EQ(strings(tx, QStringLiteral("SELECT S.RDB$FIELD_NAME FROM RDB$INDICES I "
                                         "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
                                         "WHERE I.RDB$RELATION_NAME = 'T_ZIP'")),
              QStringList{QStringLiteral("ZIPCODE")});
}
