// The estimate workbook with the default templates: a tenfold larger
// estimate may take at most twelve times as long, in a paged and in a
// continuous format, and the large workbook must be written in well under
// the time LibreOffice needs just to turn it into .xls.
// Usage: workbook_bench [NAME-FILTER] (figures whose name contains it).

#include "bench/bench_estimate.h"
#include "bench/bench_support.h"
#include "output/estimate_workbook.h"
#include "report/templates/template_installer.h"
#include "report/xlsx/xls_converter.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <cstdio>
#include <memory>
#include <vector>

namespace molvik {
namespace {

using bench::Client;
using bench::millisecondsOf;
using bench::report;

constexpr int kRuns = 3;
constexpr int kLinkColor = 12;

// The shipped "見積書　横" breaks the page between groups; "見積書　縦"
// lets them follow one another.
constexpr int kPagedFormat = 24;
constexpr int kContinuousFormat = 14;

// Five levels of nine ordinary lines, a subtotal, two expense lines and,
// below the top, a closing total; two headings per level below the top.
// Only the top's headings differ, so the large estimate is the small one's
// groups ten times over: 207 and 1,962 lines.
std::vector<LevelShape> shapeWithTopHeadings(int headings)
{
    return {{9, headings}, {9, 2}, {9, 2}, {9, 2}, {9, 0}};
}

// The default templates installed where the formats look, and the small
// and the large estimate.
struct BenchDatabase : bench::BenchDatabase {
    BenchDatabase() { installDefaultTemplates(templatesFolder()); }
    QString smallId = writeSampleEstimate(connection, shapeWithTopHeadings(1), true, 1);
    QString largeId = writeSampleEstimate(connection, shapeWithTopHeadings(10), true, 1);
};

// Median time of writing estimate `mId` with format `formatId` to `path`,
// loading included, as the command line does it; after one warm-up run.
double workbookMilliseconds(Client& client, const QString& mId, int formatId, const QString& path)
{
    const auto write = [&] { writeEstimateWorkbook(*client.module, client.lookup, mId, path, formatId, kLinkColor); };
    write();
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run)
        times.push_back(millisecondsOf(write));
    return bench::median(times);
}

void benchGrowth(BenchDatabase& db, const char* name, int formatId)
{
    Client client(db.connection);
    const QString path = db.path(QStringLiteral("growth_%1.xlsx").arg(formatId));
    const double small = workbookMilliseconds(client, db.smallId, formatId, path);
    const double large = workbookMilliseconds(client, db.largeId, formatId, path);
    report(name, large, 12 * small);
}

void benchPaged(BenchDatabase& db)
{
    benchGrowth(db, "workbook_paged_2000", kPagedFormat);
}

void benchContinuous(BenchDatabase& db)
{
    benchGrowth(db, "workbook_continuous_2000", kContinuousFormat);
}

// The large workbook in the paged format beside LibreOffice converting that
// very file to .xls, process start included, as the converter runs it.
void benchVersusLibreOffice(BenchDatabase& db)
{
    const char* name = "workbook_vs_libreoffice_2000";
    Client client(db.connection);
    const QString path = db.path(QStringLiteral("large.xlsx"));
    const double value = workbookMilliseconds(client, db.largeId, kPagedFormat, path);
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) {
        std::fprintf(stderr, "%s: soffice が見つからないため、LibreOffice との比較はしません。\n", name);
        report(name, value, 0);
        return;
    }
    XlsConverter converter;
    std::vector<double> conversions;
    for (int run = 0; run < kRuns; ++run)
        conversions.push_back(millisecondsOf([&] { converter.convert(path, QStringLiteral("xls")); }));
    report(name, value, bench::median(conversions));
}

}  // namespace
}  // namespace molvik

int main(int argc, char** argv)
{
    using namespace molvik;
    // The converter runs LibreOffice as a child process.
    QCoreApplication application(argc, argv);
    return bench::runFigures<BenchDatabase>(argc, argv,
                                            {
                                                {"workbook_paged_2000", benchPaged},
                                                {"workbook_continuous_2000", benchContinuous},
                                                {"workbook_vs_libreoffice_2000", benchVersusLibreOffice},
                                            });
}
