// The materials catalogue against bare statements doing the same database
// work: opening the list of a large catalogue and counting it, and the CSV
// import of a large file.
// Usage: materials_bench [NAME-FILTER] (figures whose name contains it).

#include "bench/bench_support.h"
#include "common/money.h"
#include "db/firebird.h"
#include "db/schema.h"
#include "db/upgrade.h"
#include "masters/csv_import.h"
#include "materials/catalogue.h"

#include <QTemporaryDir>

#include <vector>

namespace molvik {
namespace {

using bench::millisecondsOf;
using bench::report;

// Rows that the list and count figures read; the import figure writes kImport rows into an emptied
// table instead.
constexpr int kCatalogue = 100000;
constexpr int kImport = 50000;
constexpr int kRuns = 5;

// Fourteen columns; fillCatalogue and the bare rows of importLines each pass fourteen values in
// this order, null for the columns they leave empty.
const QString kInsert = QStringLiteral(
    "INSERT INTO T_BUZAI (BUZAI_ID, B_KUBUN_ID, BUZAI_CD, KOMOKU_NAME, SHIYO, M_SU, NET_SU1, TANI, M_TANKA, M_KEI,"
    " NET_RITSU1, NET_TANKA1, NET_KEI1, TEKIYO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

// Cycles through five item texts and appends i, so i = 8 gives the fourth text followed by 8; only
// that fourth text holds the word countList searches for.
QString itemOf(int i)
{
    static const QStringList items{QStringLiteral("型枠工"), QStringLiteral("鉄筋加工組立"),
                                   QStringLiteral("ｺﾝｸﾘｰﾄ打設"), QStringLiteral("髙橋式足場"),
                                   QStringLiteral("㈱山田建材 パイプ")};
    return items[i % items.size()] + QString::number(i);
}

// A database with the schema of the program, in a folder of its own.
struct Fixture {
    // Declared before connection, so the folder holding the database file is made first and
    // removed last.
    QTemporaryDir dir;
    Connection connection;

    Fixture()
    {
        ConnectParams params;
        params.database = dir.path() + QStringLiteral("/BENCH.FDB");
        connection = Connection::create(params);
        // The schema is built as the program builds it: base tables, shipped rows, then the
        // upgrade, whose failure stops every figure.
        createBaseTables(connection);
        insertShippedRows(connection);
        if (!SchemaUpgrade(connection, {}).UpgradeSchema().ok)
            throw Error(QStringLiteral("schema upgrade failed"));
    }

    void fillCatalogue()
    {
        // One fixture serves every selected figure, so the open and count figures share a single
        // fill.
        if (filled_)
            return;
        Transaction transaction(connection);
        Statement insert(transaction, kInsert);
        // BUZAI_ID counts up from 0000000001 while BUZAI_CD counts down from 100000, so ordering
        // by code reverses insertion order: i = 0 gets 100000, i = 99999 gets 000001.
        for (int i = 0; i < kCatalogue; ++i)
            insert.execute({QStringLiteral("%1").arg(i + 1, 10, 10, QLatin1Char('0')), QVariant(),
                            QStringLiteral("%1").arg(kCatalogue - i, 6, 10, QLatin1Char('0')), itemOf(i),
                            QStringLiteral("規格 %1").arg(i % 97), QVariant::fromValue(Money::fromInt(i % 10)), QVariant(),
                            QStringLiteral("m2"), QVariant::fromValue(Money::fromInt(1000 + i % 500)), QVariant(),
                            QVariant(), QVariant(), QVariant(), QVariant()});
        transaction.commit();
        filled_ = true;
    }

    void emptyCatalogue()
    {
        executeInOwnTransaction(connection, QStringLiteral("DELETE FROM T_BUZAI"));
        // Clearing the flag lets a later fillCatalogue write the rows again.
        filled_ = false;
    }

private:
    bool filled_ = false;
};

// The list's first packet beside a bare fetch of the same first 100 rows.
void openList(Fixture& f)
{
    f.fillCatalogue();
    MaterialsCatalogue catalogue(f.connection);
    std::vector<double> values;
    std::vector<double> baselines;
    for (int run = 0; run < kRuns; ++run) {
        // The baseline runs a plain query ordered by BUZAI_CD and reads every column of at most
        // the first 100 rows, as many as the list's packet.
        baselines.push_back(millisecondsOf([&] {
            Transaction transaction(f.connection);
            Statement statement(transaction, QStringLiteral("SELECT  * FROM  T_BUZAI WHERE  BUZAI_ID IS NOT NULL ORDER BY BUZAI_CD"));
            statement.open();
            for (int n = 0; n < 100 && statement.fetch(); ++n)
                for (int c = 0; c < int(statement.columns().size()); ++c)
                    statement.value(c);
        }));
        values.push_back(millisecondsOf([&] { catalogue.loadList(MaterialFilter(), 100); }));
        catalogue.CDS_BUZAI_LIST.close();
    }
    report("materials_open_100k", values, baselines);
}

// The list's count beside a bare COUNT(*) of the same conditions: all
// materials, and those whose item holds a text.
void countList(Fixture& f)
{
    f.fillCatalogue();
    MaterialsCatalogue catalogue(f.connection);
    // The where text is appended after BUZAI_ID IS NOT NULL, so it must be empty or start with
    // AND.
    const auto bareCount = [&](const QString& where, const Params& params) {
        Transaction transaction(f.connection);
        queryValue(transaction, QStringLiteral("SELECT COUNT(*) FROM T_BUZAI WHERE BUZAI_ID IS NOT NULL ") + where, params);
    };
    std::vector<double> values;
    std::vector<double> baselines;
    for (int run = 0; run < kRuns; ++run) {
        baselines.push_back(millisecondsOf([&] { bareCount(QString(), {}); }));
        values.push_back(millisecondsOf([&] { catalogue.count(MaterialFilter()); }));
    }
    report("materials_count_100k", values, baselines);

    MaterialFilter filter;
    filter.item = QStringLiteral("足場");
    const QString octets = QStringLiteral("VARCHAR(400) CHARACTER SET OCTETS");
    // Both sides are cast to OCTETS, so POSITION compares raw bytes, and a result above zero means
    // the parameter's bytes occur inside KOMOKU_NAME.
    const QString where = QStringLiteral("AND (POSITION(CAST(? AS %1) IN CAST(KOMOKU_NAME AS %1)) > 0) ").arg(octets);
    values.clear();
    baselines.clear();
    for (int run = 0; run < kRuns; ++run) {
        // The parameter is handed over as a byte array to match the OCTETS cast.
        baselines.push_back(millisecondsOf([&] { bareCount(where, {QByteArray("\x91\xab\x8f\xea")}); }));
        values.push_back(millisecondsOf([&] { catalogue.count(filter); }));
    }
    report("materials_count_item_100k", values, baselines);
}

// Importing 50,000 material lines beside a bare prepared-insert loop of the
// same rows, each in one transaction.
void importLines(Fixture& f)
{
    // Starts from an empty table so neither the import nor the bare loop meets rows left by the
    // open and count figures.
    f.emptyCatalogue();
    ImportTable table;
    table.heads = QStringList{QStringLiteral("コード"), QStringLiteral("項目"), QStringLiteral("規格"),
                              QStringLiteral("数量"), QStringLiteral("単位"), QStringLiteral("単価"),
                              QStringLiteral("備考")};
    // Each row has a six-digit code after B, a quantity from 0 to 9 and a price text of 1, a comma
    // and three digits, such as 1,007 for i = 7.
    for (int i = 0; i < kImport; ++i)
        table.rows.push_back({QStringLiteral("B%1").arg(i, 6, 10, QLatin1Char('0')), itemOf(i),
                              QStringLiteral("規格 %1").arg(i % 97), QString::number(i % 10), QStringLiteral("m2"),
                              QStringLiteral("1,%1").arg(i % 1000, 3, 10, QLatin1Char('0')),
                              QString()});
    const std::vector<ImportColumn> columns = importColumns(f.connection, ImportKind::Materials);
    const auto column = [&](const char* name) {
        for (const ImportColumn& c : columns)
            if (c.COL_NAME == QLatin1String(name))
                return std::optional<ImportColumn>(c);
        return std::optional<ImportColumn>();
    };
    // Columns are given in the same order as table.heads: code, item, specification, quantity,
    // unit, price, note.
    const ImportMapping mapping{column("BUZAI_CD"), column("KOMOKU_NAME"), column("SHIYO"), column("M_SU"),
                                column("TANI"),     column("M_TANKA"),     column("TEKIYO")};
    std::vector<QVariantList> bareRows;
    bareRows.reserve(kImport);
    for (int i = 0; i < kImport; ++i) {
        const QStringList& row = table.rows[size_t(i)];
        // The bare rows take the same texts, with IDs numbered from 1 and the quantity and price
        // parsed to Money.
        bareRows.push_back({QStringLiteral("%1").arg(i + 1, 10, 10, QLatin1Char('0')), QVariant(), row[0], row[1], row[2],
                            QVariant::fromValue(*Money::parse(row[3])), QVariant(), row[4],
                            QVariant::fromValue(*Money::parse(row[5])), QVariant(), QVariant(), QVariant(), QVariant(),
                            QVariant()});
    }
    std::vector<double> values;
    std::vector<double> baselines;
    // Three runs, not kRuns; the table is emptied after each bare loop and after each import, so
    // every timed write starts on an empty table.
    for (int run = 0; run < 3; ++run) {
        baselines.push_back(millisecondsOf([&] {
            Transaction transaction(f.connection);
            Statement insert(transaction, kInsert);
            for (const QVariantList& row : bareRows)
                insert.execute(row);
            transaction.commit();
        }));
        f.emptyCatalogue();
        values.push_back(millisecondsOf([&] {
            // A row count other than kImport throws, which ends the program with exit code 1.
            if (runImport(f.connection, ImportKind::Materials, table, mapping).rows != kImport)
                throw Error(QStringLiteral("import failed"));
        }));
        f.emptyCatalogue();
    }
    report("import_50k", values, baselines);
}

}  // namespace
}  // namespace molvik

int main(int argc, char** argv)
{
    // A figure runs when its name contains the first argument; with none given, all three run on
    // one fixture.
    return molvik::bench::runFigures<molvik::Fixture>(argc, argv,
                                                      {{"materials_open_100k", molvik::openList},
                                                       {"materials_count_100k", molvik::countList},
                                                       {"import_50k", molvik::importLines}});
}
