#pragma once

// What the estimate benchmarks share: a main database made as the program
// makes one, and the program's side of it (masters and estimate module).

#include "common/error.h"
#include "db/dm_db_lookup.h"
#include "db/firebird.h"
#include "estimate/model/line_kind.h"
#include "estimate/model/mitsumori_module.h"
#include "estimate/model/sample_estimate.h"

#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace molvik::bench {

// A main database in a temporary folder, removed with the object; its
// formats name their templates in templatesFolder() (not installed there).
class BenchDatabase {
    QTemporaryDir dir_;

public:
    BenchDatabase()
    {
        if (!dir_.isValid())
            throw Error(QStringLiteral("作業用の一時フォルダを作成できません。"));
        ConnectParams params;
        params.database = path(QStringLiteral("MAIN.FDB"));
        connection = Connection::create(params);
        prepareMainDatabase(connection, templatesFolder());
    }
    QString path(const QString& name) const { return dir_.filePath(name); }
    QString templatesFolder() const { return path(QStringLiteral("excel")); }

    Connection connection;
};

// The largest estimates: five levels of about twenty lines each, seventeen
// ordinary lines, a subtotal, two expense lines and, below the top, a
// closing total; 19,802 lines in all.
inline const std::vector<LevelShape> kLargestEstimate = {{17, 6}, {17, 6}, {17, 5}, {17, 4}, {17, 0}};

// A main database holding one estimate of the largest size.
struct LargestEstimateDatabase : BenchDatabase {
    QString mId = writeSampleEstimate(connection, kLargestEstimate, true, 1);
};

// The program's side: the masters and the estimate module.
struct Client {
    explicit Client(Connection& connection)
    {
        if (!lookup.Master_Open(connection))
            throw Error(QStringLiteral("マスタを読み込めません。"));
        module = std::make_unique<MitsumoriModule>(connection, lookup);
    }
    MitsumoriWorkingSet& ws() { return module->workingSet; }
    TDM_db_lookup lookup;
    std::unique_ptr<MitsumoriModule> module;
};

// The last ordinary line at the deepest level of the largest estimates:
// where a typed quantity rolls up the longest way.
inline MitsumoriNode* deepestOrdinaryLine(MitsumoriWorkingSet& ws)
{
    MitsumoriNode* deepest = nullptr;
    for (MitsumoriNode* node : ws.tree.inTreeOrder())
        if (node->level() == int(kLargestEstimate.size()) - 1
            && lineKind(node->data().KUBUN_FLG, node->data().KEIHI_RITSU, node->childCount()) == LineKind::Ordinary)
            deepest = node;
    if (!deepest)
        throw Error(QStringLiteral("最下層の明細がありません。"));
    return deepest;
}

// The estimate opened without a window, standing on its deepest ordinary
// line as the user does before typing a quantity.
inline void openOnDeepestLine(Client& client, const QString& mId)
{
    MitsumoriWorkingSet& ws = client.ws();
    client.module->records.open(mId, OpenMode::Modify);
    MitsumoriNode* deepest = deepestOrdinaryLine(ws);
    ws.tree.setFocused(deepest);
    ws.moveCursorTo(deepest);
}

}  // namespace molvik::bench
