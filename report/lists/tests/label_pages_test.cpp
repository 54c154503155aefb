/*
 * Checks the label pages as rendered to PDF against the label sheets a new database ships. The
 * test reads each sheet from T_LABEL, lays out a customer with a very long address and name,
 * writes the PDF, and reads back its text and word boxes to make sure each line prints in full on
 * every label and every word stays inside a label frame. It also checks that `labelPages` refuses
 * a name that cannot fit, naming the customer, and refuses an empty document.
 */
#include "report/lists/label_pages.h"

#include "common/error.h"
#include "db/dataset.h"
#include "estimate/model/sample_estimate.h"
#include "report/pages/renderer.h"
#include "testsupport/pdf_text.h"
#include "testsupport/temp_database.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace molvik {
namespace {

using test::withoutBlanks;

std::string str(const QString& text)
{
    return text.toStdString();
}

// kAddress is the first four address parts of longAddress() joined, which is how the address line
// prints them.
const QString kAddress = QStringLiteral("岩手県下閉伊郡普代村第１地割字東西南北地割6-7-12345");
const QString kBuilding = QStringLiteral("グランドメゾン普代東西南北タワーレジデンス北棟２７階２７０５号室");
const QString kName = QStringLiteral("医療法人社団 みどり会 総合リハビリテーションセンター");

LabelAddress longAddress()
{
    LabelAddress a;
    a.YUBIN = QStringLiteral("028-8333");
    a.ADDRESS = {QStringLiteral("岩手県"), QStringLiteral("下閉伊郡普代村"), QStringLiteral("第１地割字東西南北地割"),
                 QStringLiteral("6-7-12345"), kBuilding};
    a.CUST_NAME = kName;
    a.KEISYO = QStringLiteral("御中");
    return a;
}

class LabelPagesTest : public ::testing::Test {
protected:
    // The main database is prepared in the fixture's constructor, so every test starts with the
    // shipped T_LABEL rows.
    LabelPagesTest() { prepareMainDatabase(db.connection); }

    // The label sheets a new database ships.
    std::vector<std::pair<QString, LabelSheet>> shippedSheets()
    {
        Transaction transaction(db.connection);
        ClientDataset rows;
        // The rows are ordered by LABEL_ID, so shippedSheets().back() is always the same sheet.
        rows.open(transaction, QStringLiteral("SELECT * FROM T_LABEL ORDER BY LABEL_ID"));
        std::vector<std::pair<QString, LabelSheet>> sheets;
        for (int row = 0; row < rows.rowCount(); ++row) {
            rows.setCurrentRow(row);
            sheets.emplace_back(rows.value(QStringLiteral("LABEL_NAME")).toString(), LabelSheet::fromRow(rows));
        }
        return sheets;
    }

    QTemporaryDir dir;
    test::TempDatabase db;
};

// On every shipped sheet the long address, the building line ending in 室
// and the long name with its honorific print whole, inside their labels.
TEST_F(LabelPagesTest, LongLinesPrintWholeInsideTheirLabels)
{
    const std::vector<std::pair<QString, LabelSheet>> sheets = shippedSheets();
    ASSERT_EQ(sheets.size(), 4u);
    for (const auto& [name, sheet] : sheets) {
        SCOPED_TRACE(str(name));
        const LabelDocument document = selectedCustomerLabels(sheet, longAddress());
        // When MOLVIK_KEEP_PDF is set, the PDFs go to that folder so that they can be looked at
        // after the run; otherwise they go to the temporary directory.
        const QString pdf = (qEnvironmentVariableIsSet("MOLVIK_KEEP_PDF") ? qEnvironmentVariable("MOLVIK_KEEP_PDF") : dir.path())
            + u'/' + name + QStringLiteral(".pdf");
        pages::writePdf(labelPages(document), pdf, QStringLiteral("宛名ラベル"));
        const std::vector<QString> text = test::pdfPageTexts(pdf);
        ASSERT_EQ(text.size(), 1u);
        // Blanks are removed from both the page text and the expected lines, so the counts do not
        // depend on how the text extraction spaces the characters.
        const QString page = withoutBlanks(text[0]);
        const int labels = sheet.LABEL_COL * sheet.LABEL_ROW;
        for (const QString& line : {kAddress, kBuilding, kName + QStringLiteral("御中")})
            EXPECT_EQ(page.count(withoutBlanks(line)), labels) << str(line);

        // Every word within a label's frame.
        const auto inside = [&](const test::PdfWord& w) {
            for (const LabelFrame& frame : document.pages[0]) {
                // Frames are in millimetres and the PDF words are in points, so each value is
                // multiplied by 72 / 25.4.
                const QRectF box(frame.left * 72 / 25.4, frame.top * 72 / 25.4, frame.width * 72 / 25.4,
                                 frame.height * 72 / 25.4);
                // The box is grown by half a point on each side so that a glyph box that only
                // touches the frame edge still counts as inside.
                if (box.adjusted(-0.5, -0.5, 0.5, 0.5).contains(QRectF(QPointF(w.xMin, w.yMin), QPointF(w.xMax, w.yMax))))
                    return true;
            }
            return false;
        };
        for (const test::PdfWord& word : test::pdfWords(pdf))
            EXPECT_TRUE(inside(word)) << str(word.text) << " at " << word.xMin << "," << word.yMin;
    }
}

// What cannot be made to fit is refused before anything prints, naming the
// customer.
TEST_F(LabelPagesTest, ALabelThatCannotHoldItsLinesNamesTheCustomer)
{
    const LabelSheet sheet = shippedSheets().back().second;
    LabelAddress crowded = longAddress();
    crowded.CUST_NAME = QStringLiteral("株式会社");
    for (int i = 0; i < 40; ++i)
        crowded.CUST_NAME += QStringLiteral("総合リハビリテーションセンター");
    // The crowded customer appears twice after one that fits, and the expected message names it
    // once.
    std::vector<LabelAddress> customers{longAddress(), crowded, crowded};
    try {
        labelPages(allCustomerLabels(sheet, customers));
        ADD_FAILURE() << "a cut name printed";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("次の顧客の宛名がラベルに収まりません。\n\n") + crowded.CUST_NAME
                                   + QStringLiteral("\n\nフォントサイズを小さくするか、大きいラベル用紙を設定してください。"));
    }
    EXPECT_EQ(labelPages(allCustomerLabels(sheet, {longAddress()})).size(), 1u);
    try {
        // allCustomerLabels with no customers gives one empty page, and labelPages refuses that
        // page with kNothingToPrint.
        labelPages(allCustomerLabels(sheet, {}));
        ADD_FAILURE() << "an empty list printed";
    } catch (const Error& e) {
        EXPECT_EQ(e.code(), pages::kNothingToPrint);
    }
}

}  // namespace
}  // namespace molvik
