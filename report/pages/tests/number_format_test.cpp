/*
 * Checks that formatNumber and formatText turn a value and a spreadsheet number-format code into
 * the shown text and colour. Each case pairs a value, a code and the text and colour the code
 * should give. The second test writes the same cases into a workbook with libxlsxwriter, one row
 * per case, has LibreOffice convert it to CSV, and compares each CSV line with our own text for
 * that case. Both tests walk the number cases first and the text cases after, so row order must
 * match in every loop.
 */
#include "report/pages/number_format.h"

#include "testsupport/libre_office.h"

#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <gtest/gtest.h>

namespace molvik::pages {
namespace {

std::string str(const QString& s)
{
    return s.toStdString();
}

// A case's value, code, expected text and expected colour; colour stays empty unless a section of
// the code names one.
struct Case {
    double value;
    const char* code;
    const char* shown;
    // Only cases falling into a coloured section set this, so a red code shown on a positive value
    // still expects no colour.
    std::optional<Rgb> color = std::nullopt;
};

// The formats of the default templates and formats, and the edges of each
// part of the code.
const Case kNumberCases[] = {
    {1234567, "#,##0", "1,234,567"},
    {0, "#,##0", "0"},
    {-1234.5, "#,##0", "-1,235"},
    {999.5, "#,##0", "1,000"},
    {1234567, "\"¥\"#,##0", "¥1,234,567"},
    {1234567, "\"¥\"#,##0\"-\"", "¥1,234,567-"},
    {-500, "#,##0;[Red]-#,##0", "-500", 0xFF0000},
    {500, "#,##0;[Red]-#,##0", "500"},
    {-2.5, "#,##0.####\" \";[赤]-#,##0.####\" \"", "-2.5 ", 0xFF0000},
    {2.25, "#,##0.####\" \";[赤]-#,##0.####\" \"", "2.25 "},
    {3, "#,##0.##;[Red]-#,##0.##", "3"},
    {1234.5, "#,###.##", "1,234.5"},
    {0.5, "#,###.##", ".5"},
    {2.5, "#,##0.????\" \"", "2.5    "},
    {12, "#,##0.??\" \"", "12.   "},
    {0.125, "0.00", "0.13"},
    {-0.125, "0.00", "-0.13"},
    {1.005, "0.00", "1.01"},
    {0.256, "0.0%", "25.6%"},
    {1234567, "#,##0,", "1,235"},
    {7, "000", "007"},
    {5, "0_);(0)", "5 "},
    {-5, "0_);(0)", "(5)"},
    {0, "0;-0;\"ゼロ\"", "ゼロ"},
    {42, "\"No. \"0", "No. 42"},
    {46371, "yyyy\"年\"m\"月\"d\"日\"", "2026年12月15日"},
    {46371, "yyyy/mm/dd", "2026/12/15"},
    {46371, "m/d", "12/15"},
    {46371.5, "yyyy/m/d h:mm", "2026/12/15 12:00"},
    {46371, "[$-411]ggge\"年\"m\"月\"d\"日\"", "令和8年12月15日"},
    {46371, "[$-411]m\"月\"d\"日\"(aaa)", "12月15日(火)"},
    {1234567.89, "General", "1234567.89"},
    {0.1, "General", "0.1"},
    {-3, "", "-3"},
};

// The value field is unused here: each code formats the text "00123". A code with no text section,
// such as "#,##0", leaves the text as it is, and the fourth section of "0;0;0;..." is the one
// applied to text.
const Case kTextCases[] = {
    {0, "\"No. \"@", "No. 00123"},
    {0, "@", "00123"},
    {0, "\"ご担当：\"@\" 様\"", "ご担当：00123 様"},
    {0, "#,##0", "00123"},
    {0, "0;0;0;\"[\"@\"]\"", "[00123]"},
};

TEST(NumberFormat, ShowsValuesAsTheSpreadsheetDoes)
{
    for (const Case& c : kNumberCases) {
        SCOPED_TRACE(std::string(c.code) + " " + std::to_string(c.value));
        const FormattedValue shown = formatNumber(c.value, QString::fromUtf8(c.code));
        EXPECT_EQ(str(shown.text), c.shown);
        // Compared as optionals, so an unexpected colour on a case that expects none fails too.
        EXPECT_EQ(shown.color, c.color);
    }
    for (const Case& c : kTextCases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(str(formatText(QStringLiteral("00123"), QString::fromUtf8(c.code)).text), c.shown);
    }
}

// LibreOffice shows each value under each format as we do: a workbook of
// the cases converted to CSV "as shown" (its CSV drops trailing blanks).
TEST(NumberFormat, AgreesWithLibreOffice)
{
    if (!test::libreOfficeInstalled())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("formats.xlsx"));
    lxw_workbook* book = workbook_new(path.toUtf8().constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    int row = 0;
    for (const Case& c : kNumberCases) {
        lxw_format* format = workbook_add_format(book);
        // An empty code sets no format, leaving the cell at the default that the "" case expects
        // to show "-3".
        if (*c.code)
            format_set_num_format(format, c.code);
        // Each case takes the next row of column 0, which is the line the CSV gives back for it.
        worksheet_write_number(sheet, lxw_row_t(row++), 0, c.value, format);
    }
    for (const Case& c : kTextCases) {
        lxw_format* format = workbook_add_format(book);
        format_set_num_format(format, c.code);
        worksheet_write_string(sheet, lxw_row_t(row++), 0, "00123", format);
    }
    // The file exists only once the workbook is closed, so conversion must wait for this to
    // succeed.
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
    ASSERT_TRUE(test::convertWithLibreOffice({path}, QStringLiteral("csv:Text - txt - csv (StarCalc):9,34,76,1,,1041,false,false,true"),
                                             dir.path()));
    // The converter names its output after the workbook and writes it into the same directory.
    QFile csv(dir.filePath(QStringLiteral("formats.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(csv.readAll()).split(u'\n');
    // Brings both sides to one shape: drops carriage returns and trailing blanks, then unquotes a
    // quoted field and undoes doubled quotes. For example, "2.5    " becomes "2.5", and the CSV's
    // "\"1,234,567\"" becomes 1,234,567.
    const auto field = [](QString line) {
        line.remove(u'\r');
        while (line.endsWith(u' '))
            line.chop(1);
        // The size check keeps a lone quote character from being taken as an empty quoted field.
        if (line.startsWith(u'"') && line.endsWith(u'"') && line.size() >= 2)
            line = line.mid(1, line.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
        return line;
    };
    row = 0;
    for (const Case& c : kNumberCases) {
        SCOPED_TRACE(std::string(c.code) + " " + std::to_string(c.value));
        // QStringList::value gives an empty string past the end, so a short CSV shows up as
        // mismatches rather than an out-of-range read.
        EXPECT_EQ(str(field(lines.value(row++))), str(field(formatNumber(c.value, QString::fromUtf8(c.code)).text)));
    }
    for (const Case& c : kTextCases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(str(field(lines.value(row++))),
                  str(field(formatText(QStringLiteral("00123"), QString::fromUtf8(c.code)).text)));
    }
}

}  // namespace
}  // namespace molvik::pages
