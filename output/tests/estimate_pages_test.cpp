/*
 * Builds one estimate by running editing steps through a client on a temporary database, turns it
 * into pages with EstimatePages, and checks the result three ways: the PDF's text layer against
 * the computed amounts, which page each group lands on under each layout, and word positions
 * against LibreOffice printing the same estimate's workbook. The fixture constructor does all
 * setup once per test, in a fixed order: templates, database, client, new estimate, steps, then
 * posting. Each test then only picks a default format, may change its flags, and builds from it.
 */
#include "editing_script.h"
#include "estimate_fixture.h"

#include "common/error.h"
#include "estimate/model/sample_estimate.h"
#include "output/estimate_pages.h"
#include "output/estimate_workbook.h"
#include "report/pages/renderer.h"
#include "report/templates/template_installer.h"
#include "testsupport/libre_office.h"
#include "testsupport/pdf_text.h"
#include "testsupport/temp_database.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace molvik::test {
namespace {

std::string str(const QString& text)
{
    return text.toStdString();
}

// The level numbers Ⅰ and Ⅱ and the names with ①, ㈱ and 髙 are characters the text-layer test looks
// for. The two groups are entered with "down 金額" and "down 単価", and a top-level line follows them
// after "up".
const char* const kSteps[] = {
    "header TAX_RITSU 10", "header KOJI_NAME 本社改修工事", "header M_NO 000123",
    "header CUST_NAME 株式会社髙橋建設", "header KEISYO 御中", "header M_BE_NEBIKI -1000",
    "KOMOKU_NO Ⅰ", "KOMOKU_NAME 仮設工事", "M_SU 1", "TANI 式", "down 金額",
    "KOMOKU_NAME 足場①", "M_SU 2.5", "TANI m2", "M_TANKA 1000", "NET_TANKA1 800",
    "next", "KOMOKU_NAME 養生㈱", "M_SU 3", "M_TANKA 500", "NET_TANKA1 400", "up",
    "next", "KOMOKU_NO Ⅱ", "KOMOKU_NAME 電気工事", "M_SU 2", "TANI 式", "down 単価",
    "KOMOKU_NAME 配線", "M_SU 10", "M_TANKA 150", "NET_TANKA1 120", "up",
    "next", "KOMOKU_NAME 髙所作業", "M_SU 1", "M_TANKA 12345", "NET_TANKA1 10000",
};

class EstimatePagesTest : public ::testing::Test {
protected:
    EstimatePagesTest()
    {
        // The templates must be in place before the database is prepared, since
        // prepareMainDatabase is given their directory.
        installDefaultTemplates(templates());
        prepareMainDatabase(db.connection, templates());
        client = std::make_unique<Client>(db.connection);
        client->newEstimate();
        EditingScript script(*client);
        for (const char* step : kSteps) {
            // Names the failing step in any failure that running it raises.
            SCOPED_TRACE(step);
            script.run(QString::fromUtf8(step));
        }
        // Posts any dataset still in edit or insert state, so the last step's values are in the
        // rows that the pages, header() and the line loop read.
        for (ClientDataset* dataset : {&client->ws().CDS_MITSUMORI_SUB, &client->ws().CDS_MITSUMORI})
            if (dataset->state() != DatasetState::Browse)
                dataset->post();
    }

    // All templates live under the temporary directory, so nothing outside it is touched.
    QString templates() const { return dir.filePath(QStringLiteral("excel")); }
    QString path(const QString& name) const { return dir.filePath(name); }

    // The default format with this template.
    EstimateFormat defaultFormat(const QString& templateName) const
    {
        const ClientDataset& formats = client->lookup.CDS_T_FORMAT;
        for (int row = 0; row < formats.rowCount(); ++row) {
            EstimateFormat f = EstimateFormat::fromRow(formats, row);
            if (QFileInfo(f.xlsPath).fileName() == templateName)
                return f;
        }
        ADD_FAILURE() << "no default format with " << str(templateName);
        return {};
    }

    std::vector<pages::Page> build(const EstimateFormat& f) const
    {
        // A new EstimatePages is made on each call, so flags changed on `f` between builds take
        // effect.
        return EstimatePages(client->ws(), client->lookup.CDS_T_KAISYA, f).build();
    }

    QString header(const char* name) const
    {
        // Reads the named field of the estimate header's current row as text.
        return client->ws().CDS_MITSUMORI.value(client->ws().CDS_MITSUMORI.fieldIndex(QLatin1String(name))).toString();
    }

    // The page (0-based) whose text holds `text`, -1 when none does.
    static int pageWith(const std::vector<pages::Page>& pages, const QString& text)
    {
        // Matches whole text boxes exactly, so a word inside a longer box does not count, and
        // returns the first page that has a match.
        for (size_t i = 0; i < pages.size(); ++i)
            for (const pages::TextBox& t : pages[i].texts)
                if (t.text == text)
                    return int(i);
        return -1;
    }

    QTemporaryDir dir;
    TempDatabase db;
    std::unique_ptr<Client> client;
};

// Rounds to the nearest whole number and groups thousands as the pages print them: "2480.55"
// becomes "2,481" and "12345.5" becomes "12,346".
QString yen(const QString& amount)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(qlonglong(std::llround(amount.toDouble())));
}

// The PDF's text layer holds every word as written, the program's totals
// on the cover and every line amount as computed.
TEST_F(EstimatePagesTest, ThePdfTextLayerHoldsTheEstimateAsComputed)
{
    const EstimateFormat f = defaultFormat(QStringLiteral("見積書_横.xlsx"));
    const QString pdf = path(QStringLiteral("estimate.pdf"));
    pages::writePdf(build(f), pdf, QStringLiteral("見積書"));
    const QString text = pdfText(pdf);
    // Drops ASCII and ideographic spaces, so words the layout spaces out still match.
    const QString compact = QString(text).remove(u' ').remove(QStringLiteral("　"));
    for (const char* word : {"見積書", "御見積金額", "株式会社髙橋建設", "㈱", "①", "Ⅰ", "工事", "数量", "単価", "金額",
                             "消費税", "合計", "本社改修工事", "000123", "髙所作業"})
        EXPECT_TRUE(compact.contains(QString::fromUtf8(word))) << word << "\n" << str(text);
    EXPECT_FALSE(text.contains(QStringLiteral("**")));
    EXPECT_FALSE(text.contains(u'#'));
    // Cover total as computed: the tax-included total when the format prints tax.
    const QString total = header(f.taxFlg ? "M_KEI_KOMI" : "M_KEI");
    EXPECT_TRUE(compact.contains(yen(total))) << str(total);
    const ClientDataset& lines = client->ws().CDS_MITSUMORI_SUB;
    const int kei = lines.fieldIndex(QStringLiteral("M_KEI"));
    int amounts = 0;
    for (int row = 0; row < lines.rowCount(); ++row) {
        const QVariant amount = lines.valueAt(row, kei);
        // Lines without an amount are skipped; the count then guards against a pass that checked
        // almost nothing.
        if (amount.isNull() || !amount.isValid())
            continue;
        ++amounts;
        EXPECT_TRUE(compact.contains(yen(amount.toString()))) << str(amount.toString());
    }
    EXPECT_GE(amounts, 6);
}

// Continuous layout with the cover's detail rows: the top level fills the
// cover, and the first child group begins the second page although the
// cover has room; the paged layout gives each group its own page, headed
// by its breadcrumb.
TEST_F(EstimatePagesTest, GroupsBeginPagesByTheLayout)
{
    EstimateFormat f = defaultFormat(QStringLiteral("見積書_縦.xlsx"));
    // The continuous-layout expectations hold only if this format puts detail rows on the cover.
    ASSERT_TRUE(f.dtlOnHyoshiFlg);
    f.dtlNotKaipageFlg = true;
    std::vector<pages::Page> pages = build(f);
    EXPECT_EQ(pageWith(pages, QStringLiteral("仮設工事")), 0);
    EXPECT_EQ(pageWith(pages, QStringLiteral("足場①")), 1);
    EXPECT_EQ(pageWith(pages, QStringLiteral("配線")), 1);   // the groups follow one another
    EXPECT_EQ(pages.size(), 2u);

    f.dtlNotKaipageFlg = false;
    // With this flag on, each breadcrumb begins with KOJI_NAME, as the expected headings show.
    f.kojiNameFlg = true;
    pages = build(f);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pageWith(pages, QStringLiteral("足場①")), 1);
    EXPECT_EQ(pageWith(pages, QStringLiteral("本社改修工事 - Ⅰ. 仮設工事")), 1);
    EXPECT_EQ(pageWith(pages, QStringLiteral("配線")), 2);
    EXPECT_EQ(pageWith(pages, QStringLiteral("本社改修工事 - Ⅱ. 電気工事")), 2);

    // Only the hidden levels: no cover, and nothing hidden here: nothing to print.
    f.hideChildPrintFlg = QStringLiteral("●");
    // build must throw; returning normally is itself a failure.
    try {
        build(f);
        ADD_FAILURE() << "pages without anything to print";
    } catch (const Error& e) {
        EXPECT_EQ(e.code(), pages::kNothingToPrint);
        EXPECT_EQ(e.message(), QStringLiteral("印刷するデータがありません。"));
    }
}

// A word's text and the top left corner of its box.
struct Placed {
    QString text;
    double x, y;
};

// Words that appear once on a page, by their text.
std::map<QString, Placed> singleWords(const std::vector<PdfWord>& words, int page)
{
    // Words met a second time are erased afterwards, so a repeated text is dropped entirely rather
    // than kept at its first place.
    std::map<QString, Placed> once;
    std::map<QString, int> seen;
    for (const PdfWord& w : words)
        if (w.page == page && ++seen[w.text] == 1)
            once[w.text] = {w.text, w.xMin, w.yMin};
    for (const auto& [text, count] : seen)
        if (count > 1)
            once.erase(text);
    return once;
}

// The default formats' cover and first breakdown page against LibreOffice
// printing the same estimate's workbook (values only): every word both
// show once starts within a few points of where LibreOffice puts it (the
// top left of the word: the two write different font heights).
TEST_F(EstimatePagesTest, LayoutAgreesWithLibreOffice)
{
    if (!libreOfficeInstalled())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    const QStringList forms{QStringLiteral("見積書_横.xlsx"), QStringLiteral("見積書_縦.xlsx")};
    QStringList workbooks;
    for (const QString& form : forms) {
        EstimateFormat f = defaultFormat(form);
        f.funcFlg = false;
        // The "_lo" name gives LibreOffice's PDF the base name that the comparison below reads.
        const QString workbook = path(QFileInfo(form).completeBaseName() + QStringLiteral("_lo.xlsx"));
        EstimateWorkbook(client->ws(), client->lookup.CDS_T_KAISYA, f, 12).write(workbook);
        workbooks << workbook;
        // Our own PDF is written beside it under a different suffix, so the two never overwrite
        // each other.
        pages::writePdf(build(f), path(QFileInfo(form).completeBaseName() + QStringLiteral("_ours.pdf")), QString());
    }
    ASSERT_TRUE(convertWithLibreOffice(workbooks, QStringLiteral("pdf"), dir.path()));
    // When MOLVIK_KEEP_PDF names a directory, every PDF made here is copied there to be looked at.
    if (qEnvironmentVariableIsSet("MOLVIK_KEEP_PDF"))
        for (const QString& f : QDir(dir.path()).entryList({QStringLiteral("*.pdf")}))
            QFile::copy(dir.filePath(f), qEnvironmentVariable("MOLVIK_KEEP_PDF") + u'/' + f);
    for (const QString& form : forms) {
        SCOPED_TRACE(str(form));
        const QString base = QFileInfo(form).completeBaseName();
        const std::vector<PdfWord> ours = pdfWords(path(base + QStringLiteral("_ours.pdf")));
        const std::vector<PdfWord> theirs = pdfWords(path(base + QStringLiteral("_lo.pdf")));
        // Pages are counted from 1 in PdfWord, so these are the cover and the first breakdown
        // page.
        for (int page : {1, 2}) {
            const std::map<QString, Placed> a = singleWords(ours, page), b = singleWords(theirs, page);
            int compared = 0;
            double worst = 0;
            for (const auto& [text, mine] : a) {
                const auto other = b.find(text);
                if (other == b.end())
                    continue;
                ++compared;
                // The x and y offsets are bounded separately at 4 points each; `worst` keeps the
                // larger of either over all words.
                const double dx = std::fabs(mine.x - other->second.x), dy = std::fabs(mine.y - other->second.y);
                worst = std::max({worst, dx, dy});
                EXPECT_LE(dx, 4.0) << str(text) << " page " << page;
                EXPECT_LE(dy, 4.0) << str(text) << " page " << page;
            }
            // At least eight shared words are needed, so a page where the two share almost nothing
            // cannot pass.
            EXPECT_GE(compared, 8) << "page " << page;
            // The largest distance is stored as a test property and printed, so drift shows even
            // while the test passes.
            RecordProperty(str(base + QStringLiteral("_page%1_worst").arg(page)), QString::number(worst, 'f', 2).toStdString());
            std::printf("%s page %d: %d words compared, largest distance %.2f pt\n", base.toUtf8().constData(), page,
                        compared, worst);
        }
    }
}

}  // namespace
}  // namespace molvik::test
