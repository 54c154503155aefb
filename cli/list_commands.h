#pragma once

#include <QStringList>

class QTextStream;

namespace molvik {

class Session;

// `list customers|employees|estimates|materials --xlsx FILE` of molvik-cli:
// the list as its window writes it, every record in the window's first
// order (code order; the register in the "SortOrder" setting's order).
// Prints "xlsx<TAB>FILE". Failures throw Error with the message to show.
bool isListCommand(const QStringList& args);
int runListCommand(Session& session, const QStringList& args, QTextStream& out);
QString listUsage();

// `labels --pdf FILE [--customer CODE]`: the address labels of every
// customer in code order, or a page of the one customer's label, on the
// label sheet the database keeps (the first T_LABEL row), as a PDF file.
// Prints "pdf<TAB>FILE<TAB>pages".
bool isLabelsCommand(const QStringList& args);
int runLabelsCommand(Session& session, const QStringList& args, QTextStream& out);
QString labelsUsage();

}  // namespace molvik
