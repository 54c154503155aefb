#pragma once

#include "estimate/model/tree_data.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace molvik {

// One line of the breakdown in the tree: its place and its line copy.
class MitsumoriNode {
public:
    const TMitsumoriTreeData& data() const { return data_; }

    // nullptr for a top-level node.
    MitsumoriNode* parent() const { return parent_->level_ < 0 ? nullptr : parent_; }
    int level() const { return level_; }   // 0 for top-level nodes
    const std::vector<MitsumoriNode*>& children() const { return children_; }
    int childCount() const { return int(children_.size()); }
    bool hasChildren() const { return !children_.empty(); }
    // The lines of this node's level, this one included, in order.
    const std::vector<MitsumoriNode*>& siblings() const { return parent_->children_; }
    int index() const;   // position among the siblings
    MitsumoriNode* previousSibling() const;
    MitsumoriNode* nextSibling() const;

private:
    friend class MitsumoriTree;
    MitsumoriNode(MitsumoriNode* parent, int level) : parent_(parent), level_(level) {}

    TMitsumoriTreeData data_;
    MitsumoriNode* parent_;   // the tree's hidden root for top-level nodes
    int level_;
    int slot_ = -1;           // where the tree keeps it
    std::vector<MitsumoriNode*> children_;
};

// The breakdown as the editor shows it: one node per line, in the shape the
// lines' parent ids give, children in stored order, and the focused node.
// Headless: a view follows it through `nodeChanged` and its own rebuilds.
class MitsumoriTree {
public:
    MitsumoriTree();
    ~MitsumoriTree();
    MitsumoriTree(const MitsumoriTree&) = delete;
    MitsumoriTree& operator=(const MitsumoriTree&) = delete;

    void clear();
    int nodeCount() const { return int(nodes_.size()); }
    const std::vector<MitsumoriNode*>& topLevel() const { return root_->children_; }

    // New nodes carry empty copies until TreeData_Set fills them.
    MitsumoriNode* addChild(MitsumoriNode* parent);   // last child; nullptr: last top-level node
    MitsumoriNode* insertBefore(MitsumoriNode* sibling);
    MitsumoriNode* insertAfter(MitsumoriNode* sibling);   // nullptr: first top-level node
    // Removes the node with everything below it; the focus is dropped when
    // it was among them.
    void remove(MitsumoriNode* node);
    // Two nodes of one level change places.
    void swap(MitsumoriNode* a, MitsumoriNode* b);

    MitsumoriNode* focused() const { return focused_; }
    void setFocused(MitsumoriNode* node) { focused_ = node; }

    // Overwrites a node's copy; the node is then found by its M_SUB_ID.
    void setData(MitsumoriNode* node, TMitsumoriTreeData data);
    MitsumoriNode* findBySubId(const QString& subId) const;

    // Every node, each before the nodes below it, levels in order.
    std::vector<MitsumoriNode*> inTreeOrder() const;

    // Told after a node's copy was overwritten, so a view can repaint it.
    std::function<void(MitsumoriNode*)> nodeChanged;

private:
    MitsumoriNode* create(MitsumoriNode* parent, int position);
    void release(MitsumoriNode* node);

    std::unique_ptr<MitsumoriNode> root_;
    std::vector<std::unique_ptr<MitsumoriNode>> nodes_;
    QHash<QString, MitsumoriNode*> bySubId_;
    MitsumoriNode* focused_ = nullptr;
};

}  // namespace molvik
