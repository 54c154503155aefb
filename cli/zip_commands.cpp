/*
 * Parses and runs the `zip` subcommands of the command line against a postal-code connection.
 * isZipCommand checks the arguments before anything runs: update and lookup take exactly one
 * argument each, and search takes option-value pairs. Search options come from a fixed table that
 * maps each option to a ZipConditions member. runZipCommand then dispatches on the first argument,
 * reusing the same parser for search, and prints each result row as tab-separated code,
 * prefecture, city and town.
 */
#include "cli/zip_commands.h"

#include "common/error.h"
#include "postal/zip_dictionary.h"
#include "postal/zip_update.h"

#include <QTextStream>

#include <map>

namespace molvik {

namespace {

// The options of `zip search` and the condition each fills.
const std::map<QString, QString ZipConditions::*>& searchOptions()
{
    // Member pointers let one loop fill any condition, and the static map is built on the first
    // call only.
    static const std::map<QString, QString ZipConditions::*> options = {
        {QStringLiteral("--code"), &ZipConditions::code},
        {QStringLiteral("--pref"), &ZipConditions::prefecture},
        {QStringLiteral("--city"), &ZipConditions::city},
        {QStringLiteral("--town"), &ZipConditions::town},
    };
    return options;
}

// False when the arguments are not pairs of known options and values.
bool parseConditions(const QStringList& args, ZipConditions& conditions)
{
    // An odd count means an option lacks its value, as in {"--pref", "x", "--city"}.
    if (args.size() % 2 != 0)
        return false;
    for (qsizetype i = 0; i < args.size(); i += 2) {
        const auto option = searchOptions().find(args.at(i));
        if (option == searchOptions().end())
            return false;
        // A repeated option overwrites the earlier value, so the last one wins.
        conditions.*(option->second) = args.at(i + 1);
    }
    return true;
}

void print(QTextStream& out, const std::vector<ZipRow>& rows)
{
    for (const ZipRow& row : rows)
        out << row.code << '\t' << row.prefecture << '\t' << row.city << '\t' << row.town << '\n';
}

}  // namespace

bool isZipCommand(const QStringList& args)
{
    if (args.isEmpty())
        return false;
    const QString& command = args.first();
    if (command == QLatin1String("update") || command == QLatin1String("lookup"))
        return args.size() == 2;
    ZipConditions conditions;
    // A bare "search" passes here with zero pairs; runZipCommand refuses empty conditions later,
    // after the session has started.
    return command == QLatin1String("search") && parseConditions(args.mid(1), conditions);
}

int runZipCommand(Connection& zip, const QStringList& args, QTextStream& out)
{
    // Assumes isZipCommand accepted args, so first() and at(1) are not checked again here.
    const QString& command = args.first();
    if (command == QLatin1String("update")) {
        ZipUpdate update(zip);
        update.open(args.at(1));
        update.run();
        out << "loaded\t" << update.rowsLoaded() << '\n';
        return 0;
    }
    if (command == QLatin1String("lookup")) {
        print(out, lookupZip(zip, args.at(1)));
        return 0;
    }
    ZipConditions conditions;
    parseConditions(args.mid(1), conditions);
    if (conditions.isEmpty())
        throw Error(QStringLiteral("検索条件を指定してください"));
    print(out, searchZip(zip, conditions));
    return 0;
}

QStringList zipUsage()
{
    return {QStringLiteral("zip update FILE         replace the postal-code dictionary from the nationwide CSV file"),
            QStringLiteral("zip lookup CODE         rows of one code (060-0000): code, prefecture, city, town"),
            QStringLiteral("zip search [--code T] [--pref T] [--city T] [--town T]   rows containing the texts")};
}

}  // namespace molvik
