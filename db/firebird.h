#pragma once

#include "common/error.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace Firebird {
class IAttachment;
class ITransaction;
}

namespace molvik {

// A failure reported by Firebird: the server's own text, its error code
// (`code()`, the gds code) and the SQL code.
class DbError : public Error {
public:
    // What the operating system of the machine holding the file said: its
    // error number (in-process) or its words for it (from a server).
    struct OsCause {
        int error = 0;
        QString reason;
    };

    DbError(QString message, long gdsCode, int sqlCode)
        : Error(std::move(message), gdsCode), sqlCode_(sqlCode) {}
    DbError(QString message, long gdsCode, int sqlCode, OsCause os)
        : Error(std::move(message), gdsCode), sqlCode_(sqlCode), os_(std::move(os)) {}
    int sqlCode() const noexcept { return sqlCode_; }
    const OsCause& osCause() const noexcept { return os_; }
    // Whether the failure is the database file (or its folder) not existing,
    // as opposed to any other reason an attachment was refused (login,
    // rights, not a database, network).
    bool isMissingFile() const noexcept;
    // Whether the server refused the user name or password.
    bool isLoginRefused() const noexcept;

private:
    int sqlCode_;
    OsCause os_;
};

// Whether a failure's code (Error::code()) is another client holding or having changed or deleted
// a row this transaction wanted ("deadlock", "update conflicts with
// concurrent update", "cannot update erased record", a lock conflict): work
// to try again or to tell the user about, not a fault.
bool isConcurrencyConflict(long gdsCode);

// Where and as whom to connect. `database` is a connection string: a plain
// file path opens the file embedded, "host:path" or "host/port:path" goes
// through a server. The password is never logged nor shown.
struct ConnectParams {
    QString database;
    QString user = QStringLiteral("SYSDBA");
    QString password;
    QString role;
};

struct DatabaseInfo {
    QString serverVersion;        // the server's own version text
    QString odsVersion;           // on-disk structure, "major.minor"
    QStringList versionLines;     // every version text the server and client report
    QStringList attachedUsers;    // one entry per attachment
};

// An open attachment, detached when the object goes away. Text travels as
// CP932 bytes on an SJIS_0208 connection in dialect 3.
class Connection {
public:
    Connection() = default;
    ~Connection();
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    static Connection attach(const ConnectParams& params);
    // New database file: page size 16384, dialect 3, default character set SJIS_0208.
    static Connection create(const ConnectParams& params);

    bool isOpen() const { return attachment_ != nullptr; }
    void close();
    // Deletes the database this connection is attached to, and closes it.
    void drop();
    DatabaseInfo info();

    Firebird::IAttachment* handle() const { return attachment_; }

private:
    explicit Connection(Firebird::IAttachment* attachment) : attachment_(attachment) {}
    Firebird::IAttachment* attachment_ = nullptr;
};

// A read-committed read-write transaction that waits on locks. Rolled back
// when destroyed still active, so an exception never leaves one open.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    // The same, reserving `tables` for protected write: another transaction
    // reserving one of them waits until this one ends, and no other may write
    // them meanwhile (readers go on). Serialises checks that no unique index
    // can make, such as a code being free.
    Transaction(Connection& connection, const QStringList& tables);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    void rollback();
    bool isActive() const { return transaction_ != nullptr; }

    Connection& connection() const { return connection_; }
    Firebird::ITransaction* handle() const;

private:
    Connection& connection_;
    Firebird::ITransaction* transaction_ = nullptr;
};

// Column types as the rest of the program sees them. DOUBLE PRECISION and
// scaled numerics are read into the fixed-point Money type.
enum class FieldType { Text, Integer, Money, Date, Timestamp, Time, Boolean, Bytes };

struct Column {
    QString name;         // alias as the statement names it
    QString field;        // the table's own column name, empty for expressions
    QString relation;     // table it comes from, empty for expressions
    FieldType type = FieldType::Text;
    int byteLength = 0;   // for text: the column's length in bytes
};

// Parameters bind by position. A QVariant without a value is NULL; QString
// binds as CP932 text, QByteArray as raw octets, integers, double, Money,
// QDate, QDateTime, QTime and bool as their kinds. The server converts them
// to the parameter's declared type.
using Params = QVariantList;

// A statement prepared in a transaction and run in it. Text values come back
// as QString, integers as qlonglong, DOUBLE PRECISION as Money, dates as
// QDate/QDateTime/QTime, NULL as an invalid QVariant.
class Statement {
public:
    Statement(Transaction& transaction, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    const std::vector<Column>& columns() const;
    int columnIndex(const QString& name) const;   // -1 when absent
    int parameterCount() const;

    // Runs a statement without a cursor. Output of EXECUTE PROCEDURE, EXECUTE
    // BLOCK or RETURNING is then read with value().
    void execute(const Params& params = {});
    // The rows the last execute() affected. Over a network this asks the
    // server once more, so only callers that use the count call it.
    qint64 affectedRows();

    // How open() reads rows: one per fetch(), or ahead of the caller on a
    // thread of its own, for long lists. Nothing else may use the statement
    // until fetch() has returned false or the statement is closed.
    enum class Fetching { RowByRow, Background };

    // Opens a cursor over a SELECT; fetch() moves to each row in turn.
    void open(const Params& params = {}, Fetching fetching = Fetching::RowByRow);
    bool fetch();
    void close();

    QVariant value(int column) const;
    QVariant value(const QString& column) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The calls this process has made to a database: each is a round trip to
// the server over a network. An execution is an execute(), a cursor opened
// or an affected-row count asked; a fetch is one fetch of a row from a
// cursor (the client library fetches rows from a server several at a time).
struct ServerCalls {
    qint64 executions = 0;
    qint64 fetches = 0;
};
ServerCalls serverCalls();

// The first column of the first row, or a null QVariant when there is none.
QVariant queryValue(Transaction& transaction, const QString& sql, const Params& params = {});

// Runs one statement (DDL or DML) in a transaction of its own and commits.
void executeInOwnTransaction(Connection& connection, const QString& sql, const Params& params = {});

}  // namespace molvik
