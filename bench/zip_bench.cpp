// The postal-code dictionary update on a nationwide-shaped file of 120,000
// lines, through the same code as the window (its progress window advanced
// and checked for 中止 after every line), beside a bare prepared-insert
// loop of the same rows in one transaction; and the same load through a
// private local Firebird server, beside the embedded load.
// Usage: zip_bench [NAME-FILTER] (figures whose name contains it).

#include "bench/bench_support.h"
#include "db/firebird.h"
#include "db/schema.h"
#include "kit/ui/tf_progress.h"
#include "postal/zip_update.h"
#include "testsupport/firebird_server.h"
#include "testsupport/nationwide_zip_file.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>

#include <vector>

namespace molvik {
namespace {

using bench::millisecondsOf;
using bench::report;

constexpr int kLines = 120000;
constexpr int kRuns = 3;

// The generated file, its rows as the bare loop inserts them, and an
// embedded postal-code database.
struct ZipFixture {
    ZipFixture()
    {
        lines = test::generatedZipLines(kLines);
        path = dir.filePath(QStringLiteral("KEN_ALL.CSV"));
        if (!test::writeBytes(path, test::nationwideFile(lines)))
            throw Error(QStringLiteral("the benchmark file cannot be written"));
        ConnectParams params;
        params.database = dir.filePath(QStringLiteral("ZIP.FDB"));
        embedded = Connection::create(params);
        createZipTables(embedded);
    }

    QTemporaryDir dir;
    std::vector<test::ZipLine> lines;
    QString path;
    Connection embedded;
};

// As TF_zip_update runs it: the progress window shown over a main window,
// advanced after every line.
double windowLoad(Connection& zip, const QString& path)
{
    QWidget mainWindow;
    mainWindow.show();
    return millisecondsOf([&] {
        ZipUpdate update(zip);
        update.open(path);
        TF_progress progress(&mainWindow);
        progress.setMaximum(update.estimatedLines());
        progress.show();
        if (!update.run([&progress](int) { return progress.advanceThrottled(); }))
            throw Error(QStringLiteral("the load stopped"));
        progress.close();
    });
}

double bareLoop(Connection& zip, const std::vector<test::ZipLine>& lines)
{
    return millisecondsOf([&] {
        Transaction transaction(zip);
        Statement(transaction, QStringLiteral("DELETE FROM T_ZIP")).execute();
        Statement insert(transaction, QStringLiteral("INSERT INTO T_ZIP (ZIPCODE, TODOUHUKEN, SIKUTYOUSON, TYOUIKI) "
                                                     "VALUES (?, ?, ?, ?)"));
        for (const test::ZipLine& line : lines)
            insert.execute({zipCodeOf(line.code), line.prefecture, line.city, line.town});
        transaction.commit();
    });
}

void benchEmbedded(ZipFixture& fixture)
{
    std::vector<double> loads;
    std::vector<double> bare;
    for (int run = 0; run < kRuns; ++run) {
        bare.push_back(bareLoop(fixture.embedded, fixture.lines));
        loads.push_back(windowLoad(fixture.embedded, fixture.path));
    }
    report("zip_update_120k", loads, bare);
}

void benchServer(ZipFixture& fixture)
{
    test::FirebirdServer server;
    Connection remote = Connection::create(server.params(server.dataFolder() + QStringLiteral("/ZIP.FDB")));
    createZipTables(remote);
    std::vector<double> loads;
    std::vector<double> embedded;
    for (int run = 0; run < kRuns; ++run) {
        embedded.push_back(windowLoad(fixture.embedded, fixture.path));
        loads.push_back(windowLoad(remote, fixture.path));
    }
    report("zip_update_120k_server", loads, embedded);
}

}  // namespace
}  // namespace molvik

int main(int argc, char** argv)
{
    using namespace molvik;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return bench::runFigures<ZipFixture>(argc, argv,
                                         {
                                             {"zip_update_120k", benchEmbedded},
                                             {"zip_update_120k_server", benchServer},
                                         });
}
