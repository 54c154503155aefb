#pragma once

#include "db/firebird.h"

#include <QString>

#include <functional>
#include <vector>

namespace molvik {

class ClientDataset;

// The postal-code database as windows use it: its connection, and how to
// attach it again after the connection was lost (may be empty).
struct ZipDatabase {
    Connection& connection;
    std::function<void()> reconnect;
};

// One row of the dictionary `T_ZIP`.
struct ZipRow {
    QString code;         // ZIPCODE, "060-0000"
    QString prefecture;   // TODOUHUKEN
    QString city;         // SIKUTYOUSON
    QString town;         // TYOUIKI
};

// The rows whose code equals `code` exactly, in stored order.
std::vector<ZipRow> lookupZip(Connection& zip, const QString& code);

// The automatic address fill: the first dictionary row of the record's
// `YUBIN` is written into its `ADDRESS1` (prefecture), `ADDRESS2` (city) and
// `ADDRESS3` (town); `ADDRESS4` and `ADDRESS5` are never touched. An unknown
// code changes nothing and gives false. The record must be in edit or insert
// state. A database failure throws DbError and leaves the record unchanged.
//
// Callers run it when `YUBIN` has changed, e.g. from the record's
// fieldChanged hook:
//     if (field == record.field("YUBIN")) ZIP_SERCH(record, zip);
bool ZIP_SERCH(ClientDataset& record, Connection& zip);

// The four "contains" conditions of the address search; empty ones are not
// tested.
struct ZipConditions {
    QString code;
    QString prefecture;
    QString city;
    QString town;

    bool isEmpty() const;
    // The exact test, on decoded text.
    bool matches(const QString& rowCode, const QString& rowPrefecture, const QString& rowCity,
                 const QString& rowTown) const;
};

// The statement that finds the candidate rows of a search. The server's own
// LIKE and CONTAINING cannot be used on these columns (rows holding IBM
// extension characters make them fail, and LIKE takes every NEC special
// character for any other), so the columns are searched as bytes. A byte
// match may start inside a two-byte character: the candidates are a
// superset, and ZipConditions::matches() makes the final choice.
struct ZipSearchQuery {
    QString sql;
    Params params;
};
// Throws Error when a condition holds a character CP932 cannot hold.
ZipSearchQuery zipSearchQuery(const ZipConditions& conditions);

// Every row matching all non-empty conditions, in stored order.
std::vector<ZipRow> searchZip(Connection& zip, const ZipConditions& conditions);

}  // namespace molvik
