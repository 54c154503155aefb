#pragma once

#include "db/dataset.h"

#include <QString>

#include <vector>

namespace molvik {

class Connection;
class Transaction;

// The root category "<すべて>", which stands for the whole catalogue.
QString rootCategoryId();

// One category of the tree, as its node carries it.
struct CategoryNode {
    QString B_KUBUN_ID;
    QString B_LINK_ID;
    QString P_B_LINK_ID;
    QString B_KUBUN_CD;
    QString B_KUBUN_NAME;
    int NODE_LEVEL = 0;
    int parent = -1;   // index of the parent node; -1 for a top node
};

// The categories in tree order (each parent before its children, siblings
// by their key) from the rows of CDS_B_KUBUN_LIST in its query order: a
// level-0 row is a top node, any other row becomes the last child of the
// first node whose link id is its parent link; a row whose parent is not
// found is left out.
std::vector<CategoryNode> buildCategoryTree(const ClientDataset& rows);

// The subtree below nodes[index] is [index + 1, subtreeEnd): the nodes after
// it while their level is greater than its level.
int subtreeEnd(const std::vector<CategoryNode>& nodes, int index);
// The sibling before (after) nodes[index]; -1 when there is none.
int previousSibling(const std::vector<CategoryNode>& nodes, int index);
int nextSibling(const std::vector<CategoryNode>& nodes, int index);
// A category (not the root) may be dropped onto any node but itself and
// the nodes of its own subtree.
bool canDropCategory(const std::vector<CategoryNode>& nodes, int dragged, int target);

// What the materials list is narrowed to. An empty category lists every
// material; the texts are "contains" tests, the item and 仕様 (SHIYO)
// ones in the typed, the full-width and the half-width form.
struct MaterialFilter {
    QString categoryId;
    QString code;
    QString item;
    QString shiyo;
    bool hasText() const { return !code.isEmpty() || !item.isEmpty() || !shiyo.isEmpty(); }
};

// The catalogue's data module: the list of materials (CDS_BUZAI_LIST, read
// in packets), the category rows (CDS_B_KUBUN_LIST) and the maintenance
// operations. Every write runs in one transaction of its own: all of it is
// done, or nothing.
//
// Text tests never reach the server's string functions, which fail on 髙
// and take all NEC characters for one: candidates are found by comparing
// CP932 bytes (CHARACTER SET OCTETS) and each is checked again here after
// decoding, so a byte match across two characters is never listed.
class MaterialsCatalogue {
public:
    explicit MaterialsCatalogue(Connection& connection);

    Connection& connection() const { return connection_; }

    ClientDataset CDS_BUZAI_LIST;
    ClientDataset CDS_B_KUBUN_LIST;

    // Reads the category rows and returns the tree. Throws Error.
    std::vector<CategoryNode> loadCategories();

    // Opens the list for `filter`, ordered by code, reading `packetRows`
    // rows now and more as they are asked for. Throws Error.
    void loadList(const MaterialFilter& filter, int packetRows);
    const MaterialFilter& listFilter() const { return filter_; }
    // The number of materials `filter` lists, by a query of its own.
    qint64 count(const MaterialFilter& filter);

    // Moves a material into a category (the root's id files it under the
    // root alone).
    bool BUZAI_B_KUBUN_UPDATE(const QString& buzaiId, const QString& kubunId);
    // Gives a category a new parent link and level.
    bool B_KUBUN_P_B_LINK_UPDATE(const QString& kubunId, const QString& parentLinkId, int level);
    // Deletes the materials filed directly in a category, then the category.
    bool B_KUBUN_DELETE(const QString& kubunId);
    // The root's id deletes every material; another id the materials filed
    // directly in that category.
    bool BUZAI_ALL_DELETE(const QString& kubunId);

    // A category with its whole subtree and every material filed in any of
    // them. Not the root.
    bool deleteCategory(const std::vector<CategoryNode>& nodes, int index);
    // A category dropped onto `target` becomes its last child (by its key)
    // and its subtree follows it down or up the levels. False, with nothing
    // changed, when the drop is not allowed or a write failed.
    bool dropCategory(const std::vector<CategoryNode>& nodes, int dragged, int target);
    // Swaps a category's key with its previous (up) or next sibling's.
    enum class MoveOutcome { Refused, Moved, Failed };
    MoveOutcome moveCategory(const std::vector<CategoryNode>& nodes, int index, bool up);

    // Deletes the list's current material; false (the row back) on failure.
    bool deleteCurrentMaterial();

private:
    // Runs `work` in a transaction of its own; false when anything failed.
    template <class Work>
    bool inOneTransaction(Work work);

    Connection& connection_;
    MaterialFilter filter_;
};

}  // namespace molvik
