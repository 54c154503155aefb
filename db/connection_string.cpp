/*
 * Builds and takes apart the database strings used for a server connection. A string is either a
 * plain path, 'server:path' over TCP, or '\\server\path' otherwise. The server is named by its
 * four address parts or by name.
 */
#include "db/connection_string.h"

namespace molvik {

namespace {

QString serverAddress(const SettingsRecord& s) {
    return s.SV_IP1 + QLatin1Char('.') + s.SV_IP2 + QLatin1Char('.') + s.SV_IP3 + QLatin1Char('.') + s.SV_IP4;
}

bool byAddress(const SettingsRecord& s) {
    return s.SV_CONNECT == QLatin1String("IP");
}

}  // namespace

QString connectionString(const SettingsRecord& s, const QString& path) {
    // With SV_PROTOCOL 'TCP' and SV_NAME 'srv', a path p becomes 'srv:p'; any other protocol gives
    // '\\srv\p'.
    if (isTrue(s.Server)) return path;
    const QString server = byAddress(s) ? serverAddress(s) : s.SV_NAME;
    if (s.SV_PROTOCOL == QLatin1String("TCP")) return server + QLatin1Char(':') + path;
    return QStringLiteral("\\\\") + server + QLatin1Char('\\') + path;
}

bool isLocalFile(const QString& database) {
    if (database.startsWith(QLatin1String("\\\\")))
        return false;
    // A path starting with '/' is local whatever it contains; any other text with a colon counts
    // as a server string.
    return database.startsWith(QLatin1Char('/')) || !database.contains(QLatin1Char(':'));
}

int serverPort(const QString& database) {
    constexpr int kFirebirdPort = 3050;
    QString server;
    if (database.startsWith(QLatin1String("inet://")))
        server = database.mid(7).section(QLatin1Char('/'), 0, 0).section(QLatin1Char(':'), 1, 1);
    else if (!isLocalFile(database) && !database.startsWith(QLatin1String("\\\\")))
        server = database.section(QLatin1Char(':'), 0, 0).section(QLatin1Char('/'), 1, 1);
    bool isNumber = false;
    const int port = server.toInt(&isNumber);
    return isNumber && port > 0 ? port : kFirebirdPort;
}

bool targetIsThisComputer(const SettingsRecord& s) {
    // Any 127.0.0.x counts; the last part is not looked at.
    if (byAddress(s))
        return s.SV_IP1 == QLatin1String("127") && s.SV_IP2 == QLatin1String("0") && s.SV_IP3 == QLatin1String("0");
    // By name, only the exact, case-sensitive 'localhost' matches; any other SV_CONNECT value
    // never counts as this computer.
    return s.SV_CONNECT == QLatin1String("NAME") && s.SV_NAME == QLatin1String("localhost");
}

}  // namespace molvik
