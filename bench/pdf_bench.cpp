// The printed estimate: the PDF of a 1,962-line estimate of five levels in
// the paged default format beside LibreOffice turning that estimate's
// workbook into a PDF (at most a tenth of its time), and the preview's
// drawing of page 1 at 100 % beside the PDF's time per page.
// Usage: pdf_bench [NAME-FILTER] (figures whose name contains it).

#include "bench/bench_estimate.h"
#include "bench/bench_support.h"
#include "db/dm_db_lookup.h"
#include "estimate/model/mitsumori_module.h"
#include "output/estimate_pages.h"
#include "output/estimate_workbook.h"
#include "report/pages/renderer.h"
#include "report/templates/template_installer.h"
#include "report/xlsx/xls_converter.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <cstdio>
#include <vector>

namespace molvik {
namespace {

using bench::Client;
using bench::millisecondsOf;
using bench::report;

// Each timed series reports the median of this many runs.
constexpr int kRuns = 3;
constexpr int kPagedFormat = 24;   // "見積書　横"

// The estimate is written while members are initialised, which comes before the constructor body
// installs the templates, and both are done before any figure runs.
struct BenchDatabase : bench::BenchDatabase {
    BenchDatabase() { installDefaultTemplates(templatesFolder()); }
    QString largeId = writeSampleEstimate(connection, {{9, 10}, {9, 2}, {9, 2}, {9, 2}, {9, 0}}, true, 1);
};

void benchPdf(BenchDatabase& db)
{
    const char* name = "pdf_estimate_2000";
    Client client(db.connection);
    const QString pdf = db.path(QStringLiteral("large.pdf"));
    int pageCount = 0;
    // Each call overwrites large.pdf and keeps the page count of the latest write for the per-page
    // figure.
    const auto write = [&] { pageCount = writeEstimatePdf(*client.module, client.lookup, db.largeId, pdf, kPagedFormat); };
    // This untimed first write keeps one-time costs out of the timed runs.
    write();
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run)
        times.push_back(millisecondsOf(write));
    const double value = bench::median(times);
    // The median is spread over the pages, with at least 1 as divisor: a 300 ms median over 60
    // pages prints 5.00 ms a page.
    std::fprintf(stderr, "%s: %d pages, %.2f ms a page\n", name, pageCount, value / std::max(1, pageCount));
    // Without soffice on the PATH the figure is still reported, with 0 in place of the LibreOffice
    // baseline.
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) {
        std::fprintf(stderr, "%s: soffice が見つからないため、LibreOffice との比較はしません。\n", name);
        report(name, value, 0);
        return;
    }
    const QString workbook = db.path(QStringLiteral("large.xlsx"));
    // The workbook is written once and untimed, so the baseline is LibreOffice's conversion alone.
    writeEstimateWorkbook(*client.module, client.lookup, db.largeId, workbook, kPagedFormat, 12);
    XlsConverter converter;
    std::vector<double> conversions;
    for (int run = 0; run < kRuns; ++run)
        conversions.push_back(millisecondsOf([&] { converter.convert(workbook, QStringLiteral("pdf")); }));
    report(name, value, bench::median(conversions));
}

void benchPreview(BenchDatabase& db)
{
    const char* name = "pdf_preview_page1";
    Client client(db.connection);
    // Opening the estimate fills the working set that EstimatePages reads its lines from.
    client.module->records.open(db.largeId, OpenMode::Modify);
    const ClientDataset& formats = client.lookup.CDS_T_FORMAT;
    const EstimatePages estimate(client.module->workingSet, client.lookup.CDS_T_KAISYA,
                                 EstimateFormat::fromRow(formats, EstimateFormat::rowOfId(formats, kPagedFormat)));
    // Pages are built once outside the timing, so only the drawing of page 1 is timed below.
    const std::vector<pages::Page> pages = estimate.build();
    // A single PDF write, not a median, divided by the page count (at least 1) gives the baseline.
    const double pdfPerPage = millisecondsOf([&] { pages::writePdf(pages, db.path(QStringLiteral("p.pdf")), QString()); })
        / double(std::max<size_t>(1, pages.size()));
    // 100 % on a 96 dpi screen.
    const double scale = 96.0 / 72.0;
    // Page sizes are in points, 72 to the inch: a width of 842 becomes int(842 × 96 / 72) = 1122
    // pixels.
    const int w = int(pages[0].size.width() * scale), h = int(pages[0].size.height() * scale);
    // Four bytes a pixel with rows packed at a stride of w * 4, allocated once and drawn over in
    // each run.
    std::vector<unsigned char> pixels(size_t(w) * size_t(h) * 4);
    std::vector<double> times;
    for (int run = 0; run < 5; ++run)
        times.push_back(millisecondsOf([&] { pages::drawPageInto(pixels.data(), w, h, w * 4, pages[0], scale); }));
    report(name, bench::median(times), pdfPerPage);
}

}  // namespace
}  // namespace molvik

int main(int argc, char** argv)
{
    using namespace molvik;
    QCoreApplication application(argc, argv);
    return bench::runFigures<BenchDatabase>(argc, argv,
                                            {
                                                {"pdf_estimate_2000", benchPdf},
                                                {"pdf_preview_page1", benchPreview},
                                            });
}
