// Start-up on an up-to-date database beside a bare attach of the same files,
// each in a fresh process as a user's start is: what the program adds to
// opening the databases (upgrade probes, master lists, the main window) must
// cost less than the attach itself.
// Usage: startup_bench [NAME-FILTER]
// (startup_bench --child attach|session|window DIR is one measured start)

#include "common/prompter.h"
#include "app/session.h"
#include "app/ui/tf_main.h"
#include "bench/bench_support.h"
#include "common/error.h"
#include "db/firebird.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace molvik {
namespace {

using bench::millisecondsOf;
using bench::report;

// Starts in each series; a series reports their median.
constexpr int kRuns = 7;

// Drops every message and answers every confirmation with false, so no prompt waits for a user.
class SilentPrompter : public Prompter {
public:
    void message(MessageKind, const QString&) override {}
    bool confirm(const QString&) override { return false; }
};

// The database paths under root/program/data that the CLI's init writes and that the attach and
// the session read.
struct Installation {
    explicit Installation(QString folder) : root(std::move(folder)) {}
    QString root;
    QString programFolder() const { return root + QStringLiteral("/program"); }
    QString db() const { return programFolder() + QStringLiteral("/data/DATA.FDB"); }
    QString zip() const { return programFolder() + QStringLiteral("/data/ZIP/ZIP.FDB"); }
};

// Both connections close as they go out of scope, so the attaches are all that this start adds.
void attachBoth(const Installation& installation)
{
    ConnectParams main;
    main.database = installation.db();
    ConnectParams zip;
    zip.database = installation.zip();
    Connection first = Connection::attach(main);
    Connection second = Connection::attach(zip);
}

// Settings are read before the databases are opened; an unusable database throws, which makes the
// child exit 1.
void openSession(const Installation& installation)
{
    SilentPrompter prompter;
    Session session(installation.programFolder());
    session.readSettings(prompter);
    session.openDatabases(prompter);
    if (session.dbUnavailable())
        throw Error(QStringLiteral("the benchmark database could not be opened"));
}

void run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A start that runs over 60 seconds or exits non-zero becomes an Error carrying the child's
    // standard error.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        throw Error(QStringLiteral("%1 %2 failed: %3")
                        .arg(program, arguments.join(QLatin1Char(' ')),
                             QString::fromLocal8Bit(process.readAllStandardError())));
}

// One start of a fresh process doing `what` on the installation.
double startOf(const QString& what, const QString& folder)
{
    // The timing spans the whole child process, its start included, so every series carries that
    // same cost.
    return millisecondsOf([&] {
        run(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), what, folder});
    });
}

int child(const QString& what, const QString& folder)
{
    Installation installation(folder);
    if (what == QLatin1String("attach")) {
        attachBoth(installation);
    } else if (what == QLatin1String("session")) {
        openSession(installation);
    } else {
        SilentPrompter prompter;
        Session session(installation.programFolder());
        TF_main window(session, prompter, {});
        window.show();
        // One pass of the event loop lets the shown window handle its pending events before the
        // check.
        QApplication::processEvents();
        if (session.dbUnavailable())
            return 1;
    }
    return 0;
}

}  // namespace
}  // namespace molvik

int main(int argc, char** argv)
{
    using namespace molvik;
    // Four arguments beginning with --child make this process one measured start instead of the
    // driver.
    if (argc == 4 && QByteArray(argv[1]) == "--child") {
        // Only the window start pays for the GUI application object.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Held for the whole child so the application object outlives the work.
        std::unique_ptr<QCoreApplication> app;
        if (QByteArray(argv[2]) == "window")
            app = std::make_unique<QApplication>(argc, argv);
        else
            app = std::make_unique<QCoreApplication>(argc, argv);
        try {
            return child(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
        } catch (const Error& error) {
            // The message reaches the parent, which reports it through run.
            std::fprintf(stderr, "%s\n", error.what());
            return 1;
        }
    }

    // Settings of the children and of molvik-cli live in the temporary home.
    QTemporaryDir home;
    // Set before any child is started; QProcess passes this environment on to each child.
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
    QCoreApplication app(argc, argv);
    try {
        const Installation installation(home.path());
        // The CLI's init creates the databases that the starts attach to, once and untimed.
        run(QStringLiteral(MOLVIK_CLI), {QStringLiteral("--db"), installation.db(), QStringLiteral("--zip"),
                                         installation.zip(), QStringLiteral("init")});
        const auto series = [&](const QString& what) {
            std::vector<double> times;
            for (int i = 0; i < kRuns; ++i)
                times.push_back(startOf(what, installation.root));
            return bench::median(times);
        };
        // The attach series runs whatever the filter, since it is the baseline of every figure.
        const double attach = series(QStringLiteral("attach"));

        if (bench::selected("startup_probes_and_masters", argc, argv))
            report("startup_probes_and_masters", series(QStringLiteral("session")) - attach, attach);
        if (bench::selected("startup_cli_version", argc, argv)) {
            std::vector<double> times;
            for (int i = 0; i < kRuns; ++i) {
                // The whole CLI process is timed, beside the attach series.
                times.push_back(millisecondsOf([&] {
                    run(QStringLiteral(MOLVIK_CLI), {QStringLiteral("--db"), installation.db(), QStringLiteral("--zip"),
                                                     installation.zip(), QStringLiteral("version")});
                }));
            }
            report("startup_cli_version", bench::median(times), attach);
        }
        // The window figure is the full start, not reduced by the attach.
        if (bench::selected("startup_main_window", argc, argv))
            report("startup_main_window", series(QStringLiteral("window")), attach);
    } catch (const Error& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
