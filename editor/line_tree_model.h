#pragma once

#include "estimate/model/line_display.h"

#include <QAbstractItemModel>
#include <QSet>

namespace molvik {

class MitsumoriNode;
class MitsumoriTree;

// The breakdown tree as the tree pane shows it: one item per node, made on
// demand from the node itself, so a large estimate costs nothing until its
// branches are opened. Commands that reshape the tree call reset(); a
// changed node copy repaints its item alone.
class LineTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit LineTreeModel(MitsumoriTree& tree, QObject* parent = nullptr);

    void reset();
    // While a command reshapes the tree the view must not hear of single
    // nodes; reset() follows.
    void setQuiet(bool quiet) { quiet_ = quiet; }
    void setTextFlags(const TreeTextFlags& flags);
    const TreeTextFlags& textFlags() const { return flags_; }
    // The view tells which headings are open, for the folder icon.
    void setExpanded(const QModelIndex& index, bool expanded);
    bool isExpanded(const MitsumoriNode* node) const { return expanded_.contains(node); }

    QModelIndex indexOf(const MitsumoriNode* node) const;
    static MitsumoriNode* nodeOf(const QModelIndex& index);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    const std::vector<MitsumoriNode*>& childrenOf(const QModelIndex& parent) const;

    MitsumoriTree& tree_;
    TreeTextFlags flags_;
    QSet<const MitsumoriNode*> expanded_;
    bool quiet_ = false;
};

}  // namespace molvik
