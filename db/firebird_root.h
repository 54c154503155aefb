#pragma once

#include <QString>
#include <QStringList>

namespace molvik {

// A private Firebird root folder: firebird.conf, plugins.conf and the intl
// module, so that the engine runs with our settings instead of the system's.
// Every process that opens a database file embedded must use the same root
// (ServerMode SuperClassic and the same lock folder) so that several of them,
// and the tools they start, can hold one file open at the same time.
class FirebirdRoot {
public:
    // Writes the folder's files (only where their content differs), creating
    // the folder and its lock and tmp subfolders. `extraConfig` lines are
    // appended to firebird.conf (a private server's port, security database).
    // A server process runs best as "Super"; embedded use needs "SuperClassic".
    static void prepare(const QString& folder, const QStringList& extraConfig = {},
                        const QString& serverMode = QStringLiteral("SuperClassic"));

    // The folder shared by every process of this user on this machine:
    // "molvik-firebird" in the user's cache folder ($HOME/.cache). It holds
    // the lock files, so it must be the same for every process that opens a
    // database file, whatever session it runs in; the session-bound
    // variables (XDG_RUNTIME_DIR, XDG_CACHE_HOME) are not used for that
    // reason.
    static QString defaultParent();

    // "molvik-firebird" in `parent`. The engine loads a library from it, so
    // only a folder of the user's own that nobody else may write to is used:
    // one owned by another user, writable by others or a link is moved aside
    // and made anew, 0700 (`notice` then says so). Throws when no safe
    // folder can be had.
    static QString privateFolder(const QString& parent, QString* notice);

    // Points this process's client library at the private folder, prepared;
    // a folder prepared so by the process that started this one (its
    // FIREBIRD variable) is kept, so that both share their locks. Names the
    // local time zone in TZ when it is unset, for fast local time
    // conversions. Must run before the first Firebird call; later calls do
    // nothing. Child processes (gbak, isql) inherit the environment.
    static void useForThisProcess();

    // What the user should hear about the folder chosen, once; empty when
    // nothing is to be said.
    static QString takeNotice();

    // The environment a child process (a server, a tool) needs for `folder`.
    static QStringList environmentFor(const QString& folder);
};

}  // namespace molvik
