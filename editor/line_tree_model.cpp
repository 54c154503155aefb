/*
 * Presents the breakdown tree as a one-column Qt tree. Each index carries its node as the internal
 * pointer, so index, parent and rowCount read children straight from the node, and the root's
 * children are the tree's top level. The constructor takes over the tree's nodeChanged callback to
 * repaint single nodes unless quiet. The expanded set is fed by the view and used only to choose
 * folder icons.
 */
#include "editor/line_tree_model.h"

#include "estimate/model/line_kind.h"
#include "estimate/model/mitsumori_tree.h"

#include <QApplication>
#include <QBrush>
#include <QStyle>

namespace molvik {

LineTreeModel::LineTreeModel(MitsumoriTree& tree, QObject* parent) : QAbstractItemModel(parent), tree_(tree)
{
    // Assigns the tree's one nodeChanged callback and captures this model.
    tree_.nodeChanged = [this](MitsumoriNode* node) {
        if (quiet_)
            return;
        const QModelIndex index = indexOf(node);
        if (index.isValid())
            emit dataChanged(index, index);
    };
}

void LineTreeModel::reset()
{
    // The model keeps no copy of the tree, so a reset just makes views ask again.
    beginResetModel();
    endResetModel();
}

void LineTreeModel::setTextFlags(const TreeTextFlags& flags)
{
    flags_ = flags;
    // The flags change every node's text, hence a full reset.
    beginResetModel();
    endResetModel();
}

void LineTreeModel::setExpanded(const QModelIndex& index, bool expanded)
{
    if (expanded)
        expanded_.insert(nodeOf(index));
    else
        expanded_.remove(nodeOf(index));
}

MitsumoriNode* LineTreeModel::nodeOf(const QModelIndex& index)
{
    return index.isValid() ? static_cast<MitsumoriNode*>(index.internalPointer()) : nullptr;
}

QModelIndex LineTreeModel::indexOf(const MitsumoriNode* node) const
{
    if (!node)
        return {};
    // The row is the node's position among its siblings.
    return createIndex(node->index(), 0, const_cast<MitsumoriNode*>(node));
}

const std::vector<MitsumoriNode*>& LineTreeModel::childrenOf(const QModelIndex& parent) const
{
    return parent.isValid() ? nodeOf(parent)->children() : tree_.topLevel();
}

QModelIndex LineTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    const auto& children = childrenOf(parent);
    // There is a single column; any other column or an out-of-range row gives an invalid index.
    if (column != 0 || row < 0 || row >= int(children.size()))
        return {};
    return createIndex(row, 0, children[size_t(row)]);
}

QModelIndex LineTreeModel::parent(const QModelIndex& index) const
{
    MitsumoriNode* node = nodeOf(index);
    return node ? indexOf(node->parent()) : QModelIndex();
}

int LineTreeModel::rowCount(const QModelIndex& parent) const
{
    // Only column 0 items have children.
    if (parent.column() > 0)
        return 0;
    return int(childrenOf(parent).size());
}

int LineTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant LineTreeModel::data(const QModelIndex& index, int role) const
{
    const MitsumoriNode* node = nodeOf(index);
    if (!node)
        return {};
    const TMitsumoriTreeData& line = node->data();
    switch (role) {
    case Qt::DisplayRole:
        return treeNodeText(line, flags_);
    case Qt::ForegroundRole:
        return isSumLine(line) ? QVariant(QBrush(Qt::blue)) : QVariant();
    case Qt::DecorationRole: {
        QStyle* style = QApplication::style();
        // Subtotal and total lines get a list icon and single lines a file icon; other lines get a
        // folder, open or closed according to the expanded set.
        if (line.KUBUN_FLG == kubun::kSubtotal || line.KUBUN_FLG == kubun::kTotal)
            return style->standardIcon(QStyle::SP_FileDialogListView);
        if (showsAsSingleLine(node))
            return style->standardIcon(QStyle::SP_FileIcon);
        return style->standardIcon(expanded_.contains(node) ? QStyle::SP_DirOpenIcon : QStyle::SP_DirClosedIcon);
    }
    default:
        return {};
    }
}

}  // namespace molvik
