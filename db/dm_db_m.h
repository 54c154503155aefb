#pragma once

#include "settings/settings_record.h"
#include "db/firebird.h"

#include <QString>
#include <QStringList>

namespace molvik {

// What OpenDatabases found. On failure the window shows `errorText` (the
// client library's own words) and then the advice that fits the target.
struct OpenResult {
    bool ok = false;
    QString errorText;
    // The connection string of the database that failed, and whether it is
    // a file opened embedded, where no server or network is involved.
    QString failedDatabase;
    bool localFile = false;
    bool targetIsThisComputer = false;
    bool loginRefused = false;  // the server refused the user name or password
    QStringList createdFiles;   // database files made because they were missing
};

// The main data module: the connections to the main and postal-code
// databases, the keep-alive connection string, and the version query.
class TDM_db_m {
public:
    Connection SQLC_DB;
    Connection SQLC_ZIP;

    // Connects both databases by the connection strings built from the
    // settings. A database named as it stands ("Server" is "True": a plain
    // path, or a server's "host/port:path") whose file the attachment finds
    // missing is created, with its base tables and shipped rows (the schema
    // upgrade then completes it). On failure SQLC_DB is closed again.
    OpenResult OpenDatabases(const SettingsRecord& settings);
    // The connection string of "DBPath" that SQLC_DB was opened with.
    const QString& databaseString() const { return databaseString_; }
    void CloseDatabases();
    // Attaches the postal-code database again, after its connection was lost.
    void ReconnectZip();

    // SQLC_ALIVE: connects to the main database and disconnects at once.
    void KeepAlive();

    // Server version and on-disk structure through a short-lived connection
    // of its own to the main database.
    DatabaseInfo GET_FIREBIRD_VERSION() const;

    // The main database as SQLC_DB was opened.
    ConnectParams mainParams() const;
    // The login and connection string of the settings for a database file.
    static ConnectParams paramsFor(const SettingsRecord& settings, const QString& path);

private:
    ConnectParams paramsFor(const QString& database) const;
    QString databaseString_;
    QString zipString_;
    QString user_;
    QString password_;
};

}  // namespace molvik
