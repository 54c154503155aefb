#pragma once

#include "db/firebird.h"

#include <QProcess>
#include <QTemporaryDir>

namespace molvik::test {

// A private Firebird server on 127.0.0.1 and a free port, with its own root
// folder, security database and a SYSDBA password made up for the run. It is
// started by the constructor and stopped (SIGTERM) by the destructor, so a
// test never touches the machine's own Firebird.
class FirebirdServer {
public:
    FirebirdServer();
    ~FirebirdServer();
    FirebirdServer(const FirebirdServer&) = delete;
    FirebirdServer& operator=(const FirebirdServer&) = delete;

    int port() const { return port_; }
    QString password() const { return password_; }
    // A folder the server may keep database files in.
    QString dataFolder() const;
    // "127.0.0.1/PORT:path"
    QString connectionString(const QString& databasePath) const;
    ConnectParams params(const QString& databasePath) const;

private:
    QTemporaryDir dir_;
    int port_ = 0;
    QString password_;
    QProcess server_;
};

}  // namespace molvik::test
