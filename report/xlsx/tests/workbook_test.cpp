/*
 * Drives Workbook end to end against the template, which each test rebuilds in a fresh temporary
 * directory in SetUp. A test opens the template with an output path, edits it, closes it, and then
 * checks the result in two ways. SavedPackage reads the saved parts to check structure and to list
 * anything Excel would repair. A second Workbook reopens the saved file as its template, with a
 * new output path, to check what the program reads back. Cells are addressed through the
 * estimate_template constants, so the expectations below are traced from the template's layout.
 * The LibreOffice test skips itself when soffice cannot be found on PATH.
 */
#include "report/xlsx/workbook.h"

#include "common/error.h"
#include "report/xlsx/tests/saved_package.h"
#include "report/xlsx/tests/template_builder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace molvik {
namespace {

using namespace test::estimate_template;

// QString::toStdString gives UTF-8, so results compare directly with the UTF-8 literals in this
// file and gtest prints them readably on failure.
std::string str(const QString& text)
{
    return text.toStdString();
}

class XlsxWorkbook : public ::testing::Test {
protected:
    // The builder's ASSERTs return only from the builder. ASSERT_NO_FATAL_FAILURE carries such a
    // failure up so the test stops before using a half-written template.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_NO_FATAL_FAILURE(test::writeEstimateTemplate(templatePath()));
    }

    // The non-ASCII file name makes every open in these tests go through a Japanese path.
    QString templatePath() const { return dir_.filePath(QStringLiteral("見積テンプレート.xlsx")); }
    QString path(const QString& name) const { return dir_.filePath(name); }

    // Reports each problem as a separate non-fatal failure, so one run lists all of them. An empty
    // problem list adds nothing.
    static void expectWellFormed(const QString& path)
    {
        for (const std::string& problem : test::SavedPackage(path).problems())
            ADD_FAILURE() << problem;
    }

    // Returns the ref of each mergeCell in document order. A sheet with no mergeCells element
    // gives an empty vector, because pugixml's child returns a null node that has no children.
    static std::vector<std::string> mergedRanges(const test::SavedPackage& package, const std::string& sheet)
    {
        pugi::xml_document document;
        package.parse(document, package.sheetPart(sheet));
        std::vector<std::string> ranges;
        for (const pugi::xml_node merge : document.document_element().child("mergeCells").children("mergeCell"))
            ranges.push_back(merge.attribute("ref").value());
        return ranges;
    }

    QTemporaryDir dir_;
};

TEST_F(XlsxWorkbook, CopiesAJapaneseSheetWithItsPictureAndPrintSettings)
{
    const QString output = path(QStringLiteral("見積書.xlsx"));
    Workbook book;
    book.open(templatePath(), output);
    ASSERT_EQ(book.sheetIndex(QStringLiteral("内訳")), detailSheet);
    // The index returned is the new sheet's position: 2 here. The copy without a name gets the
    // default "内訳 (2)" at position 3.
    EXPECT_EQ(book.copySheet(detailSheet, book.sheetCount(), QStringLiteral("基礎工事 第1章")), 2);
    EXPECT_EQ(book.copySheet(detailSheet, book.sheetCount()), 3);
    EXPECT_EQ(str(book.sheetName(3)), "内訳 (2)");
    book.selectSheet(2);
    book.writeText(0, 0, QStringLiteral("基礎工事"));
    // As the estimate writer does: the template sheet goes at the end.
    book.deleteSheet(detailSheet);
    book.close();

    expectWellFormed(output);
    const test::SavedPackage package(output);
    std::vector<std::string> drawings;
    for (const char* sheet : {"基礎工事 第1章", "内訳 (2)"}) {
        SCOPED_TRACE(sheet);
        const std::vector<std::string> drawing = package.linked(package.sheetPart(sheet), "drawing");
        ASSERT_EQ(drawing.size(), 1u);
        const std::vector<std::string> images = package.linked(drawing.front(), "image");
        ASSERT_EQ(images.size(), 1u);
        EXPECT_TRUE(package.has(images.front()));
        drawings.push_back(drawing.front());
    }
    // Each copy must own its own drawing part rather than share the template's.
    EXPECT_NE(drawings[0], drawings[1]);

    const std::vector<test::SavedPackage::DefinedName> names = package.definedNames();
    // The localSheetId values are the positions after the deletion, and each copy carries its own
    // print area and print titles under its own quoted name.
    for (const test::SavedPackage::DefinedName& expected : std::vector<test::SavedPackage::DefinedName>{
             {"_xlnm.Print_Area", 1, "'基礎工事 第1章'!$A$1:$H$40"},
             {"_xlnm.Print_Titles", 1, "'基礎工事 第1章'!$1:$3"},
             {"_xlnm.Print_Area", 2, "'内訳 (2)'!$A$1:$H$40"},
             {"_xlnm.Print_Titles", 2, "'内訳 (2)'!$1:$3"}}) {
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected.name << " " << expected.text;
    }

    Workbook reopened;
    reopened.open(output, path(QStringLiteral("再保存.xlsx")));
    ASSERT_EQ(reopened.sheetCount(), 3);
    EXPECT_EQ(str(reopened.sheetName(0)), "表紙");
    EXPECT_EQ(str(reopened.sheetName(1)), "基礎工事 第1章");
    EXPECT_EQ(str(reopened.sheetName(2)), "内訳 (2)");
    EXPECT_EQ(str(reopened.formula(coverLinkRow, amountColumn)), "#REF!");  // it pointed at the deleted sheet
    reopened.selectSheet(1);
    EXPECT_EQ(str(reopened.readText(0, 0)), "基礎工事");
    EXPECT_EQ(str(reopened.readText(totalRow, 2)), "合計欄");
    reopened.selectSheet(2);
    // The copy made without a name keeps the template's marker text in A1.
    EXPECT_EQ(reopened.findMarker(QStringLiteral("**MIDASHI")), (CellPosition{0, 0}));
}

TEST_F(XlsxWorkbook, CopiedAndDeletedRowsMoveEverythingBelowThem)
{
    const QString output = path(QStringLiteral("行.xlsx"));
    Workbook book;
    book.open(templatePath(), output);
    book.selectSheet(detailSheet);
    // The copies land on the empty rows 4 to 8 (one-based) and insert nothing, so the total stays
    // at row 12 until the deletions.
    for (int line = 1; line <= 5; ++line)
        book.copyRow(detailRow, detailRow + line);
    for (int line = 0; line <= 5; ++line) {
        book.writeText(detailRow + line, 2, QStringLiteral("項目%1").arg(line + 1));
        book.writeNumber(detailRow + line, amountColumn, 100.0 * (line + 1));
    }
    book.deleteRow(detailRow + 2);  // the third line
    // Zero-based rows 9 and 10 are now empty and sit just above the total at row 11. Removing them
    // puts the total at 12 - 1 - 2 = 9, which is why total is totalRow - 3.
    book.deleteRow(9, 2);           // two empty rows above the total
    book.close();

    expectWellFormed(output);
    const int total = totalRow - 3;
    Workbook reopened;
    reopened.open(output, path(QStringLiteral("再保存.xlsx")));
    reopened.selectSheet(detailSheet);
    const double amounts[] = {100, 200, 400, 500, 600};
    const char* items[] = {"項目1", "項目2", "項目4", "項目5", "項目6"};
    for (int line = 0; line < 5; ++line) {
        EXPECT_EQ(reopened.readNumber(detailRow + line, amountColumn), amounts[line]);
        EXPECT_EQ(str(reopened.readText(detailRow + line, 2)), items[line]);
        EXPECT_EQ(str(reopened.numberFormat(detailRow + line, amountColumn)), amountFormat);
    }
    EXPECT_EQ(str(reopened.readText(total, 2)), "合計欄");
    // H4:H11 after the first deletion, then H4:H9 after the two rows inside the range were
    // removed.
    EXPECT_EQ(str(reopened.formula(total, amountColumn)), "SUM(H4:H9)");
    reopened.selectSheet(coverSheet);
    // The cover link followed the total from H13 to H12 and then to H10.
    EXPECT_EQ(str(reopened.formula(coverLinkRow, amountColumn)), "'内訳'!H10");

    const test::SavedPackage package(output);
    // Five remaining detail lines keep their C:D merges on rows 4 to 8, and the total's C:F merge
    // moved from row 13 to row 10.
    EXPECT_EQ(mergedRanges(package, "内訳"), (std::vector<std::string>{"C4:D4", "C5:D5", "C6:D6", "C7:D7", "C8:D8", "C10:F10"}));
    pugi::xml_document sheet;
    package.parse(sheet, package.sheetPart("内訳"));
    // One-based rows 5 to 8 are the surviving copies, and each must carry the template row's
    // height.
    for (int row = detailRow + 1; row < detailRow + 5; ++row) {
        const pugi::xml_node node = sheet.select_node(("//row[@r='" + std::to_string(row + 1) + "']").c_str()).node();
        EXPECT_EQ(std::string(node.attribute("ht").value()), "20") << "row " << row + 1;
    }
    EXPECT_EQ(std::string(sheet.document_element().child("conditionalFormatting").attribute("sqref").value()), "H4:H9");
    bool printArea = false;
    for (const test::SavedPackage::DefinedName& name : package.definedNames()) {
        // Only names scoped to the detail sheet matter here. Besides the print area, the other
        // such name is expected to be the print titles, which stay $1:$3.
        if (name.localSheetId != detailSheet)
            continue;
        if (name.name == "_xlnm.Print_Area") {
            // The print area lost the three deleted rows: A1:H40 became A1:H37.
            EXPECT_EQ(name.text, "'内訳'!$A$1:$H$37");
            printArea = true;
        } else {
            EXPECT_TRUE(name.text.ends_with("!$1:$3")) << name.text;
        }
    }
    EXPECT_TRUE(printArea);
}

TEST_F(XlsxWorkbook, FindsMarkersByTheirWholeText)
{
    Workbook book;
    book.open(templatePath(), path(QStringLiteral("marker.xlsx")));
    const struct {
        const char* marker;
        CellPosition expected;
    } cases[] = {
        {"**KOKYAKU", {2, 1}},
        {"**KOJI_NAME", {4, 1}},  // the first cell of a merged range
        {"**M_KEI", {6, 1}},
        {"**KOJI", {-1, -1}},     // only part of a cell's text
        {"**MIDASHI", {-1, -1}},  // on another sheet
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.marker);
        EXPECT_EQ(book.findMarker(QString::fromUtf8(c.marker)), c.expected);
    }
    book.selectSheet(detailSheet);
    // markerCell is the throwing form of findMarker. The message names both the selected sheet and
    // the missing marker.
    EXPECT_EQ(book.markerCell(QStringLiteral("**MIDASHI")), (CellPosition{0, 0}));
    try {
        book.markerCell(QStringLiteral("**TOUROKU_NO"));
        FAIL() << "a missing marker was found";
    } catch (const Error& error) {
        EXPECT_EQ(str(error.message()), "シート「内訳」にマーカー「**TOUROKU_NO」が見つかりません。");
    }
}

TEST_F(XlsxWorkbook, AFormatChangeOnOneCellLeavesItsNeighboursAlone)
{
    struct Change {
        const char* label;
        std::function<void(Workbook&, int row, int column)> apply;
        std::function<bool(const CellStyle&)> made;
    };
    // Each entry pairs a change with a predicate that recognises it in the read-back style.
    const Change changes[] = {
        {"link colour", [](Workbook& b, int r, int c) { b.setFontColor(r, c, 12); }, [](const CellStyle& s) { return s.fontColor == 12; }},
        {"colour 0 is black", [](Workbook& b, int r, int c) { b.setFontColor(r, c, 0); }, [](const CellStyle& s) { return s.fontColor == 8; }},
        {"font", [](Workbook& b, int r, int c) { b.setFontName(r, c, QStringLiteral("IPAexMincho")); },
         [](const CellStyle& s) { return s.fontName == QStringLiteral("IPAexMincho"); }},
        {"bold italic", [](Workbook& b, int r, int c) { b.setFontStyle(r, c, FontBold | FontItalic); },
         [](const CellStyle& s) { return s.fontStyle == (FontBold | FontItalic); }},
        {"underline", [](Workbook& b, int r, int c) { b.setUnderline(r, c, true); }, [](const CellStyle& s) { return s.underline; }},
        {"centred", [](Workbook& b, int r, int c) { b.setHorizontalAlignment(r, c, HorizontalAlignment::Center); },
         [](const CellStyle& s) { return s.horizontalAlignment == HorizontalAlignment::Center; }},
        {"number format", [](Workbook& b, int r, int c) { b.setNumberFormat(r, c, QStringLiteral("#,##0.00_ ")); },
         [](const CellStyle& s) { return s.numberFormat == QStringLiteral("#,##0.00_ "); }},
        {"bottom border", [](Workbook& b, int r, int c) { b.setBottomBorder(r, c, c, BorderLine::Double); },
         [](const CellStyle& s) { return s.bottomBorder == BorderLine::Double; }},
    };
    int run = 0;
    for (const Change& change : changes) {
        SCOPED_TRACE(change.label);
        // Each change gets its own output file, so one change cannot leak into the next.
        const QString output = path(QStringLiteral("書式%1.xlsx").arg(++run));
        Workbook book;
        book.open(templatePath(), output);
        book.selectSheet(detailSheet);
        const CellStyle original = book.cellStyle(detailRow, amountColumn);
        // G4 and H4 start from one shared format. Changing G4 must therefore split it and leave H4
        // as it was.
        ASSERT_EQ(book.cellStyle(detailRow, priceColumn), original);  // the two share one format
        change.apply(book, detailRow, priceColumn);
        // The same change elsewhere reuses the new format instead of adding another.
        book.selectSheet(coverSheet);
        // Cover B7 (row 6, column 1, the "**M_KEI" cell) also starts with the amount format. After
        // the same change it must end up with G4's style index, which the last check compares.
        change.apply(book, 6, 1);
        book.close();

        expectWellFormed(output);
        Workbook reopened;
        reopened.open(output, path(QStringLiteral("再保存.xlsx")));
        reopened.selectSheet(detailSheet);
        EXPECT_EQ(reopened.cellStyle(detailRow, amountColumn), original);
        const CellStyle changed = reopened.cellStyle(detailRow, priceColumn);
        EXPECT_TRUE(change.made(changed));
        // Every change except the number-format one keeps the template's amount format.
        EXPECT_EQ(str(changed.numberFormat), std::string(change.label) == "number format" ? "#,##0.00_ " : amountFormat);

        const test::SavedPackage package(output);
        pugi::xml_document cover;
        pugi::xml_document detail;
        package.parse(cover, package.sheetPart("表紙"));
        package.parse(detail, package.sheetPart("内訳"));
        EXPECT_STREQ(cover.select_node("//c[@r='B7']").node().attribute("s").value(),
                     detail.select_node("//c[@r='G4']").node().attribute("s").value());
    }
}

TEST_F(XlsxWorkbook, FormulasKeepTheirCachedValuesUntilReplacedByThem)
{
    // The template gets a calculation chain so the test can check that the output drops it;
    // SavedPackage's problems cover that.
    ASSERT_NO_FATAL_FAILURE(test::addCalculationChain(templatePath()));
    const QString output = path(QStringLiteral("計算式.xlsx"));
    Workbook book;
    book.open(templatePath(), output);
    book.selectSheet(detailSheet);
    book.writeNumber(detailRow, 4, 2.5);
    book.writeNumber(detailRow, priceColumn, 1200);
    book.writeFormula(detailRow, amountColumn, QStringLiteral("ROUND(E4*G4,0)"), 3000);
    // An empty cached value must read back as empty text while the formula is kept.
    book.writeFormula(detailRow + 1, priceColumn, QStringLiteral("IF(AND(E5<>0,E5<>1),ROUND(H5/E5,0),\"\")"), QString());
    book.selectSheet(coverSheet);
    book.writeFormula(6, 1, QStringLiteral("'内訳'!H4"), 3000);
    // Before saving, readNumber already returns the cached value passed to writeFormula.
    EXPECT_EQ(book.readNumber(6, 1), 3000);
    book.close();

    expectWellFormed(output);  // includes: no calculation chain
    const test::SavedPackage package(output);
    pugi::xml_document workbookPart;
    package.parse(workbookPart, "xl/workbook.xml");
    // With the chain gone, fullCalcOnLoad makes the spreadsheet application recalculate every
    // formula when the file is opened.
    EXPECT_TRUE(workbookPart.document_element().child("calcPr").attribute("fullCalcOnLoad").as_bool());

    const QString values = path(QStringLiteral("値.xlsx"));
    Workbook reopened;
    reopened.open(output, values);
    EXPECT_EQ(str(reopened.formula(6, 1)), "'内訳'!H4");
    EXPECT_EQ(reopened.readNumber(6, 1), 3000);
    reopened.selectSheet(detailSheet);
    EXPECT_EQ(str(reopened.formula(detailRow, amountColumn)), "ROUND(E4*G4,0)");
    EXPECT_EQ(reopened.readNumber(detailRow, amountColumn), 3000);
    EXPECT_EQ(str(reopened.readText(detailRow + 1, priceColumn)), "");
    EXPECT_FALSE(reopened.formula(detailRow + 1, priceColumn).isEmpty());

    // Acts on the selected detail sheet only. Each formula becomes its cached value and keeps its
    // number format, and the cover's formula stays, as the last check confirms.
    reopened.replaceFormulasByValues();
    EXPECT_TRUE(reopened.formula(detailRow, amountColumn).isEmpty());
    EXPECT_EQ(reopened.readNumber(detailRow, amountColumn), 3000);
    EXPECT_TRUE(reopened.formula(detailRow + 1, priceColumn).isEmpty());
    EXPECT_EQ(str(reopened.readText(detailRow + 1, priceColumn)), "");
    EXPECT_EQ(str(reopened.numberFormat(detailRow, amountColumn)), amountFormat);
    reopened.close();

    expectWellFormed(values);
    const test::SavedPackage converted(values);
    pugi::xml_document detail;
    pugi::xml_document cover;
    converted.parse(detail, converted.sheetPart("内訳"));
    converted.parse(cover, converted.sheetPart("表紙"));
    EXPECT_FALSE(detail.select_node("//f"));
    EXPECT_TRUE(cover.select_node("//f"));  // other sheets keep theirs
}

TEST_F(XlsxWorkbook, ReadsSharedFormulasInlineStringsAndPhoneticGuidesAsExcelWritesThem)
{
    // B1 is the master of a shared formula over B1:B3, and B2 and B3 only refer to it by si. B4 is
    // rich inline text with a phonetic guide.
    ASSERT_NO_FATAL_FAILURE(test::replaceCoverCells(templatePath(),
        "<sheetData>"
        "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><f t=\"shared\" ref=\"B1:B3\" si=\"0\">A1*2+$A$1</f><v>3</v></c></row>"
        "<row r=\"2\"><c r=\"A2\"><v>2</v></c><c r=\"B2\"><f t=\"shared\" si=\"0\"/><v>5</v></c></row>"
        "<row r=\"3\"><c r=\"A3\"><v>3</v></c><c r=\"B3\"><f t=\"shared\" si=\"0\"/><v>7</v></c></row>"
        "<row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is><t>**KOJI</t></is></c>"
        "<c r=\"B4\" t=\"inlineStr\"><is><r><rPr><b/></rPr><t>御見積</t></r><r><t>書</t></r>"
        "<rPh sb=\"0\" eb=\"3\"><t>オミツモリショ</t></rPh></is></c></row>"
        "</sheetData>"));
    const QString output = path(QStringLiteral("excel.xlsx"));
    Workbook book;
    book.open(templatePath(), output);
    EXPECT_EQ(book.findMarker(QStringLiteral("**KOJI")), (CellPosition{3, 0}));
    // Rich runs "御見積" and "書" join into one text, and the phonetic guide's text is not part of it.
    EXPECT_EQ(str(book.readText(3, 1)), "御見積書");
    // B3's formula is expanded from the master: the relative A1 shifts down two rows to A3, and
    // the absolute $A$1 stays.
    EXPECT_EQ(str(book.formula(2, 1)), "A3*2+$A$1");
    EXPECT_EQ(book.readNumber(2, 1), 7);
    // Deleting row 1 removes the cell that $A$1 names, so it becomes #REF!. The relative
    // references move up with their rows.
    book.deleteRow(0);
    EXPECT_EQ(str(book.formula(0, 1)), "A1*2+#REF!");
    EXPECT_EQ(str(book.formula(1, 1)), "A2*2+#REF!");
    book.close();

    expectWellFormed(output);
    Workbook reopened;
    reopened.open(output, path(QStringLiteral("再保存.xlsx")));
    EXPECT_EQ(str(reopened.readText(2, 1)), "御見積書");
    EXPECT_EQ(reopened.readNumber(1, 1), 7);
    // After the deletion, every cell sits one row higher than it did in the replaced sheetData.
    EXPECT_EQ(reopened.findMarker(QStringLiteral("**KOJI")), (CellPosition{2, 0}));
}

// Pairs how a value is written with how it must read back, so the same list serves both the reopen
// test and the LibreOffice test.
struct WrittenValue {
    const char* label;
    std::function<void(Workbook&, int row)> write;
    std::function<void(const Workbook&, int row)> check;
};

// The lambdas capture their values by copy, so each WrittenValue stays usable after this function
// returns.
std::vector<WrittenValue> writtenValues()
{
    const auto number = [](const char* label, double value) {
        return WrittenValue{label, [value](Workbook& b, int r) { b.writeNumber(r, 0, value); },
                            [value](const Workbook& b, int r) { EXPECT_EQ(b.readNumber(r, 0), value); }};
    };
    const auto text = [](const char* label, const char* value) {
        const QString written = QString::fromUtf8(value);
        return WrittenValue{label, [written](Workbook& b, int r) { b.writeText(r, 0, written); },
                            [written](const Workbook& b, int r) { EXPECT_EQ(b.readText(r, 0), written); }};
    };
    return {
        number("zero", 0),
        number("negative fraction", -1.5),
        number("amount", 1234567.89),
        number("small", 1e-7),
        text("Japanese", "御見積金額　合計"),
        text("spaces kept", "  前後の空白  "),
        text("line break", "一行目\n二行目"),
        text("escape-like text", "_x000D_ そのまま"),
        text("markup characters", "<&>\"'"),
        {"literal keeps leading zeros", [](Workbook& b, int r) { b.writeLiteral(r, 0, QStringLiteral("000123")); },
         [](const Workbook& b, int r) {
             EXPECT_EQ(str(b.readText(r, 0)), "000123");
             // The literal is stored as text, and reading a text cell as a number gives 0.
             EXPECT_EQ(b.readNumber(r, 0), 0);
         }},
        {"empty text clears", [](Workbook& b, int r) { b.writeText(r, 0, QStringLiteral("消える")); b.writeText(r, 0, QString()); },
         [](const Workbook& b, int r) { EXPECT_TRUE(b.readText(r, 0).isEmpty()); }},
        {"formula", [](Workbook& b, int r) { b.writeFormula(r, 0, QStringLiteral("ROUND(2.5*3,0)"), 8); },
         [](const Workbook& b, int r) { EXPECT_EQ(b.readNumber(r, 0), 8); }},
    };
}

// Row 40 (one-based 41) lies below every cell the template writes on either sheet, so the values
// meet no template content.
constexpr int firstValueRow = 40;

TEST_F(XlsxWorkbook, SavedValuesReadBackTheSame)
{
    const QString output = path(QStringLiteral("値.xlsx"));
    const std::vector<WrittenValue> values = writtenValues();
    Workbook book;
    book.open(templatePath(), output);
    for (size_t i = 0; i < values.size(); ++i)
        values[i].write(book, firstValueRow + static_cast<int>(i));
    book.close();

    expectWellFormed(output);
    Workbook reopened;
    reopened.open(output, path(QStringLiteral("再保存.xlsx")));
    for (size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(values[i].label);
        values[i].check(reopened, firstValueRow + static_cast<int>(i));
    }
}

// The file holds Excel's invariant colour names, which every reader knows;
// the program reads and writes the Japanese names its format windows show.
TEST_F(XlsxWorkbook, NumberFormatColoursAreInvariantInTheFileAndJapaneseInTheProgram)
{
    const struct {
        const char* given;
        const char* inFile;
        const char* readBack;
    } cases[] = {
        {R"(#,###" ";[赤]-#,###" ")", R"(#,###" ";[Red]-#,###" ")", R"(#,###" ";[赤]-#,###" ")"},
        {"[青]0;[黒]-0;[緑]0;[水]@", "[Blue]0;[Black]-0;[Green]0;[Cyan]@", "[青]0;[黒]-0;[緑]0;[水]@"},
        {"[>=100][紫]0;[白]0;[黄]0", "[>=100][Magenta]0;[White]0;[Yellow]0", "[>=100][紫]0;[白]0;[黄]0"},
        {"[red]#,##0", "[red]#,##0", "[赤]#,##0"},   // invariant names in any case
        {R"("[赤]"0;\[赤]0)", R"("[赤]"0;\[赤]0)", R"("[赤]"0;\[赤]0)"},   // quoted and escaped text stays
        {"[$-411]ge.m.d", "[$-411]ge.m.d", "[$-411]ge.m.d"},
    };
    const QString output = path(QStringLiteral("色.xlsx"));
    Workbook book;
    book.open(templatePath(), output);
    book.selectSheet(detailSheet);
    // Case i goes to H(4 + i) on the detail sheet, and each case gets its own cell and its own
    // number format.
    for (int i = 0; i < int(std::size(cases)); ++i)
        book.setNumberFormat(detailRow + i, amountColumn, QString::fromUtf8(cases[i].given));
    book.close();

    const test::SavedPackage package(output);
    pugi::xml_document styles;
    package.parse(styles, "xl/styles.xml");
    std::vector<std::string> codes;
    for (const pugi::xml_node format : styles.document_element().child("numFmts").children("numFmt"))
        codes.push_back(format.attribute("formatCode").value());
    Workbook reopened;
    reopened.open(output, path(QStringLiteral("再保存.xlsx")));
    reopened.selectSheet(detailSheet);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].given);
        // Each format code is looked up among all numFmt entries in styles.xml, in any order.
        EXPECT_NE(std::find(codes.begin(), codes.end(), cases[i].inFile), codes.end());
        EXPECT_EQ(str(reopened.numberFormat(detailRow + i, amountColumn)), cases[i].readBack);
        EXPECT_EQ(str(reopened.cellStyle(detailRow + i, amountColumn).numberFormat), cases[i].readBack);
    }
}

TEST_F(XlsxWorkbook, MarkersNothingFilledAreClearedAndTheOtherTextsStay)
{
    const QString output = path(QStringLiteral("マーカー.xlsx"));
    Workbook book;
    book.open(templatePath(), output);
    book.writeText(20, 1, QStringLiteral("**注意**"));
    book.writeText(21, 1, QStringLiteral("**"));
    book.writeText(22, 1, QStringLiteral("**M_TAX2"));
    // Works on the selected sheet, which is the cover here. The test expects "**M_TAX2", which no
    // one filled, to be cleared, while "**注意**" and "**" stay.
    book.clearMarkers();
    EXPECT_FALSE(book.findMarker(QStringLiteral("**KOKYAKU")).isValid());
    EXPECT_TRUE(book.readText(22, 1).isEmpty());
    EXPECT_EQ(str(book.readText(20, 1)), "**注意**");
    EXPECT_EQ(str(book.readText(21, 1)), "**");
    book.selectSheet(detailSheet);
    EXPECT_TRUE(book.findMarker(QStringLiteral("**MIDASHI")).isValid());  // only the selected sheet
}

TEST_F(XlsxWorkbook, DocumentPropertiesNameTheWorkAndTheProgram)
{
    const QString output = path(QStringLiteral("文書情報.xlsx"));
    Workbook book;
    book.open(templatePath(), output);
    // The time is given in UTC, so both dcterms stamps are expected in the W3CDTF form ending in
    // Z.
    book.setDocumentProperties(QStringLiteral("本社改修工事"), QDateTime(QDate(2026, 12, 15), QTime(9, 30), Qt::UTC),
                               QStringLiteral("Tarvek"));
    book.close();
    expectWellFormed(output);
    const test::SavedPackage package(output);
    pugi::xml_document core, app;
    package.parse(core, "docProps/core.xml");
    package.parse(app, "docProps/app.xml");
    EXPECT_STREQ(core.document_element().child("dc:title").text().get(), "本社改修工事");
    EXPECT_STREQ(core.document_element().child("dcterms:created").text().get(), "2026-12-15T09:30:00Z");
    EXPECT_STREQ(core.document_element().child("dcterms:modified").text().get(), "2026-12-15T09:30:00Z");
    EXPECT_STREQ(core.document_element().child("dcterms:created").attribute("xsi:type").value(), "dcterms:W3CDTF");
    EXPECT_STREQ(app.document_element().child("Application").text().get(), "Tarvek");
    // Only the application name is written; AppVersion must be absent.
    EXPECT_TRUE(app.document_element().child("AppVersion").empty());
}

TEST_F(XlsxWorkbook, LibreOfficeReadsTheSameValuesAndConvertsXls)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";

    const QString output = path(QStringLiteral("csv.xlsx"));
    const std::vector<WrittenValue> values = writtenValues();
    Workbook book;
    book.open(templatePath(), output);
    for (size_t i = 0; i < values.size(); ++i)
        values[i].write(book, firstValueRow + static_cast<int>(i));
    book.close();

    // The first sheet as UTF-8 CSV; LibreOffice recalculates the formulas.
    QTemporaryDir profile;
    QProcess process;
    process.start(soffice, {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
                            QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                            QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"), QStringLiteral("--outdir"),
                            dir_.path(), output});
    // The wait is 180000 ms, three minutes. A conversion that has not finished by then fails the
    // test.
    ASSERT_TRUE(process.waitForFinished(180000));
    // LibreOffice names the CSV after the input's base name, csv.xlsx.
    QFile csv(path(QStringLiteral("csv.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QString content = QString::fromUtf8(csv.readAll());
    // Values with line breaks span two CSV lines; compare the single-line ones by row.
    const QStringList lines = content.split(u'\n');
    // Takes the text before the first comma. When that text is quoted, it strips the quotes and
    // turns each doubled quote back into one, so "a""b" gives a"b.
    const auto firstField = [](const QString& line) {
        QString field = line.section(u',', 0, 0);
        if (field.startsWith(u'"') && field.endsWith(u'"') && field.size() >= 2)
            field = field.mid(1, field.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
        return field;
    };
    // CSV line n is row n, because no earlier row holds a line break. The line-break value sits
    // after every row checked here.
    EXPECT_EQ(str(firstField(lines.value(firstValueRow + 0))), "0");
    EXPECT_EQ(str(firstField(lines.value(firstValueRow + 1))), "-1.5");
    EXPECT_EQ(str(firstField(lines.value(firstValueRow + 2))), "1234567.89");
    EXPECT_EQ(str(firstField(lines.value(firstValueRow + 4))), "御見積金額　合計");
    EXPECT_TRUE(content.contains(QStringLiteral("000123")));
    // The formula's recalculated value 8 must begin a line, either plain or quoted.
    EXPECT_TRUE(content.contains(QStringLiteral("\n8")) || content.contains(QStringLiteral("\n\"8\"")));

    // .xls in and out through the converter.
    Workbook legacy;
    // An .xls output path goes through the converter, and the resulting file is then opened as a
    // template and converted back.
    legacy.open(templatePath(), path(QStringLiteral("旧形式 No001.xls")));
    legacy.writeNumber(firstValueRow, 0, 42);
    legacy.close();
    Workbook fromLegacy;
    fromLegacy.open(path(QStringLiteral("旧形式 No001.xls")), path(QStringLiteral("新形式.xlsx")));
    EXPECT_EQ(fromLegacy.readNumber(firstValueRow, 0), 42);
    EXPECT_EQ(fromLegacy.findMarker(QStringLiteral("**KOKYAKU")), (CellPosition{2, 1}));
}

TEST_F(XlsxWorkbook, SheetNamesExcelWouldRefuseAreRefused)
{
    Workbook book;
    book.open(templatePath(), path(QStringLiteral("名前.xlsx")));
    const char* refused[] = {"見積:1", "A/B", "合計?", "[内訳]", "'引用'", "History", "表紙", "これは三十二文字のシート名になるようにとても長く書いた名前です。"};
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        try {
            // Each name must be refused with an Error whose message ends in "。", and no sheet may
            // be added.
            book.copySheet(detailSheet, book.sheetCount(), QString::fromUtf8(name));
            ADD_FAILURE() << "accepted";
        } catch (const Error& error) {
            EXPECT_TRUE(error.message().endsWith(u'。')) << str(error.message());
        }
    }
    const QString longest = QStringLiteral("三十一文字ちょうどのシート名になるように書いた長い名前です。。");
    ASSERT_EQ(longest.size(), 31);
    // 31 characters is accepted. The final count of 3 shows that only this copy joined the two
    // template sheets.
    EXPECT_EQ(book.sheetName(book.copySheet(detailSheet, book.sheetCount(), longest)), longest);
    EXPECT_EQ(book.sheetCount(), 3);
}

TEST_F(XlsxWorkbook, MissingTemplateAndXlsWithoutLibreOfficeAreExplained)
{
    Workbook book;
    const QString missing = path(QStringLiteral("ない.xlsx"));
    try {
        book.open(missing, path(QStringLiteral("出力.xlsx")));
        FAIL() << "opened a missing template";
    } catch (const Error& error) {
        // The message shows the path with native separators.
        EXPECT_EQ(error.message(), QStringLiteral("テンプレートファイル「%1」が見つかりません。").arg(QDir::toNativeSeparators(missing)));
    }

    const QByteArray savedPath = qgetenv("PATH");
    // PATH then holds only the temporary directory, where findExecutable cannot find soffice.
    qputenv("PATH", QFile::encodeName(dir_.path()));
    try {
        book.open(templatePath(), path(QStringLiteral("出力.xls")));
        ADD_FAILURE() << "opened for .xls without LibreOffice";
    } catch (const Error& error) {
        EXPECT_EQ(str(error.message()), "xls形式のファイルを扱うにはLibreOfficeが必要です。");
    }
    // PATH is restored before the last check, so later tests see it unchanged.
    qputenv("PATH", savedPath);
    // Both failed opens must leave the workbook closed.
    EXPECT_FALSE(book.isOpen());
}

}  // namespace
}  // namespace molvik

