/*
 * Tests EXCEL_EXPORT by writing a two-row T_GYOSYA table and reading the .xlsx back without the
 * writer library. WrittenSheet opens the package with libzip and parses the shared strings, styles
 * and first sheet with pugixml. It turns each cell holding a value into a Cell keyed by zero-based
 * row and column. Expected cells are built with text() and number(), and expectCell compares them
 * one by one, including cells that must be absent.
 */
#include "kit/excel_export.h"

#include "db/dataset.h"
#include "db/dataset_model.h"
#include "testsupport/temp_database.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <pugixml.hpp>
#include <zip.h>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace molvik {
namespace {

// What a cell of the written sheet holds, read from the package itself.
struct Cell {
    bool isNumber = false;
    QString text;          // strings
    double number = 0;     // numbers and dates
    QString numberFormat;  // the format code of a number's style; empty for the standard one
};

// A written .xlsx read back with libzip and pugixml, apart from the writer.
class WrittenSheet {
public:
    explicit WrittenSheet(const QString& path)
    {
        int error = 0;
        // The path goes through QFile::encodeName, so libzip gets the file name in the local 8-bit
        // encoding.
        zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
        if (!archive)
            throw std::runtime_error("not a zip package");
        load(archive, "xl/sharedStrings.xml", strings_);
        load(archive, "xl/styles.xml", styles_);
        load(archive, "xl/worksheets/sheet1.xml", sheet_);
        // All three parts are parsed into documents before the archive is closed, so nothing
        // afterwards reads from it.
        zip_close(archive);
        // Shared strings are kept by position, which is the index that cells of type "s" hold.
        for (const pugi::xml_node si : strings_.child("sst").children("si"))
            shared_.push_back(QString::fromStdString(textOf(si)));
        readFormats();
        readCells();
    }

    const std::map<std::pair<int, int>, Cell>& cells() const { return cells_; }
    std::optional<Cell> cell(int row, int column) const
    {
        const auto found = cells_.find({row, column});
        return found == cells_.end() ? std::nullopt : std::optional<Cell>(found->second);
    }
    // Width of a zero-based column; 0 when the sheet sets none.
    double columnWidth(int column) const
    {
        // A col element covers the one-based range min to max, hence column + 1.
        for (const pugi::xml_node col : sheet_.child("worksheet").child("cols").children("col"))
            if (col.attribute("min").as_int() <= column + 1 && column + 1 <= col.attribute("max").as_int())
                return col.attribute("width").as_double();
        return 0;
    }

private:
    static void load(zip_t* archive, const char* part, pugi::xml_document& document)
    {
        zip_stat_t stat;
        zip_file_t* file = zip_fopen(archive, part, 0);
        if (!file || zip_stat(archive, part, 0, &stat) != 0)
            throw std::runtime_error(std::string("missing part ") + part);
        // zip_stat gives the part's uncompressed size, so the buffer takes the whole part in one
        // read.
        std::string bytes(stat.size, '\0');
        zip_fread(file, bytes.data(), bytes.size());
        zip_fclose(file);
        // load_string reads up to the terminating null, which c_str supplies.
        document.load_string(bytes.c_str());
    }
    static std::string textOf(pugi::xml_node si)
    {
        // A plain string sits in one t element, while rich text splits it into runs whose t
        // elements are joined.
        std::string text = si.child("t").text().as_string();
        for (const pugi::xml_node run : si.children("r"))
            text += run.child("t").text().as_string();
        return text;
    }
    void readFormats()
    {
        // Built-in formats are named by id alone.
        std::map<int, QString> codes = {{1, "0"}, {2, "0.00"}, {3, "#,##0"}, {4, "#,##0.00"}};
        // Explicit numFmt entries add to or override the built-in codes. Any id with neither, such
        // as the standard 0, reads as empty through operator[].
        for (const pugi::xml_node numFmt : styles_.child("styleSheet").child("numFmts").children("numFmt"))
            codes[numFmt.attribute("numFmtId").as_int()] = QString::fromUtf8(numFmt.attribute("formatCode").value());
        // A cell's style index is a position in cellXfs, so the codes are pushed in that order.
        for (const pugi::xml_node xf : styles_.child("styleSheet").child("cellXfs").children("xf"))
            styleFormats_.push_back(codes[xf.attribute("numFmtId").as_int()]);
    }
    void readCells()
    {
        for (const pugi::xml_node row : sheet_.child("worksheet").child("sheetData").children("row")) {
            for (const pugi::xml_node c : row.children("c")) {
                // Cells without a value element hold nothing to compare and are skipped.
                if (!c.child("v"))
                    continue;
                const std::string ref = c.attribute("r").value();
                int column = 0;
                std::size_t i = 0;
                // The letters are read in base 26 with A as 1, so "AB12" gives column 28 and row
                // 12, stored as (11, 27).
                for (; i < ref.size() && std::isalpha(static_cast<unsigned char>(ref[i])); ++i)
                    column = column * 26 + (ref[i] - 'A' + 1);
                const int rowNumber = std::stoi(ref.substr(i));
                Cell cell;
                const std::string value = c.child("v").text().as_string();
                // Type "s" marks a shared string index. Every other cell is read as a number,
                // dates included.
                if (std::string(c.attribute("t").value()) == "s") {
                    cell.text = shared_.at(std::stoul(value));
                } else {
                    cell.isNumber = true;
                    cell.number = std::stod(value);
                    // A cell without an s attribute reads as style 0, the standard format.
                    const std::size_t style = c.attribute("s").as_uint();
                    cell.numberFormat = style < styleFormats_.size() ? styleFormats_[style] : QString();
                }
                cells_[{rowNumber - 1, column - 1}] = cell;
            }
        }
    }

    pugi::xml_document strings_, styles_, sheet_;
    std::vector<QString> shared_;
    std::vector<QString> styleFormats_;
    std::map<std::pair<int, int>, Cell> cells_;
};

Cell text(const char* value)
{
    Cell cell;
    cell.text = QString::fromUtf8(value);
    return cell;
}

Cell number(double value, const char* format = "")
{
    Cell cell;
    cell.isNumber = true;
    cell.number = value;
    cell.numberFormat = QString::fromUtf8(format);
    return cell;
}

void expectCell(const WrittenSheet& sheet, int row, int column, const std::optional<Cell>& expected)
{
    SCOPED_TRACE(testing::Message() << "row " << row << ", column " << column);
    const std::optional<Cell> actual = sheet.cell(row, column);
    // The ASSERT stops on a presence mismatch, so a missing cell is never dereferenced.
    ASSERT_EQ(actual.has_value(), expected.has_value());
    if (!expected)
        return;
    EXPECT_EQ(actual->isNumber, expected->isNumber);
    EXPECT_EQ(actual->text.toStdString(), expected->text.toStdString());
    // Numbers are compared with EXPECT_DOUBLE_EQ because they come back through their text in the
    // sheet.
    EXPECT_DOUBLE_EQ(actual->number, expected->number);
    EXPECT_EQ(actual->numberFormat.toStdString(), expected->numberFormat.toStdString());
}

GridColumn column(const char* field, const char* title, const char* format = "", bool visible = true)
{
    GridColumn c;
    c.field = QString::fromUtf8(field);
    c.title = QString::fromUtf8(title);
    c.displayFormat = QString::fromUtf8(format);
    c.visible = visible;
    return c;
}

class ExcelExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.run({"CREATE TABLE T_GYOSYA (GYOSYA_ID VARCHAR(10), GYOSYA_CD VARCHAR(10), GYOSYA_NAME VARCHAR(60), "
                "M_SU DOUBLE PRECISION, SORT_NO INTEGER, M_DATE DATE, BIKOU VARCHAR(200))"});
        const QString insert = QStringLiteral("INSERT INTO T_GYOSYA VALUES (?, ?, ?, ?, ?, ?, ?)");
        executeInOwnTransaction(db.connection, insert,
                                {"0000000001", "001", "㈱髙橋工務店", 1234.5, 7, QDate(2024, 5, 9), "一行目"});
        // The second row has nulls in SORT_NO and M_DATE and a BIKOU starting with 黑黑. None of
        // these may leave a cell.
        executeInOwnTransaction(db.connection, insert,
                                {"0000000002", "002", "say \"hi\", ok", 0.25, QVariant(), QVariant(), "黑黑"});
        Transaction transaction(db.connection);
        // The rows are ordered by GYOSYA_CD, so sheet row 1 is "001" and row 2 is "002".
        dataset.open(transaction, QStringLiteral("SELECT * FROM T_GYOSYA ORDER BY GYOSYA_CD"));
    }

    test::TempDatabase db;
    ClientDataset dataset;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("業者一覧.xlsx"));
};

TEST_F(ExcelExportTest, WritesTheGridAsTheUserSeesItWithNumbersAsNumbers)
{
    const std::vector<GridColumn> columns = {
        column("GYOSYA_CD", "コード;No"),   column("GYOSYA_NAME", "業者名"),
        column("M_SU", "数量;見積", ",0.00"), column("SORT_NO", "順"),
        column("M_DATE", "見積日"),          column("BIKOU", "備考"),
        column("GYOSYA_ID", "ID", "", false),
    };
    ASSERT_TRUE(EXCEL_EXPORT(path, dataset, columns));
    EXPECT_EQ(dataset.currentRow(), 1);

    const WrittenSheet sheet(path);
    // This is the serial day number that the date cell must hold, counted from the sheet's epoch.
    const double may9 = QDate(1899, 12, 30).daysTo(QDate(2024, 5, 9));
    // M_SU takes the money path: 1234.5 shows as "1,234.50" and gets "#,##0.00", while 0.25 shows
    // as "0.25" and gets "0.00". SORT_NO 7 keeps no format.
    const std::vector<std::vector<std::optional<Cell>>> expected = {
        {text("コードNo"), text("業者名"), text("数量見積"), text("順"), text("見積日"), text("備考"), text("ID")},
        {text("001"), text("㈱髙橋工務店"), number(1234.5, "#,##0.00"), number(7), number(may9, "yyyy/mm/dd"),
         text("一行目"), text("0000000001")},
        {text("002"), text("say \"hi\", ok"), number(0.25, "0.00"), std::nullopt, std::nullopt, std::nullopt,
         text("0000000002")},
    };
    for (int row = 0; row < int(expected.size()); ++row)
        for (int c = 0; c < int(expected[row].size()); ++c)
            expectCell(sheet, row, c, expected[row][c]);
    // The count is 7 title cells, 7 in the first row and 4 in the second, where the nulls and the
    // 黑黑 value write none, giving 18.
    EXPECT_EQ(sheet.cells().size(), 18u);

    // Fitted to the longest text of each column: 12 half-width places for
    // the company name, 10 for a date, rather than one width for all.
    EXPECT_GE(sheet.columnWidth(1), 12);
    // The name is six full-width characters, width 12, plus one of margin.
    EXPECT_LT(sheet.columnWidth(1), 16);
    // The date text is 10 half-width characters plus one, wider than its three full-width title at
    // 6.
    EXPECT_GE(sheet.columnWidth(4), 10);
    EXPECT_LT(sheet.columnWidth(4), 14);
    // The 順 column's widest text is its title at 2, so it ends up narrower than the date column.
    EXPECT_LT(sheet.columnWidth(3), sheet.columnWidth(4));
}

TEST_F(ExcelExportTest, ClosedDatasetWritesNothingAndTooManyColumnsAreRefused)
{
    ClientDataset closed;
    // A closed dataset returns false before the columns are looked at.
    EXPECT_FALSE(EXCEL_EXPORT(path, closed, {column("GYOSYA_CD", "コード")}));

    // Copies of one column suffice, since only the column count is checked.
    const std::vector<GridColumn> fits(256, column("GYOSYA_CD", "コード"));
    EXPECT_EQ(excelExportRefusal(dataset, fits), QString());
    const std::vector<GridColumn> tooMany(257, column("GYOSYA_CD", "コード"));
    EXPECT_EQ(excelExportRefusal(dataset, tooMany), QStringLiteral("表示している列数が多すぎます。"));
    try {
        EXCEL_EXPORT(path, dataset, tooMany);
        ADD_FAILURE() << "exported 257 columns";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("表示している列数が多すぎます。"));
    }
    // The refusal comes before the workbook is created, so no file is left.
    EXPECT_FALSE(QFile::exists(path));
}

}  // namespace
}  // namespace molvik
