#pragma once

#include "settings/settings_record.h"

#include <QString>

namespace molvik {

// The "Database" parameter for a database file at `path` (as the server sees
// it): the plain path when "Server" is "True", else the TCP or named-pipe
// form naming the server by address or by computer name.
QString connectionString(const SettingsRecord& s, const QString& path);

// Whether `database` names a file this process opens itself (embedded): a
// plain path, as opposed to "host:path", "host/port:path", "inet://..." or
// "\\host\path", which go through a server.
bool isLocalFile(const QString& database);

// The TCP port a server connection string names ("host/port:path",
// "inet://host:port/path"), else Firebird's own port 3050.
int serverPort(const QString& database);

// Whether the configured server is this computer (127.0.0.x, or "localhost"
// by name), whatever "Server" says. Decides which advice a failed connection
// gets.
bool targetIsThisComputer(const SettingsRecord& s);

}  // namespace molvik
