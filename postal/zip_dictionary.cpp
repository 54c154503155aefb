/*
 * Reads the postal-code dictionary T_ZIP in three ways: an exact lookup by code, the address fill
 * of a record built on that lookup, and the address search. The search builds a byte-wise
 * candidate query from the non-empty conditions, runs it, and keeps only the rows that
 * ZipConditions::matches accepts on decoded text. Each read opens and commits its own transaction
 * on the connection it is given.
 */
#include "postal/zip_dictionary.h"

#include "common/cp932.h"
#include "db/dataset.h"
#include "db/text_condition.h"

#include <QStringList>

namespace molvik {

namespace {

std::vector<ZipRow> readRows(Statement& statement)
{
    std::vector<ZipRow> rows;
    while (statement.fetch())
        rows.push_back({statement.value(0).toString(), statement.value(1).toString(), statement.value(2).toString(),
                        statement.value(3).toString()});
    return rows;
}

}  // namespace

std::vector<ZipRow> lookupZip(Connection& zip, const QString& code)
{
    Transaction transaction(zip);
    Statement statement(transaction,
                        QStringLiteral("SELECT ZIPCODE, TODOUHUKEN, SIKUTYOUSON, TYOUIKI FROM T_ZIP WHERE ZIPCODE = ?"));
    statement.open({code});
    std::vector<ZipRow> rows = readRows(statement);
    transaction.commit();
    return rows;
}

bool ZIP_SERCH(ClientDataset& record, Connection& zip)
{
    // Nothing is written before the lookup returns, so a lookup that throws leaves the record
    // unchanged; when a code has several rows, only the first is used.
    const std::vector<ZipRow> rows = lookupZip(zip, record.value(QStringLiteral("YUBIN")).toString());
    if (rows.empty())
        return false;
    const ZipRow& first = rows.front();
    record.setValue(QStringLiteral("ADDRESS1"), first.prefecture);
    record.setValue(QStringLiteral("ADDRESS2"), first.city);
    record.setValue(QStringLiteral("ADDRESS3"), first.town);
    return true;
}

bool ZipConditions::isEmpty() const
{
    return code.isEmpty() && prefecture.isEmpty() && city.isEmpty() && town.isEmpty();
}

bool ZipConditions::matches(const QString& rowCode, const QString& rowPrefecture, const QString& rowCity,
                            const QString& rowTown) const
{
    // QString::contains with an empty needle is true, so an empty condition passes every row: code
    // "060" with an empty town accepts "060-0000" whatever its town.
    return rowCode.contains(code) && rowPrefecture.contains(prefecture) && rowCity.contains(city)
        && rowTown.contains(town);
}

ZipSearchQuery zipSearchQuery(const ZipConditions& conditions)
{
    // Holds references to the strings of `conditions`, which outlive the loop.
    const std::pair<const char*, const QString&> tests[] = {{"ZIPCODE", conditions.code},
                                                           {"TODOUHUKEN", conditions.prefecture},
                                                           {"SIKUTYOUSON", conditions.city},
                                                           {"TYOUIKI", conditions.town}};
    ZipSearchQuery query;
    QStringList where;
    for (const auto& [column, text] : tests) {
        if (text.isEmpty())
            continue;
        // The encoded bytes are thrown away; the call is made only so that it throws before the
        // condition is added.
        cp932::encode(text);   // refuses what no stored address can hold
        where << TextCondition(QLatin1String(column), TextMatch::Contains, text).sql(query.params);
    }
    query.sql = QStringLiteral("SELECT * FROM T_ZIP");
    // With no non-empty condition the whole table is listed.
    if (!where.isEmpty())
        query.sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral("AND "));
    return query;
}

std::vector<ZipRow> searchZip(Connection& zip, const ZipConditions& conditions)
{
    const ZipSearchQuery query = zipSearchQuery(conditions);
    Transaction transaction(zip);
    Statement statement(transaction, query.sql);
    statement.open(query.params);
    std::vector<ZipRow> rows;
    // Looked up by name because SELECT * gives no fixed column positions.
    const int code = statement.columnIndex(QStringLiteral("ZIPCODE"));
    const int prefecture = statement.columnIndex(QStringLiteral("TODOUHUKEN"));
    const int city = statement.columnIndex(QStringLiteral("SIKUTYOUSON"));
    const int town = statement.columnIndex(QStringLiteral("TYOUIKI"));
    while (statement.fetch()) {
        ZipRow row{statement.value(code).toString(), statement.value(prefecture).toString(),
                   statement.value(city).toString(), statement.value(town).toString()};
        // Drops the candidates whose byte match started inside a two-byte character.
        if (conditions.matches(row.code, row.prefecture, row.city, row.town))
            rows.push_back(std::move(row));
    }
    transaction.commit();
    return rows;
}

}  // namespace molvik
