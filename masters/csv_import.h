#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QIODevice;

namespace molvik {

class Connection;

// What an import fills: materials (部材), customers (顧客) or employees (社員).
enum class ImportKind { Materials, Customers, Employees };

// "部材", "顧客" or "社員": the kind's TABLE_NAME in the column map.
QString importKindName(ImportKind kind);
std::optional<ImportKind> importKindFromName(const QString& name);

// A comma-separated file read as a table: the head of each column (its
// title, or the first line's value when the first line is data), and the
// data lines. Lines shorter than the widest one read as empty cells.
struct ImportTable {
    QStringList heads;
    std::vector<QStringList> rows;
    int columnCount() const { return int(heads.size()); }
};

// Reads CP932 comma-separated text with or without a title line. Throws
// Error with the reader's message (and the line) when it cannot be read.
ImportTable readImportTable(QIODevice& device, bool titleLine);
ImportTable readImportTable(const QString& path, bool titleLine);

// A target column as the column map offers it (T_COLUMN).
struct ImportColumn {
    int COL_ID = 0;
    QString COL_NAME;
    QString COL_CAPTION;
    QString COL_KUBUN;
};

// The map rows of a kind offered for import, in COL_ID order. Throws Error.
std::vector<ImportColumn> importColumns(Connection& connection, ImportKind kind);

// Per file column, in file order, the target chosen for it.
using ImportMapping = std::vector<std::optional<ImportColumn>>;

// The checks before an import; an empty text when it may run.
QString mappingProblem(ImportKind kind, const ImportMapping& mapping);

struct ImportResult {
    enum class Status { Imported, Cancelled, Failed };
    Status status = Status::Failed;
    int rows = 0;       // rows inserted (committed only when Imported)
    QString message;    // the row message of a failure
    int line = 0;       // the data line that failed, counting from 1
};

// The file's data lines inserted into the kind's table, all in one
// transaction: every line, or nothing. Each line gets a new id; materials
// are filed in `categoryId` (none when empty). Text is trimmed and cut to
// its column's byte limit at a character boundary, numbers lose yen marks
// and thousands commas, empty values are NULL; an empty code or a value
// that cannot be converted fails the import with the row message.
//
// `progress` is called after each line with the number done; returning
// false cancels, and everything is rolled back.
ImportResult runImport(Connection& connection, ImportKind kind, const ImportTable& table,
                       const ImportMapping& mapping, const QString& categoryId = QString(),
                       const std::function<bool(int done)>& progress = {});

// A text cut to at most `limit` bytes of CP932, never inside a character.
QString cutToBytes(const QString& text, int limit);

}  // namespace molvik
