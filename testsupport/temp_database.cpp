/*
 * Creates a new database file, TEST.FDB, in its own temporary folder when constructed, and runs
 * statements on the held connection.
 */
#include "testsupport/temp_database.h"

namespace molvik::test {

// dir_ is declared before path_, so it already exists here.
TempDatabase::TempDatabase() : path_(dir_.path() + QStringLiteral("/TEST.FDB"))
{
    connection = Connection::create(params());
}

ConnectParams TempDatabase::params() const
{
    ConnectParams params;
    params.database = path_;
    return params;
}

void TempDatabase::run(std::initializer_list<QString> statements)
{
    // Each statement is committed separately.
    for (const QString& sql : statements)
        executeInOwnTransaction(connection, sql);
}

}  // namespace molvik::test
