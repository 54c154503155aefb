// The register's full load of 100,000 estimates (its list query read into
// the client dataset, as the list window does) beside a bare fetch of the
// same query. Usage: register_bench [NAME-FILTER]

#include "bench/bench_register.h"
#include "bench/bench_support.h"
#include "db/dataset.h"
#include "db/firebird.h"
#include "estimate/model/mitsumori_list.h"
#include "estimate/model/sample_estimate.h"

#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace molvik {
namespace {

// Rows written to the register, and the row count both readers must return.
constexpr int kEstimates = 100000;
constexpr int kRuns = 5;

}  // namespace
}  // namespace molvik

int main(int argc, char** argv)
{
    using namespace molvik;
    // When the filter leaves this figure out, nothing is created.
    if (!bench::selected("register_load_100k", argc, argv))
        return 0;
    try {
        // The database file lives in this folder, which is removed with it when main returns.
        QTemporaryDir dir;
        ConnectParams params;
        params.database = dir.path() + QStringLiteral("/REGISTER.FDB");
        Connection connection = Connection::create(params);
        prepareMainDatabase(connection);
        bench::fillRegister(connection, kEstimates);
        const QString sql = mitsumoriListSql(mitsumoriListSortClause(QStringLiteral("登録順")));

        // A wrong row count throws, so a short read fails the run instead of being timed as less
        // work.
        const auto load = [&] {
            Transaction transaction(connection);
            ClientDataset list;
            list.open(transaction, sql);
            if (list.rowCount() != kEstimates)
                throw Error(QStringLiteral("the register read %1 rows").arg(list.rowCount()));
            transaction.commit();
        };
        // The baseline copies every column of every row into plain lists, with no dataset around
        // them.
        const auto fetch = [&] {
            Transaction transaction(connection);
            Statement select(transaction, sql);
            select.open();
            const int columns = int(select.columns().size());
            std::vector<QVariantList> rows;
            while (select.fetch()) {
                QVariantList row;
                row.reserve(columns);
                for (int column = 0; column < columns; ++column)
                    row.append(select.value(column));
                rows.push_back(std::move(row));
            }
            if (rows.size() != size_t(kEstimates))
                throw Error(QStringLiteral("the fetch read %1 rows").arg(rows.size()));
            transaction.commit();
        };
        // One untimed pass of each comes first, so first-run costs fall outside the medians.
        load();
        fetch();
        std::vector<double> values, baselines;
        // The two alternate within each run, so any drift in the machine's load falls on both
        // series alike.
        for (int run = 0; run < kRuns; ++run) {
            values.push_back(bench::millisecondsOf(load));
            baselines.push_back(bench::millisecondsOf(fetch));
        }
        bench::report("register_load_100k", values, baselines);
    } catch (const Error& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
