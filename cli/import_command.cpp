/*
 * Does the import dialog's work from the command line. parseImportArguments checks the words;
 * runImportCommand reads the file, turns the --map text into a per-column mapping onto the kind's
 * import columns, checks that mapping, and runs the import. Every Error along the way becomes a
 * message on err and exit status 1.
 */
#include "cli/import_command.h"

#include "common/error.h"
#include "masters/csv_import.h"

#include <QTextStream>

#include <algorithm>
#include <optional>

namespace molvik {
namespace {

// Command words for the three import kinds; kindOf searches them in this order.
const std::pair<const char*, ImportKind> kKinds[] = {
    {"materials", ImportKind::Materials},
    {"customers", ImportKind::Customers},
    {"employees", ImportKind::Employees},
};

std::optional<ImportKind> kindOf(const QString& word)
{
    for (const auto& [name, kind] : kKinds)
        if (word == QLatin1String(name))
            return kind;
    return std::nullopt;
}

}  // namespace

QString importUsage()
{
    return QStringLiteral("import materials|customers|employees FILE --map \"1=BUZAI_CD,2=KOMOKU_NAME,...\""
                          " [--no-title] [--category ID]");
}

bool parseImportArguments(const QStringList& args, ImportArguments& parsed)
{
    // The kind word must be known; the second argument is always taken as the file.
    if (args.size() < 2 || !kindOf(args[0]))
        return false;
    parsed.kind = args[0];
    parsed.file = args[1];
    for (int i = 2; i < args.size(); ++i) {
        const QString& option = args[i];
        if (option == QLatin1String("--no-title")) {
            parsed.titleLine = false;
        } else if ((option == QLatin1String("--map") || option == QLatin1String("--category")) && i + 1 < args.size()) {
            (option == QLatin1String("--map") ? parsed.map : parsed.category) = args[++i];
        } else {
            return false;
        }
    }
    // --map is required even when everything else parsed.
    return !parsed.map.isEmpty();
}

int runImportCommand(Connection& connection, const ImportArguments& args, QTextStream& out, QTextStream& err)
{
    // The dereference relies on args.kind being a word that kindOf knows, which
    // parseImportArguments checks.
    const ImportKind kind = *kindOf(args.kind);
    try {
        const ImportTable table = readImportTable(args.file, args.titleLine);
        const std::vector<ImportColumn> targets = importColumns(connection, kind);
        // One slot per file column, indexed from 0; for example "2=KOMOKU_NAME" fills slot 1 with
        // the KOMOKU_NAME column. A column number given twice keeps its last target.
        ImportMapping mapping(size_t(table.columnCount()));
        for (const QString& pair : args.map.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QStringList parts = pair.split(QLatin1Char('='));
            bool number = false;
            const int column = parts.value(0).trimmed().toInt(&number);
            const QString name = parts.value(1).trimmed();
            // Rejects a pair without exactly one "=", a non-numeric column, or a column below 1.
            if (parts.size() != 2 || !number || column < 1)
                throw Error(QStringLiteral("対応付け「%1」は「列番号=項目名」で指定してください。").arg(pair));
            if (column > table.columnCount())
                throw Error(QStringLiteral("ファイルに %1 列目はありません。").arg(column));
            const auto target = std::find_if(targets.begin(), targets.end(),
                                             [&](const ImportColumn& c) { return c.COL_NAME == name; });
            if (target == targets.end())
                throw Error(QStringLiteral("項目「%1」は%2の取込み項目にありません。").arg(name, importKindName(kind)));
            mapping[size_t(column - 1)] = *target;
        }
        // mappingProblem judges the whole mapping for the kind; a non-empty text stops the command
        // before runImport is called.
        const QString problem = mappingProblem(kind, mapping);
        if (!problem.isEmpty())
            throw Error(problem);
        const ImportResult result = runImport(connection, kind, table, mapping, args.category);
        // Any status other than Imported is reported with its message; on success only the row
        // count is printed.
        if (result.status != ImportResult::Status::Imported)
            throw Error(result.message);
        out << result.rows << '\n';
        return 0;
    } catch (const Error& e) {
        err << e.message() << '\n';
        return 1;
    }
}

}  // namespace molvik
