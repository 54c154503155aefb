/*
 * Holds one estimate's header dataset CDS_MITSUMORI and lines dataset CDS_MITSUMORI_SUB, together
 * with the line tree built from them. load opens both datasets and resolves field positions.
 * buildTree and TreeData_Set copy row values into tree nodes. The callbacks wired in the
 * constructor fill the computed fields and keep the focused node's copy current as values change.
 * They also forward field changes and posts to the lineFieldChanged, linePosted and
 * headerFieldChanged handlers, each only when set.
 */
#include "estimate/model/working_set.h"

#include "db/dm_db_lookup.h"
#include "db/firebird.h"
#include "estimate/model/computed_values.h"
#include "estimate/model/line_kind.h"

#include <algorithm>
#include <tuple>
#include <vector>

namespace molvik {

MitsumoriWorkingSet::MitsumoriWorkingSet(TDM_db_lookup& lookup) : lookup_(lookup)
{
    // Computed fields are added before any open, so every row read has slots for them.
    for (const char* name : {"RIEKI1", "RIEKI_RITSU1", "SYOKEI_RIEKI1", "SYOKEI_RIEKI_RITSU1"})
        CDS_MITSUMORI_SUB.addComputedField(QLatin1String(name), FieldType::Money);
    for (const char* name : {"KEI_RIEKI1", "KEI_RIEKI_RITSU1", "KEI_KOMI_RIEKI1", "KEI_KOMI_RIEKI_RITSU1"})
        CDS_MITSUMORI.addComputedField(QLatin1String(name), FieldType::Money);
    for (const char* name : {"ADDRESS", "TANTO_CD", "TANTO_NAME", "TANTO_TEL", "TANTO_MAIL"})
        CDS_MITSUMORI.addComputedField(QLatin1String(name), FieldType::Text);
    // M_SUB_ID is the key findKey uses in rowOf; GYOSYA_ID keys the staff lookup given to the
    // header calculation.
    CDS_MITSUMORI_SUB.setKeyField(QStringLiteral("M_SUB_ID"));
    lookup_.CDS_T_SYAIN.setKeyField(QStringLiteral("GYOSYA_ID"));

    // Rows are computed while they are read, before open() returns, so the
    // field positions are taken from the first row that needs them.
    CDS_MITSUMORI_SUB.calcFields = [this](const ClientDataset& lines, QVariantList& values) {
        if (!lineFieldsResolved_) {
            lineFields_ = LineFields::of(lines);
            lineFieldsResolved_ = true;
        }
        calcLineValues(lineFields_, values);
    };
    CDS_MITSUMORI.calcFields = [this](const ClientDataset& header, QVariantList& values) {
        if (!headerFieldsResolved_) {
            headerFields_ = HeaderFields::of(header);
            headerFieldsResolved_ = true;
        }
        calcHeaderValues(headerFields_, &lookup_.CDS_T_SYAIN, values);
    };

    CDS_MITSUMORI_SUB.fieldChanged = [this](ClientDataset&, int field) {
        // The tree shows these texts: its copy follows them as they are typed.
        const LineFields& f = lineFields_;
        // The focused node's copy is refreshed from the lines dataset's current row, so the
        // focused node and the current row must be the same line.
        if (tree.focused()
            && (field == f.KOMOKU_NO || field == f.KOMOKU_NAME || field == f.SHIYO || field == f.TANI))
            TreeData_Set(tree.focused());
        // The handlers are optional; each is called only when set.
        if (lineFieldChanged)
            lineFieldChanged(field);
    };
    CDS_MITSUMORI_SUB.afterPost = [this](ClientDataset&) {
        if (linePosted)
            linePosted();
    };
    CDS_MITSUMORI.fieldChanged = [this](ClientDataset&, int field) {
        if (headerFieldChanged)
            headerFieldChanged(field);
    };
}

void MitsumoriWorkingSet::load(Transaction& transaction, const QString& mId)
{
    tree.clear();
    // Cleared so the callbacks take positions from the newly opened rows.
    lineFieldsResolved_ = false;
    headerFieldsResolved_ = false;
    CDS_MITSUMORI.open(transaction, QStringLiteral("SELECT * FROM T_MITSUMORI  WHERE M_ID = ?"), {mId});
    // Level first puts every parent line before its children.
    CDS_MITSUMORI_SUB.open(transaction,
                           QStringLiteral("SELECT * FROM T_MITSUMORI_SUB WHERE M_ID = ?"
                                          " ORDER BY NODE_LEVEL, P_M_LINK_ID, M_SUB_ID"),
                           {mId});
    // Takes any positions not yet resolved, e.g. when the estimate has no lines and the line
    // callback never ran.
    resolveFields();
    // Checked after opening, so a missing estimate throws with both datasets already open.
    if (CDS_MITSUMORI.rowCount() != 1)
        throw Error(QStringLiteral("見積データ（%1）が見つかりません。").arg(mId));
}

void MitsumoriWorkingSet::resolveFields()
{
    if (!lineFieldsResolved_)
        lineFields_ = LineFields::of(CDS_MITSUMORI_SUB);
    if (!headerFieldsResolved_)
        headerFields_ = HeaderFields::of(CDS_MITSUMORI);
    lineFieldsResolved_ = headerFieldsResolved_ = true;
}

void MitsumoriWorkingSet::close()
{
    tree.clear();
    CDS_MITSUMORI_SUB.close();
    CDS_MITSUMORI.close();
    AutoPostFlg = false;
}

QString MitsumoriWorkingSet::mId() const
{
    // Empty when nothing is loaded.
    return isOpen() ? CDS_MITSUMORI.value(headerFields_.M_ID).toString() : QString();
}

template <typename ValueOf>
TMitsumoriTreeData MitsumoriWorkingSet::readTreeData(ValueOf valueOf) const
{
    // valueOf supplies values from a given row or from the current row, so both TreeData_Set
    // overloads share this mapping.
    const LineFields& f = lineFields_;
    const auto text = [&](int field) { return valueOf(field).toString(); };
    const auto money = [&](int field) { return moneyOf(valueOf(field)); };
    TMitsumoriTreeData d;
    d.M_SUB_ID = text(f.M_SUB_ID);
    d.M_LINK_ID = text(f.M_LINK_ID);
    d.P_M_LINK_ID = text(f.P_M_LINK_ID);
    d.PAGE_KUBUN = text(f.PAGE_KUBUN);
    d.KUBUN_FLG = text(f.KUBUN_FLG);
    d.KOMOKU_NO = text(f.KOMOKU_NO);
    d.KOMOKU_NAME = text(f.KOMOKU_NAME);
    d.SHIYO = text(f.SHIYO);
    d.TANI = text(f.TANI);
    d.TEKIYO = text(f.TEKIYO);
    d.M_SU = money(f.M_SU);
    d.M_TANKA = money(f.M_TANKA);
    d.M_KEI = money(f.M_KEI);
    d.M_SYOKEI = money(f.M_SYOKEI);
    d.NET_SU1 = money(f.NET_SU1);
    d.NET_TANKA1 = money(f.NET_TANKA1);
    d.NET_KEI1 = money(f.NET_KEI1);
    d.NET_SYOKEI1 = money(f.NET_SYOKEI1);
    d.KEIHI_RITSU = money(f.KEIHI_RITSU);
    d.KEIHI_RIEKI_RITSU = money(f.KEIHI_RIEKI_RITSU);
    d.TENKI_KUBUN = text(f.TENKI_KUBUN);
    d.HIDE_CHILD_FLG = text(f.HIDE_CHILD_FLG);
    d.KEIHI_MARUME = money(f.KEIHI_MARUME);
    d.KEIHI_HASU_SYORI = text(f.KEIHI_HASU_SYORI);
    return d;
}

bool MitsumoriWorkingSet::TreeData_Set(MitsumoriNode* node, RowId row)
{
    // Always returns true.
    tree.setData(node, readTreeData([&](int field) { return CDS_MITSUMORI_SUB.valueOf(row, field); }));
    return true;
}

bool MitsumoriWorkingSet::TreeData_Set(MitsumoriNode* node)
{
    tree.setData(node, readTreeData([&](int field) { return CDS_MITSUMORI_SUB.value(field); }));
    return true;
}

void MitsumoriWorkingSet::buildTree()
{
    tree.clear();
    const LineFields& f = lineFields_;
    // Walked in load order (level, parent, slot), whatever order the rows
    // have now: contents move between slots, so after an undo a heading's
    // row may come after the rows of its children.
    struct Slot {
        qlonglong level;
        QString parent;
        QString subId;
        RowId row;
    };
    std::vector<Slot> ordered;
    for (const RowId row : CDS_MITSUMORI_SUB.rowIds())
        ordered.push_back({CDS_MITSUMORI_SUB.valueOf(row, f.NODE_LEVEL).toLongLong(),
                         CDS_MITSUMORI_SUB.valueOf(row, f.P_M_LINK_ID).toString(),
                         CDS_MITSUMORI_SUB.valueOf(row, f.M_SUB_ID).toString(), row});
    // stable_sort keeps rows with equal keys in dataset order.
    std::stable_sort(ordered.begin(), ordered.end(), [](const Slot& a, const Slot& b) {
        return std::tie(a.level, a.parent, a.subId) < std::tie(b.level, b.parent, b.subId);
    });
    QHash<QString, MitsumoriNode*> byLinkId;
    byLinkId.reserve(qsizetype(ordered.size()));
    for (const Slot& slot : ordered) {
        const RowId row = slot.row;
        MitsumoriNode* node = nullptr;
        if (slot.level == 0) {
            node = tree.addChild(nullptr);
        } else {
            // A line whose parent link id has not been seen is left out of the tree, and so are
            // all its descendants, whose parents are then never registered.
            MitsumoriNode* parent = byLinkId.value(slot.parent);
            if (!parent)
                continue;
            node = tree.addChild(parent);
        }
        tree.setData(node, readTreeData([&](int field) { return CDS_MITSUMORI_SUB.valueOf(row, field); }));
        // The first node with a given link id stays the parent for later children; a duplicate
        // does not replace it.
        if (!byLinkId.contains(node->data().M_LINK_ID))
            byLinkId.insert(node->data().M_LINK_ID, node);
    }
    // Focus starts on the first top-level line, or on none when there are no lines.
    tree.setFocused(tree.topLevel().empty() ? nullptr : tree.topLevel().front());
}

RowId MitsumoriWorkingSet::rowOf(const MitsumoriNode* node) const
{
    // A null node gives an empty RowId.
    return node ? CDS_MITSUMORI_SUB.findKey(node->data().M_SUB_ID) : RowId{};
}

bool MitsumoriWorkingSet::moveCursorTo(const MitsumoriNode* node)
{
    const int row = CDS_MITSUMORI_SUB.rowOf(rowOf(node));
    // A negative position means the row was not found, e.g. for an empty RowId; the cursor is left
    // where it was.
    if (row < 0)
        return false;
    CDS_MITSUMORI_SUB.setCurrentRow(row);
    return true;
}

QVariant MitsumoriWorkingSet::companyValue(const QString& column) const
{
    const ClientDataset& company = lookup_.CDS_T_KAISYA;
    // An invalid value when no company row is loaded or the column is unknown.
    if (!company.isActive() || company.rowCount() == 0)
        return {};
    const int field = company.fieldIndex(column);
    return field < 0 ? QVariant() : company.value(field);
}

RoundingMode MitsumoriWorkingSet::companyRounding() const
{
    // An absent company row or column gives roundingModeOrHalf an empty text.
    return roundingModeOrHalf(companyValue(QStringLiteral("TAX_KUBUN")).toString());
}

QString MitsumoriWorkingSet::newLinePageKind() const
{
    // The "初期化" value of PageKubun maps to the breakdown kind; any other value is used as it is.
    return PageKubun == QStringLiteral("初期化") ? kubun::kBreakdown : PageKubun;
}

}  // namespace molvik
