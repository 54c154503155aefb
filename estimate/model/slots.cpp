/*
 * Re-orders lines within a level by moving their stored contents between fixed M_SUB_ID rows.
 * Every operation first posts any pending edit, then shuffles rows inside FlagGuard scopes that
 * stop undo points and calculation and mark the tree as being rebuilt. Once the guards have
 * restored the flags, it focuses the changed node, moves the cursor to it and runs CalcSumKin once
 * from there. contentFields fixes the field order that contentOf reads and writeContent writes, so
 * a list read from one row can be written into another.
 */
#include "estimate/model/slots.h"

#include "estimate/model/calculator.h"
#include "estimate/model/flag_guard.h"
#include "estimate/model/line_kind.h"
#include "estimate/model/working_set.h"

namespace molvik {
namespace {

// False for a null node.
bool isTotal(const MitsumoriNode* node)
{
    return node && node->data().KUBUN_FLG == kubun::kTotal;
}

}  // namespace

MitsumoriSlots::MitsumoriSlots(MitsumoriWorkingSet& workingSet, MitsumoriCalc& calc)
    : ws_(workingSet), calc_(calc)
{
}

// Stored fields other than the two key fields, in dataset order; rebuilt on each call.
std::vector<int> MitsumoriSlots::contentFields() const
{
    const ClientDataset& lines = ws_.CDS_MITSUMORI_SUB;
    const LineFields& f = ws_.lineFields();
    std::vector<int> fields;
    for (int i = 0; i < int(lines.fields().size()); ++i)
        if (!lines.fields()[size_t(i)].computed && i != f.M_ID && i != f.M_SUB_ID)
            fields.push_back(i);
    return fields;
}

QVariantList MitsumoriSlots::contentOf(const QString& subId) const
{
    const ClientDataset& lines = ws_.CDS_MITSUMORI_SUB;
    const RowId row = lines.findKey(subId);
    QVariantList content;
    for (int field : contentFields())
        content << lines.valueOf(row, field);
    return content;
}

// The node is focused before the row is edited, so the before-post rules run for the node that now
// owns the slot; throws Error naming the slot when no row has it.
void MitsumoriSlots::editSlot(MitsumoriNode* node, const QString& subId)
{
    ClientDataset& lines = ws_.CDS_MITSUMORI_SUB;
    ws_.tree.setFocused(node);
    const int row = lines.rowOf(lines.findKey(subId));
    if (row < 0)
        throw Error(QStringLiteral("移動する行（%1）が見つかりません。").arg(subId));
    lines.setCurrentRow(row);
    lines.edit();
}

// content must hold an entry for each content field, in contentFields order.
void MitsumoriSlots::writeContent(const QVariantList& content)
{
    ClientDataset& lines = ws_.CDS_MITSUMORI_SUB;
    const std::vector<int> fields = contentFields();
    for (size_t i = 0; i < fields.size(); ++i)
        lines.setValue(fields[i], content.at(qsizetype(i)));
}

// Posts only in Edit or Insert state, so the user's half-typed line is stored before its row is
// moved or rewritten.
void MitsumoriSlots::postPendingEdit()
{
    ClientDataset& lines = ws_.CDS_MITSUMORI_SUB;
    if (lines.state() == DatasetState::Edit || lines.state() == DatasetState::Insert)
        lines.post();
}

// Shifts the contents of `line` and every later sibling one slot down and frees the first slot.
// Example: slots 11, 12, 13 hold A, B, C and `line` is B: slot 12 becomes the empty line, slot 13
// takes B, and a newly appended row takes C.
MitsumoriNode* MitsumoriSlots::insertLine(MitsumoriNode* line)
{
    if (!line)
        return nullptr;
    postPendingEdit();
    const auto& level = line->siblings();
    const std::vector<MitsumoriNode*> moving(level.begin() + line->index(), level.end());
    QStringList slotIds;
    for (MitsumoriNode* node : moving)
        slotIds << node->data().M_SUB_ID;

    MitsumoriNode* fresh = nullptr;
    {
        // Contents are moved as they stand: nothing is recalculated until
        // every one has its new slot.
        FlagGuard noUndoPoints(ws_.SvPointFlg, false);
        FlagGuard rebuilding(ws_.TreeRebuildFlg, true);
        FlagGuard noCalculation(ws_.CalcStopFlg, true);
        fresh = ws_.tree.insertBefore(line);

        // Each slot's contents are read before that slot is overwritten, one step ahead of the
        // writes.
        QVariantList carried = contentOf(slotIds.front());
        ClientDataset& lines = ws_.CDS_MITSUMORI_SUB;
        editSlot(fresh, slotIds.front());
        writeContent(QVariantList(carried.size()));   // the freed slot: an empty line
        // The empty write cleared PAGE_KUBUN too, so the freed line gets the page kind of a new
        // line.
        lines.setValue(ws_.lineFields().PAGE_KUBUN, ws_.newLinePageKind());
        lines.post();
        for (qsizetype i = 1; i < slotIds.size(); ++i) {
            QVariantList next = contentOf(slotIds.at(i));
            editSlot(moving[size_t(i - 1)], slotIds.at(i));
            writeContent(carried);
            lines.post();
            carried = std::move(next);
        }
        // With the last moved node focused, the appended row is posted for it and receives the
        // contents that no longer have a slot.
        ws_.tree.setFocused(moving.back());
        lines.append();   // a new slot at the end of the level
        writeContent(carried);
        lines.post();
    }
    // Runs after the guards have restored the flags, so this single roll-up calculates.
    ws_.tree.setFocused(fresh);
    ws_.moveCursorTo(fresh);
    calc_.CalcSumKin(fresh);
    return fresh;
}

MitsumoriNode* MitsumoriSlots::appendLine(MitsumoriNode* lineOfLevel)
{
    if (!lineOfLevel)
        return nullptr;
    // Refusing to append after a total, like moveLine's checks, keeps a total line where it is.
    MitsumoriNode* last = lineOfLevel->siblings().back();
    if (isTotal(last))
        return nullptr;
    postPendingEdit();
    ws_.tree.setFocused(last);
    ws_.moveCursorTo(last);
    // The new-line defaults make the node after the focused one and post.
    ws_.CDS_MITSUMORI_SUB.append();
    // The new node is found through the focus, which the append moved on to it.
    return ws_.tree.focused();
}

MitsumoriNode* MitsumoriSlots::addFirstChild(MitsumoriNode* line, const QString& tenkiKubun, bool hiddenLevel)
{
    if (!line || line->hasChildren())
        return nullptr;
    const TMitsumoriTreeData& d = line->data();
    // Only a breakdown-page line with no kind and no non-zero expense rate can become a heading.
    if (d.PAGE_KUBUN != kubun::kBreakdown || !d.KUBUN_FLG.isEmpty() || !d.KEIHI_RITSU.orZero().isZero())
        return nullptr;
    postPendingEdit();
    ClientDataset& lines = ws_.CDS_MITSUMORI_SUB;
    const LineFields& f = ws_.lineFields();
    ws_.tree.setFocused(line);
    if (!ws_.moveCursorTo(line))
        return nullptr;
    // The heading's transfer mode and hidden mark are posted before its level exists, so the
    // child's row is calculated under them.
    lines.edit();
    lines.setValue(f.TENKI_KUBUN, tenkiKubun);
    lines.setValue(f.HIDE_CHILD_FLG, hiddenLevel ? QVariant(kubun::kHidden) : QVariant());
    lines.post();
    MitsumoriNode* child = nullptr;
    {
        FlagGuard rebuilding(ws_.TreeRebuildFlg, true);
        child = ws_.tree.addChild(line);
        ws_.tree.setFocused(child);
        lines.append();
        lines.post();
    }
    calc_.CalcSumKin(child);
    return child;
}

// Swaps two lines by reading both contents first, swapping the nodes, then writing each content
// into the other's slot; `line` keeps its node but takes its neighbour's slot.
bool MitsumoriSlots::moveLine(MitsumoriNode* line, Direction direction)
{
    if (!line || isTotal(line))
        return false;
    MitsumoriNode* neighbour = direction == Direction::Up ? line->previousSibling() : line->nextSibling();
    if (!neighbour || (direction == Direction::Down && isTotal(neighbour)))
        return false;
    postPendingEdit();
    {
        FlagGuard noUndoPoints(ws_.SvPointFlg, false);
        FlagGuard rebuilding(ws_.TreeRebuildFlg, true);
        FlagGuard noCalculation(ws_.CalcStopFlg, true);
        const QString lineSlot = line->data().M_SUB_ID;
        const QString neighbourSlot = neighbour->data().M_SUB_ID;
        const QVariantList lineContent = contentOf(lineSlot);
        const QVariantList neighbourContent = contentOf(neighbourSlot);
        ws_.tree.swap(line, neighbour);
        editSlot(line, neighbourSlot);
        writeContent(lineContent);
        ws_.CDS_MITSUMORI_SUB.post();
        editSlot(neighbour, lineSlot);
        writeContent(neighbourContent);
        ws_.CDS_MITSUMORI_SUB.post();
    }
    ws_.tree.setFocused(line);
    ws_.moveCursorTo(line);
    calc_.CalcSumKin(line);
    return true;
}

}  // namespace molvik
