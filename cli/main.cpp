#include "app/program_info.h"
#include "common/prompter.h"
#include "app/session.h"
#include "backup/database_backup.h"
#include "cli/estimate_commands.h"
#include "cli/zip_commands.h"
#include "cli/master_commands.h"
#include "cli/import_command.h"
#include "cli/list_commands.h"
#include "common/error.h"
#include "db/firebird_root.h"
#include "db/upgrade.h"

#include <QCoreApplication>
#include <QFileInfo>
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

// Messages go to stderr; nobody is there to answer a question, so it is No.
class StderrPrompter : public Prompter {
public:
    void message(MessageKind, const QString& text) override { err() << text << Qt::endl; }
    bool confirm(const QString& text) override
    {
        err() << text << Qt::endl;
        return false;
    }
};

struct Options {
    QString db;
    QString zip;
    QStringList args;
};

// The settings with --db and --zip applied.
void readSettings(Session& session, const Options& options, Prompter& prompter)
{
    session.readSettings(prompter);
    session.useDatabases(options.db, options.zip);
}

// The start-up of the program without its window: open (creating missing
// files), upgrade, load the masters.
void startUp(Session& session, const Options& options)
{
    StderrPrompter prompter;
    readSettings(session, options, prompter);
    session.openDatabases(prompter);
    if (session.dbUnavailable())
        throw Error(QStringLiteral("データベースを開けませんでした。"));
}

// Runs the upgrade and says which steps it applied, or "up to date" when
// nothing at all was done.
void upgradeReporting(Session& session, bool nothingElseDone)
{
    SchemaUpgrade upgrade(session.DM_db_m.SQLC_DB, session.upgradeEnvironment());
    const UpgradeResult result = upgrade.UpgradeSchema();
    for (int step : result.appliedSteps)
        out() << "upgraded\tstep " << step << '\n';
    if (!result.ok) {
        err() << result.stepErrorText() << '\n' << result.message << '\n';
        throw Error(QStringLiteral("データベースのアップデートに失敗しました。"));
    }
    if (nothingElseDone && result.appliedSteps.isEmpty())
        out() << "up to date\n";
}

// Creates what is missing and upgrades, saying what was done.
int init(const Options& options)
{
    Session session;
    StderrPrompter prompter;
    readSettings(session, options, prompter);
    const OpenResult opened = session.DM_db_m.OpenDatabases(session.settings());
    if (!opened.ok)
        throw Error(opened.errorText);
    for (const QString& file : opened.createdFiles)
        out() << "created\t" << file << '\n';
    upgradeReporting(session, opened.createdFiles.isEmpty());
    return 0;
}

// Upgrades an existing main database (never creates one).
int upgrade(const Options& options)
{
    Session session;
    StderrPrompter prompter;
    readSettings(session, options, prompter);
    session.DM_db_m.SQLC_DB = Connection::attach(TDM_db_m::paramsFor(session.settings(), session.settings().DBPath));
    upgradeReporting(session, true);
    return 0;
}

// The program's start-up, then the versions of the program and the server.
int version(const Options& options)
{
    Session session;
    startUp(session, options);
    session.readFirebirdVersion();
    out() << productName() << '\t' << GetProductVersion() << '\n'
          << "firebird\t" << session.fbServerVersion() << '\n'
          << "ods\t" << session.fbOdsVersion() << '\n';
    return 0;
}

// Server version, on-disk structure and attached users of the main database.
int dbInfo(const Options& options)
{
    Session session;
    StderrPrompter prompter;
    readSettings(session, options, prompter);
    Connection connection = Connection::attach(TDM_db_m::paramsFor(session.settings(), session.settings().DBPath));
    const DatabaseInfo info = connection.info();
    out() << "server\t" << info.serverVersion << "\nods\t" << info.odsVersion << '\n';
    for (const QString& user : info.attachedUsers)
        out() << "user\t" << user << '\n';
    return 0;
}

int wrongUsage();

// gbak as the dialogs find it, but nobody is asked to point at it.
Gbak gbakFor(Session& session, const QString& purpose)
{
    const QString found = Gbak::locate(session.store().GBAKPath());
    if (found.isEmpty())
        throw Error(QStringLiteral("データベースを%1するためのユーティリティ「gbak」が見つかりません。").arg(purpose));
    return Gbak(found);
}

// The whole main database into FILE, as the backup dialog writes it.
int backup(const Options& options)
{
    if (options.args.size() != 1)
        return wrongUsage();
    Session session;
    StderrPrompter prompter;
    readSettings(session, options, prompter);
    const QString file = QFileInfo(options.args.first()).absoluteFilePath();
    backupDatabase(gbakFor(session, QStringLiteral("バックアップ")),
                   TDM_db_m::paramsFor(session.settings(), session.settings().DBPath), file);
    out() << "backup\t" << file << '\n';
    return 0;
}

// Replaces the main database with the backup FILE, as the restore dialog
// does, then starts up on it (upgrade, masters).
int restore(const Options& options)
{
    if (options.args.size() != 1)
        return wrongUsage();
    Session session;
    StderrPrompter prompter;
    readSettings(session, options, prompter);
    const ConnectParams database = TDM_db_m::paramsFor(session.settings(), session.settings().DBPath);
    const Gbak gbak = gbakFor(session, QStringLiteral("復元"));
    if (attachedCount(database) >= 2)
        throw Error(QStringLiteral("他にデータベース接続者がいるのでリストアできません。"));
    restoreDatabase(gbak, database, QFileInfo(options.args.first()).absoluteFilePath());
    session.openDatabases(prompter);
    if (session.dbUnavailable())
        throw Error(QStringLiteral("データベースを開けませんでした。"));
    out() << "restored\t" << database.database << '\n';
    return 0;
}

// The estimate subcommands, on the program's start-up.
int estimate(const Options& options)
{
    if (!isEstimateCommand(options.args))
        return wrongUsage();
    Session session;
    startUp(session, options);
    return runEstimateCommand(session, options.args, out(), err());
}

// The postal-code dictionary subcommands, on the program's start-up.
int zip(const Options& options)
{
    if (!isZipCommand(options.args))
        return wrongUsage();
    Session session;
    startUp(session, options);
    return runZipCommand(session.DM_db_m.SQLC_ZIP, options.args, out());
}

// The master lists, on the program's start-up.
std::function<int(const Options&)> masterList(const char* name)
{
    return [command = QString::fromLatin1(name)](const Options& options) {
        if (!isMasterCommand(command, options.args))
            return wrongUsage();
        Session session;
        startUp(session, options);
        return runMasterCommand(session.DM_db_m.SQLC_DB, command, out());
    };
}

// CSV import of materials, customers or employees.
int import(const Options& options)
{
    ImportArguments args;
    if (!parseImportArguments(options.args, args))
        return wrongUsage();
    Session session;
    startUp(session, options);
    return runImportCommand(session.DM_db_m.SQLC_DB, args, out(), err());
}

// The list workbooks, on the program's start-up.
int list(const Options& options)
{
    if (!isListCommand(options.args))
        return wrongUsage();
    Session session;
    startUp(session, options);
    return runListCommand(session, options.args, out());
}

// The address labels, on the program's start-up.
int labels(const Options& options)
{
    if (!isLabelsCommand(options.args))
        return wrongUsage();
    Session session;
    startUp(session, options);
    return runLabelsCommand(session, options.args, out());
}

struct Command {
    const char* usage;
    std::function<int(const Options&)> run;
};

const std::map<QString, Command>& commands()
{
    static const std::map<QString, Command> table = {
        {QStringLiteral("init"), {"init                    create missing databases and bring them up to date", init}},
        {QStringLiteral("upgrade"), {"upgrade                 bring the main database up to date", upgrade}},
        {QStringLiteral("version"), {"version                 start up, then print program and Firebird versions", version}},
        {QStringLiteral("db-info"), {"db-info                 server version, ODS and attached users", dbInfo}},
        {QStringLiteral("backup"), {"backup FILE             back the main database up into FILE (gbak)", backup}},
        {QStringLiteral("restore"), {"restore FILE            replace the main database with the backup FILE", restore}},
        {QStringLiteral("estimate"), {"estimate SUBCOMMAND     estimates, with the subcommands below", estimate}},
        {QStringLiteral("zip"), {"zip SUBCOMMAND          the postal-code dictionary, with the subcommands below", zip}},
        {QStringLiteral("customer"), {"customer list           CUST_ID, CUST_CD, name, reading, postal code, address",
                                      masterList("customer")}},
        {QStringLiteral("employee"), {"employee list           GYOSYA_ID, GYOSYA_CD, name, reading, postal code, address",
                                      masterList("employee")}},
        {QStringLiteral("vendor"), {"vendor list             GYOSYA_ID, GYOSYA_CD, short name, reading, postal code, address",
                                    masterList("vendor")}},
        {QStringLiteral("import"), {"import KIND FILE --map  CSV import of materials, customers or employees", import}},
        {QStringLiteral("labels"), {"labels --pdf FILE       address labels as a PDF file (--customer CODE: a page of one)", labels}},
        {QStringLiteral("list"), {"list KIND [--xlsx FILE] [--pdf FILE]   the list workbook (customers, employees, estimates, materials), the printed list as a PDF", list}},
    };
    return table;
}

void printUsage(QTextStream& stream)
{
    stream << "usage: molvik-cli [--db CONN] [--zip CONN] COMMAND [ARGS]\n"
              "       molvik-cli --help | --version\ncommands:\n";
    for (const auto& [name, command] : commands())
        stream << "  " << command.usage << '\n';
    stream << "estimate subcommands:\n";
    for (const QString& line : estimateUsage())
        stream << "  " << line << '\n';
    stream << "zip subcommands:\n";
    for (const QString& line : zipUsage())
        stream << "  " << line << '\n';
    stream << "import:\n  " << importUsage() << '\n';
    stream << "list:\n  " << listUsage() << '\n';
    stream << "labels:\n  " << labelsUsage() << '\n';
    stream.flush();
}

// Asked for, the usage is the output; after a wrong command line it is the
// error.
int wrongUsage()
{
    printUsage(err());
    return 2;
}

bool asksForHelp(const QStringList& args)
{
    return args.size() == 1 && (args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h"));
}

// Only the program's own version: no settings read, no database touched.
bool asksForVersion(const QStringList& args)
{
    return args.size() == 1 && args.first() == QLatin1String("--version");
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // The desktop program's name: both keep their data in one user folder.
    QCoreApplication::setApplicationName(productName());
    QStringList args = app.arguments().mid(1);
    if (asksForHelp(args)) {
        printUsage(out());
        return 0;
    }
    if (asksForVersion(args)) {
        out() << productName() << ' ' << GetProductVersion() << Qt::endl;
        return 0;
    }
    Options options;
    while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString option = args.takeFirst();
        if (args.isEmpty())
            return wrongUsage();
        if (option == QLatin1String("--db"))
            options.db = args.takeFirst();
        else if (option == QLatin1String("--zip"))
            options.zip = args.takeFirst();
        else
            return wrongUsage();
    }
    if (args.isEmpty())
        return wrongUsage();
    const auto command = commands().find(args.takeFirst());
    if (command == commands().end())
        return wrongUsage();
    options.args = args;
    int status = 1;
    try {
        status = command->second.run(options);
    } catch (const Error& e) {
        err() << e.message() << '\n';
    }
    // Commands that start no session have not told it yet.
    const QString engineFolderNotice = FirebirdRoot::takeNotice();
    if (!engineFolderNotice.isEmpty())
        err() << engineFolderNotice << '\n';
    return status;
}
