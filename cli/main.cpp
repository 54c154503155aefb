#include "app/settings_store.h"
#include "common/error.h"
#include "db/connection_string.h"
#include "db/firebird.h"

#include <QCoreApplication>
#include <QTextStream>

#include <functional>
#include <map>

using namespace molvik;

namespace {

QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream& err()
{
    static QTextStream stream(stderr);
    return stream;
}

struct Options {
    QString db;
    QString zip;
    QStringList args;
};

ConnectParams mainDatabase(const Options& options, const SettingsRecord& settings)
{
    ConnectParams params;
    params.database = options.db.isEmpty() ? connectionString(settings, settings.DBPath) : options.db;
    params.user = settings.DBUser;
    params.password = settings.DBPassword;
    return params;
}

// Server version, on-disk structure and attached users of the main database.
int dbInfo(const Options& options, const SettingsRecord& settings)
{
    Connection connection = Connection::attach(mainDatabase(options, settings));
    const DatabaseInfo info = connection.info();
    out() << "server\t" << info.serverVersion << "\nods\t" << info.odsVersion << '\n';
    for (const QString& user : info.attachedUsers)
        out() << "user\t" << user << '\n';
    return 0;
}

struct Command {
    const char* usage;
    std::function<int(const Options&, const SettingsRecord&)> run;
};

const std::map<QString, Command>& commands()
{
    static const std::map<QString, Command> table = {
        {QStringLiteral("db-info"), {"db-info                 server version, ODS and attached users", dbInfo}},
    };
    return table;
}

int usage()
{
    err() << "usage: molvik-cli [--db CONN] [--zip CONN] COMMAND [ARGS]\ncommands:\n";
    for (const auto& [name, command] : commands())
        err() << "  " << command.usage << '\n';
    return 2;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    Options options;
    while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString option = args.takeFirst();
        if (args.isEmpty())
            return usage();
        if (option == QLatin1String("--db"))
            options.db = args.takeFirst();
        else if (option == QLatin1String("--zip"))
            options.zip = args.takeFirst();
        else
            return usage();
    }
    if (args.isEmpty())
        return usage();
    const auto command = commands().find(args.takeFirst());
    if (command == commands().end())
        return usage();
    options.args = args;
    try {
        const SettingsRecord settings = SettingsStore().ReadSettings();
        return command->second.run(options, settings);
    } catch (const Error& e) {
        err() << e.message() << '\n';
        return 1;
    }
}
