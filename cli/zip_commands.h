#pragma once

#include <QStringList>

class QTextStream;

namespace molvik {

class Connection;

// True when the arguments after "zip" name a subcommand with its arguments,
// so that wrong usage is told before the session starts.
bool isZipCommand(const QStringList& args);

// The `zip` commands of molvik-cli on the postal-code connection: update,
// lookup and search. Returns the exit status; failures throw Error with the
// message to show (a failed update keeps the old dictionary).
int runZipCommand(Connection& zip, const QStringList& args, QTextStream& out);

// One usage line per subcommand.
QStringList zipUsage();

}  // namespace molvik
