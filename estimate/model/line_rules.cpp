/*
 * Gives new line rows their ids and defaults, and on each post stamps the row with its node id and
 * with the focused node's level, child count and parent. Both run as dataset hooks set up in the
 * constructor, so the focused tree node must be the row being posted.
 */
#include "estimate/model/line_rules.h"

#include "estimate/model/ids.h"
#include "estimate/model/working_set.h"

namespace molvik {
namespace {

// Setting only what differs keeps the field hooks and views quiet.
void setIfDifferent(ClientDataset& lines, int field, const QVariant& value)
{
    const QVariant current = lines.value(field);
    // Compared by validity and text, so a value of another type with the same text counts as
    // unchanged.
    const bool same = current.isValid() == value.isValid() && current.toString() == value.toString();
    if (!same)
        lines.setValue(field, value);
}

}  // namespace

MitsumoriLineRules::MitsumoriLineRules(MitsumoriWorkingSet& workingSet, MitsumoriIds& ids)
    : ws_(workingSet), ids_(ids)
{
    ws_.CDS_MITSUMORI_SUB.newRecord = [this](ClientDataset& lines) { newLineDefaults(lines); };
    ws_.CDS_MITSUMORI_SUB.beforePost = [this](ClientDataset& lines) { beforePost(lines); };
}

void MitsumoriLineRules::newLineDefaults(ClientDataset& lines)
{
    const LineFields& f = ws_.lineFields();
    lines.setValue(f.M_ID, ws_.mId());
    lines.setValue(f.M_SUB_ID, ids_.newMSubId());
    lines.setValue(f.PAGE_KUBUN, ws_.newLinePageKind());
    lines.setValue(f.CHILD_COUNT, integerValue(0));
    // While the tree is being rebuilt the row gets only its defaults, with no node made and no
    // post.
    if (ws_.TreeRebuildFlg)
        return;
    // The new node becomes the focused one before the post, so beforePost stamps the row from it;
    // edit afterwards leaves the row open.
    MitsumoriNode* node = ws_.tree.insertAfter(ws_.tree.focused());
    ws_.tree.setFocused(node);
    lines.post();
    lines.edit();
}

void MitsumoriLineRules::beforePost(ClientDataset& lines)
{
    const LineFields& f = ws_.lineFields();
    // A node id is assigned only when the row has none, so an existing one is kept.
    if (lines.value(f.M_LINK_ID).toString().isEmpty())
        lines.setValue(f.M_LINK_ID, ids_.newMLinkId());
    const Money amount = moneyOf(lines.value(f.M_KEI));
    if (!amount.isNull() && !amount.isZero() && !lines.value(f.M_PRINT_FLG).toString().isEmpty())
        lines.setValue(f.M_PRINT_FLG, QVariant());
    MitsumoriNode* node = ws_.tree.focused();
    // With no focused node, level and child count become 0 and the parent id stays as it is.
    if (!node) {
        setIfDifferent(lines, f.NODE_LEVEL, integerValue(0));
        setIfDifferent(lines, f.CHILD_COUNT, integerValue(0));
        return;
    }
    setIfDifferent(lines, f.NODE_LEVEL, integerValue(node->level()));
    setIfDifferent(lines, f.CHILD_COUNT, integerValue(node->childCount()));
    // A top-level node leaves P_M_LINK_ID unchanged.
    if (MitsumoriNode* parent = node->parent())
        setIfDifferent(lines, f.P_M_LINK_ID, parent->data().M_LINK_ID);
    ws_.TreeData_Set(node);
}

}  // namespace molvik
