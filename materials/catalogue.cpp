/*
 * Reads and changes the materials catalogue: the category tree in T_B_KUBUN and the materials in
 * T_BUZAI. Categories load into a flat list that buildCategoryTree orders depth-first, with each
 * node's subtree following it. The tree helpers and the delete, drop and move operations all work
 * on indexes into that list. Materials load in packets, with the typed conditions sent as SQL and
 * tested again on the client through ListConditions. Every write runs inside one transaction that
 * reports failure as false.
 */
#include "materials/catalogue.h"

#include "common/error.h"
#include "db/firebird.h"
#include "db/list_writes.h"
#include "db/text_condition.h"

#include <QHash>

#include <functional>

namespace molvik {
namespace {

const QString kSelectList = QStringLiteral("SELECT  * FROM  T_BUZAI WHERE  BUZAI_ID IS NOT NULL ");

ApplyTarget materialsByKey()
{
    return {QStringLiteral("T_BUZAI"), {QStringLiteral("BUZAI_ID")}, ApplyMode::KeyOnly};
}

ApplyTarget categoriesByKey()
{
    return {QStringLiteral("T_B_KUBUN"), {QStringLiteral("B_KUBUN_ID")}, ApplyMode::KeyOnly};
}

// The conditions of a filter, as SQL with its parameters and as the check
// made again on each decoded row.
struct ListConditions {
    QString where;
    Params params;
    std::vector<TextCondition> texts;

    // The root category id means no category condition at all. The item and SHIYO texts use the
    // ThreeWidths forms; the code is matched only as typed.
    explicit ListConditions(const MaterialFilter& filter)
    {
        if (!filter.categoryId.isEmpty() && filter.categoryId != rootCategoryId()) {
            where += QStringLiteral("AND  B_KUBUN_ID = ? ");
            params << filter.categoryId;
        }
        addText(QStringLiteral("BUZAI_CD"), filter.code, TextForms::AsTyped);
        addText(QStringLiteral("KOMOKU_NAME"), filter.item, TextForms::ThreeWidths);
        addText(QStringLiteral("SHIYO"), filter.shiyo, TextForms::ThreeWidths);
    }

    void addText(const QString& column, const QString& text, TextForms forms)
    {
        // An empty text adds no condition. Otherwise the condition is given params while producing
        // its SQL and is kept for the client check.
        if (text.isEmpty())
            return;
        texts.emplace_back(column, TextMatch::Contains, text, forms);
        where += QStringLiteral("AND  ") + texts.back().sql(params);
    }

    // Field indexes are looked up once. The returned check owns its copy of them and of the
    // conditions, so it stays valid after this object is gone. A row passes only if every text
    // condition accepts it.
    std::function<bool(const RowView&)> check(const ClientDataset& dataset) const
    {
        std::vector<std::pair<int, TextCondition>> byField;
        for (const TextCondition& test : texts)
            byField.emplace_back(dataset.field(test.column()), test);
        return [byField](const RowView& row) {
            for (const auto& [field, test] : byField)
                if (!test.accepts(row.value(field)))
                    return false;
            return true;
        };
    }
};

}  // namespace

QString rootCategoryId()
{
    return QStringLiteral("0000000000");
}

// ------------------------------------------------------------------ tree

std::vector<CategoryNode> buildCategoryTree(const ClientDataset& rows)
{
    struct Built {
        CategoryNode node;
        std::vector<int> children;
    };
    std::vector<Built> built;
    std::vector<int> tops;
    QHash<QString, int> firstByLink;
    const int id = rows.field(QStringLiteral("B_KUBUN_ID"));
    const int link = rows.field(QStringLiteral("B_LINK_ID"));
    const int parentLink = rows.field(QStringLiteral("P_B_LINK_ID"));
    const int level = rows.field(QStringLiteral("NODE_LEVEL"));
    const int code = rows.field(QStringLiteral("B_KUBUN_CD"));
    const int name = rows.field(QStringLiteral("B_KUBUN_NAME"));
    for (int row = 0; row < rows.rowCount(); ++row) {
        CategoryNode node;
        node.B_KUBUN_ID = rows.valueAt(row, id).toString();
        node.B_LINK_ID = rows.valueAt(row, link).toString();
        node.P_B_LINK_ID = rows.valueAt(row, parentLink).toString();
        node.NODE_LEVEL = rows.valueAt(row, level).toInt();
        node.B_KUBUN_CD = rows.valueAt(row, code).toString();
        node.B_KUBUN_NAME = rows.valueAt(row, name).toString();
        const int index = int(built.size());
        // Level 0 rows become tops; any other row is attached to the first row seen with its
        // parent link. A row whose parent link has not appeared yet is skipped, and its link never
        // enters firstByLink, so rows below it are skipped too unless another row shares that
        // link.
        if (node.NODE_LEVEL == 0) {
            tops.push_back(index);
        } else {
            const auto parent = firstByLink.constFind(node.P_B_LINK_ID);
            if (parent == firstByLink.constEnd())
                continue;
            built[size_t(*parent)].children.push_back(index);
        }
        // When several rows share a link, only the first one takes children.
        if (!firstByLink.contains(node.B_LINK_ID))
            firstByLink.insert(node.B_LINK_ID, index);
        built.push_back({node, {}});
    }

    std::vector<CategoryNode> order;
    order.reserve(built.size());
    // Depth-first: each node is written before its children, and parent is the node's position in
    // order, not in rows.
    const std::function<void(int, int)> visit = [&](int index, int parent) {
        CategoryNode node = built[size_t(index)].node;
        node.parent = parent;
        const int position = int(order.size());
        order.push_back(node);
        for (int child : built[size_t(index)].children)
            visit(child, position);
    };
    // Example: tops A and B, with C a child of A, give the order A, C, B with parents -1, 0, -1.
    for (int top : tops)
        visit(top, -1);
    return order;
}

int subtreeEnd(const std::vector<CategoryNode>& nodes, int index)
{
    // Relies on the depth-first order: the subtree is the run of following nodes deeper than this
    // one. In A(0), C(1), D(2), B(0), the subtree of A ends at index 3.
    int end = index + 1;
    while (end < int(nodes.size()) && nodes[size_t(end)].NODE_LEVEL > nodes[size_t(index)].NODE_LEVEL)
        ++end;
    return end;
}

int previousSibling(const std::vector<CategoryNode>& nodes, int index)
{
    // Walking back, an earlier node with the same parent is the previous sibling. Reaching the
    // parent first means there is none.
    for (int i = index - 1; i >= 0; --i) {
        if (nodes[size_t(i)].parent == nodes[size_t(index)].parent)
            return i;
        if (i == nodes[size_t(index)].parent)
            return -1;
    }
    return -1;
}

int nextSibling(const std::vector<CategoryNode>& nodes, int index)
{
    // The next sibling, if there is one, starts right where this node's subtree ends.
    const int next = subtreeEnd(nodes, index);
    return next < int(nodes.size()) && nodes[size_t(next)].parent == nodes[size_t(index)].parent ? next : -1;
}

bool canDropCategory(const std::vector<CategoryNode>& nodes, int dragged, int target)
{
    if (dragged < 0 || target < 0 || dragged >= int(nodes.size()) || target >= int(nodes.size()))
        return false;
    // Top-level categories never move. A drop onto the node itself or onto anything inside its own
    // subtree is refused, since that would make the node its own ancestor.
    if (nodes[size_t(dragged)].NODE_LEVEL <= 0)
        return false;
    return target < dragged || target >= subtreeEnd(nodes, dragged);
}

// ------------------------------------------------------------- catalogue

MaterialsCatalogue::MaterialsCatalogue(Connection& connection) : connection_(connection)
{
    // BUZAI_ID is the key of the materials list; it is set here and again after each loadList
    // open.
    CDS_BUZAI_LIST.setKeyField(QStringLiteral("BUZAI_ID"));
}

template <class Work>
bool MaterialsCatalogue::inOneTransaction(Work work)
{
    // An Error thrown by work skips the commit and becomes false; other exceptions pass through.
    try {
        Transaction transaction(connection_);
        work(transaction);
        transaction.commit();
        return true;
    } catch (const Error&) {
        return false;
    }
}

std::vector<CategoryNode> MaterialsCatalogue::loadCategories()
{
    Transaction transaction(connection_);
    // Ordering by NODE_LEVEL puts every parent before its children, as buildCategoryTree needs.
    // Within one parent, the children come out by B_KUBUN_CD, which is the value moveCategory
    // swaps.
    CDS_B_KUBUN_LIST.open(transaction,
                          QStringLiteral("SELECT * FROM T_B_KUBUN ORDER BY NODE_LEVEL, P_B_LINK_ID, B_KUBUN_CD"));
    transaction.commit();
    return buildCategoryTree(CDS_B_KUBUN_LIST);
}

void MaterialsCatalogue::loadList(const MaterialFilter& filter, int packetRows)
{
    const ListConditions conditions(filter);
    filter_ = filter;
    CDS_BUZAI_LIST.openPackets(connection_, kSelectList + conditions.where + QStringLiteral("ORDER BY BUZAI_CD"),
                               conditions.params, packetRows);
    CDS_BUZAI_LIST.setKeyField(QStringLiteral("BUZAI_ID"));
    // The client-side check is set only when text conditions exist; the same texts are already
    // part of the SQL.
    if (!conditions.texts.empty())
        CDS_BUZAI_LIST.setFilter(conditions.check(CDS_BUZAI_LIST));
}

qint64 MaterialsCatalogue::count(const MaterialFilter& filter)
{
    const ListConditions conditions(filter);
    Transaction transaction(connection_);
    // Without text conditions, the server does the counting. With them, only candidate rows are
    // fetched and each is tested on the client, as loadList's filter does.
    if (conditions.texts.empty()) {
        const QVariant n = queryValue(transaction, QStringLiteral("SELECT COUNT(*) FROM T_BUZAI WHERE BUZAI_ID IS NOT NULL ")
                                                       + conditions.where,
                                      conditions.params);
        transaction.commit();
        return n.toLongLong();
    }
    // Only the candidates' tested texts come back, to be checked decoded.
    QStringList columns;
    for (const TextCondition& test : conditions.texts)
        columns << test.column();
    Statement statement(transaction, QStringLiteral("SELECT %1 FROM T_BUZAI WHERE BUZAI_ID IS NOT NULL ")
                                         .arg(columns.join(QStringLiteral(", ")))
                            + conditions.where);
    statement.open(conditions.params, Statement::Fetching::Background);
    qint64 n = 0;
    while (statement.fetch()) {
        bool accepted = true;
        for (size_t i = 0; i < conditions.texts.size() && accepted; ++i)
            accepted = conditions.texts[i].accepts(statement.value(int(i)));
        n += accepted ? 1 : 0;
    }
    transaction.commit();
    return n;
}

// ------------------------------------------------------------ operations

namespace {

void execute(Transaction& transaction, const QString& sql, const Params& params = {})
{
    Statement(transaction, sql).execute(params);
}

void deleteCategoryRows(Transaction& transaction, const QString& kubunId)
{
    // The category's materials are deleted first, then the category row itself.
    execute(transaction, QStringLiteral("DELETE FROM T_BUZAI WHERE B_KUBUN_ID = ?"), {kubunId});
    execute(transaction, QStringLiteral("DELETE FROM T_B_KUBUN WHERE B_KUBUN_ID = ?"), {kubunId});
}

void relinkCategory(Transaction& transaction, const QString& kubunId, const QString& parentLinkId, int level)
{
    execute(transaction, QStringLiteral("UPDATE T_B_KUBUN SET P_B_LINK_ID = ?, NODE_LEVEL = ? WHERE B_KUBUN_ID = ?"),
            {parentLinkId, level, kubunId});
}

}  // namespace

bool MaterialsCatalogue::BUZAI_B_KUBUN_UPDATE(const QString& buzaiId, const QString& kubunId)
{
    return inOneTransaction([&](Transaction& t) {
        execute(t, QStringLiteral("UPDATE T_BUZAI SET B_KUBUN_ID = ? WHERE BUZAI_ID = ?"), {kubunId, buzaiId});
    });
}

bool MaterialsCatalogue::B_KUBUN_P_B_LINK_UPDATE(const QString& kubunId, const QString& parentLinkId, int level)
{
    return inOneTransaction([&](Transaction& t) { relinkCategory(t, kubunId, parentLinkId, level); });
}

bool MaterialsCatalogue::B_KUBUN_DELETE(const QString& kubunId)
{
    return inOneTransaction([&](Transaction& t) { deleteCategoryRows(t, kubunId); });
}

bool MaterialsCatalogue::BUZAI_ALL_DELETE(const QString& kubunId)
{
    return inOneTransaction([&](Transaction& t) {
        // The root id empties T_BUZAI entirely. Any other id removes only the materials filed
        // directly under that category, not those under its sub-categories.
        if (kubunId == rootCategoryId())
            execute(t, QStringLiteral("DELETE FROM T_BUZAI"));
        else
            execute(t, QStringLiteral("DELETE FROM T_BUZAI WHERE B_KUBUN_ID = ?"), {kubunId});
    });
}

bool MaterialsCatalogue::deleteCategory(const std::vector<CategoryNode>& nodes, int index)
{
    if (index < 0 || index >= int(nodes.size()) || nodes[size_t(index)].NODE_LEVEL <= 0)
        return false;
    // The whole subtree at once: a failure part-way must not leave
    // sub-categories whose parent is gone.
    return inOneTransaction([&](Transaction& t) {
        const int end = subtreeEnd(nodes, index);
        // Descendants are deleted in tree order, each with its materials, and the chosen category
        // is deleted last.
        for (int i = index + 1; i < end; ++i)
            deleteCategoryRows(t, nodes[size_t(i)].B_KUBUN_ID);
        deleteCategoryRows(t, nodes[size_t(index)].B_KUBUN_ID);
    });
}

bool MaterialsCatalogue::dropCategory(const std::vector<CategoryNode>& nodes, int dragged, int target)
{
    if (!canDropCategory(nodes, dragged, target))
        return false;
    const CategoryNode& moved = nodes[size_t(dragged)];
    const CategoryNode& onto = nodes[size_t(target)];
    return inOneTransaction([&](Transaction& t) {
        // The dragged node takes the target as its parent, one level below it. Its descendants
        // keep their parent links and only shift level: moved from level 2 onto a level 0 node it
        // becomes level 1, and a descendant at level 3 becomes 0 + 3 − 2 + 1 = 2.
        relinkCategory(t, moved.B_KUBUN_ID, onto.B_LINK_ID, onto.NODE_LEVEL + 1);
        const int end = subtreeEnd(nodes, dragged);
        for (int i = dragged + 1; i < end; ++i) {
            const CategoryNode& node = nodes[size_t(i)];
            relinkCategory(t, node.B_KUBUN_ID, node.P_B_LINK_ID,
                           onto.NODE_LEVEL + node.NODE_LEVEL - moved.NODE_LEVEL + 1);
        }
    });
}

MaterialsCatalogue::MoveOutcome MaterialsCatalogue::moveCategory(const std::vector<CategoryNode>& nodes, int index,
                                                                 bool up)
{
    if (index < 0 || index >= int(nodes.size()) || nodes[size_t(index)].NODE_LEVEL <= 0)
        return MoveOutcome::Refused;
    const int sibling = up ? previousSibling(nodes, index) : nextSibling(nodes, index);
    if (sibling < 0)
        return MoveOutcome::Refused;
    const CategoryNode& a = nodes[size_t(index)];
    const CategoryNode& b = nodes[size_t(sibling)];
    const int key = CDS_B_KUBUN_LIST.field(QStringLiteral("B_KUBUN_CD"));
    // The two siblings exchange B_KUBUN_CD, B first and then A, written through CDS_B_KUBUN_LIST
    // keyed by B_KUBUN_ID. For example, A "020" and B "010" end as A "010" and B "020". The tree
    // takes the new order on the next loadCategories.
    return writeSortSteps(CDS_B_KUBUN_LIST, connection_, categoriesByKey(), QStringLiteral("B_KUBUN_ID"), key,
                          {{b.B_KUBUN_ID, a.B_KUBUN_CD}, {a.B_KUBUN_ID, b.B_KUBUN_CD}})
        ? MoveOutcome::Moved
        : MoveOutcome::Failed;
}

bool MaterialsCatalogue::deleteCurrentMaterial()
{
    // Removes the dataset's current material, found by BUZAI_ID.
    return deleteCurrentRow(CDS_BUZAI_LIST, connection_, materialsByKey());
}

}  // namespace molvik
