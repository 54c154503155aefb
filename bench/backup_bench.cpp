// Backup and restore of a main database of 100,000 estimates through the
// program's code (gbak waited for in an event loop, temporary names, the
// check of the restored file) beside the same gbak run by hand.
// Usage: backup_bench [NAME-FILTER]

#include "backup/database_backup.h"
#include "backup/gbak.h"
#include "bench/bench_register.h"
#include "bench/bench_support.h"
#include "estimate/model/sample_estimate.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace molvik {
namespace {

constexpr int kRuns = 3;

// gbak as someone would run it at a prompt, the login in the environment.
void byHand(const Gbak& gbak, const QStringList& arguments, const ConnectParams& login)
{
    QProcess process;
    process.setProcessEnvironment(Gbak::environment(login));
    process.start(gbak.program(), arguments);
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        throw Error(QStringLiteral("gbak %1 failed").arg(arguments.join(QLatin1Char(' '))));
}

}  // namespace
}  // namespace molvik

int main(int argc, char** argv)
{
    using namespace molvik;
    QCoreApplication app(argc, argv);
    const bool backups = bench::selected("backup_100k", argc, argv);
    const bool restores = bench::selected("restore_100k", argc, argv);
    if (!backups && !restores)
        return 0;
    try {
        QTemporaryDir dir;
        ConnectParams params;
        params.database = dir.filePath(QStringLiteral("DATA.FDB"));
        {
            Connection connection = Connection::create(params);
            prepareMainDatabase(connection);
            bench::fillRegister(connection, 100000);
        }
        const Gbak gbak(Gbak::locate(QString()));
        const QString ours = dir.filePath(QStringLiteral("ours.GBK"));
        const QString theirs = dir.filePath(QStringLiteral("theirs.GBK"));
        backupDatabase(gbak, params, ours);
        if (backups) {
            std::vector<double> values, baselines;
            for (int run = 0; run < kRuns; ++run) {
                values.push_back(bench::millisecondsOf([&] { backupDatabase(gbak, params, ours); }));
                baselines.push_back(bench::millisecondsOf(
                    [&] { byHand(gbak, Gbak::backupArguments(params.database, theirs), params); }));
            }
            bench::report("backup_100k", values, baselines);
        }
        if (restores) {
            const QString fresh = dir.filePath(QStringLiteral("FRESH.FDB"));
            std::vector<double> values, baselines;
            for (int run = 0; run < kRuns; ++run) {
                values.push_back(bench::millisecondsOf([&] { restoreDatabase(gbak, params, ours); }));
                QFile::remove(fresh);
                baselines.push_back(
                    bench::millisecondsOf([&] { byHand(gbak, Gbak::restoreArguments(ours, fresh), params); }));
            }
            bench::report("restore_100k", values, baselines);
        }
    } catch (const Error& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
