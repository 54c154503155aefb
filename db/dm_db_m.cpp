#include "db/dm_db_m.h"

#include "db/connection_string.h"
#include "db/schema.h"
#include "db/stop_point.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace molvik {
namespace {

const QLatin1String kBuildingSuffix(".building");

// A new database file is built under this name beside its target.
QString buildingName(const QString& target)
{
    return target + QStringLiteral(".%1").arg(::getpid()) + kBuildingSuffix;
}

// Removes what processes stopped while building a file for `target` left
// behind; a build of a process still running stays.
void removeAbandonedBuilds(const QString& target)
{
    const QFileInfo info(target);
    const QString prefix = info.fileName() + QLatin1Char('.');
    for (const QFileInfo& entry : QDir(info.absolutePath()).entryInfoList(QDir::Files | QDir::Hidden)) {
        const QString name = entry.fileName();
        if (!name.startsWith(prefix) || !name.endsWith(kBuildingSuffix))
            continue;
        bool isNumber = false;
        const qint64 pid = name.mid(prefix.size(), name.size() - prefix.size() - kBuildingSuffix.size()).toLongLong(&isNumber);
        if (isNumber && pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            QFile::remove(entry.filePath());
    }
}

// Fills a database just made with its base tables and shipped rows.
void buildContent(Connection& created, bool zip)
{
    stopPoint();
    if (zip) {
        createZipTables(created);
    } else {
        createBaseTables(created);
        insertShippedRows(created);
    }
}

// Makes the missing database file at a plain path. The file is built under
// a name of its own and renamed into place only when complete, so a stop at
// any moment never leaves a half-made file under the real name. False when
// another process finished the file meanwhile: that one is used.
bool createLocalFile(const ConnectParams& params, bool zip)
{
    if (!QDir().mkpath(QFileInfo(params.database).absolutePath()))
        throw Error(QStringLiteral("データベースのフォルダを作成できません。\n%1").arg(params.database));
    removeAbandonedBuilds(params.database);
    ConnectParams building = params;
    building.database = buildingName(params.database);
    QFile::remove(building.database);
    try {
        Connection created = Connection::create(building);
        buildContent(created, zip);
        created.close();
    } catch (const Error&) {
        QFile::remove(building.database);
        throw;
    }
    if (::renameat2(AT_FDCWD, QFile::encodeName(building.database).constData(), AT_FDCWD,
                    QFile::encodeName(params.database).constData(), RENAME_NOREPLACE) != 0) {
        const int error = errno;
        QFile::remove(building.database);
        if (error == EEXIST)
            return false;
        throw Error(QStringLiteral("データベースファイルを作成できません。\n%1\n%2")
                        .arg(params.database, QString::fromLocal8Bit(std::strerror(error))));
    }
    stopPoint();
    return true;
}

// Makes the missing database behind a server, where the file is the
// server's and cannot be renamed from here: it is created in place and
// dropped again when filling it fails. False when another client created
// it first.
bool createThroughServer(const ConnectParams& params, bool zip)
{
    Connection created;
    try {
        created = Connection::create(params);
    } catch (const DbError&) {
        // Made by another client meanwhile (the server never replaces a
        // file): attaching tells, and reports any other reason.
        return false;
    }
    try {
        buildContent(created, zip);
    } catch (const Error&) {
        try {
            created.drop();
        } catch (const Error&) {
            // The server keeps the file; the next start finds it incomplete and says so.
        }
        throw;
    }
    created.close();
    return true;
}

// Attaches a database, making it first when the server says its file does
// not exist. Whether it exists is the attachment's answer, never a check of
// the connection string as a local path. Only a database named as it stands
// ("Server" is "True", as --db and --zip do) is made.
Connection attachOrCreate(const SettingsRecord& settings, const ConnectParams& params, bool zip, bool& created)
{
    try {
        return Connection::attach(params);
    } catch (const DbError& e) {
        if (!isTrue(settings.Server) || !e.isMissingFile())
            throw;
    }
    created = isLocalFile(params.database) ? createLocalFile(params, zip) : createThroughServer(params, zip);
    return Connection::attach(params);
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
    result.failedDatabase = databaseString_;
    try {
        SQLC_DB.close();
        bool created = false;
        SQLC_DB = attachOrCreate(settings, paramsFor(databaseString_), false, created);
        if (created)
            result.createdFiles << settings.DBPath;
        result.failedDatabase = zipString_;
        SQLC_ZIP.close();
        created = false;
        SQLC_ZIP = attachOrCreate(settings, paramsFor(zipString_), true, created);
        if (created)
            result.createdFiles << settings.ZIPPath;
        result.ok = true;
        result.failedDatabase.clear();
    } catch (const Error& e) {
        try {
            SQLC_DB.close();
        } catch (const Error&) {
        }
        result.errorText = e.message();
        const auto* refused = dynamic_cast<const DbError*>(&e);
        result.loginRefused = refused && refused->isLoginRefused();
        result.localFile = isLocalFile(result.failedDatabase);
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
