#include "db/dm_db_m.h"

#include "db/connection_string.h"
#include "db/schema.h"

#include <QDir>
#include <QFileInfo>

namespace molvik {
namespace {

// Makes a database file that does not exist yet. Only plain paths are
// created: a file behind a server is the server's business.
bool createIfMissing(const SettingsRecord& settings, const ConnectParams& params, bool zip)
{
    if (!isTrue(settings.Server) || QFileInfo::exists(params.database))
        return false;
    if (!QDir().mkpath(QFileInfo(params.database).absolutePath()))
        throw Error(QStringLiteral("データベースのフォルダを作成できません。\n%1").arg(params.database));
    Connection created = Connection::create(params);
    try {
        if (zip) {
            createZipTables(created);
        } else {
            createBaseTables(created);
            insertShippedRows(created);
        }
    } catch (const Error&) {
        // A half-made file would pass for a database next time: remove it.
        created.close();
        QFile::remove(params.database);
        throw;
    }
    return true;
}

}  // namespace

ConnectParams TDM_db_m::paramsFor(const QString& database) const
{
    ConnectParams params;
    params.database = database;
    params.user = user_;
    params.password = password_;
    return params;
}

ConnectParams TDM_db_m::paramsFor(const SettingsRecord& settings, const QString& path)
{
    ConnectParams params;
    params.database = connectionString(settings, path);
    params.user = settings.DBUser;
    params.password = settings.DBPassword;
    return params;
}

ConnectParams TDM_db_m::mainParams() const
{
    return paramsFor(databaseString_);
}

OpenResult TDM_db_m::OpenDatabases(const SettingsRecord& settings)
{
    OpenResult result;
    user_ = settings.DBUser;
    password_ = settings.DBPassword;
    databaseString_ = connectionString(settings, settings.DBPath);
    zipString_ = connectionString(settings, settings.ZIPPath);
    try {
        SQLC_DB.close();
        if (createIfMissing(settings, paramsFor(databaseString_), false))
            result.createdFiles << settings.DBPath;
        SQLC_DB = Connection::attach(paramsFor(databaseString_));
        SQLC_ZIP.close();
        if (createIfMissing(settings, paramsFor(zipString_), true))
            result.createdFiles << settings.ZIPPath;
        SQLC_ZIP = Connection::attach(paramsFor(zipString_));
        result.ok = true;
    } catch (const Error& e) {
        try {
            SQLC_DB.close();
        } catch (const Error&) {
        }
        result.errorText = e.message();
        result.targetIsThisComputer = targetIsThisComputer(settings);
    }
    return result;
}

void TDM_db_m::CloseDatabases()
{
    SQLC_DB.close();
    SQLC_ZIP.close();
}

void TDM_db_m::ReconnectZip()
{
    try {
        SQLC_ZIP.close();
    } catch (const Error&) {
        // A lost connection cannot detach cleanly; it is released all the same.
    }
    SQLC_ZIP = Connection::attach(paramsFor(zipString_));
}

void TDM_db_m::KeepAlive()
{
    Connection alive = Connection::attach(mainParams());
    alive.close();
}

DatabaseInfo TDM_db_m::GET_FIREBIRD_VERSION() const
{
    Connection connection = Connection::attach(mainParams());
    DatabaseInfo info = connection.info();
    connection.close();
    return info;
}

}  // namespace molvik
