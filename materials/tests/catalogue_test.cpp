/*
 * Tests the catalogue and the two records against a temporary database that is rebuilt for each
 * test. The database gets the base tables, then the shipped rows, then the schema upgrade. Helpers
 * insert categories and materials directly, each in its own transaction, and the tests then read
 * back through the catalogue. The cases cover listing and counting, tree order, deletion,
 * dragging, sibling moves, width and extension-character text tests, packet reading, numbering,
 * and filling a new material.
 */
#include "materials/catalogue.h"
#include "materials/records.h"

#include "common/error.h"
#include "common/money.h"
#include "db/schema.h"
#include "db/upgrade.h"
#include "testsupport/temp_database.h"

#include <gtest/gtest.h>

namespace molvik {
namespace {

// Only the category is set, so hasText() is false and the test is by category alone.
MaterialFilter inCategory(const QString& id)
{
    MaterialFilter filter;
    filter.categoryId = id;
    return filter;
}

// The category is left empty, so the texts are tested across every material.
MaterialFilter withTexts(const QString& code, const QString& item, const QString& shiyo = QString())
{
    MaterialFilter filter;
    filter.code = code;
    filter.item = item;
    filter.shiyo = shiyo;
    return filter;
}

class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order matters here: tables, then shipped rows, then the upgrade. An ASSERT failing
        // in SetUp stops the test before its body runs.
        createBaseTables(db.connection);
        insertShippedRows(db.connection);
        ASSERT_TRUE(SchemaUpgrade(db.connection, {}).UpgradeSchema().ok);
    }

    // A category under the node with link id `parentLink`; id, link id and
    // key are all `id`.
    void category(const QString& id, const QString& parentLink, int level, const QString& name)
    {
        executeInOwnTransaction(db.connection,
                                QStringLiteral("INSERT INTO T_B_KUBUN (B_KUBUN_ID, B_LINK_ID, P_B_LINK_ID, NODE_LEVEL,"
                                               " B_KUBUN_CD, B_KUBUN_NAME) VALUES (?, ?, ?, ?, ?, ?)"),
                                {id, id, parentLink, level, id, name});
    }

    // The category is a QVariant so that a test can pass QVariant() for a material filed in no
    // category.
    void material(const QString& id, const QVariant& category, const QString& code, const QString& item,
                  const QString& shiyo = QString())
    {
        executeInOwnTransaction(db.connection,
                                QStringLiteral("INSERT INTO T_BUZAI (BUZAI_ID, B_KUBUN_ID, BUZAI_CD, KOMOKU_NAME, SHIYO)"
                                               " VALUES (?, ?, ?, ?, ?)"),
                                {id, category, code, item, shiyo});
    }

    // A tree: 1 (A) with 2 with 3 (A-1-a); 4 (B).
    void sampleTree()
    {
        // Level-1 categories use the root's id as their parent link.
        const QString root = rootCategoryId();
        category(QStringLiteral("0000000001"), root, 1, QStringLiteral("A"));
        category(QStringLiteral("0000000002"), QStringLiteral("0000000001"), 2, QStringLiteral("A-1"));
        category(QStringLiteral("0000000003"), QStringLiteral("0000000002"), 3, QStringLiteral("A-1-a"));
        category(QStringLiteral("0000000004"), root, 1, QStringLiteral("B"));
    }

    // Every packet is fetched before reading, so the list returned covers all matching rows in
    // code order.
    QStringList listed(const MaterialFilter& filter, int packet = 1000)
    {
        catalogue.loadList(filter, packet);
        while (catalogue.CDS_BUZAI_LIST.canFetchMore())
            catalogue.CDS_BUZAI_LIST.fetchMore();
        QStringList items;
        const ClientDataset& list = catalogue.CDS_BUZAI_LIST;
        for (int row = 0; row < list.rowCount(); ++row)
            items << list.valueAt(row, list.field(QStringLiteral("KOMOKU_NAME"))).toString();
        return items;
    }

    QStringList names(const std::vector<CategoryNode>& nodes)
    {
        QStringList result;
        for (const CategoryNode& node : nodes)
            result << QStringLiteral("%1:%2").arg(node.B_KUBUN_NAME).arg(node.NODE_LEVEL);
        return result;
    }

    // The transaction is only read through and is never committed.
    int storedCount(const QString& sql)
    {
        Transaction transaction(db.connection);
        return queryValue(transaction, sql).toInt();
    }

    test::TempDatabase db;
    // Members are built in declaration order, so db and its connection exist before the catalogue
    // binds to them.
    MaterialsCatalogue catalogue{db.connection};
};

TEST_F(CatalogueTest, TheRootListsEveryMaterialAndACategoryOnlyThoseFiledDirectlyInIt)
{
    sampleTree();
    material(QStringLiteral("0000000011"), QStringLiteral("0000000001"), QStringLiteral("01"), QStringLiteral("in A"));
    material(QStringLiteral("0000000012"), QStringLiteral("0000000002"), QStringLiteral("02"), QStringLiteral("in A-1"));
    material(QStringLiteral("0000000013"), QVariant(), QStringLiteral("03"), QStringLiteral("nowhere"));
    material(QStringLiteral("0000000014"), QVariant(), QString(), QStringLiteral("no code"));

    // The root lists uncategorised materials too. The material with no code sorts ahead of "01".
    EXPECT_EQ(listed(inCategory(rootCategoryId())),
              (QStringList{QStringLiteral("no code"), QStringLiteral("in A"), QStringLiteral("in A-1"),
                           QStringLiteral("nowhere")}));
    EXPECT_EQ(catalogue.count(inCategory(rootCategoryId())), 4);
    // Category A lists only its own material, not the one filed in its child A-1.
    EXPECT_EQ(listed(inCategory(QStringLiteral("0000000001"))), QStringList{QStringLiteral("in A")});
    EXPECT_EQ(catalogue.count(inCategory(QStringLiteral("0000000001"))), 1);
}

TEST_F(CatalogueTest, TheTreeHasTheRootThenEachParentBeforeItsChildren)
{
    sampleTree();
    const auto nodes = catalogue.loadCategories();
    EXPECT_EQ(names(nodes), (QStringList{QStringLiteral("<すべて>:0"), QStringLiteral("A:1"), QStringLiteral("A-1:2"),
                                         QStringLiteral("A-1-a:3"), QStringLiteral("B:1")}));
    // Node 3 (A-1-a) has A-1 at index 2 as its parent. A's subtree is indices 2 and 3, because B
    // at index 4 is back at level 1.
    EXPECT_EQ(nodes[3].parent, 2);
    EXPECT_EQ(subtreeEnd(nodes, 1), 4);
}

TEST_F(CatalogueTest, DeletingACategoryDeletesItsSubCategoriesAndTheirMaterials)
{
    sampleTree();
    material(QStringLiteral("0000000011"), QStringLiteral("0000000001"), QStringLiteral("01"), QStringLiteral("in A"));
    material(QStringLiteral("0000000012"), QStringLiteral("0000000003"), QStringLiteral("02"), QStringLiteral("in a"));
    material(QStringLiteral("0000000013"), QStringLiteral("0000000004"), QStringLiteral("03"), QStringLiteral("in B"));

    const auto nodes = catalogue.loadCategories();
    // Deleting A (index 1) removes A-1 and A-1-a with it, along with the materials in A and A-1-a.
    // B and its material stay.
    ASSERT_TRUE(catalogue.deleteCategory(nodes, 1));
    EXPECT_EQ(names(catalogue.loadCategories()), (QStringList{QStringLiteral("<すべて>:0"), QStringLiteral("B:1")}));
    EXPECT_EQ(listed(inCategory(rootCategoryId())), QStringList{QStringLiteral("in B")});
    EXPECT_FALSE(catalogue.deleteCategory(catalogue.loadCategories(), 0)) << "the root stays";
}

TEST_F(CatalogueTest, ACategoryCannotBeDroppedOntoItselfOrItsSubtreeAndCarriesItsSubtreeDown)
{
    sampleTree();
    auto nodes = catalogue.loadCategories();
    // 1 is A itself, and 2 and 3 are its subtree.
    for (int target : {1, 2, 3})
        EXPECT_FALSE(canDropCategory(nodes, 1, target)) << target;
    EXPECT_FALSE(canDropCategory(nodes, 0, 4)) << "the root is never dragged";
    // dropCategory refuses the same drop and returns false.
    EXPECT_FALSE(catalogue.dropCategory(nodes, 1, 3));

    // A (level 1, with children) onto B (level 1).
    ASSERT_TRUE(catalogue.dropCategory(nodes, 1, 4));
    // A goes from level 1 to 2 under B, and each node of its subtree moves down one level with it:
    // 2→3 and 3→4.
    nodes = catalogue.loadCategories();
    EXPECT_EQ(names(nodes), (QStringList{QStringLiteral("<すべて>:0"), QStringLiteral("B:1"), QStringLiteral("A:2"),
                                         QStringLiteral("A-1:3"), QStringLiteral("A-1-a:4")}));
}

TEST_F(CatalogueTest, MovingSwapsKeysWithTheSiblingAndTheEndsRefuse)
{
    sampleTree();
    auto nodes = catalogue.loadCategories();
    // A has no previous sibling under the root, and B has no next sibling, so both moves are
    // refused.
    EXPECT_EQ(catalogue.moveCategory(nodes, 1, true), MaterialsCatalogue::MoveOutcome::Refused);
    EXPECT_EQ(catalogue.moveCategory(nodes, 4, false), MaterialsCatalogue::MoveOutcome::Refused);
    // B and A swap keys, so B comes first and A's subtree stays under A.
    EXPECT_EQ(catalogue.moveCategory(nodes, 4, true), MaterialsCatalogue::MoveOutcome::Moved);
    EXPECT_EQ(names(catalogue.loadCategories()),
              (QStringList{QStringLiteral("<すべて>:0"), QStringLiteral("B:1"), QStringLiteral("A:1"),
                           QStringLiteral("A-1:2"), QStringLiteral("A-1-a:3")}));
}

TEST_F(CatalogueTest, DeletingAllOfTheRootEmptiesTheCatalogueOfACategoryOnlyItsOwn)
{
    sampleTree();
    material(QStringLiteral("0000000011"), QStringLiteral("0000000001"), QStringLiteral("01"), QStringLiteral("in A"));
    material(QStringLiteral("0000000012"), QStringLiteral("0000000002"), QStringLiteral("02"), QStringLiteral("in A-1"));
    material(QStringLiteral("0000000013"), QVariant(), QStringLiteral("03"), QStringLiteral("nowhere"));

    // Only "in A" goes, because the material filed in the child A-1 is not filed directly in A.
    ASSERT_TRUE(catalogue.BUZAI_ALL_DELETE(QStringLiteral("0000000001")));
    EXPECT_EQ(listed(inCategory(rootCategoryId())), (QStringList{QStringLiteral("in A-1"), QStringLiteral("nowhere")}));
    ASSERT_TRUE(catalogue.BUZAI_ALL_DELETE(rootCategoryId()));
    // The count is read by a query of its own, since the catalogue's list filters nothing out
    // here.
    EXPECT_EQ(storedCount(QStringLiteral("SELECT COUNT(*) FROM T_BUZAI")), 0);
}

TEST_F(CatalogueTest, ItemFilterFindsEveryWidthAndStaysSafeOnExtensionCharacters)
{
    material(QStringLiteral("0000000001"), QVariant(), QStringLiteral("01"), QStringLiteral("コンクリート打設"));
    material(QStringLiteral("0000000002"), QVariant(), QStringLiteral("02"), QStringLiteral("ｺﾝｸﾘｰﾄ二次製品"));
    material(QStringLiteral("0000000003"), QVariant(), QStringLiteral("03"), QStringLiteral("髙橋㈱の型枠"));
    material(QStringLiteral("0000000004"), QVariant(), QStringLiteral("04"), QStringLiteral("①番の型枠"),
             QStringLiteral("ⅱ型"));

    struct Case {
        MaterialFilter filter;
        QStringList items;
    };
    // Each case is a filter and the items it should list in code order. Half-width and full-width
    // queries find both widths, and each extension character finds only its own row. When several
    // texts are given, all of them must hold: every code contains "0", so the item alone narrows
    // that case.
    const Case cases[] = {
        {withTexts(QString(), QStringLiteral("ｺﾝｸﾘｰﾄ"), QString()), {QStringLiteral("コンクリート打設"), QStringLiteral("ｺﾝｸﾘｰﾄ二次製品")}},
        {withTexts(QString(), QStringLiteral("コンクリート"), QString()), {QStringLiteral("コンクリート打設"), QStringLiteral("ｺﾝｸﾘｰﾄ二次製品")}},
        {withTexts(QString(), QStringLiteral("髙橋"), QString()), {QStringLiteral("髙橋㈱の型枠")}},
        {withTexts(QString(), QStringLiteral("㈱"), QString()), {QStringLiteral("髙橋㈱の型枠")}},
        {withTexts(QString(), QStringLiteral("①"), QString()), {QStringLiteral("①番の型枠")}},
        {withTexts(QString(), QStringLiteral("型枠"), QStringLiteral("ⅱ")), {QStringLiteral("①番の型枠")}},
        {withTexts(QStringLiteral("0"), QStringLiteral("型枠"), QString()), {QStringLiteral("髙橋㈱の型枠"), QStringLiteral("①番の型枠")}},
        {withTexts(QString(), QStringLiteral("€"), QString()), {}},   // no CP932 text holds it
    };
    for (const Case& c : cases) {
        EXPECT_EQ(listed(c.filter), c.items) << c.filter.item.toStdString();
        // The count query must agree with the listing for every case.
        EXPECT_EQ(catalogue.count(c.filter), c.items.size()) << c.filter.item.toStdString();
    }
}

TEST_F(CatalogueTest, ABytesMatchAcrossTwoCharactersIsNotListed)
{
    // "ア" is 0x83 0x41 and "A" is 0x41: the bytes of "A" lie inside "ア".
    material(QStringLiteral("0000000001"), QVariant(), QStringLiteral("01"), QStringLiteral("アイ"));
    // The bytes of "A" occur inside "アイ", but that row fails the check after decoding, so only
    // "ABC" is listed.
    material(QStringLiteral("0000000002"), QVariant(), QStringLiteral("02"), QStringLiteral("ABC"));
    const MaterialFilter filter = withTexts(QString(), QStringLiteral("A"));
    EXPECT_EQ(listed(filter), QStringList{QStringLiteral("ABC")});
    EXPECT_EQ(catalogue.count(filter), 1);
}

TEST_F(CatalogueTest, TheListReadsInPacketsAndTheCountSeesThemAll)
{
    {
        Transaction transaction(db.connection);
        Statement insert(transaction, QStringLiteral("INSERT INTO T_BUZAI (BUZAI_ID, BUZAI_CD, KOMOKU_NAME) VALUES (?, ?, ?)"));
        // Ids are zero-padded to 10 digits and codes to 4, so code order matches insertion order
        // and row 249 is "0249".
        for (int i = 0; i < 250; ++i)
            insert.execute({QStringLiteral("%1").arg(i, 10, 10, QLatin1Char('0')),
                            QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("item")});
        transaction.commit();
    }
    catalogue.loadList(MaterialFilter(), 100);
    ClientDataset& list = catalogue.CDS_BUZAI_LIST;
    // With packets of 100, the 250 rows arrive as 100, then 200, then 250, after which nothing
    // more can be fetched.
    EXPECT_EQ(list.rowCount(), 100);
    EXPECT_TRUE(list.canFetchMore());
    list.fetchMore();
    EXPECT_EQ(list.rowCount(), 200);
    list.fetchMore();
    EXPECT_EQ(list.rowCount(), 250);
    EXPECT_FALSE(list.canFetchMore());
    EXPECT_EQ(list.valueAt(249, list.field(QStringLiteral("BUZAI_CD"))).toString(), QStringLiteral("0249"));
    EXPECT_EQ(catalogue.count(MaterialFilter()), 250);
}

TEST_F(CatalogueTest, NumberingTakesTheLargestOtherCodePlusOneAndRefusesLetters)
{
    material(QStringLiteral("0000000001"), QVariant(), QStringLiteral("0009"), QStringLiteral("a"));
    material(QStringLiteral("0000000002"), QVariant(), QStringLiteral("0010"), QStringLiteral("b"));
    material(QStringLiteral("0000000003"), QVariant(), QString(), QStringLiteral("no code"));
    MaterialRecord record(db.connection);
    // No material has this id, so the record is empty, id() is empty, and no code is excluded. The
    // blank code does not block numbering.
    record.open(QStringLiteral("0000000000"));
    EXPECT_EQ(record.nextCode(), QStringLiteral("0011"));

    material(QStringLiteral("0000000004"), QVariant(), QStringLiteral("A-1"), QStringLiteral("c"));
    // Once "A-1" is present, a code that is not purely numeric makes numbering throw.
    EXPECT_THROW(record.nextCode(), Error);
}

TEST_F(CatalogueTest, ANewMaterialTakesItsIdCategoryAndCopiedValuesButNoCode)
{
    MaterialRecord record(db.connection);
    record.open(QStringLiteral("0000000000"));
    // fillNew expects a row being inserted, so append comes first.
    record.dataset().append();
    record.fillNew(QStringLiteral("0000000002"),
                   {{QStringLiteral("KOMOKU_NAME"), QStringLiteral("型枠")},
                    {QStringLiteral("M_TANKA"), QVariant::fromValue(Money::fromInt(1500))}});
    record.dataset().post();
    // This write is the insert itself. The checks below read back what was stored.
    ASSERT_TRUE(record.dataset().applyUpdates(db.connection, MaterialRecord::applyTarget()).ok());
    Transaction transaction(db.connection);
    EXPECT_EQ(queryValue(transaction, QStringLiteral("SELECT B_KUBUN_ID FROM T_BUZAI WHERE BUZAI_ID = ?"), {record.id()})
                  .toString(),
              QStringLiteral("0000000002"));
    EXPECT_EQ(queryValue(transaction, QStringLiteral("SELECT M_TANKA FROM T_BUZAI")).value<Money>(), Money::fromInt(1500));
    // No code was copied, so BUZAI_CD is stored as null.
    EXPECT_FALSE(queryValue(transaction, QStringLiteral("SELECT BUZAI_CD FROM T_BUZAI")).isValid());
    // The id from the procedure is 10 characters long.
    EXPECT_EQ(record.id().size(), 10);
}

}  // namespace
}  // namespace molvik
