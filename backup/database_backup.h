#pragma once

#include "backup/gbak.h"

#include <QString>

namespace molvik {

class SettingsStore;

// Whether `database` names a file opened embedded (a plain path) rather than
// a database behind a server ("host:path", "host/port:path", "\\host\path").
bool isEmbeddedDatabase(const QString& database);

// Backs the database up into `file`. gbak writes beside it under a temporary
// name that takes the file's place only when gbak succeeded, so a failed run
// leaves neither a partial file nor a lost earlier backup of that name.
// Throws Error with gbak's own words when it fails.
void backupDatabase(const Gbak& gbak, const ConnectParams& database, const QString& file);

// The automatic backup at exit: the next file of the rotation in `folder`,
// written by gbak in a process of its own that the program does not wait
// for and that outlives it (the file is opened alongside the program's own
// attachment). "BackUpCount" becomes the file's number, also when the tool
// could not be started. Returns the message to show, empty when the backup
// was started; `pid` receives the process id.
QString startAutoBackup(const Gbak& gbak, const ConnectParams& database, const QString& folder, int countMax,
                        SettingsStore& store, qint64* pid = nullptr);

// How many attachments the server counts on the database, through a
// short-lived connection of its own (which counts itself); 0 when it cannot
// be asked.
int attachedCount(const ConnectParams& database);

// Replaces the database with the one in the backup `file`. gbak restores
// into a new file beside the database; only when it succeeded and the new
// file opens as this program's database does it take the database's place.
// Otherwise the new file goes and the database stays exactly as it was; the
// Error says why. A database behind a server is refused: its file cannot be
// swapped from here, and a restore over it in place would leave nothing
// when it fails.
void restoreDatabase(const Gbak& gbak, const ConnectParams& database, const QString& file);

}  // namespace molvik
