// The register's full load of 100,000 estimates (its list query read into
// the client dataset, as the list window does) beside a bare fetch of the
// same query. Usage: register_bench [NAME-FILTER]

#include "bench/bench_support.h"
#include "common/money.h"
#include "db/dataset.h"
#include "db/firebird.h"
#include "estimate/model/mitsumori_list.h"
#include "estimate/model/sample_estimate.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace molvik {
namespace {

constexpr int kEstimates = 100000;
constexpr int kRuns = 5;

void fillRegister(Connection& connection)
{
    Transaction transaction(connection);
    Statement employee(transaction, QStringLiteral("INSERT INTO T_GYOSYA (GYOSYA_ID, GYOSYA_CD, GYOSYA_NAME,"
                                                   " GYOSYA_NAME_S, GYOSYA_NAME_KANA, SYAIN_FLG) VALUES (?, ?, ?, ?, ?, ?)"));
    employee.execute({QStringLiteral("0000000001"), QStringLiteral("001"), QStringLiteral("髙橋　一郎"),
                      QStringLiteral("髙橋"), QStringLiteral("たかはし"), QStringLiteral("1")});
    Statement insert(transaction, QStringLiteral("INSERT INTO T_MITSUMORI (M_ID, M_NO, INSERT_DATE, CUST_NAME, KOJI_NAME,"
                                                 " M_DATE, M_KEI, M_KEI_KOMI, TANTO_ID, JYOKYO_FLG)"
                                                 " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    const QDateTime inserted(QDate(2026, 4, 1), QTime(9, 0));
    for (int i = 1; i <= kEstimates; ++i) {
        const qint64 amount = qint64(i % 997) * 12345;
        insert.execute({QStringLiteral("%1").arg(i, 10, 10, QLatin1Char('0')), QString::number(i), inserted,
                        QStringLiteral("㈱サンプル建設 第%1支店").arg(i % 50), QStringLiteral("第%1期 改修工事").arg(i),
                        inserted.addDays(i % 365), QVariant::fromValue(Money::fromInt(amount)),
                        QVariant::fromValue(Money::fromInt(amount + amount / 10)),
                        i % 3 ? QVariant(QStringLiteral("0000000001")) : QVariant(), QStringLiteral("見積")});
    }
    transaction.commit();
}

}  // namespace
}  // namespace molvik

int main(int argc, char** argv)
{
    using namespace molvik;
    if (!bench::selected("register_load_100k", argc, argv))
        return 0;
    try {
        QTemporaryDir dir;
        ConnectParams params;
        params.database = dir.path() + QStringLiteral("/REGISTER.FDB");
        Connection connection = Connection::create(params);
        prepareMainDatabase(connection);
        fillRegister(connection);
        const QString sql = mitsumoriListSql(mitsumoriListSortClause(QStringLiteral("登録順")));

        const auto load = [&] {
            Transaction transaction(connection);
            ClientDataset list;
            list.open(transaction, sql);
            if (list.rowCount() != kEstimates)
                throw Error(QStringLiteral("the register read %1 rows").arg(list.rowCount()));
            transaction.commit();
        };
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
        load();
        fetch();
        std::vector<double> values, baselines;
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
