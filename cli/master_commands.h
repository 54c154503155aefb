#pragma once

#include <QStringList>

class QTextStream;

namespace molvik {

class Connection;

// `customer list`, `employee list` and `vendor list` of molvik-cli: one
// line per record in code order, tab-separated: id, code, name (a vendor's
// short name), reading, postal code, composed address. Returns the exit
// status (2 for wrong usage); failures throw Error with the message to show.
bool isMasterCommand(const QString& command, const QStringList& args);
int runMasterCommand(Connection& connection, const QString& command, QTextStream& out);

}  // namespace molvik
