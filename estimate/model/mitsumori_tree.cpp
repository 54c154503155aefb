/*
 * Keeps the estimate breakdown as a tree of nodes under a hidden root at level -1. The tree owns
 * every node through `nodes_`, while parent and child links are raw pointers in each node's
 * `children_`. Each node's `slot_` is its index in `nodes_`, so removal can swap it with the last
 * entry and pop. `bySubId_` maps each M_SUB_ID to its node: `setData` adds entries and `release`
 * removes them. A node's position among its siblings is found by a linear search of its parent's
 * list, so `index`, `previousSibling` and `nextSibling` cost time linear in the sibling count.
 */
#include "estimate/model/mitsumori_tree.h"

#include "common/error.h"

#include <algorithm>

namespace molvik {

// Searches the parent's list for this node; `create` inserts every node there and `remove` takes
// it out only before freeing it.
int MitsumoriNode::index() const
{
    const auto& list = siblings();
    return int(std::find(list.begin(), list.end(), this) - list.begin());
}

MitsumoriNode* MitsumoriNode::previousSibling() const
{
    const int i = index();
    // The first sibling (index 0) has no previous one and gets nullptr.
    return i > 0 ? siblings()[size_t(i - 1)] : nullptr;
}

MitsumoriNode* MitsumoriNode::nextSibling() const
{
    const int i = index();
    // With three siblings and i = 2, 3 < 3 fails and the result is nullptr.
    return i + 1 < int(siblings().size()) ? siblings()[size_t(i + 1)] : nullptr;
}

// The root's level of -1 gives top-level nodes level 0, and `parent()` uses that negative level to
// hide the root.
MitsumoriTree::MitsumoriTree() : root_(new MitsumoriNode(nullptr, -1)) {}

MitsumoriTree::~MitsumoriTree() = default;

void MitsumoriTree::clear()
{
    // Only the root's list is cleared; the root itself is kept, and the nodes are freed by
    // clearing `nodes_` next.
    root_->children_.clear();
    nodes_.clear();
    bySubId_.clear();
    focused_ = nullptr;
}

MitsumoriNode* MitsumoriTree::create(MitsumoriNode* parent, int position)
{
    // `position` must lie in 0..children count; the new node's level is one below its parent's.
    auto node = std::unique_ptr<MitsumoriNode>(new MitsumoriNode(parent, parent->level_ + 1));
    MitsumoriNode* raw = node.get();
    // The slot is the index the node gets in the `push_back` just below.
    raw->slot_ = int(nodes_.size());
    nodes_.push_back(std::move(node));
    parent->children_.insert(parent->children_.begin() + position, raw);
    return raw;
}

MitsumoriNode* MitsumoriTree::addChild(MitsumoriNode* parent)
{
    // A null parent means the new node is appended at the top level.
    MitsumoriNode* owner = parent ? parent : root_.get();
    return create(owner, int(owner->children_.size()));
}

MitsumoriNode* MitsumoriTree::insertBefore(MitsumoriNode* sibling)
{
    if (!sibling)
        throw Error(QStringLiteral("挿入する位置の行がありません。"));
    // Taking the sibling's own index moves the sibling one place down.
    return create(sibling->parent_, sibling->index());
}

MitsumoriNode* MitsumoriTree::insertAfter(MitsumoriNode* sibling)
{
    // With no sibling, the node becomes the first top-level node.
    if (!sibling)
        return create(root_.get(), 0);
    return create(sibling->parent_, sibling->index() + 1);
}

// Frees the subtree depth first. The node is not taken out of its parent's list here; `remove`
// does that before calling it.
void MitsumoriTree::release(MitsumoriNode* node)
{
    for (MitsumoriNode* child : node->children_)
        release(child);
    if (node == focused_)
        focused_ = nullptr;
    const auto found = bySubId_.constFind(node->data_.M_SUB_ID);
    // The id entry is erased only when it still points to this node, because another node may have
    // taken the same id through `setData`.
    if (found != bySubId_.constEnd() && found.value() == node)
        bySubId_.erase(found);
    // Swap-and-pop keeps removal constant in the number of nodes.
    const int slot = node->slot_;
    // The slot is read only after the children are released, because their swaps may have moved
    // this node. When the node is last, it swaps with itself, and `pop_back` then frees it.
    nodes_[size_t(slot)].swap(nodes_.back());
    nodes_[size_t(slot)]->slot_ = slot;
    nodes_.pop_back();
}

void MitsumoriTree::remove(MitsumoriNode* node)
{
    if (!node)
        return;
    // The node is detached while it is still alive, because `index()` needs its parent's list and
    // `release` frees it.
    auto& list = node->parent_->children_;
    list.erase(list.begin() + node->index());
    release(node);
}

void MitsumoriTree::swap(MitsumoriNode* a, MitsumoriNode* b)
{
    // Only nodes with the same parent can trade places, and their levels stay the same. When a and
    // b are the same node, nothing changes.
    if (!a || !b || a->parent_ != b->parent_)
        throw Error(QStringLiteral("同じ階層の行どうしでなければ入れ替えられません。"));
    auto& list = a->parent_->children_;
    std::iter_swap(list.begin() + a->index(), list.begin() + b->index());
}

void MitsumoriTree::setData(MitsumoriNode* node, TMitsumoriTreeData data)
{
    // When the id is unchanged, the entry is simply overwritten below.
    if (node->data_.M_SUB_ID != data.M_SUB_ID) {
        // Another node may hold the id for a moment while contents move
        // between slots; only this node's own entry is dropped.
        const auto found = bySubId_.constFind(node->data_.M_SUB_ID);
        if (found != bySubId_.constEnd() && found.value() == node)
            bySubId_.erase(found);
    }
    node->data_ = std::move(data);
    // `QHash::insert` replaces any earlier node for this id, so the most recent `setData` for an
    // id decides what `findBySubId` returns.
    bySubId_.insert(node->data_.M_SUB_ID, node);
    if (nodeChanged)
        nodeChanged(node);
}

MitsumoriNode* MitsumoriTree::findBySubId(const QString& subId) const
{
    // Returns nullptr for an id that no node carries.
    return bySubId_.value(subId, nullptr);
}

// Walks the tree in preorder without recursion. The stack holds each open node and the index of
// its next child, and the root itself is never output. For example, with A (child A1) and B, the
// result is A, A1, B.
std::vector<MitsumoriNode*> MitsumoriTree::inTreeOrder() const
{
    std::vector<MitsumoriNode*> result;
    result.reserve(nodes_.size());
    std::vector<std::pair<const MitsumoriNode*, size_t>> stack{{root_.get(), 0}};
    while (!stack.empty()) {
        // This reference is used only before `emplace_back`, which may reallocate the stack.
        auto& [node, next] = stack.back();
        if (next == node->children_.size()) {
            stack.pop_back();
            continue;
        }
        MitsumoriNode* child = node->children_[next++];
        result.push_back(child);
        stack.emplace_back(child, 0);
    }
    return result;
}

}  // namespace molvik
