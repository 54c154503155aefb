// The estimate model at the size of the largest estimates: the roll-up
// after one keystroke beside a full recalculation, opening and saving beside
// bare statements doing the same database work, and the memory of the
// opened working set beside that of its bare rows.
// Usage: estimate_bench [NAME-FILTER] (figures whose name contains it).

#include "bench/bench_estimate.h"
#include "bench/bench_support.h"

#include <QFile>

#include <malloc.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace molvik {
namespace {

using bench::Client;
using bench::millisecondsOf;
using bench::report;

constexpr int kRuns = 5;
constexpr int kKeystrokes = 101;

const QString kHeaderSql = QStringLiteral("SELECT * FROM T_MITSUMORI WHERE M_ID = ?");
const QString kLinesSql
    = QStringLiteral("SELECT * FROM T_MITSUMORI_SUB WHERE M_ID = ? ORDER BY NODE_LEVEL, P_M_LINK_ID, M_SUB_ID");

using BenchDatabase = bench::LargestEstimateDatabase;

// The rows of the estimate read into plain lists: what any reader must do.
std::vector<QVariantList> fetchRows(Connection& connection, const QString& mId)
{
    Transaction transaction(connection);
    std::vector<QVariantList> rows;
    for (const QString& sql : {kHeaderSql, kLinesSql}) {
        Statement select(transaction, sql);
        select.open({mId});
        const int columns = int(select.columns().size());
        while (select.fetch()) {
            QVariantList row;
            row.reserve(columns);
            for (int column = 0; column < columns; ++column)
                row.append(select.value(column));
            rows.push_back(std::move(row));
        }
    }
    transaction.commit();
    return rows;
}

double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("/proc/self/status を読めません。"));
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    throw Error(QStringLiteral("VmRSS がありません。"));
}

// Freed memory goes back to the system, so that each figure counts only
// what its own work keeps.
double settledMegabytes()
{
    malloc_trim(0);
    return residentMegabytes();
}

// The opened working set (rows with computed values, tree and node copies)
// beside the same rows in plain lists. Runs first, before other figures
// leave memory behind; the database cache is warmed beforehand so that it
// counts in neither.
void benchMemory(BenchDatabase& db)
{
    fetchRows(db.connection, db.mId);
    Client client(db.connection);

    double baseline = 0;
    {
        const double before = settledMegabytes();
        const std::vector<QVariantList> rows = fetchRows(db.connection, db.mId);
        baseline = residentMegabytes() - before;
    }
    const double before = settledMegabytes();
    client.module->records.open(db.mId, OpenMode::Modify);
    const double value = residentMegabytes() - before;
    report("estimate_memory_20k", value, baseline, "MB");
}

// Load and tree build beside a bare fetch of the same rows, each in a
// transaction of its own on a warm database.
void benchOpen(BenchDatabase& db)
{
    Client client(db.connection);
    const auto open = [&] { client.module->records.open(db.mId, OpenMode::Modify); };
    const auto fetch = [&] { fetchRows(db.connection, db.mId); };
    open();
    fetch();
    std::vector<double> values, baselines;
    for (int run = 0; run < kRuns; ++run) {
        values.push_back(millisecondsOf(open));
        baselines.push_back(millisecondsOf(fetch));
    }
    if (client.ws().tree.nodeCount() != client.ws().CDS_MITSUMORI_SUB.rowCount())
        throw Error(QStringLiteral("木に載らない行があります。"));
    report("estimate_open_20k", values, baselines);
}

// A quantity typed at the deepest level, through the line's triggers, until
// the header totals are new; beside a full recalculation. The roll-up's
// totals are checked against the full recalculation's.
void benchRollUp(BenchDatabase& db)
{
    Client client(db.connection);
    MitsumoriWorkingSet& ws = client.ws();
    bench::openOnDeepestLine(client, db.mId);
    client.module->calc.recalculateAll();
    ws.moveCursorTo(ws.tree.focused());

    ClientDataset& lines = ws.CDS_MITSUMORI_SUB;
    const int quantity = ws.lineFields().M_SU;
    std::vector<double> values;
    lines.edit();
    for (int run = 0; run < kKeystrokes; ++run) {
        const QVariant typed = moneyValue(Money::fromInt(2 + run % 7));
        values.push_back(millisecondsOf([&] { lines.setValue(quantity, typed); }));
    }
    lines.post();
    const QString rolledUp = moneyOf(ws.CDS_MITSUMORI.value(QStringLiteral("M_KEI_KOMI"))).toString();

    std::vector<double> baselines;
    for (int run = 0; run < kRuns; ++run)
        baselines.push_back(millisecondsOf([&] { client.module->calc.recalculateAll(); }));
    const QString recalculated = moneyOf(ws.CDS_MITSUMORI.value(QStringLiteral("M_KEI_KOMI"))).toString();
    if (rolledUp != recalculated)
        throw Error(QStringLiteral("積み上げ %1 と再計算 %2 が合いません。").arg(rolledUp, recalculated));
    report("estimate_rollup_20k", values, baselines);
}

// Every line changed in two columns, written back by MITSUMORI_COMMIT,
// beside one prepared UPDATE by key per line doing the same; both in one
// transaction, commit included. Changing the lines in memory is the
// editor's work and is not timed.
void benchSave(BenchDatabase& db)
{
    Client client(db.connection);
    MitsumoriWorkingSet& ws = client.ws();
    const LineFields& f = ws.lineFields();
    QStringList subIds;
    std::vector<double> values, baselines;
    for (int run = 0; run < kRuns; ++run) {
        client.module->records.open(db.mId, OpenMode::Modify);
        ClientDataset& lines = ws.CDS_MITSUMORI_SUB;
        subIds.clear();
        for (const RowId row : lines.rowIds()) {
            lines.setValuesAt(row, {{f.TEKIYO, QStringLiteral("保存%1回目").arg(run)},
                                    {f.NET_RITSU1, moneyValue(Money::fromInt(run + 1))}});
            subIds << lines.valueOf(row, f.M_SUB_ID).toString();
        }
        values.push_back(millisecondsOf([&] {
            const CommitResult saved = client.module->records.MITSUMORI_COMMIT();
            if (!saved.ok)
                throw Error(saved.message);
        }));
        baselines.push_back(millisecondsOf([&] {
            Transaction transaction(db.connection);
            Statement update(transaction,
                             QStringLiteral("UPDATE T_MITSUMORI_SUB SET TEKIYO = ?, NET_RITSU1 = ? WHERE M_SUB_ID = ?"));
            for (const QString& subId : subIds)
                update.execute({QStringLiteral("素の更新%1回目").arg(run), moneyValue(Money::fromInt(run + 100)), subId});
            transaction.commit();
        }));
    }
    report("estimate_save_20k", values, baselines);
}

}  // namespace
}  // namespace molvik

int main(int argc, char** argv)
{
    using namespace molvik;
    return bench::runFigures<BenchDatabase>(argc, argv,
                                            {
                                                {"estimate_memory_20k", benchMemory},
                                                {"estimate_open_20k", benchOpen},
                                                {"estimate_rollup_20k", benchRollUp},
                                                {"estimate_save_20k", benchSave},
                                            });
}
