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

// Makes a database file that does not exist yet. Only plain paths are
// created: a file behind a server is the server's business. The file is
// built under a name of its own and renamed into place only when complete,
// so a stop at any moment never leaves a half-made file under the real name.
bool createIfMissing(const SettingsRecord& settings, const ConnectParams& params, bool zip)
{
    if (!isTrue(settings.Server) || QFileInfo::exists(params.database))
        return false;
    if (!QDir().mkpath(QFileInfo(params.database).absolutePath()))
        throw Error(QStringLiteral("データベースのフォルダを作成できません。\n%1").arg(params.database));
    removeAbandonedBuilds(params.database);
    ConnectParams building = params;
    building.database = buildingName(params.database);
    QFile::remove(building.database);
    try {
        Connection created = Connection::create(building);
        stopPoint();
        if (zip) {
            createZipTables(created);
        } else {
            createBaseTables(created);
            insertShippedRows(created);
        }
        created.close();
    } catch (const Error&) {
        QFile::remove(building.database);
        throw;
    }
    // Never over a file another process finished meanwhile: that one is used.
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
        if (createIfMissing(settings, paramsFor(databaseString_), false))
            result.createdFiles << settings.DBPath;
        SQLC_DB = Connection::attach(paramsFor(databaseString_));
        result.failedDatabase = zipString_;
        SQLC_ZIP.close();
        if (createIfMissing(settings, paramsFor(zipString_), true))
            result.createdFiles << settings.ZIPPath;
        SQLC_ZIP = Connection::attach(paramsFor(zipString_));
        result.ok = true;
        result.failedDatabase.clear();
    } catch (const Error& e) {
        try {
            SQLC_DB.close();
        } catch (const Error&) {
        }
        result.errorText = e.message();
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
