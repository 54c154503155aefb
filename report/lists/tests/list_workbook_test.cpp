/*
 * Tests the register and master lists, both as written workbooks and as printed pages, against a
 * temporary database. The fixture fills customers, employees, estimates and materials, then writes
 * each list through `listTemplatePath` and `writeListWorkbook` (or prints it through `listPages`)
 * and reads the result back: cell text, numbers, number formats and borders in the workbook, and
 * text boxes and line positions and widths on the pages. The tests cover the shown order and
 * filter, the amount setting, null values, datasets read in packets, a refused file in use, 43
 * records a page, and that the dataset's current row is kept. When LibreOffice is installed, one
 * test also converts the workbooks and compares them.
 */
#include "report/lists/list_reports.h"

#include "common/error.h"
#include "common/file_in_use.h"
#include "db/dataset.h"
#include "estimate/model/mitsumori_list.h"
#include "estimate/model/sample_estimate.h"
#include "masters/customer.h"
#include "masters/gyosya.h"
#include "materials/catalogue.h"
#include "report/templates/list_template_catalog.h"
#include "report/pages/page.h"
#include "report/pages/renderer.h"
#include "report/xlsx/workbook.h"
#include "testsupport/libre_office.h"
#include "testsupport/pdf_text.h"
#include "testsupport/temp_database.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace molvik {
namespace {

std::string str(const QString& s)
{
    return s.toStdString();
}

// A written list read back.
struct Sheet {
    // `scratch` is passed on to Workbook::open; every caller gives the same r.xlsx path, so only
    // one Sheet is read through it at a time.
    Sheet(const QString& file, const QString& scratch) { book.open(file, scratch); }
    QString text(int row, int column) const { return book.readText(row, column); }
    Workbook book;
};

class ListWorkbookTest : public ::testing::Test {
protected:
    // These members are built from db.connection in the initializer list, which works only because
    // db is declared before them; prepareMainDatabase then runs in the body, after all members
    // exist.
    ListWorkbookTest() : customers(db.connection), employees(GyosyaKind::Employee, db.connection),
                         materials(db.connection)
    {
        prepareMainDatabase(db.connection);
    }

    QString path(const QString& name) const { return dir.filePath(name); }
    // listTemplatePath puts the template into this folder when it is missing, so the first write
    // of each kind also puts the template there.
    QString programFolder() const { return dir.filePath(QStringLiteral("program")); }

    // Each call writes to dir/name and returns that path; calling again with the same name
    // overwrites the earlier file.
    QString write(ListKind kind, ClientDataset& rows, const QString& name, const QString& kingaku = QStringLiteral("税込み"))
    {
        const ListDefinition& list = listDefinition(kind);
        writeListWorkbook(list, rows, listTemplatePath(list, programFolder()), path(name), kingaku);
        return path(name);
    }

    // Estimates with numbers "E1".."En", dated 1 April 2026 on, each with a
    // two-line memo; the second has no person in charge and no date.
    QStringList addEstimates(int count)
    {
        QStringList ids;
        for (int i = 1; i <= count; ++i) {
            // writeSampleEstimate returns the new M_ID; the UPDATE below then gives that estimate
            // fixed values that the tests can predict.
            ids << writeSampleEstimate(db.connection, {{1, 0}}, false, unsigned(i));
            // Estimate i gets M_KEI 1000 x i and M_KEI_KOMI 1100 x i, so estimate 3 is 3,000
            // without tax and 3,300 with tax. Every estimate's TANTO_ID is set to NULL, and the
            // memo mixes "\r\n" and "\n" breaks.
            executeInOwnTransaction(
                db.connection,
                QStringLiteral("UPDATE T_MITSUMORI SET M_NO = ?, M_DATE = ?, CUST_NAME = ?, M_SAKI = ?, KOJI_NAME = ?,"
                               " M_KEI = ?, M_KEI_KOMI = ?, M_BIKOU = ?, TANTO_ID = NULL WHERE M_ID = ?"),
                {QStringLiteral("E%1").arg(i),
                 i == 2 ? QVariant() : QVariant(QDateTime(QDate(2026, 4, i), QTime(0, 0))),
                 QStringLiteral("髙橋建設㈱ %1").arg(i), QStringLiteral("本社"), QStringLiteral("改修工事 %1").arg(i),
                 1000.0 * i, 1100.0 * i, QStringLiteral("一行目\r\n二行目\n三行目"), ids.last()});
        }
        // The dataset is closed and opened again so that it holds the rows as updated, ordered by
        // M_ID.
        estimates.close();
        Transaction transaction(db.connection);
        estimates.open(transaction, mitsumoriListSql(QStringLiteral("M_ID")));
        transaction.commit();
        return ids;
    }

    void addCustomers(int count)
    {
        for (int i = 1; i <= count; ++i)
            executeInOwnTransaction(db.connection,
                                    QStringLiteral("INSERT INTO T_CUSTMOR (CUST_ID, CUST_CD, CUST_NAME, YUBIN, ADDRESS1,"
                                                   " ADDRESS2, TEL, CUST_BIKOU) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                                    {QStringLiteral("%1").arg(i, 10, 10, QLatin1Char('0')),
                                     QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0')),
                                     QStringLiteral("顧客 %1 株式会社").arg(i), QStringLiteral("100-0001"),
                                     QStringLiteral("東京都"), QStringLiteral("千代田区千代田1-%1").arg(i),
                                     QStringLiteral("03-1111-%1").arg(i, 4, 10, QLatin1Char('0')),
                                     QStringLiteral("備考 %1").arg(i)});
        // The load sorts by CUST_CD, so row index k is customer C(k+1).
        customers.load(QStringLiteral("CUST_CD"), QString(), QStringLiteral("全"));
    }

    void addMaterials()
    {
        const QString insert = QStringLiteral("INSERT INTO T_BUZAI (BUZAI_ID, BUZAI_CD, KOMOKU_NAME, SHIYO, M_SU, NET_SU1,"
                                              " TANI, M_TANKA, NET_TANKA1, TEKIYO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        executeInOwnTransaction(db.connection, insert,
                                {QStringLiteral("0000000001"), QStringLiteral("A1"), QStringLiteral("合板"),
                                 QStringLiteral("12mm"), 2.5, 2.0, QStringLiteral("枚"), 1200.0, 950.5,
                                 QStringLiteral("在庫")});
        // The second material has no quantity or price, so its number cells must stay empty.
        executeInOwnTransaction(db.connection, insert,
                                {QStringLiteral("0000000002"), QStringLiteral("A2"), QStringLiteral("釘"), QString(),
                                 QVariant(), QVariant(), QStringLiteral("箱"), QVariant(), QVariant(), QString()});
        // The third material has whole-number values (1234), so its number format has no decimals,
        // unlike the first material's 2.5.
        executeInOwnTransaction(db.connection, insert,
                                {QStringLiteral("0000000003"), QStringLiteral("A3"), QStringLiteral("養生シート"),
                                 QStringLiteral("3.6×5.4"), 1234.0, 1000.0, QStringLiteral("枚"), 15000.0,
                                 12000.0, QString()});
        MaterialFilter all;
        all.categoryId = rootCategoryId();
        // With one row a packet the dataset starts with only part of the list, which tests that
        // writeListWorkbook reads to the end first.
        materials.loadList(all, 1);  // one row a packet: the workbook reads them all
    }

    test::TempDatabase db;
    QTemporaryDir dir;
    CustomerList customers;
    GyosyaList employees;
    MaterialsCatalogue materials;
    ClientDataset estimates;
};

// Each list begins with its template's titles on the sheet the printed list
// pages from; with no record the model row is gone and nothing follows.
TEST_F(ListWorkbookTest, AnEmptyListGivesTheTitleRowOnly)
{
    customers.load(QStringLiteral("CUST_CD"), QString(), QStringLiteral("全"));
    employees.load(QStringLiteral("GYOSYA_CD"), QString(), QStringLiteral("全"));
    MaterialFilter all;
    all.categoryId = rootCategoryId();
    materials.loadList(all, 100);
    Transaction transaction(db.connection);
    estimates.open(transaction, mitsumoriListSql(QStringLiteral("M_ID")));
    transaction.commit();
    const struct {
        ListKind kind;
        ClientDataset* rows;
        const char* sheet;
        const char* firstTitle;
        const char* lastTitle;
    } cases[] = {
        {ListKind::Customers, &customers.dataset(), "顧客", "コードNo", "備考"},
        {ListKind::Employees, &employees.dataset(), "社員", "コードNo", "備考"},
        {ListKind::Estimates, &estimates, "見積一覧", "見積No", "メモ"},
        {ListKind::Materials, &materials.CDS_BUZAI_LIST, "部材リスト", "コードNo", "備考"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sheet);
        // Each dataset is opened on a fresh database with no rows added, so every list is empty
        // here.
        ASSERT_EQ(c.rows->rowCount(), 0);
        Sheet sheet(write(c.kind, *c.rows, QStringLiteral("empty.xlsx")), path(QStringLiteral("r.xlsx")));
        const int last = static_cast<int>(listDefinition(c.kind).fields.size()) - 1;
        EXPECT_EQ(str(sheet.book.sheetName(0)), c.sheet);
        EXPECT_EQ(str(sheet.text(0, 0)), c.firstTitle);
        EXPECT_EQ(str(sheet.text(0, last)), c.lastTitle);
        // The column after the last field is empty, so each template has exactly as many title
        // columns as the definition has fields.
        EXPECT_EQ(sheet.text(0, last + 1), QString());
        // The model row's look is gone with it.
        EXPECT_EQ(sheet.book.cellStyle(1, 0).bottomBorder, BorderLine::None);
    }
}

// The rows in the order and under the filter the window shows; dates as
// date numbers, the amount the setting names, memos on one line, the last
// row closed; the dataset back on its row.
TEST_F(ListWorkbookTest, EstimatesFollowTheShownOrderAndFilterAndTheAmountSetting)
{
    const QStringList ids = addEstimates(4);
    // Sorting on M_NO with true puts E4 first, and the filter drops E3, so the written order is
    // E4, E2, E1.
    estimates.sort({{estimates.field(QStringLiteral("M_NO")), true}});
    estimates.setFilter([](const RowView& row) { return row.value(QStringLiteral("M_NO")).toString() != QStringLiteral("E3"); });
    // The dataset is placed on E2, a row in the middle of the written list, so that a restored
    // position can be told apart from the first or last row.
    ASSERT_TRUE(estimates.locate(QStringLiteral("M_ID"), ids[1]));
    const int current = estimates.currentRow();

    for (const char* kingaku : {"税込み", "税抜き"}) {
        SCOPED_TRACE(kingaku);
        const bool withoutTax = QString::fromUtf8(kingaku) == QStringLiteral("税抜き");
        Sheet sheet(write(ListKind::Estimates, estimates, QStringLiteral("estimates.xlsx"), QString::fromUtf8(kingaku)),
                    path(QStringLiteral("r.xlsx")));
        // Each pass checks the current row again, so it is kept after every write and not only the
        // first.
        EXPECT_EQ(estimates.currentRow(), current);
        EXPECT_EQ(estimates.value(QStringLiteral("M_ID")).toString(), ids[1]);
        const struct {
            int number;
            double date;  // 0: none
        } rows[] = {{4, 46116}, {2, 0}, {1, 46113}};
        for (int i = 0; i < 3; ++i) {
            const int r = i + 1;
            const int n = rows[i].number;
            EXPECT_EQ(sheet.text(r, 0), QStringLiteral("E%1").arg(n));
            if (rows[i].date > 0) {
                EXPECT_EQ(sheet.book.readNumber(r, 1), rows[i].date);
            } else {
                EXPECT_EQ(sheet.text(r, 1), QString());
            }
            EXPECT_EQ(sheet.text(r, 2), QStringLiteral("髙橋建設㈱ %1").arg(n));
            EXPECT_EQ(sheet.text(r, 4), QStringLiteral("改修工事 %1").arg(n));
            EXPECT_EQ(sheet.text(r, 5), QString());
            // Under "税抜き" the amount is M_KEI (1000 x n), otherwise M_KEI_KOMI (1100 x n).
            EXPECT_EQ(sheet.book.readNumber(r, 6), (withoutTax ? 1000.0 : 1100.0) * n);
            EXPECT_EQ(sheet.text(r, 7), QStringLiteral("一行目二行目三行目"));
            for (int column = 0; column < 8; ++column)
                EXPECT_EQ(sheet.book.cellStyle(r, column).bottomBorder, i == 2 ? BorderLine::Thin : BorderLine::Hair)
                    << r << ',' << column;
        }
        EXPECT_EQ(sheet.text(4, 0), QString());
        EXPECT_EQ(str(sheet.book.numberFormat(1, 1)), "yyyy/mm/dd");
    }
}

// Quantities and prices are numbers, nothing where the field is null, and a
// fraction keeps its decimals; a list read in packets is written whole.
TEST_F(ListWorkbookTest, MaterialsWriteNumbersAndLeaveNullsEmpty)
{
    addMaterials();
    ClientDataset& list = materials.CDS_BUZAI_LIST;
    // Only the first row has been fetched so far; after the write rowCount() is 3, which shows
    // that the rest were read.
    ASSERT_TRUE(list.canFetchMore());
    list.setCurrentRow(0);
    Sheet sheet(write(ListKind::Materials, list, QStringLiteral("buzai.xlsx")), path(QStringLiteral("r.xlsx")));
    EXPECT_EQ(list.rowCount(), 3);
    EXPECT_EQ(list.value(QStringLiteral("BUZAI_ID")).toString(), QStringLiteral("0000000001"));
    EXPECT_EQ(sheet.text(1, 1), QStringLiteral("合板"));
    EXPECT_EQ(sheet.book.readNumber(1, 3), 2.5);
    // A value with a fraction (2.5) gets a format with up to four decimals; whole or empty values
    // get "#,##0_ ".
    EXPECT_EQ(str(sheet.book.numberFormat(1, 3)), "#,##0.####_ ");
    EXPECT_EQ(sheet.book.readNumber(1, 7), 950.5);
    EXPECT_EQ(sheet.text(1, 5), QStringLiteral("枚"));
    for (int column : {3, 4, 6, 7}) {
        EXPECT_EQ(sheet.text(2, column), QString()) << column;
        EXPECT_EQ(str(sheet.book.numberFormat(2, column)), "#,##0_ ") << column;
    }
    EXPECT_EQ(sheet.book.readNumber(3, 3), 1234.0);
    EXPECT_EQ(str(sheet.book.numberFormat(3, 3)), "#,##0_ ");
    // Column 8 is the material list's last column, and row 3 is its last record, so it carries the
    // closing border.
    EXPECT_EQ(sheet.book.cellStyle(3, 8).bottomBorder, BorderLine::Thin);
}

TEST_F(ListWorkbookTest, AFileInUseIsRefusedAndKeptAsItWas)
{
    addCustomers(2);
    const QString output = path(QStringLiteral("顧客.xlsx"));
    QFile old(output);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // A LibreOffice-style lock file ".~lock.<name>#" next to the output marks the file as in use.
    QFile lock(path(QStringLiteral(".~lock.顧客.xlsx#")));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.close();
    customers.dataset().setCurrentRow(1);
    try {
        write(ListKind::Customers, customers.dataset(), QStringLiteral("顧客.xlsx"));
        FAIL() << "wrote a file in use";
    } catch (const Error& e) {
        EXPECT_EQ(e.code(), kFileInUse);
        EXPECT_EQ(str(e.message()), str(output + QStringLiteral("は使用されているので作成できません。")));
    }
    // The refused write leaves the existing file's bytes ("old") unchanged and the dataset on the
    // row it stood on.
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
    EXPECT_EQ(customers.dataset().currentRow(), 1);
}

// LibreOffice opens every list as written: recalculating changes no cell,
// the printout has no "#" cell, and a page holds the titles and 43 rows, so
// the 44th customer starts page 2.
TEST_F(ListWorkbookTest, LibreOfficeRecalculatesNothingAndPrintsFortyThreeRowsAPage)
{
    if (!test::libreOfficeInstalled())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    addCustomers(44);
    addEstimates(3);
    addMaterials();
    employees.load(QStringLiteral("GYOSYA_CD"), QString(), QStringLiteral("全"));
    // With C044 filtered out, 43 customers fill one page exactly; clearing the filter adds the
    // 44th customer to a second file.
    customers.dataset().setFilter([](const RowView& row) { return row.value(QStringLiteral("CUST_CD")).toString() != QStringLiteral("C044"); });
    QStringList written{write(ListKind::Customers, customers.dataset(), QStringLiteral("customers43.xlsx"))};
    customers.dataset().clearFilter();
    written << write(ListKind::Customers, customers.dataset(), QStringLiteral("customers44.xlsx"))
            << write(ListKind::Employees, employees.dataset(), QStringLiteral("employees.xlsx"))
            << write(ListKind::Estimates, estimates, QStringLiteral("estimates.xlsx"))
            << write(ListKind::Materials, materials.CDS_BUZAI_LIST, QStringLiteral("materials.xlsx"));

    QTemporaryDir converted;
    // Converting xlsx to xlsx makes LibreOffice recalculate and save each workbook, so any
    // difference from the written cells shows up cell by cell in the first 50 rows.
    ASSERT_TRUE(test::convertWithLibreOffice(written, QStringLiteral("xlsx"), converted.path()));
    for (const QString& file : written) {
        SCOPED_TRACE(str(QFileInfo(file).fileName()));
        Sheet mine(file, path(QStringLiteral("r.xlsx")));
        Sheet theirs(QDir(converted.path()).filePath(QFileInfo(file).fileName()), path(QStringLiteral("r.xlsx")));
        for (int row = 0; row < 50; ++row)
            for (int column = 0; column < templates::kMaxListColumns; ++column)
                EXPECT_EQ(str(mine.text(row, column)), str(theirs.text(row, column))) << row << ',' << column;
    }

    QTemporaryDir pdfs;
    ASSERT_TRUE(test::convertWithLibreOffice(written, QStringLiteral("pdf"), pdfs.path()));
    for (const QString& file : written) {
        SCOPED_TRACE(str(QFileInfo(file).fileName()));
        const QString text = test::pdfText(QDir(pdfs.path()).filePath(QFileInfo(file).completeBaseName() + QStringLiteral(".pdf")));
        ASSERT_FALSE(text.trimmed().isEmpty()) << "pdftotext (poppler-utils) gave nothing";
        EXPECT_FALSE(text.contains(u'#')) << str(text);
        const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
        const bool twoPages = file.endsWith(QStringLiteral("customers44.xlsx"));
        // Splitting on form feeds can leave an empty page after the last one; that page is not
        // counted.
        ASSERT_EQ(pages.size() - (pages.last().trimmed().isEmpty() ? 1 : 0), twoPages ? 2 : 1) << str(text);
        if (twoPages) {
            EXPECT_TRUE(pages[0].contains(QStringLiteral("C043")));
            EXPECT_FALSE(pages[0].contains(QStringLiteral("C044")));
            // The column titles printed again on page 2 show that the title row repeats on each
            // printed page.
            EXPECT_TRUE(pages[1].contains(QStringLiteral("コードNo")));  // the titles again
            EXPECT_TRUE(pages[1].contains(QStringLiteral("C044")));
        }
    }
}

// A printed page read back: the row a text stands in (by its box's top) and
// the table's lowest horizontal line, the one that closes it.
struct PrintedPage {
    // Only a reference to the page is kept, so a PrintedPage must not outlive the vector of pages
    // it was made from.
    explicit PrintedPage(const pages::Page& page) : page(page) {}
    const pages::TextBox* text(const QString& wanted) const
    {
        for (const pages::TextBox& box : page.texts)
            if (box.text == wanted)
                return &box;
        return nullptr;
    }
    pages::Line lowestLine() const
    {
        // The start value at y = -1 means any horizontal line at y >= 0 replaces it; among lines
        // at the same y the first one is kept. A page with no horizontal line gives y = -1.
        pages::Line lowest;
        lowest.from = lowest.to = QPointF(0, -1);
        for (const pages::Line& line : page.lines)
            if (line.from.y() == line.to.y() && line.from.y() > lowest.from.y())
                lowest = line;
        return lowest;
    }
    const pages::Page& page;
};

std::vector<pages::Page> print(ListKind kind, ClientDataset& rows, const QString& programFolder,
                               const QString& kingaku = QStringLiteral("税込み"))
{
    const ListDefinition& list = listDefinition(kind);
    return listPages(list, rows, listTemplatePath(list, programFolder), kingaku);
}

// Printed lists: 43 records a page below the titles, the frame line (0.5 pt)
// only under the last record of the printout, a full page before it ending
// with a rule (0.25 pt); with no records nothing to print.
TEST_F(ListWorkbookTest, PrintedListsHoldFortyThreeRowsAPageAndCloseOnlyTheLastRecord)
{
    customers.load(QStringLiteral("CUST_CD"), QString(), QStringLiteral("全"));
    try {
        print(ListKind::Customers, customers.dataset(), programFolder());
        ADD_FAILURE() << "an empty list printed";
    } catch (const Error& e) {
        // An empty customer list is refused with the nothingToPrint message and code, and no pages
        // are returned.
        EXPECT_EQ(e.message(), QStringLiteral("印刷するデータがありません。"));
        EXPECT_EQ(e.code(), pages::kNothingToPrint);
    }

    addCustomers(44);
    // Row 9 is C010; after printing, the dataset is checked to be on C010 again.
    customers.dataset().setCurrentRow(9);
    const std::vector<pages::Page> printed = print(ListKind::Customers, customers.dataset(), programFolder());
    EXPECT_EQ(customers.dataset().value(QStringLiteral("CUST_CD")).toString(), QStringLiteral("C010"));
    ASSERT_EQ(printed.size(), 2u);
    const PrintedPage first(printed[0]), second(printed[1]);
    ASSERT_TRUE(first.text(QStringLiteral("C001")) && first.text(QStringLiteral("C043")));
    EXPECT_FALSE(first.text(QStringLiteral("C044")));
    // The first record starts right at the bottom of the title row, with no gap between them.
    EXPECT_DOUBLE_EQ(first.text(QStringLiteral("C001"))->box.top(), first.text(QStringLiteral("顧客名"))->box.bottom());
    EXPECT_DOUBLE_EQ(first.lowestLine().from.y(), first.text(QStringLiteral("C043"))->box.bottom());
    // The full first page ends with a 0.25 pt rule under C043; only the printout's last record,
    // C044 on page 2, gets the 0.5 pt frame line.
    EXPECT_DOUBLE_EQ(first.lowestLine().width, 0.25);
    ASSERT_TRUE(second.text(QStringLiteral("顧客名")) && second.text(QStringLiteral("C044")));
    EXPECT_DOUBLE_EQ(second.text(QStringLiteral("C044"))->box.top(), first.text(QStringLiteral("C001"))->box.top());
    EXPECT_DOUBLE_EQ(second.lowestLine().from.y(), second.text(QStringLiteral("C044"))->box.bottom());
    EXPECT_DOUBLE_EQ(second.lowestLine().width, 0.5);

    // Frame left of column A and right of the last column, rules between.
    const auto verticalAt = [&](double x) {
        for (const pages::Line& line : printed[1].lines)
            if (line.from.x() == line.to.x() && std::abs(line.from.x() - x) < 0.01
                && line.from.y() >= second.text(QStringLiteral("C044"))->box.top() - 0.01)
                return line.width;
        return 0.0;
    };
    const QRectF code = second.text(QStringLiteral("C044"))->box;
    const QRectF memo = second.text(QStringLiteral("備考 44"))->box;
    EXPECT_DOUBLE_EQ(verticalAt(code.left()), 0.5);
    EXPECT_DOUBLE_EQ(verticalAt(code.right()), 0.25);
    EXPECT_DOUBLE_EQ(verticalAt(memo.right()), 0.5);
}

// The estimate register prints the shown rows with the memo on one line and
// the amount the setting names.
TEST_F(ListWorkbookTest, PrintedEstimatesPutTheMemoOnOneLineAndFollowTheAmountSetting)
{
    addEstimates(3);
    // E2 is filtered out, so E1 and E3 print, in the dataset's M_ID order.
    estimates.setFilter([](const RowView& row) { return row.value(QStringLiteral("M_NO")).toString() != QStringLiteral("E2"); });
    const auto texts = [&](const QString& kingaku) {
        QStringList all;
        const std::vector<pages::Page> printed = print(ListKind::Estimates, estimates, programFolder(), kingaku);
        for (const pages::TextBox& box : printed.at(0).texts)
            all << box.text.trimmed();
        return all;
    };
    const QStringList taxed = texts(QStringLiteral("税込み"));
    // Both printed estimates show the memo with its breaks removed, so it appears exactly twice.
    EXPECT_EQ(taxed.count(QStringLiteral("一行目二行目三行目")), 2);
    // 3,300 is E3's M_KEI_KOMI (1100 x 3) and 2026/04/03 is E3's date; without tax the same row
    // shows 1000 x 3 = 3,000.
    EXPECT_TRUE(taxed.contains(QStringLiteral("3,300")) && taxed.contains(QStringLiteral("2026/04/03")));
    EXPECT_FALSE(taxed.contains(QStringLiteral("E2")));
    EXPECT_LT(taxed.indexOf(QStringLiteral("E1")), taxed.indexOf(QStringLiteral("E3")));
    const QStringList untaxed = texts(QStringLiteral("税抜き"));
    EXPECT_TRUE(untaxed.contains(QStringLiteral("3,000")));
    EXPECT_FALSE(untaxed.contains(QStringLiteral("3,300")));
}

}  // namespace
}  // namespace molvik
