/*
 * Builds the workbook every test starts from, first with libxlsxwriter and then by editing the
 * saved zip with libzip to add what libxlsxwriter does not write. writeEstimateTemplate places its
 * cells with the estimate_template constants, so tests can name cells by role rather than by
 * number. addCalculationChain and replaceCoverCells each reopen a saved file, read parts as text
 * through readZipEntry, splice XML in by plain string search, and write the parts back through
 * replaceZipEntry. Both therefore run only after writeEstimateTemplate has written the file.
 * Failures are reported as gtest assertions, which return from the helper that hit them instead of
 * throwing.
 */
#include "report/xlsx/tests/template_builder.h"

#include <QFile>

#include <xlsxwriter.h>
#include <zip.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace molvik::test {

namespace {

// A 4 x 4 red picture.
const unsigned char picture[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x04, 0x00, 0x00, 0x00, 0x04, 0x08, 0x02, 0x00, 0x00, 0x00, 0x26, 0x93, 0x09, 0x29, 0x00, 0x00, 0x00, 0x10, 0x49,
    0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x47, 0x0c, 0xc4, 0x71, 0x00, 0xae, 0x93, 0x0f, 0xf1,
    0xd0, 0x5f, 0x23, 0x9e, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// Sizes the buffer from zip_stat and fills it with a single read. A missing entry yields an empty
// string, so the caller's later rfind or find finds nothing.
std::string readZipEntry(zip_t* archive, const char* name)
{
    zip_stat_t stat;
    if (zip_stat(archive, name, 0, &stat) != 0)
        return {};
    std::string data(stat.size, '\0');
    zip_file_t* file = zip_fopen(archive, name, 0);
    zip_fread(file, data.data(), stat.size);
    zip_fclose(file);
    return data;
}

// ZIP_FL_OVERWRITE replaces an entry of that name, or adds one when none exists, as for the
// calculation chain part.
void replaceZipEntry(zip_t* archive, const char* name, const std::string& data)
{
    // libzip copies the bytes only at zip_close, so they must stay alive until then.
    char* copy = static_cast<char*>(std::malloc(data.size()));
    std::memcpy(copy, data.data(), data.size());
    // The final 1 hands the malloc'd copy to libzip, which frees it with the source, so this
    // function never frees it.
    zip_source_t* source = zip_source_buffer(archive, copy, data.size(), 1);
    ASSERT_GE(zip_file_add(archive, name, source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8), 0);
}

}  // namespace

// Rows and columns are zero-based here, while the formula texts use Excel's one-based A1 names.
// detailRow 3 is therefore row 4, and amountColumn 7 is column H.
void writeEstimateTemplate(const QString& path)
{
    using namespace estimate_template;
    // QFile::encodeName turns the Japanese path into the local 8-bit file name that
    // libxlsxwriter's C API expects.
    lxw_workbook* workbook = workbook_new(QFile::encodeName(path).constData());
    ASSERT_NE(workbook, nullptr);
    // The order of these two calls fixes coverSheet at index 0 and detailSheet at index 1.
    lxw_worksheet* cover = workbook_add_worksheet(workbook, "表紙");
    lxw_worksheet* detail = workbook_add_worksheet(workbook, "内訳");

    lxw_format* title = workbook_add_format(workbook);
    format_set_bold(title);
    format_set_font_size(title, 16);
    lxw_format* heading = workbook_add_format(workbook);
    format_set_bold(heading);
    format_set_align(heading, LXW_ALIGN_CENTER);
    format_set_bottom(heading, LXW_BORDER_THIN);
    lxw_format* text = workbook_add_format(workbook);
    format_set_font_name(text, "IPAexGothic");
    // The price and amount columns both use this one format object, and the format-change test
    // asserts that they start out sharing a style.
    lxw_format* amount = workbook_add_format(workbook);
    format_set_num_format(amount, amountFormat);
    format_set_font_name(amount, "IPAexGothic");
    lxw_format* quantity = workbook_add_format(workbook);
    format_set_num_format(quantity, "#,##0.0#");
    lxw_format* warning = workbook_add_format(workbook);
    format_set_font_color(warning, LXW_COLOR_RED);

    worksheet_write_string(cover, 0, 0, "御見積書", title);
    worksheet_write_string(cover, 2, 1, "**KOKYAKU", text);
    // A merged B5:E5 marker; findMarker is expected to report its first cell, {4, 1}.
    worksheet_merge_range(cover, 4, 1, 4, 4, "**KOJI_NAME", text);
    worksheet_write_string(cover, 6, 1, "**M_KEI", amount);
    // Contains "**KOJI" only as part of longer text, so a whole-text marker search for "**KOJI"
    // must not stop here.
    worksheet_write_string(cover, 8, 1, "見積**KOJI_NAME", text);
    // Cover H10 (row 9, column 7) points at detail H13, which is totalRow 12 plus one. The cached
    // result is 0.
    worksheet_write_formula_num(cover, coverLinkRow, amountColumn, "='内訳'!H13", amount, 0);
    // A1:H30 on the cover.
    worksheet_print_area(cover, 0, 0, 29, 7);

    worksheet_write_string(detail, 0, 0, "**MIDASHI", title);
    lxw_image_options placement = {};
    placement.x_scale = 8;
    placement.y_scale = 8;
    // Anchoring the picture at G1 gives the detail sheet a drawing part and an image part, which
    // the sheet-copy test follows through the relationships.
    worksheet_insert_image_buffer_opt(detail, 0, 6, picture, sizeof picture, &placement);
    // Column D has an empty heading because the detail row merges C:D.
    const char* titles[] = {"キー", "No", "項目", "", "数量", "単位", "単価", "金額"};
    for (int column = 0; column < 8; ++column)
        worksheet_write_string(detail, 2, static_cast<lxw_col_t>(column), titles[column], heading);
    // The height of 20 is what the row-copy test expects to find as ht="20" on every copied row.
    worksheet_set_row(detail, detailRow, 20, nullptr);
    worksheet_write_blank(detail, detailRow, 0, text);
    worksheet_merge_range(detail, detailRow, 2, detailRow, 3, "", text);
    worksheet_write_blank(detail, detailRow, 4, quantity);
    worksheet_write_blank(detail, detailRow, 5, text);
    worksheet_write_blank(detail, detailRow, priceColumn, amount);
    worksheet_write_blank(detail, detailRow, amountColumn, amount);
    worksheet_merge_range(detail, totalRow, 2, totalRow, 5, "合計欄", heading);
    // Sums H4:H12, the nine one-based rows from detailRow + 1 up to the row above the total. Row
    // deletions are expected to shrink this range.
    worksheet_write_formula_num(detail, totalRow, amountColumn, "=SUM(H4:H12)", amount, 0);
    // Rows 0..39 and columns 0..7 give A1:H40, which the tests read back as $A$1:$H$40.
    worksheet_print_area(detail, 0, 0, 39, 7);
    // Repeating rows 0..2 becomes the print titles $1:$3.
    worksheet_repeat_rows(detail, 0, 2);
    lxw_conditional_format large = {};
    large.type = LXW_CONDITIONAL_TYPE_CELL;
    large.criteria = LXW_CONDITIONAL_CRITERIA_GREATER_THAN;
    large.value = 100000;
    large.format = warning;
    // Covers H4:H12, from detailRow to totalRow - 1. After the row test deletes three rows it is
    // expected to read H4:H9.
    worksheet_conditional_format_range(detail, detailRow, amountColumn, totalRow - 1, amountColumn, &large);

    // workbook_close writes the file to disk. The file does not exist until it returns
    // LXW_NO_ERROR.
    ASSERT_EQ(workbook_close(workbook), LXW_NO_ERROR);
}

// Inserts text before the last closing tag that rfind finds. If a tag is missing, rfind gives npos
// and std::string::insert throws std::out_of_range.
void addCalculationChain(const QString& path)
{
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), 0, &error);
    ASSERT_NE(archive, nullptr);
    std::string types = readZipEntry(archive, "[Content_Types].xml");
    std::string links = readZipEntry(archive, "xl/_rels/workbook.xml.rels");
    types.insert(types.rfind("</Types>"),
                 "<Override PartName=\"/xl/calcChain.xml\" "
                 "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml\"/>");
    // rId99 must differ from every Id already in the workbook relationships, or two relationships
    // would share an Id.
    links.insert(links.rfind("</Relationships>"),
                 "<Relationship Id=\"rId99\" "
                 "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain\" "
                 "Target=\"calcChain.xml\"/>");
    replaceZipEntry(archive, "[Content_Types].xml", types);
    replaceZipEntry(archive, "xl/_rels/workbook.xml.rels", links);
    // Lists the template's two formula cells: H10 in sheet 1 (the cover link) and H13 in sheet 2
    // (the total).
    replaceZipEntry(archive, "xl/calcChain.xml",
                    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                    "<calcChain xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                    "<c r=\"H10\" i=\"1\"/><c r=\"H13\" i=\"2\"/></calcChain>");
    ASSERT_EQ(zip_close(archive), 0);
}

// xl/worksheets/sheet1.xml is the first worksheet that libxlsxwriter wrote, which is the cover.
void replaceCoverCells(const QString& path, const std::string& sheetData)
{
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), 0, &error);
    ASSERT_NE(archive, nullptr);
    std::string sheet = readZipEntry(archive, "xl/worksheets/sheet1.xml");
    const size_t begin = sheet.find("<sheetData");
    const size_t end = sheet.find("</sheetData>");
    ASSERT_NE(begin, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    // 12 is the length of "</sheetData>", so the replacement runs from "<sheetData" through the
    // end of its closing tag. A self-closing <sheetData/> has no closing tag and fails the
    // assertion above.
    sheet.replace(begin, end + 12 - begin, sheetData);
    // The merged marker cell of the template is gone with its cells.
    const size_t merges = sheet.find("<mergeCells");
    if (merges != std::string::npos)
        sheet.erase(merges, sheet.find("</mergeCells>") + 13 - merges);
    replaceZipEntry(archive, "xl/worksheets/sheet1.xml", sheet);
    ASSERT_EQ(zip_close(archive), 0);
}

}  // namespace molvik::test
