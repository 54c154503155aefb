/*
 * Tests reading CSV text into an ImportTable and importing it into master tables through a column
 * mapping. The fixture builds and upgrades a temporary database. table encodes test text as CP932
 * and reads it back, mapping turns column names into the mapping runImport takes, and column and
 * count read results back. The cases cover title lines, number clean-up and nulls, rollback on a
 * bad line or on cancelling, byte-limit cutting, mapping checks, a spreadsheet-written file,
 * duplicate targets, employee defaults, and an id taken by another connection during an import.
 */
#include "masters/csv_import.h"

#include "common/cp932.h"
#include "common/money.h"
#include "db/schema.h"
#include "db/upgrade.h"
#include "testsupport/temp_database.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace molvik {
namespace {

// What LibreOffice Calc 7.4 writes for a sheet saved as "Text CSV" with the
// character set "Japanese (Shift-JIS)" and text cells quoted: a title line,
// then 髙橋㈱の"特注"型枠 (IBM and NEC characters, doubled quotes), a
// 仕様 (SHIYO) holding a comma and a line break, a decimal, and an empty
// cell.
const QByteArray kLibreOfficeCsv = QByteArray::fromHex(
    "228352815b8368222c228d8096da222c228b4b8a69222c22925089bf220a22412d3031222c22fbfc8bb4878a82cc222293c1928d22228c"
    "5e9867222c22959d3330302c208d8282b33630300a93f18d7396da8740222c313233342e350a22412d3032222c22baddb8d8b0c4222c2c"
    "39383030300a");

class ImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        createBaseTables(db.connection);
        insertShippedRows(db.connection);
        ASSERT_TRUE(SchemaUpgrade(db.connection, {}).UpgradeSchema().ok);
    }

    static ImportTable table(const QString& text, bool titleLine)
    {
        // The text goes through cp932::encode, so the reader sees the same bytes a file in that
        // encoding would hold.
        QByteArray bytes = cp932::encode(text);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        return readImportTable(buffer, titleLine);
    }

    // File columns mapped, in order, to these COL_NAMEs ("" leaves one unmapped).
    ImportMapping mapping(ImportKind kind, const QStringList& names)
    {
        const std::vector<ImportColumn> columns = importColumns(db.connection, kind);
        ImportMapping result;
        // A name that no column carries leaves that position as std::nullopt. If several columns
        // matched, the last one would be kept.
        for (const QString& name : names) {
            std::optional<ImportColumn> chosen;
            for (const ImportColumn& column : columns)
                if (column.COL_NAME == name)
                    chosen = column;
            result.push_back(chosen);
        }
        return result;
    }

    QVariantList column(const QString& sql)
    {
        // Runs `sql` in a new transaction and collects its first column in fetch order.
        Transaction transaction(db.connection);
        Statement statement(transaction, sql);
        statement.open();
        QVariantList values;
        while (statement.fetch())
            values << statement.value(0);
        return values;
    }

    int count(const QString& table)
    {
        // Takes the one value of COUNT(*); first() needs the query to have returned a row.
        return column(QStringLiteral("SELECT COUNT(*) FROM ") + table).first().toInt();
    }

    test::TempDatabase db;
};

// The shared two-column mapping: code, then item name.
const QStringList kCodeItem{QStringLiteral("BUZAI_CD"), QStringLiteral("KOMOKU_NAME")};

TEST_F(ImportTest, ATitleLineIsNotImportedAndNamesTheColumns)
{
    const QString text = QStringLiteral("コード,項目\r\n01,型枠\r\n02,鉄筋\r\n");
    // The same text is read with and without a title line. Heads come from the first line both
    // times, but only with titleLine is that line dropped from the rows.
    const ImportTable titled = table(text, true);
    const ImportTable data = table(text, false);
    EXPECT_EQ(titled.heads, (QStringList{QStringLiteral("コード"), QStringLiteral("項目")}));
    EXPECT_EQ(data.heads, (QStringList{QStringLiteral("コード"), QStringLiteral("項目")}));
    EXPECT_EQ(titled.rows.size(), 2u);
    EXPECT_EQ(data.rows.size(), 3u);

    EXPECT_EQ(runImport(db.connection, ImportKind::Materials, titled, mapping(ImportKind::Materials, kCodeItem)).rows, 2);
    EXPECT_EQ(runImport(db.connection, ImportKind::Materials, data, mapping(ImportKind::Materials, kCodeItem)).rows, 3);
    // 5 = 2 rows from the titled run + 3 from the untitled one, so codes 01 and 02 are imported
    // twice without refusal.
    EXPECT_EQ(count(QStringLiteral("T_BUZAI")), 5);
}

TEST_F(ImportTest, NumbersLoseCommasAndYenMarksAndEmptyCellsStayNull)
{
    const ImportTable file = table(QStringLiteral("01,型枠,\"1,234\",\r\n02,鉄筋,\"\\2,500.5\",0\r\n03,砂,￥3,\r\n"), false);
    // The last argument ends up in every row's B_KUBUN_ID, as the DISTINCT check below shows.
    const ImportResult result =
        runImport(db.connection, ImportKind::Materials, file,
                  mapping(ImportKind::Materials, {QStringLiteral("BUZAI_CD"), QStringLiteral("KOMOKU_NAME"),
                                                  QStringLiteral("M_TANKA"), QStringLiteral("M_SU")}),
                  QStringLiteral("0000000007"));
    ASSERT_EQ(result.status, ImportResult::Status::Imported) << result.message.toStdString();
    EXPECT_EQ(column(QStringLiteral("SELECT M_TANKA FROM T_BUZAI ORDER BY BUZAI_CD")),
              (QVariantList{QVariant::fromValue(Money::fromInt(1234)), QVariant::fromValue(*Money::parse(u"2500.5")),
                            QVariant::fromValue(Money::fromInt(3))}));
    const QVariantList quantities = column(QStringLiteral("SELECT M_SU FROM T_BUZAI ORDER BY BUZAI_CD"));
    // An empty cell gives NULL, while an explicit 0 is kept as 0.
    EXPECT_FALSE(quantities[0].isValid());
    EXPECT_EQ(quantities[1].value<Money>(), Money::fromInt(0));
    EXPECT_FALSE(quantities[2].isValid());
    EXPECT_EQ(column(QStringLiteral("SELECT DISTINCT B_KUBUN_ID FROM T_BUZAI")),
              QVariantList{QStringLiteral("0000000007")});
    // The totals M_KEI and NET_KEI1 stay NULL on all three rows.
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM T_BUZAI WHERE M_KEI IS NULL AND NET_KEI1 IS NULL")).first(), 3);
}

TEST_F(ImportTest, AFaultyLineRollsBackEveryLineAndIsReported)
{
    QString lines;
    for (int n = 1; n <= 9; ++n)
        lines += n == 7 ? QStringLiteral(",七番\r\n") : QStringLiteral("%1,品%1\r\n").arg(n);
    ImportResult result = runImport(db.connection, ImportKind::Materials, table(lines, false),
                                    mapping(ImportKind::Materials, kCodeItem));
    EXPECT_EQ(result.status, ImportResult::Status::Failed);
    EXPECT_EQ(result.line, 7);
    // The data part of the message is empty because the failing code cell is empty.
    EXPECT_EQ(result.message, QStringLiteral("7行　CodeNoのデータを読込めません。\r\n\r\nデータ：　"));
    EXPECT_EQ(count(QStringLiteral("T_BUZAI")), 0);

    result = runImport(db.connection, ImportKind::Materials, table(QStringLiteral("1,a,x\r\n2,b,12円\r\n"), false),
                       mapping(ImportKind::Materials, {QStringLiteral("BUZAI_CD"), QStringLiteral("KOMOKU_NAME"),
                                                       QStringLiteral("NET_TANKA1")}));
    EXPECT_EQ(result.message, QStringLiteral("「x」は数値として読めません。\r\n\r\n1行　実行単価のデータを読込めません。\r\n\r\nデータ：　x"));
    EXPECT_EQ(count(QStringLiteral("T_BUZAI")), 0);
}

TEST_F(ImportTest, CancellingRollsBackWhatWasInserted)
{
    const ImportResult result =
        runImport(db.connection, ImportKind::Materials, table(QStringLiteral("1,a\r\n2,b\r\n3,c\r\n"), false),
                  mapping(ImportKind::Materials, kCodeItem), {}, [](int done) { return done < 2; });
    EXPECT_EQ(result.status, ImportResult::Status::Cancelled);
    EXPECT_EQ(count(QStringLiteral("T_BUZAI")), 0);
}

TEST_F(ImportTest, TextIsCutToItsByteLimitAtACharacterBoundaryAndCodesKeepTheirCase)
{
    // BUZAI_CD is cut at 10 bytes. 12 half-width letters keep 10. ABC plus three full-width
    // letters is 9 bytes, since a fourth would make 11. Six full-width letters keep 5. The case of
    // each letter is kept.
    const ImportTable file = table(QStringLiteral("abcdefghijkl,ｱ\r\nABCＤＥＦＧＨ,ｲ\r\nＡＢＣＤＥＦ,ｳ\r\n"), false);
    ASSERT_EQ(runImport(db.connection, ImportKind::Materials, file, mapping(ImportKind::Materials, kCodeItem)).status,
              ImportResult::Status::Imported);
    EXPECT_EQ(column(QStringLiteral("SELECT BUZAI_CD FROM T_BUZAI ORDER BY KOMOKU_NAME")),
              (QVariantList{QStringLiteral("abcdefghij"), QStringLiteral("ABCＤＥＦ"), QStringLiteral("ＡＢＣＤＥ")}));
}

TEST_F(ImportTest, MappingChecksComeInOrder)
{
    // Three unmapped columns fail the first check. Mapping only SHIYO fails for the missing code.
    EXPECT_EQ(mappingProblem(ImportKind::Materials, ImportMapping(3)), QStringLiteral("読込む項目の関連付けを行ってください。"));
    EXPECT_EQ(mappingProblem(ImportKind::Materials, mapping(ImportKind::Materials, {QString(), QStringLiteral("SHIYO")})),
              QStringLiteral("コードNoの関連付けを行ってください。"));
    EXPECT_TRUE(mappingProblem(ImportKind::Materials, mapping(ImportKind::Materials, kCodeItem)).isEmpty());
}

TEST_F(ImportTest, ACsvWrittenByLibreOfficeImportsEveryCellExactly)
{
    // These raw bytes are read directly with a title line and do not go through table().
    QByteArray bytes = kLibreOfficeCsv;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const ImportTable file = readImportTable(buffer, true);
    EXPECT_EQ(file.heads, (QStringList{QStringLiteral("コード"), QStringLiteral("項目"), QStringLiteral("規格"),
                                       QStringLiteral("単価")}));
    const ImportResult result = runImport(db.connection, ImportKind::Materials, file,
                                          mapping(ImportKind::Materials, {QStringLiteral("BUZAI_CD"),
                                                                          QStringLiteral("KOMOKU_NAME"),
                                                                          QStringLiteral("SHIYO"),
                                                                          QStringLiteral("M_TANKA")}));
    ASSERT_EQ(result.status, ImportResult::Status::Imported) << result.message.toStdString();
    Transaction transaction(db.connection);
    Statement rows(transaction, QStringLiteral("SELECT BUZAI_CD, KOMOKU_NAME, SHIYO, M_TANKA FROM T_BUZAI ORDER BY BUZAI_CD"));
    rows.open();
    ASSERT_TRUE(rows.fetch());
    EXPECT_EQ(rows.value(0).toString(), QStringLiteral("A-01"));
    EXPECT_EQ(rows.value(1).toString(), QStringLiteral("髙橋㈱の\"特注\"型枠"));
    EXPECT_EQ(rows.value(2).toString(), QStringLiteral("幅300, 高さ600\n二行目①"));
    EXPECT_EQ(rows.value(3).value<Money>(), *Money::parse(u"1234.5"));
    ASSERT_TRUE(rows.fetch());
    EXPECT_EQ(rows.value(1).toString(), QStringLiteral("ｺﾝｸﾘｰﾄ"));
    // The empty cell on the second line comes back as NULL.
    EXPECT_FALSE(rows.value(2).isValid());
    EXPECT_EQ(rows.value(3).value<Money>(), Money::fromInt(98000));
    EXPECT_FALSE(rows.fetch());
}

TEST_F(ImportTest, TwoColumnsMappedToOneTargetImportTheLeftOne)
{
    // Columns 2 and 3 both map to CUST_NAME, and only the left value is stored.
    const ImportResult result =
        runImport(db.connection, ImportKind::Customers, table(QStringLiteral("C1,左,右\r\n"), false),
                  mapping(ImportKind::Customers,
                          {QStringLiteral("CUST_CD"), QStringLiteral("CUST_NAME"), QStringLiteral("CUST_NAME")}));
    ASSERT_EQ(result.status, ImportResult::Status::Imported) << result.message.toStdString();
    EXPECT_EQ(column(QStringLiteral("SELECT CUST_NAME FROM T_CUSTMOR")), QVariantList{QStringLiteral("左")});
    // A customer import fills no defaults: TAX_HASU, LIST_FLG and CUST_NAME_S stay NULL, unlike
    // the employee case below.
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM T_CUSTMOR WHERE TAX_HASU IS NULL AND LIST_FLG IS NULL"
                                    " AND CUST_NAME_S IS NULL")).first(), 1);
}

TEST_F(ImportTest, ImportedEmployeesAreStaffWithHonorificAndShortName)
{
    const QString longName = QString(25, QChar(u'髙'));   // 50 bytes
    const ImportResult result =
        runImport(db.connection, ImportKind::Employees, table(QStringLiteral("E1,%1,1980/4/1\r\n").arg(longName), false),
                  mapping(ImportKind::Employees,
                          {QStringLiteral("GYOSYA_CD"), QStringLiteral("GYOSYA_NAME"), QStringLiteral("BIRTH")}));
    ASSERT_EQ(result.status, ImportResult::Status::Imported) << result.message.toStdString();
    Transaction transaction(db.connection);
    Statement row(transaction, QStringLiteral("SELECT KEISYO, SYAIN_FLG, GYOSYA_NAME_S, GYOSYA_NAME, TAX_HASU, BIRTH,"
                                              " GYOSYA_ID FROM T_GYOSYA"));
    row.open();
    ASSERT_TRUE(row.fetch());
    EXPECT_EQ(row.value(0).toString(), QStringLiteral("様"));
    EXPECT_EQ(row.value(1).toString(), QStringLiteral("1"));
    // The short name is cut to 20 characters (40 bytes), while the full name is stored whole.
    EXPECT_EQ(row.value(2).toString(), QString(20, QChar(u'髙')));
    EXPECT_EQ(row.value(3).toString(), longName);
    EXPECT_EQ(row.value(4).toString(), QStringLiteral("四捨五入"));
    EXPECT_EQ(row.value(5).toDateTime(), QDateTime(QDate(1980, 4, 1), QTime(0, 0)));
    EXPECT_EQ(row.value(6).toString(), QStringLiteral("0000000001"));
}

TEST_F(ImportTest, ACustomerSavedByAnotherClientMeanwhileDoesNotFailTheImport)
{
    // A second connection to the same database, standing in for another client.
    Connection other = db.attachAgain();
    const auto saveElsewhere = [&](int done) {
        if (done == 1)   // takes the id the import's next line would get
            executeInOwnTransaction(other, QStringLiteral("INSERT INTO T_CUSTMOR (CUST_ID, CUST_CD, CUST_NAME) VALUES (?, ?, ?)"),
                                    {QStringLiteral("0000000002"), QStringLiteral("X"), QStringLiteral("他")});
        return true;
    };
    const ImportResult result =
        runImport(db.connection, ImportKind::Customers, table(QStringLiteral("C1,一\r\nC2,二\r\nC3,三\r\n"), false),
                  mapping(ImportKind::Customers, {QStringLiteral("CUST_CD"), QStringLiteral("CUST_NAME")}), {},
                  saveElsewhere);
    ASSERT_EQ(result.status, ImportResult::Status::Imported) << result.message.toStdString();
    EXPECT_EQ(column(QStringLiteral("SELECT CUST_ID || ':' || CUST_NAME FROM T_CUSTMOR ORDER BY CUST_ID")),
              (QVariantList{QStringLiteral("0000000001:一"), QStringLiteral("0000000002:他"),
                            QStringLiteral("0000000003:二"), QStringLiteral("0000000004:三")}));
}

}  // namespace
}  // namespace molvik
