#pragma once

#include <QStringList>

class QTextStream;

namespace molvik {

class Connection;

// molvik-cli import materials|customers|employees FILE --map "1=BUZAI_CD,..."
// [--no-title] [--category ID]: the import dialog's work without the
// dialog. File columns count from 1. Prints the number of rows imported;
// a bad row prints its message and imports nothing.
struct ImportArguments {
    QString kind;
    QString file;
    QString map;
    bool titleLine = true;
    QString category;
};

// Parsed arguments; false on wrong usage.
bool parseImportArguments(const QStringList& args, ImportArguments& parsed);
QString importUsage();

// Exit status: 0 imported, 1 failed (message on `err`).
int runImportCommand(Connection& connection, const ImportArguments& args, QTextStream& out, QTextStream& err);

}  // namespace molvik
