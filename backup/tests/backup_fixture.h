#pragma once

#include "db/firebird.h"
#include "testsupport/temp_env.h"

#include <QStringList>
#include <QTemporaryDir>

#include <functional>

namespace molvik::test {

// A main database made as the program makes one, holding two estimates whose
// texts use ㈱ and 髙, in a folder of its own.
class MainDatabase {
    QTemporaryDir dir_;

public:
    MainDatabase();
    QString folder() const { return dir_.path(); }
    ConnectParams params() const;
    Connection connection;
};

// Every row of every table of the database, as sorted texts: what a restore
// must give back exactly.
QStringList snapshot(Connection& connection);

// The whole file, for "left exactly as it was".
QByteArray fileBytes(const QString& path);

// The system's gbak; the tests need it.
QString gbakPath();

// Calls `look` about every millisecond until `done` holds (at most 60 s).
void pollUntil(const std::function<bool()>& done, const std::function<void()>& look = {});

// Command lines of every process now running, but this one.
QStringList commandLines();

}  // namespace molvik::test
