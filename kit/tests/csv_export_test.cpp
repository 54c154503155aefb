/*
 * Tests the CSV exports against a two-row table in a temporary database. SetUp fills T_CUST and
 * opens it ordered by CUST_CD. Each test exports into a temporary folder, and written() returns
 * the raw bytes. readCsv parses those bytes back into records for comparison.
 */
#include "kit/csv_export.h"

#include "common/csv_reader.h"
#include "db/dataset.h"
#include "db/dataset_model.h"
#include "testsupport/temp_database.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace molvik {
namespace {

using Records = std::vector<QStringList>;

class CsvExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.run({"CREATE TABLE T_CUST (CUST_ID VARCHAR(10), CUST_CD VARCHAR(10), CUST_NAME VARCHAR(60), "
                "M_SU DOUBLE PRECISION, M_DATE DATE, BIKOU VARCHAR(200))"});
        const QString insert = QStringLiteral("INSERT INTO T_CUST VALUES (?, ?, ?, ?, ?, ?)");
        // Each insert commits on its own. The first row's BIKOU mixes CR LF with bare LF, while
        // the second row's BIKOU, M_SU and M_DATE are null.
        executeInOwnTransaction(db.connection, insert,
                                {"0000000001", "001", "㈱髙橋工務店", 12.5, QDate(2024, 5, 9), "一行目\r\n二行目\n三行目"});
        executeInOwnTransaction(db.connection, insert,
                                {"0000000002", "002", "say \"hi\", ok", QVariant(), QVariant(), QVariant()});
        Transaction transaction(db.connection);
        dataset.open(transaction, QStringLiteral("SELECT * FROM T_CUST ORDER BY CUST_CD"));
    }

    QByteArray written() const
    {
        QFile file(path);
        // A missing file yields a marker text instead of empty bytes, so a failed comparison shows
        // it plainly.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }

    test::TempDatabase db;
    ClientDataset dataset;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("顧客.csv"));
};

TEST_F(CsvExportTest, GridExportReadsBackAsTheGridShowsIt)
{
    // The grid's own order and titles, display formats that the export
    // must not use, and a hidden id column that is exported all the same.
    const auto column = [](const char* field, const char* title, const char* format = "", bool visible = true) {
        GridColumn c;
        c.field = QString::fromUtf8(field);
        c.title = QString::fromUtf8(title);
        c.displayFormat = QString::fromUtf8(format);
        c.visible = visible;
        return c;
    };
    const std::vector<GridColumn> columns = {
        column("CUST_NAME", "顧客名"),         column("M_SU", "数量;見積", ",0.00"),
        column("M_DATE", "見積日", "yy/M/d"),  column("BIKOU", "備考"),
        column("CUST_ID", "ID", "", false),    column("CUST_CD", "コード\nNo"),
    };
    ASSERT_TRUE(CSV_EXPORT(path, dataset, columns));

    const QByteArray bytes = written();
    // There are three CR LF and three LF in all: the header plus two rows, with no line break left
    // inside the BIKOU value.
    EXPECT_EQ(bytes.count("\r\n"), 3);
    EXPECT_EQ(bytes.count('\n'), 3);
    // The raw bytes must show the second name's quotes doubled inside a quoted field, which
    // parsing with readCsv would hide.
    EXPECT_TRUE(bytes.contains("\"say \"\"hi\"\", ok\"")) << bytes.toStdString();
    // The titles lose ";" and line breaks. M_SU shows 12.5 rather than its ",0.00" format, the
    // date ignores "yy/M/d", and the hidden ID column is still present.
    const Records expected = {
        {"顧客名", "数量見積", "見積日", "備考", "ID", "コードNo"},
        {"㈱髙橋工務店", "12.5", "2024/05/09", "一行目二行目三行目", "0000000001", "001"},
        {"say \"hi\", ok", "", "", "", "0000000002", "002"},
    };
    EXPECT_EQ(readCsv(bytes), expected);
    // The cursor is left on the last row, index 1.
    EXPECT_EQ(dataset.currentRow(), 1);
}

TEST_F(CsvExportTest, DatasetExportWritesTheMarkedFieldsUnderTheirLabels)
{
    // The columns come out in the order of the list, CUST_CD before CUST_NAME, not in the table's
    // order.
    ASSERT_TRUE(CSV_EXPORT3(path, dataset, {{QStringLiteral("CUST_CD"), QStringLiteral("コードNo")},
                                            {QStringLiteral("CUST_NAME"), QStringLiteral("顧客名")}}));
    const Records expected = {{"コードNo", "顧客名"}, {"001", "㈱髙橋工務店"}, {"002", "say \"hi\", ok"}};
    EXPECT_EQ(readCsv(written()), expected);
}

TEST_F(CsvExportTest, ClosedDatasetWritesNothingAndAnUncreatableFileIsNamed)
{
    const std::vector<CsvField> fields = {{QStringLiteral("CUST_CD"), QStringLiteral("コードNo")}};
    ClientDataset closed;
    EXPECT_FALSE(CSV_EXPORT3(path, closed, fields));
    // The closed dataset is rejected before the file is opened, so no file exists.
    EXPECT_FALSE(QFile::exists(path));

    // This folder does not exist, so opening the file fails and the Error begins with the path.
    const QString unreachable = dir.filePath(QStringLiteral("no-such-folder/顧客.csv"));
    try {
        CSV_EXPORT3(unreachable, dataset, fields);
        ADD_FAILURE() << "wrote into a missing folder";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), unreachable + QStringLiteral("は他のアプリケーションで使用されているので書き込めません。"));
    }
}

}  // namespace
}  // namespace molvik
