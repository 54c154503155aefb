#pragma once

#include "db/firebird.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace molvik {

// What one run of gbak came to: its exit status and everything it wrote.
struct GbakResult {
    bool ok = false;
    QString output;
};

// Firebird's backup tool, run as a child process. The login never appears
// on its command line: it travels as ISC_USER / ISC_PASSWORD in the child's
// own environment only. The child inherits the private Firebird root
// (FIREBIRD, FIREBIRD_LOCK) of this process, so a database file this
// process holds open is opened alongside it, not refused.
class Gbak {
public:
    explicit Gbak(QString program) : program_(std::move(program)) {}

    // The "GBAKPath" setting when that file exists, else the system's gbak
    // (/usr/bin/gbak, or gbak on PATH); empty when there is none.
    static QString locate(const QString& configured);

    static QStringList backupArguments(const QString& database, const QString& file);
    // Restores into a new database: gbak refuses a name that exists.
    static QStringList restoreArguments(const QString& file, const QString& database);
    // This process's environment with the login added.
    static QProcessEnvironment environment(const ConnectParams& login);

    // Runs gbak with `arguments` and waits for it, processing events meanwhile
    // (windows repaint, timers run). Its input is empty, so it never waits
    // for a next volume. Throws Error ("Exec Error") when it cannot start.
    GbakResult run(const QStringList& arguments, const ConnectParams& login) const;

    const QString& program() const { return program_; }

private:
    QString program_;
};

// The text of a failed run for the user: `headline`, a blank line, then
// gbak's error lines (all it said when it named no error).
QString failureText(const QString& headline, const GbakResult& result);

}  // namespace molvik
