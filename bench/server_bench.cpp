// Estimates of the largest size through a private Firebird server on this
// computer beside the same work on an embedded file, in the same run: an
// import from the estimate text file, a copy, and a save of every line.
// Each BENCH line also gives the network round trips of the served work
// (round_trips=, counted by a relay between client and server) and their
// number per line, beside the statement executions and row fetches the
// database layer counted (the client library fetches rows from a server in
// batches, so fetches are not round trips).
// Usage: server_bench [NAME-FILTER] (figures whose name contains it).

#include "bench/bench_estimate.h"
#include "bench/bench_support.h"
#include "bench/round_trip_relay.h"
#include "testsupport/firebird_server.h"

#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <vector>

namespace molvik {
namespace {

using bench::Client;
using bench::millisecondsOf;

constexpr int kRuns = 3;

// One database holding the largest estimate, embedded or behind the server.
struct Side {
    Side(const ConnectParams& params)
    {
        connection = Connection::create(params);
        prepareMainDatabase(connection);
        mId = writeSampleEstimate(connection, bench::kLargestEstimate, true, 1);
        client = std::make_unique<Client>(connection);
    }
    Connection connection;
    QString mId;
    std::unique_ptr<Client> client;
};

struct Fixture {
    Fixture()
        : embedded([this] {
              ConnectParams params;
              params.database = folder.filePath(QStringLiteral("MAIN.FDB"));
              return params;
          }()),
          served([this] {
              ConnectParams params = server.params(server.dataFolder() + QStringLiteral("/MAIN.FDB"));
              params.database = QStringLiteral("127.0.0.1/%1:%2/MAIN.FDB").arg(relay.port()).arg(server.dataFolder());
              return params;
          }())
    {
        embedded.client->module->records.open(embedded.mId, OpenMode::Modify);
        lineCount = embedded.client->ws().CDS_MITSUMORI_SUB.rowCount();
        textFile = folder.filePath(QStringLiteral("largest.txt"));
        embedded.client->module->textFile.exportTo(textFile);
    }
    QTemporaryDir folder;
    test::FirebirdServer server;
    bench::RoundTripRelay relay{server.port()};
    Side embedded;
    Side served;
    int lineCount = 0;
    QString textFile;
};

void check(const CommitResult& saved)
{
    if (!saved.ok)
        throw Error(saved.message);
}

// Times `work` on both sides, counting the server calls of the served runs,
// and prints the figure: median time through the server beside embedded.
void compare(const char* name, Fixture& fixture, const std::function<void(Side&, int run)>& work)
{
    std::vector<double> values, baselines;
    qint64 executions = 0;
    qint64 fetches = 0;
    long long trips = 0;
    for (int run = 0; run < kRuns; ++run) {
        baselines.push_back(millisecondsOf([&] { work(fixture.embedded, run); }));
        const ServerCalls before = serverCalls();
        const long long tripsBefore = fixture.relay.roundTrips();
        values.push_back(millisecondsOf([&] { work(fixture.served, run); }));
        trips += fixture.relay.roundTrips() - tripsBefore;
        const ServerCalls after = serverCalls();
        executions += after.executions - before.executions;
        fetches += after.fetches - before.fetches;
    }
    const double value = bench::median(values);
    const double baseline = bench::median(baselines);
    const long long roundTrips = trips / kRuns;
    std::printf("BENCH %s value=%.3f baseline=%.3f ratio=%.3f unit=ms round_trips=%lld executions=%lld fetches=%lld"
                " lines=%d round_trips_per_line=%.4f\n",
                name, value, baseline, baseline > 0 ? value / baseline : 0.0, roundTrips, executions / kRuns,
                fetches / kRuns, fixture.lineCount, double(roundTrips) / fixture.lineCount);
    std::fflush(stdout);
}

// `estimate import`: a new estimate filled from the text file and saved.
void benchImport(Fixture& fixture)
{
    compare("server_import_20k", fixture, [&](Side& side, int) {
        MitsumoriRecords& records = side.client->module->records;
        const QString id = records.INSERT_T_MITSUMORI();
        records.open(id, OpenMode::New);
        side.client->module->textFile.importFrom(fixture.textFile);
        check(records.MITSUMORI_COMMIT());
    });
}

// `estimate copy`: a new estimate holding a copy of the largest one, saved.
void benchCopy(Fixture& fixture)
{
    compare("server_copy_20k", fixture, [&](Side& side, int) {
        MitsumoriRecords& records = side.client->module->records;
        const QString id = records.INSERT_T_MITSUMORI();
        records.open(id, OpenMode::New, true, side.mId);
        check(records.MITSUMORI_COMMIT());
    });
}

// Every line changed in two columns and saved; the changes in memory are
// the editor's work and are timed on both sides alike.
void benchSave(Fixture& fixture)
{
    compare("server_save_20k", fixture, [&](Side& side, int run) {
        side.client->module->records.open(side.mId, OpenMode::Modify);
        MitsumoriWorkingSet& ws = side.client->ws();
        const LineFields& f = ws.lineFields();
        ClientDataset& lines = ws.CDS_MITSUMORI_SUB;
        for (const RowId row : lines.rowIds())
            lines.setValuesAt(row, {{f.TEKIYO, QStringLiteral("保存%1回目").arg(run)},
                                    {f.NET_RITSU1, moneyValue(Money::fromInt(run + 1))}});
        check(side.client->module->records.MITSUMORI_COMMIT());
    });
}

}  // namespace
}  // namespace molvik

int main(int argc, char** argv)
{
    using namespace molvik;
    return bench::runFigures<Fixture>(argc, argv,
                                      {
                                          {"server_import_20k", benchImport},
                                          {"server_copy_20k", benchCopy},
                                          {"server_save_20k", benchSave},
                                      });
}
