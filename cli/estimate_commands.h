#pragma once

#include <QStringList>

class QTextStream;

namespace molvik {

class Session;

// True when the arguments after "estimate" name a subcommand with its
// arguments, so that wrong usage is told before the session starts.
bool isEstimateCommand(const QStringList& args);

// The `estimate` commands of molvik-cli over a started session:
// list, show, import, export, recalc, copy and delete. Returns the exit
// status (2 for wrong usage); failures throw Error with the message to show.
int runEstimateCommand(Session& session, const QStringList& args, QTextStream& out, QTextStream& err);

// One usage line per subcommand.
QStringList estimateUsage();

}  // namespace molvik
