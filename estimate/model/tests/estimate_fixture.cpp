/*
 * Helpers that build one client over a connection and turn estimate datasets into comparable
 * texts. Client's constructor opens the masters first, throwing Error when they cannot be read,
 * and only then builds the module over that lookup. lineTexts keys each line's stored texts by
 * M_SUB_ID, so comparisons ignore row order, and storedLines reads the same shape straight from
 * the database. nodesLaggingBehind checks each tree node's copied data against its dataset row and
 * against the tree itself.
 */
#include "estimate_fixture.h"

namespace molvik::test {
namespace {

// Adapts the general storedTexts to one row by reading each field through valueAt.
QStringList storedTexts(const ClientDataset& dataset, int row)
{
    return molvik::storedTexts(dataset, [&](int field) { return dataset.valueAt(row, field); });
}

}  // namespace

Client::Client(Connection& connection)
{
    if (!lookup.Master_Open(connection))
        throw Error(QStringLiteral("マスタを読み込めません。"));
    module = std::make_unique<MitsumoriModule>(connection, lookup);
}

QString Client::newEstimate()
{
    // The record is inserted first, then opened in New mode under the id the insert returned.
    const QString id = module->records.INSERT_T_MITSUMORI();
    module->records.open(id, OpenMode::New);
    return id;
}

RowTexts lineTexts(const ClientDataset& lines)
{
    RowTexts rows;
    const int subId = lines.field(QStringLiteral("M_SUB_ID"));
    // QMap::insert replaces an entry, so a later row with the same M_SUB_ID takes the place of an
    // earlier one.
    for (int row = 0; row < lines.rowCount(); ++row)
        rows.insert(lines.valueAt(row, subId).toString(), storedTexts(lines, row));
    return rows;
}

QStringList headerTexts(const ClientDataset& header)
{
    // Only row 0 of the header dataset is read.
    return storedTexts(header, 0);
}

RowTexts storedLines(Connection& connection, const QString& mId)
{
    // The rows are loaded inside a transaction of their own, which is committed before they are
    // turned into texts.
    Transaction transaction(connection);
    ClientDataset lines;
    lines.open(transaction, QStringLiteral("SELECT * FROM T_MITSUMORI_SUB WHERE M_ID = ?"), {mId});
    transaction.commit();
    return lineTexts(lines);
}

QStringList nodesLaggingBehind(MitsumoriWorkingSet& ws)
{
    QStringList lagging;
    const LineFields& f = ws.lineFields();
    for (MitsumoriNode* node : ws.tree.inTreeOrder()) {
        const TMitsumoriTreeData& d = node->data();
        const RowId row = ws.rowOf(node);
        // A node without a row is reported once, and its fields are not checked.
        if (!row.isValid()) {
            lagging << d.M_SUB_ID + QStringLiteral(": no row");
            continue;
        }
        const auto check = [&](const char* name, int field, const QString& copy) {
            const QVariant value = ws.CDS_MITSUMORI_SUB.valueOf(row, field);
            // Money and invalid values print through moneyOf, matching how the node's Money copies
            // print with toString; other values use QVariant's text.
            const QString stored = value.metaType() == QMetaType::fromType<Money>() || !value.isValid()
                ? moneyOf(value).toString()
                : value.toString();
            if (stored != copy)
                lagging << QStringLiteral("%1.%2: %3 / %4").arg(d.M_SUB_ID, QLatin1String(name), copy, stored);
        };
        check("M_LINK_ID", f.M_LINK_ID, d.M_LINK_ID);
        check("P_M_LINK_ID", f.P_M_LINK_ID, d.P_M_LINK_ID);
        check("KUBUN_FLG", f.KUBUN_FLG, d.KUBUN_FLG);
        check("KOMOKU_NAME", f.KOMOKU_NAME, d.KOMOKU_NAME);
        check("M_SU", f.M_SU, d.M_SU.toString());
        check("M_TANKA", f.M_TANKA, d.M_TANKA.toString());
        check("M_KEI", f.M_KEI, d.M_KEI.toString());
        check("M_SYOKEI", f.M_SYOKEI, d.M_SYOKEI.toString());
        check("NET_SU1", f.NET_SU1, d.NET_SU1.toString());
        check("NET_TANKA1", f.NET_TANKA1, d.NET_TANKA1.toString());
        check("NET_KEI1", f.NET_KEI1, d.NET_KEI1.toString());
        check("NET_SYOKEI1", f.NET_SYOKEI1, d.NET_SYOKEI1.toString());
        check("TENKI_KUBUN", f.TENKI_KUBUN, d.TENKI_KUBUN);
        const QVariant level = ws.CDS_MITSUMORI_SUB.valueOf(row, f.NODE_LEVEL);
        const QVariant children = ws.CDS_MITSUMORI_SUB.valueOf(row, f.CHILD_COUNT);
        // Level and child count are checked against the live tree, not against the node's data
        // copy.
        if (level.toInt() != node->level())
            lagging << d.M_SUB_ID + QStringLiteral(".NODE_LEVEL");
        if (children.toInt() != node->childCount())
            lagging << d.M_SUB_ID + QStringLiteral(".CHILD_COUNT");
    }
    return lagging;
}

}  // namespace molvik::test
