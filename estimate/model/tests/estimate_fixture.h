#pragma once

#include "db/dm_db_lookup.h"
#include "db/firebird.h"
#include "estimate/model/mitsumori_module.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace molvik::test {

// Makes a main database the way the program makes a new one: base tables,
// shipped rows, then the schema upgrade.
void prepareMainDatabase(Connection& connection);

// The program's side of one client: the masters and the estimate module
// over a connection.
struct Client {
    explicit Client(Connection& connection);
    TDM_db_lookup lookup;
    std::unique_ptr<MitsumoriModule> module;
    MitsumoriWorkingSet& ws() { return module->workingSet; }
    // A placeholder record opened in mode "新規".
    QString newEstimate();
};

// An estimate of a given shape written straight into the tables, as an
// import leaves it: typed values only, every computed amount empty.
// shape[d] = {lines, headings}: each level at depth d has `lines` ordinary
// lines, the first `headings` of which have a level below them; with
// `kinds`, every level also holds a subtotal, an expense line of each
// range and, below the top, a closing total. Values come from `seed`.
struct LevelShape {
    int lines;
    int headings;
};
QString writeEstimate(Connection& connection, const std::vector<LevelShape>& shape, bool kinds, unsigned seed);

// Stored values of every line by M_SUB_ID, and of the header, as texts.
using RowTexts = QMap<QString, QStringList>;
RowTexts lineTexts(const ClientDataset& lines);
QStringList headerTexts(const ClientDataset& header);
RowTexts storedLines(Connection& connection, const QString& mId);

// Every node's copy against its row; the names of the fields that differ.
QStringList nodesLaggingBehind(MitsumoriWorkingSet& ws);

}  // namespace molvik::test
