#pragma once

#include "db/firebird.h"

#include <QTemporaryDir>

namespace molvik::test {

// A new embedded SJIS_0208 database file in a folder of its own, removed
// with the object. `connection` is attached to it.
class TempDatabase {
    // Declared first so that the folder outlives the attachment.
    QTemporaryDir dir_;
    QString path_;

public:
    TempDatabase();
    QString path() const { return path_; }
    ConnectParams params() const;
    Connection attachAgain() const { return Connection::attach(params()); }
    // Runs statements (DDL, inserts) each in its own committed transaction.
    void run(std::initializer_list<QString> statements);

    Connection connection;
};

}  // namespace molvik::test
