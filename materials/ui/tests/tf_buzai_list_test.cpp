/*
 * Drives the materials list window against a temporary database. Each test builds and upgrades the
 * schema, then seeds two top-level categories, one sub-category and four materials, one of which
 * has no category. It then opens the list and waits until the list is the active window, because
 * the filter boxes and the tree timer reload only while it is active. Tests work through the
 * window's actions, widgets and synthesised drag events. They check the grid dataset's rows, the
 * status count, values read back through their own transaction and the messages the answering
 * prompter recorded. Modal dialogs are answered by ModalAnswerer callbacks that run while the
 * dialog is up.
 */
#include "materials/ui/tf_buzai_list.h"
#include "materials/ui/tf_buzai_sub.h"

#include "common/cp932.h"
#include "db/schema.h"
#include "db/upgrade.h"
#include "kit/ui/data_grid.h"
#include "kit/ui/tests/answering_prompter.h"
#include "kit/ui/tests/modal_answerer.h"
#include "kit/ui/windows_color.h"
#include "kit/ui/tests/typing.h"
#include "masters/ui/tf_import.h"
#include "settings/settings_record.h"
#include "settings/settings_store.h"
#include "testsupport/temp_database.h"
#include "testsupport/temp_env.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QDropEvent>
#include <QLabel>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace molvik {
namespace {

using test::Shown;

class BuzaiListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The base tables and shipped rows come first and are then upgraded; the test stops if the
        // upgrade reports failure, because every insert below assumes the upgraded tables.
        createBaseTables(db.connection);
        insertShippedRows(db.connection);
        ASSERT_TRUE(SchemaUpgrade(db.connection, {}).UpgradeSchema().ok);
        // Grid layout files are written under the temporary environment, which is where the layout
        // test looks for grid/F_buzai_list.grd.
        settings.GRIDPass = env.path(QStringLiteral("grid"));
        // 1 (仮設) with 2 (足場); 3 (土工).
        const QString root = QStringLiteral("0000000000");
        // Top-level categories name the root link id as their parent; 足場 names 0000000001, the
        // link id of 仮設, so it sits one level below.
        category(QStringLiteral("0000000001"), root, 1, QStringLiteral("仮設"));
        category(QStringLiteral("0000000002"), QStringLiteral("0000000001"), 2, QStringLiteral("足場"));
        category(QStringLiteral("0000000003"), root, 1, QStringLiteral("土工"));
        material(QStringLiteral("0000000011"), QStringLiteral("0000000001"), QStringLiteral("01"), QStringLiteral("仮囲い"));
        // Half-width katakana on purpose: the filter test expects ﾊﾟｲﾌﾟ to match both this item
        // and the full-width パイプ支柱.
        material(QStringLiteral("0000000012"), QStringLiteral("0000000002"), QStringLiteral("02"), QStringLiteral("ﾊﾟｲﾌﾟ足場"));
        material(QStringLiteral("0000000013"), QStringLiteral("0000000002"), QStringLiteral("03"), QStringLiteral("パイプ支柱"));
        // A null category: the material belongs to no category, so only the root lists it.
        material(QStringLiteral("0000000014"), QVariant(), QStringLiteral("04"), QStringLiteral("髙橋式掘削"));
    }

    // The id also serves as the link id and the code, so a child's parentLink is simply its
    // parent's id.
    void category(const QString& id, const QString& parentLink, int level, const QString& name)
    {
        executeInOwnTransaction(db.connection,
                                QStringLiteral("INSERT INTO T_B_KUBUN (B_KUBUN_ID, B_LINK_ID, P_B_LINK_ID, NODE_LEVEL,"
                                               " B_KUBUN_CD, B_KUBUN_NAME) VALUES (?, ?, ?, ?, ?, ?)"),
                                {id, id, parentLink, level, id, name});
    }

    // category is a QVariant so that a null value can be stored for an uncategorised material.
    void material(const QString& id, const QVariant& category, const QString& code, const QString& item)
    {
        executeInOwnTransaction(db.connection,
                                QStringLiteral("INSERT INTO T_BUZAI (BUZAI_ID, B_KUBUN_ID, BUZAI_CD, KOMOKU_NAME)"
                                               " VALUES (?, ?, ?, ?)"),
                                {id, category, code, item});
    }

    // EXPECT rather than ASSERT, so the list is still returned when activation times out, and
    // later checks report what went wrong.
    std::unique_ptr<TF_buzai_list> openList(QWidget* mainWindow = nullptr)
    {
        auto list = std::make_unique<TF_buzai_list>(context, db.connection, mainWindow);
        list->show();
        list->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(list.get()));
        return list;
    }

    // Reads the item column of each row the grid's dataset currently holds, in grid order.
    static QStringList shownItems(const TF_buzai_list& list)
    {
        const ClientDataset& dataset = *list.grid()->dataset();
        QStringList items;
        for (int row = 0; row < dataset.rowCount(); ++row)
            items << dataset.valueAt(row, dataset.field(QStringLiteral("KOMOKU_NAME"))).toString();
        return items;
    }

    // Each read opens its own transaction on the shared connection, so it sees what the window
    // committed.
    QVariant stored(const QString& sql, const Params& params = {})
    {
        Transaction transaction(db.connection);
        return queryValue(transaction, sql, params);
    }

    // Members initialise in declaration order: settings, store and prompter must come before
    // context, which refers to them, and env before store, whose path it supplies.
    test::TempDatabase db;
    test::TempEnv env;
    SettingsRecord settings;
    SettingsStore store{env.path(QStringLiteral("program"))};
    test::AnsweringPrompter prompter;
    WindowContext context{settings, store, prompter};
};

// The offscreen platform ends every drag at once, so the drop is delivered
// the way Qt would deliver it, carrying what the dragged widget put in its
// drag.
void dropOnNode(QTreeWidget* tree, const QString& name, const QMimeData* data)
{
    // value(0) yields null when no node has that exact text; the assertion then stops the test.
    QTreeWidgetItem* target = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive).value(0);
    ASSERT_TRUE(target);
    const QPoint at = tree->visualItemRect(target).center();
    QDragEnterEvent enter(at, Qt::MoveAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(tree->viewport(), &enter);
    QDragMoveEvent move(at, Qt::MoveAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(tree->viewport(), &move);
    // The tree accepts a move only when an item lies under the point, so this checks that the drop
    // will reach the list.
    ASSERT_TRUE(move.isAccepted());
    QDropEvent drop(at, Qt::MoveAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(tree->viewport(), &drop);
}

TEST_F(BuzaiListTest, MaterialsAndCategoriesAreDraggedWithTheMouseOntoACategory)
{
    auto list = openList();
    // A material from the grid onto 土工.
    QWidget* rows = list->grid()->viewport();
    // Column 1 is 項目; the check below depends on the first row being 0000000011.
    const QPoint from = list->grid()->visualRect(list->grid()->model()->index(0, 1)).center();
    QTest::mousePress(rows, Qt::LeftButton, {}, from);
    // The move has to exceed startDragDistance before the list's viewport filter starts a drag.
    // Offscreen, that drag ends at once and stays as a child of the grid.
    QTest::mouseMove(rows, from + QPoint(QApplication::startDragDistance() + 5, 0));
    QDrag* drag = list->grid()->findChild<QDrag*>();
    ASSERT_TRUE(drag) << "moving with the button down starts a drag";
    dropOnNode(list->tree(), QStringLiteral("土工"), drag->mimeData());
    // The release comes after the drop, as it would with a real mouse.
    QTest::mouseRelease(rows, Qt::LeftButton, {}, from);
    EXPECT_EQ(stored(QStringLiteral("SELECT B_KUBUN_ID FROM T_BUZAI WHERE BUZAI_ID = '0000000011'")).toString(),
              QStringLiteral("0000000003"));

    // 仮設 (with 足場 below it) by its node onto 土工: levels 2 and 3.
    QTreeWidget* tree = list->tree();
    QTreeWidgetItem* dragged = tree->findItems(QStringLiteral("仮設"), Qt::MatchExactly | Qt::MatchRecursive).value(0);
    ASSERT_TRUE(dragged);
    const QPoint node = tree->visualItemRect(dragged).center();
    QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, node);
    // The view takes the first move for the start of a drag, the next one drags.
    QTest::mouseMove(tree->viewport(), node + QPoint(0, 2));
    QTest::mouseMove(tree->viewport(), node + QPoint(0, QApplication::startDragDistance() + 5));
    QDrag* nodeDrag = tree->findChild<QDrag*>();
    ASSERT_TRUE(nodeDrag);
    dropOnNode(tree, QStringLiteral("土工"), nodeDrag->mimeData());
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, node);
    const auto level = [this](const char* id) {
        return stored(QStringLiteral("SELECT NODE_LEVEL FROM T_B_KUBUN WHERE B_KUBUN_ID = ?"), {QLatin1String(id)}).toInt();
    };
    // 仮設 goes from level 1 to 2 under 土工, its child 足場 from 2 to 3, and 土工 itself stays at level
    // 1.
    EXPECT_EQ(level("0000000001"), 2);   // 仮設
    EXPECT_EQ(level("0000000002"), 3);   // 足場
    EXPECT_EQ(level("0000000003"), 1);   // 土工
    QTreeWidgetItem* soil = tree->findItems(QStringLiteral("土工"), Qt::MatchExactly | Qt::MatchRecursive).value(0);
    ASSERT_TRUE(soil);
    // The tree is rebuilt from the database, so this checks the stored parent link, not an item
    // moved by the view.
    ASSERT_EQ(soil->childCount(), 1);
    EXPECT_EQ(soil->child(0)->text(0), QStringLiteral("仮設"));
    // No prompt at all, so neither drop reported an error.
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(BuzaiListTest, TheRootListsEveryMaterialAndACategoryOnlyItsOwn)
{
    auto list = openList();
    // The first top-level node is the root, which has no category filter.
    EXPECT_EQ(list->tree()->topLevelItem(0)->text(0), QStringLiteral("<すべて>"));
    // Four rows, including 髙橋式掘削, which has no category.
    EXPECT_EQ(shownItems(*list).size(), 4);
    EXPECT_EQ(list->statusText(0), QStringLiteral("4 件"));

    // 仮設 shows only the material filed directly in it, not those of its sub-category 足場.
    ASSERT_TRUE(list->focusCategory(QStringLiteral("0000000001")));
    EXPECT_EQ(shownItems(*list), QStringList{QStringLiteral("仮囲い")});
    EXPECT_EQ(list->statusText(0), QStringLiteral("1 件"));
}

TEST_F(BuzaiListTest, HalfWidthKatakanaInTheItemBoxFindsFullWidthItemsAndTheCountAgrees)
{
    auto list = openList();
    test::commitText(list->itemBox(), QStringLiteral("ﾊﾟｲﾌﾟ"));
    // The count in the status text is queried separately from the rows, so it has to agree with
    // them under the same filter.
    EXPECT_EQ(shownItems(*list), (QStringList{QStringLiteral("ﾊﾟｲﾌﾟ足場"), QStringLiteral("パイプ支柱")}));
    EXPECT_EQ(list->statusText(0), QStringLiteral("2 件"));

    QTest::keyClicks(list->codeBox(), QStringLiteral("0"));
    // The code box still holds 0, and 04 passes it, so only the item filter decides what is shown.
    test::commitText(list->itemBox(), QStringLiteral("髙"));   // the box now holds ﾊﾟｲﾌﾟ髙
    EXPECT_TRUE(shownItems(*list).isEmpty());
    list->itemBox()->setText(QStringLiteral("髙橋"));
    EXPECT_EQ(shownItems(*list), QStringList{QStringLiteral("髙橋式掘削")});
    EXPECT_EQ(list->statusText(0), QStringLiteral("1 件"));
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(BuzaiListTest, ANewMaterialIsFiledInTheFocusedSubCategory)
{
    auto list = openList();
    // Focusing 足場 is what makes the new dialog preselect it as the category.
    ASSERT_TRUE(list->focusCategory(QStringLiteral("0000000002")));
    test::ModalAnswerer<TF_buzai_sub> user({[](TF_buzai_sub& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("部材登録"));
        EXPECT_EQ(dialog.modePanel()->text(), QStringLiteral("新規"));
        EXPECT_EQ(dialog.categoryBox()->currentText().trimmed(), QStringLiteral("足場"));
        QWidget* item = dialog.findChild<QLineEdit*>(QStringLiteral("DBE_KOMOKU_NAME"));
        // The surrounding spaces are trimmed on save, so the query below looks for 単管 without
        // them.
        test::commitText(item, QStringLiteral("  単管  "));
        dialog.commitButton()->click();
    }});
    list->A_INSERT->trigger();
    EXPECT_TRUE(user.done());
    EXPECT_EQ(stored(QStringLiteral("SELECT B_KUBUN_ID FROM T_BUZAI WHERE KOMOKU_NAME = ?"), {QStringLiteral("単管")})
                  .toString(),
              QStringLiteral("0000000002"));
    // 足場 had two materials, and the new one makes three.
    EXPECT_EQ(shownItems(*list).size(), 3);
    // After a save the list makes the saved row current.
    EXPECT_EQ(list->chosenValues().value(QStringLiteral("KOMOKU_NAME")).toString(), QStringLiteral("単管"));
}

TEST_F(BuzaiListTest, DeletingACategoryAsksThenTakesItsSubtreeAndMaterials)
{
    auto list = openList();
    ASSERT_TRUE(list->focusCategory(QStringLiteral("0000000001")));
    prompter.answer = Answer::Yes;
    // Answer::Yes makes the confirmation go through.
    list->A_KUBUN_DELETE->trigger();
    EXPECT_EQ(prompter.shown, (std::vector<Shown>{{QStringLiteral("question"),
                                                   QStringLiteral("仮設 とその内訳を削除してよろしいですか？")}}));
    // Only 土工 remains under the root.
    EXPECT_EQ(list->tree()->topLevelItem(0)->childCount(), 1);
    // Deleting 仮設 takes 0000000011 with it, and 足場's 0000000012 and 0000000013 too; the
    // uncategorised 0000000014 is the one row left.
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM T_BUZAI")).toInt(), 1);
    // The deleted node can no longer be reselected, so the rebuild falls back to the root, where
    // category delete is disabled.
    EXPECT_FALSE(list->A_KUBUN_DELETE->isEnabled()) << "the root is focused now";
}

TEST_F(BuzaiListTest, ImportedMaterialsAreFiledInTheFocusedCategoryAndListed)
{
    const QString path = env.path(QStringLiteral("buzai.csv"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // CP932 text with a header row and two data rows; the quoted price contains a comma, so it
        // must be read as one field.
        file.write(cp932::encode(QStringLiteral("コード,項目,単価\r\nD1,掘削,\"1,234\"\r\nD2,埋戻し,\r\n")));
    }
    auto list = openList();
    ASSERT_TRUE(list->focusCategory(QStringLiteral("0000000003")));
    test::ModalAnswerer<TF_import> user({[&](TF_import& dialog) {
        // Each refused OK adds one warning; the three warnings checked after the dialog appear in
        // this order.
        dialog.okButton()->click();   // nothing read yet
        dialog.chooseFile(path);
        EXPECT_EQ(dialog.countLabel()->text(), QStringLiteral("2"));
        dialog.okButton()->click();   // nothing mapped
        dialog.CDS_IMPORT_COLUMN.setCurrentRow(1);
        dialog.mapCurrentTo({2, QStringLiteral("KOMOKU_NAME"), QStringLiteral("項目"), QStringLiteral("文字列")});
        dialog.okButton()->click();   // no code
        dialog.CDS_IMPORT_COLUMN.setCurrentRow(0);
        dialog.mapCurrentTo({1, QStringLiteral("BUZAI_CD"), QStringLiteral("CodeNo"), QStringLiteral("文字列")});
        dialog.CDS_IMPORT_COLUMN.setCurrentRow(2);
        dialog.mapCurrentTo({7, QStringLiteral("M_TANKA"), QStringLiteral("見積単価"), QStringLiteral("数値")});
        // Rows not mapped are painted in GridColor, mapped ones in the window colour.
        dialog.CDS_IMPORT_COLUMN.setCurrentRow(1);
        dialog.unmapCurrent();
        // rowColor returns an invalid colour for mapped rows, which leaves them in the window
        // colour.
        const auto rowColor = dialog.grid()->rowDelegate().rowColor;
        const QColor gridColor = fromWindowsColor(settings.GridColor);
        const QAbstractItemModel* model = dialog.grid()->model();
        // Row 1 was just unmapped, so it is painted in GridColor, while row 0, still mapped to the
        // code, is not.
        EXPECT_EQ(rowColor(model->index(1, 0)), gridColor);
        EXPECT_FALSE(rowColor(model->index(0, 0)).isValid());
        dialog.mapCurrentTo({2, QStringLiteral("KOMOKU_NAME"), QStringLiteral("項目"), QStringLiteral("文字列")});
        EXPECT_FALSE(rowColor(model->index(1, 0)).isValid());
        dialog.okButton()->click();
    }});
    list->A_IMPORT->trigger();
    EXPECT_TRUE(user.done());
    EXPECT_EQ(prompter.shown, (std::vector<Shown>{
                                  {QStringLiteral("warning"), QStringLiteral("読み込むテキストファイルを選択してください。")},
                                  {QStringLiteral("warning"), QStringLiteral("読込む項目の関連付けを行ってください。")},
                                  {QStringLiteral("warning"), QStringLiteral("コードNoの関連付けを行ってください。")}}));
    EXPECT_EQ(shownItems(*list).size(), 2);
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM T_BUZAI WHERE B_KUBUN_ID = ?"), {QStringLiteral("0000000003")})
                  .toInt(),
              2);
    // Only the file name is remembered, not the full path.
    EXPECT_EQ(store.windowValue(QStringLiteral("F_import"), QStringLiteral("FileName")).toString(),
              QStringLiteral("buzai.csv"));
    EXPECT_TRUE(QFile::exists(env.path(QStringLiteral("grid/F_import.grd")))) << "the mapping grid's layout is kept";
}

TEST_F(BuzaiListTest, TheFirstOpeningIsCentredAndTheGridLayoutAndPlaceAreKept)
{
    QWidget mainWindow;
    mainWindow.setGeometry(40, 30, 1200, 700);
    mainWindow.show();
    QPoint closedAt;
    {
        auto list = openList(&mainWindow);
        // A manhattan distance of up to 2 pixels is allowed for rounding when centring on the main
        // window.
        EXPECT_LE((list->frameGeometry().center() - mainWindow.frameGeometry().center()).manhattanLength(), 2)
            << "no remembered position: centred on the main window";
        QHeaderView* header = list->grid()->horizontalHeader();
        header->resizeSection(1, 250);   // 項目
        closedAt = list->pos();
        // Escape closes the list, and leaving the scope destroys it, which writes the layout file
        // and the window position.
        QTest::keyClick(list->grid(), Qt::Key_Escape);
        EXPECT_FALSE(list->isVisible());
    }
    EXPECT_TRUE(QFile::exists(env.path(QStringLiteral("grid/F_buzai_list.grd"))));
    auto list = openList(&mainWindow);
    EXPECT_EQ(list->grid()->horizontalHeader()->sectionSize(1), 250);
    EXPECT_EQ(list->pos(), closedAt);
    // Filter boxes are one pixel wider than their column, so the 250-pixel 項目 column gives 251.
    EXPECT_EQ(list->itemBox()->width(), 251) << "the filter boxes follow the columns";
}

TEST_F(BuzaiListTest, TheBoxesReloadTheListOnlyWhileTheWindowIsActive)
{
    auto list = openList();
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // The text changes while another window is active, so nothing reloads and all four rows stay.
    list->itemBox()->setText(QStringLiteral("仮囲い"));
    EXPECT_EQ(shownItems(*list).size(), 4);

    list->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(list.get()));
    list->itemBox()->setFocus();
    // Typing directly into the box gives 仮囲いい, which matches nothing.
    test::commitText(list->itemBox(), QStringLiteral("い"));   // 仮囲いい
    EXPECT_TRUE(shownItems(*list).isEmpty());
    QTest::keyClick(list->itemBox(), Qt::Key_Backspace);
    EXPECT_EQ(shownItems(*list), QStringList{QStringLiteral("仮囲い")});
}

}  // namespace
}  // namespace molvik
