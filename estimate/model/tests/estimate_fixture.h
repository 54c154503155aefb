#pragma once

#include "db/dm_db_lookup.h"
#include "db/firebird.h"
#include "estimate/model/mitsumori_module.h"
#include "estimate/model/sample_estimate.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace molvik::test {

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

// Stored values of every line by M_SUB_ID, and of the header, as texts.
using RowTexts = QMap<QString, QStringList>;
RowTexts lineTexts(const ClientDataset& lines);
QStringList headerTexts(const ClientDataset& header);
RowTexts storedLines(Connection& connection, const QString& mId);

// Every node's copy against its row; the names of the fields that differ.
QStringList nodesLaggingBehind(MitsumoriWorkingSet& ws);

}  // namespace molvik::test
