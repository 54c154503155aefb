#include "app/settings_store.h"
#include "common/error.h"
#include "db/connection_string.h"
#include "db/dm_db_m.h"
#include "db/firebird.h"
#include "db/upgrade.h"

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

// --db and --zip name the databases over the settings. A plain path there
// means a file, opened (and created when missing) like "Server" "True" does.
SettingsRecord withOptions(const Options& options, SettingsRecord settings)
{
    const bool db = !options.db.isEmpty();
    const bool zip = !options.zip.isEmpty();
    if (db)
        settings.DBPath = options.db;
    if (zip)
        settings.ZIPPath = options.zip;
    if (db || zip)
        settings.Server = QStringLiteral("True");
    return settings;
}

ConnectParams mainDatabase(const Options& options, const SettingsRecord& settings)
{
    const SettingsRecord effective = withOptions(options, settings);
    ConnectParams params;
    params.database = connectionString(effective, effective.DBPath);
    params.user = effective.DBUser;
    params.password = effective.DBPassword;
    return params;
}

UpgradeEnvironment upgradeEnvironment(const SettingsRecord& settings)
{
    return {settings.GRIDPass, SettingsStore::documentsFolder() + QStringLiteral("/Tarvek/excel")};
}

// Opens (creating what is missing) and upgrades; says what was done.
int runUpgrade(const Options& options, const SettingsRecord& settings, bool create)
{
    const SettingsRecord effective = withOptions(options, settings);
    TDM_db_m dm;
    if (!create) {
        Connection connection = Connection::attach(mainDatabase(options, settings));
        dm.SQLC_DB = std::move(connection);
    } else {
        const OpenResult opened = dm.OpenDatabases(effective);
        if (!opened.ok)
            throw Error(opened.errorText);
        for (const QString& file : opened.createdFiles)
            out() << "created\t" << file << '\n';
    }
    SchemaUpgrade upgrade(dm.SQLC_DB, upgradeEnvironment(effective));
    const UpgradeResult result = upgrade.UpgradeSchema();
    for (int step : result.appliedSteps)
        out() << "upgraded\tstep " << step << '\n';
    if (!result.ok) {
        err() << result.stepErrorText() << '\n' << result.message << '\n';
        throw Error(QStringLiteral("データベースのアップデートに失敗しました。"));
    }
    if (result.appliedSteps.isEmpty())
        out() << "up to date\n";
    return 0;
}

int init(const Options& options, const SettingsRecord& settings)
{
    return runUpgrade(options, settings, true);
}

int upgrade(const Options& options, const SettingsRecord& settings)
{
    return runUpgrade(options, settings, false);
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
        {QStringLiteral("init"), {"init                    create missing databases and bring them up to date", init}},
        {QStringLiteral("upgrade"), {"upgrade                 bring the main database up to date", upgrade}},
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
