// The client dataset against bare statements doing the same database work,
// so that what the dataset adds on top of the Firebird layer stays visible.
// Usage: dataset_bench [NAME-FILTER] (figures whose name contains it).

#include "bench/bench_support.h"
#include "common/money.h"
#include "db/dataset.h"
#include "db/firebird.h"

#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

namespace molvik {
namespace {

using bench::millisecondsOf;
using bench::report;

constexpr int kRows = 20000;
constexpr int kRuns = 5;

const QString kTable = QStringLiteral("T_BENCH");
const QString kCreateTable = QStringLiteral(
    "CREATE TABLE T_BENCH (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(10), "
    "NAME VARCHAR(40), NOTE VARCHAR(60), PRICE DOUBLE PRECISION, QTY DOUBLE PRECISION)");
const QString kInsert = QStringLiteral(
    "INSERT INTO T_BENCH (ID, CODE, NAME, NOTE, PRICE, QTY) VALUES (?, ?, ?, ?, ?, ?)");
const QString kSelect = QStringLiteral("SELECT ID, CODE, NAME, NOTE, PRICE, QTY FROM T_BENCH ORDER BY ID");

// A new embedded database holding the empty table, removed with the object.
class BenchDatabase {
    QTemporaryDir dir_;

public:
    BenchDatabase()
    {
        ConnectParams params;
        params.database = dir_.path() + QStringLiteral("/BENCH.FDB");
        connection = Connection::create(params);
        executeInOwnTransaction(connection, kCreateTable);
    }
    Connection connection;
};

// Rows as an estimate's lines look: a key, short Japanese texts, amounts.
struct SampleRows : std::vector<QVariantList> {
    SampleRows();
};

SampleRows::SampleRows()
{
    std::vector<QVariantList>& rows = *this;
    rows.reserve(kRows);
    for (int i = 1; i <= kRows; ++i) {
        rows.push_back({
            qlonglong(i),
            QStringLiteral("C%1").arg(i, 6, 10, QLatin1Char('0')),
            QStringLiteral("異形鉄筋 SD295A D%1 ㈱髙橋").arg(10 + i % 30),
            QStringLiteral("第%1工区 基礎工事 材料費").arg(i % 12 + 1),
            QVariant::fromValue(Money::fromUnits(qint64(i) * 12345 % 100000000)),
            QVariant::fromValue(Money::fromUnits(qint64(i % 500) * 2500)),
        });
    }
}

std::vector<FieldDef> tableFields()
{
    const std::pair<const char*, FieldType> columns[] = {
        {"ID", FieldType::Integer}, {"CODE", FieldType::Text}, {"NAME", FieldType::Text},
        {"NOTE", FieldType::Text},  {"PRICE", FieldType::Money}, {"QTY", FieldType::Money},
    };
    std::vector<FieldDef> fields;
    for (const auto& [name, type] : columns) {
        FieldDef field;
        field.name = QString::fromLatin1(name);
        field.type = type;
        field.table = kTable;
        field.column = field.name;
        fields.push_back(field);
    }
    return fields;
}

void insertRows(Connection& connection, const std::vector<QVariantList>& rows)
{
    Transaction transaction(connection);
    Statement insert(transaction, kInsert);
    for (const QVariantList& row : rows)
        insert.execute(row);
    transaction.commit();
}

// Pending inserts written by applyUpdates, beside a prepared INSERT loop;
// both into a fresh database, in one transaction, commit included. Filling
// the dataset in memory is not timed: it is the editor's work, not the apply.
void benchApply(SampleRows& rows)
{
    const std::vector<FieldDef> fields = tableFields();
    ApplyTarget target;
    target.table = kTable;
    target.keyFields = {QStringLiteral("ID")};

    std::vector<double> values, baselines;
    for (int run = 0; run < kRuns; ++run) {
        {
            ClientDataset dataset;
            dataset.createDataset(fields);
            for (const QVariantList& row : rows) {
                dataset.append();
                for (int field = 0; field < row.size(); ++field)
                    dataset.setValue(field, row[field]);
                dataset.post();
            }
            BenchDatabase database;
            values.push_back(millisecondsOf([&] {
                Transaction transaction(database.connection);
                const ApplyResult result = dataset.applyUpdates(transaction, target);
                if (!result.ok())
                    throw Error(result.message);
                transaction.commit();
            }));
        }
        BenchDatabase database;
        baselines.push_back(millisecondsOf([&] { insertRows(database.connection, rows); }));
    }
    report("dataset_apply_20k", values, baselines);
}

// Every row read into the dataset, beside a fetch loop that copies each value
// into a row list, each in a transaction of its own on a warm database.
void benchOpen(SampleRows& rows)
{
    BenchDatabase database;
    insertRows(database.connection, rows);

    const auto openDataset = [&] {
        Transaction transaction(database.connection);
        ClientDataset dataset;
        dataset.open(transaction, kSelect);
        if (dataset.rowCount() != kRows)
            throw Error(QStringLiteral("dataset read %1 rows").arg(dataset.rowCount()));
        transaction.commit();
    };
    const auto fetchRows = [&] {
        Transaction transaction(database.connection);
        Statement select(transaction, kSelect);
        select.open();
        const int columns = int(select.columns().size());
        std::vector<QVariantList> fetched;
        while (select.fetch()) {
            QVariantList row;
            row.reserve(columns);
            for (int column = 0; column < columns; ++column)
                row.append(select.value(column));
            fetched.push_back(std::move(row));
        }
        select.close();
        if (fetched.size() != size_t(kRows))
            throw Error(QStringLiteral("fetch read %1 rows").arg(fetched.size()));
        transaction.commit();
    };

    openDataset();
    fetchRows();
    std::vector<double> values, baselines;
    for (int run = 0; run < kRuns; ++run) {
        values.push_back(millisecondsOf(openDataset));
        baselines.push_back(millisecondsOf(fetchRows));
    }
    report("dataset_open_20k", values, baselines);
}

}  // namespace
}  // namespace molvik

int main(int argc, char** argv)
{
    using namespace molvik;
    return bench::runFigures<SampleRows>(argc, argv,
                                         {
                                             {"dataset_apply_20k", benchApply},
                                             {"dataset_open_20k", benchOpen},
                                         });
}
