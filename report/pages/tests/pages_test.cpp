/*
 * Exercises page output three ways. Pages built by hand are written to PDF and read back for text,
 * page count and word positions, then drawn into a pixel buffer. A small template workbook written
 * with libxlsxwriter drives SheetReport through two pages, whose line positions, text colours and
 * fonts are checked before they go to PDF. Print jobs are captured by a submitter callback instead
 * of being sent, so their options can be inspected.
 */
#include "report/pages/print_job.h"
#include "report/pages/renderer.h"
#include "report/pages/sheet_report.h"

#include "common/error.h"
#include "testsupport/pdf_text.h"

#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <gtest/gtest.h>

namespace molvik::pages {
namespace {

using test::pdfPageCount;
using test::pdfText;
using test::pdfWords;

std::string str(const QString& s)
{
    return s.toStdString();
}

// Words that PDF writers are known to spoil: kanji that share glyphs with
// radicals, NEC and IBM extension characters, and one above U+FFFF.
const char* const kWords[] = {"見積書", "御見積金額", "株式会社髙橋建設", "㈱", "①", "Ⅰ", "工事", "数量",
                              "単価", "金額", "消費税", "合計", "𠮷野家"};

TEST(Pages, DirectlyBuiltPagesKeepTheirTextInThePdf)
{
    QTemporaryDir dir;
    Page first;
    double y = 60;
    for (const char* word : kWords) {
        TextBox box;
        box.box = QRectF(50, y, 300, 20);
        box.text = QString::fromUtf8(word);
        first.texts.push_back(box);
        // Each word gets a line along the bottom of its 20-point box, and the next word starts 24
        // points lower.
        first.lines.push_back({QPointF(50, y + 20), QPointF(350, y + 20), 0.5, LineStyle::Solid, kBlack});
        y += 24;
    }
    first.fills.push_back({QRectF(40, 40, 10, 10), 0xCCCCCC});
    Page second;
    // Swapping the A4 sides makes the second page landscape.
    second.size = QSizeF(kA4Height, kA4Width);
    TextBox bold;
    bold.box = QRectF(100, 100, 200, 30);
    bold.text = QStringLiteral("横向き");
    bold.font.bold = true;
    bold.horizontal = HAlign::Center;
    second.texts.push_back(bold);

    const QString pdf = dir.filePath(QStringLiteral("direct.pdf"));
    writePdf({first, second}, pdf, QStringLiteral("見積書"));
    ASSERT_EQ(pdfPageCount(pdf), 2);
    const QString text = pdfText(pdf);
    for (const char* word : kWords)
        EXPECT_TRUE(text.contains(QString::fromUtf8(word))) << word << "\n" << str(text);
    // The landscape page keeps its size; the centred word sits in its box.
    for (const test::PdfWord& w : pdfWords(pdf))
        if (w.text == QStringLiteral("横向き")) {
            EXPECT_EQ(w.page, 2);
            // The box spans 100 to 300, so a centred word's middle should land near 200.
            EXPECT_NEAR((w.xMin + w.xMax) / 2, 200, 1.0);
        }

    // Only pages 2 to 2: one page.
    const QString part = dir.filePath(QStringLiteral("part.pdf"));
    // Asking for pages 2 to 2 writes only the second page.
    writePdf({first, second}, part, QString(), 2, 2);
    EXPECT_EQ(pdfPageCount(part), 1);
    // Stopping leaves no file.
    const QString stopped = dir.filePath(QStringLiteral("stopped.pdf"));
    // The callback answers false, which stops the write with an Error; the next check expects the
    // file to be gone.
    EXPECT_THROW(writePdf({first, second}, stopped, QString(), 1, 0, [](int, int) { return false; }), Error);
    EXPECT_FALSE(QFile::exists(stopped));

    // The same page as pixels: ink where the first word is, white elsewhere.
    const double scale = 2;
    const int w = int(first.size.width() * scale), h = int(first.size.height() * scale);
    // Four bytes per pixel, rows w * 4 bytes apart, as the stride passed next says.
    std::vector<unsigned char> pixels(size_t(w) * size_t(h) * 4);
    drawPageInto(pixels.data(), w, h, w * 4, first, scale);
    // Counts pixels in a rectangle given in points whose first byte is below 128, scaling each
    // edge by 2 to reach pixels.
    const auto dark = [&](int x0, int y0, int x1, int y1) {
        int count = 0;
        for (int yy = int(y0 * scale); yy < int(y1 * scale); ++yy)
            for (int xx = int(x0 * scale); xx < int(x1 * scale); ++xx)
                count += pixels[size_t(yy) * size_t(w) * 4 + size_t(xx) * 4] < 128;
        return count;
    };
    // The rectangle covers the start of the first word's box at (50, 60).
    EXPECT_GT(dark(50, 60, 120, 80), 50);
    EXPECT_EQ(dark(400, 400, 500, 500), 0);
}

// A small template: a heading row with a marker, column titles, one styled
// detail row, a footer with page numbers.
QString writeTemplate(const QString& path)
{
    lxw_workbook* book = workbook_new(path.toUtf8().constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, "内訳");
    lxw_format* title = workbook_add_format(book);
    format_set_font_name(title, "ＭＳ 明朝");
    format_set_font_size(title, 14);
    format_set_bold(title);
    lxw_format* border = workbook_add_format(book);
    format_set_border(border, LXW_BORDER_THIN);
    format_set_font_name(border, "IPAexGothic");
    lxw_format* amount = workbook_add_format(book);
    format_set_border(amount, LXW_BORDER_THIN);
    format_set_num_format(amount, "#,##0;[Red]-#,##0");
    worksheet_set_column(sheet, 0, 0, 20, nullptr);
    worksheet_set_column(sheet, 1, 1, 12, nullptr);
    // The marker sits at (0, 0), the first cell of a merge over columns 0 and 1, which is where
    // findMarker is expected to report it.
    worksheet_merge_range(sheet, 0, 0, 0, 1, "**MIDASHI", title);
    worksheet_write_string(sheet, 1, 0, "名称", border);
    worksheet_write_string(sheet, 1, 1, "金額", border);
    worksheet_write_blank(sheet, 2, 0, border);
    worksheet_write_blank(sheet, 2, 1, amount);
    // A marker nobody fills, left for clearMarkers to empty.
    worksheet_write_string(sheet, 0, 3, "**UNUSED", nullptr);
    // Only the detail row is given 20 points; rows 0 and 1 keep the default height that the layout
    // check counts as 15.
    worksheet_set_row(sheet, 2, 20, nullptr);
    worksheet_set_footer(sheet, "&C- &P / &N -");
    worksheet_set_paper(sheet, 9);
    workbook_close(book);
    return path;
}

TEST(Pages, SheetReportPagesFollowTheTemplateSheet)
{
    QTemporaryDir dir;
    SheetReport report(writeTemplate(dir.filePath(QStringLiteral("t.xlsx"))));
    EXPECT_TRUE(report.hasSheet(QStringLiteral("内訳")));
    EXPECT_FALSE(report.hasSheet(QStringLiteral("表紙")));
    // The template has no sheet of that name, so no page is begun.
    EXPECT_THROW(report.beginPage(QStringLiteral("表紙")), Error);
    // Both pages start from the same sheet, each from a fresh copy, so the marker is found again
    // on the second pass.
    for (int page = 0; page < 2; ++page) {
        report.beginPage(QStringLiteral("内訳"));
        const CellPosition heading = report.findMarker(QStringLiteral("**MIDASHI"));
        ASSERT_EQ(heading, (CellPosition{0, 0}));
        report.writeText(heading.row, heading.column, QStringLiteral("株式会社髙橋建設 ページ%1").arg(page + 1));
        // Rows 3 to 11 copy row 2's height, formats and merges, giving ten detail rows in all; row
        // 11 then takes the discount.
        report.repeatRow(2, 11);
        report.writeText(2, 0, QStringLiteral("基礎工事"));
        report.writeNumber(2, 1, 1234567);
        report.writeText(11, 0, QStringLiteral("値引"));
        report.writeNumber(11, 1, -5000);
        report.setHorizontalAlignment(11, 0, HorizontalAlignment::Center);
        // Runs before endPage so the "**UNUSED" cell is emptied on this page.
        report.clearMarkers();
        report.endPage();
    }
    EXPECT_EQ(report.pageCount(), 2);
    const std::vector<Page> pages = report.pages(QStringLiteral("テスト"));
    ASSERT_EQ(pages.size(), 2u);
    // Ten detail rows of 20 points below the two heading rows, each with its borders.
    double lowest = 0;
    for (const Line& line : pages[0].lines)
        lowest = std::max(lowest, std::max(line.from.y(), line.to.y()));
    // 0.75 × 72 = 54 points above the first row, plus two 15-point heading rows and ten 20-point
    // rows: 54 + 30 + 200 = 284.
    EXPECT_NEAR(lowest, 0.75 * 72 + 15 + 15 + 10 * 20, 0.01);
    bool red = false;
    for (const TextBox& t : pages[0].texts) {
        if (t.text == QStringLiteral("-5,000"))
            red = t.font.color == 0xFF0000 && t.horizontal == HAlign::Right;
        EXPECT_NE(t.text, QStringLiteral("**UNUSED"));
        if (t.text.startsWith(QStringLiteral("株式会社"))) {
            // The heading's template font is expected to reach the page under this family name.
            EXPECT_EQ(str(t.font.family), "IPAexMincho");
        }
    }
    EXPECT_TRUE(red);

    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    writePdf(pages, pdf, QStringLiteral("テスト"));
    // pdftotext leaves out narrow spaces; compare without any.
    const QString text = pdfText(pdf).remove(u' ');
    // The footer "&C- &P / &N -" counts the report's two pages, and with spaces removed it reads
    // "-1/2-" and "-2/2-".
    for (const char* expected : {"株式会社髙橋建設ページ1", "株式会社髙橋建設ページ2", "1,234,567", "-5,000", "-1/2-",
                                 "-2/2-", "基礎工事"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << str(text);
    EXPECT_FALSE(text.contains(QStringLiteral("**")));
}

// A job carries the pages' paper and asks for no scaling, so that a queue
// set to Letter or to fit pages prints them as they are; a landscape page
// names its paper upright.
TEST(Pages, PrintJobsNameTheirPaperAndAskForNoScaling)
{
    struct Case {
        QSizeF size;
        const char* media;
    };
    // A landscape size maps to the same upright paper. Sizes are in points: for example, 283.46 ×
    // 425.2 is 100 × 150 mm at 72 points to 25.4 mm.
    const Case cases[] = {
        {{kA4Width, kA4Height}, "iso_a4_210x297mm"},     {{kA4Height, kA4Width}, "iso_a4_210x297mm"},
        {{728.5, 1031.8}, "jis_b4_257x364mm"},          {{1031.8, 728.5}, "jis_b4_257x364mm"},
        {{612, 792}, "na_letter_8.5x11in"},              {{841.89, 1190.55}, "iso_a3_297x420mm"},
        {{283.46, 425.2}, "Custom.100x150mm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.media);
        std::vector<Page> pages(3);
        for (Page& page : pages)
            page.size = c.size;
        PrintSubmission job;
        // The submitter keeps a copy of the job and answers 1 instead of sending it anywhere.
        printPages(pages, QStringLiteral("事務所"), QStringLiteral("見積書"), 2, 3, 1, {},
                   [&job](const PrintSubmission& submitted) {
                       job = submitted;
                       return 1;
                   });
        EXPECT_EQ(str(job.options.at(QStringLiteral("media"))), c.media);
        EXPECT_EQ(job.options.at(QStringLiteral("print-scaling")), QStringLiteral("none"));
        EXPECT_EQ(job.options.at(QStringLiteral("fit-to-page")), QStringLiteral("false"));
        // The 2 and 3 passed above come out as the page range "2-3".
        EXPECT_EQ(job.options.at(QStringLiteral("page-ranges")), QStringLiteral("2-3"));
    }
    // Nothing to print: no job.
    try {
        // With no pages the call must throw Error before submitting. The submitter throws a
        // different type, which this catch would not take, so calling it fails the test.
        printPages({}, QStringLiteral("事務所"), QStringLiteral("見積書"), 1, 0, 1, {},
                   [](const PrintSubmission&) -> int { throw std::logic_error("submitted"); });
        ADD_FAILURE() << "printed nothing";
    } catch (const Error& e) {
        EXPECT_EQ(e.code(), kNothingToPrint);
        EXPECT_EQ(e.message(), QStringLiteral("印刷するデータがありません。"));
    }
}

}  // namespace
}  // namespace molvik::pages
