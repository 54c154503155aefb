/*
 * Drives the breakdown page's material commands end to end through real widgets. The fixture
 * writes three materials into T_BUZAI, opens a new estimate and shows a BreakdownPage on it. Each
 * test sets page->runDialog to a lambda that works the dialog the command opens, either
 * double-clicking rows of TF_buzai_list or committing TF_buzai_sub, and returns that dialog's
 * result. Afterwards the tests read the estimate's fields back, or query T_BUZAI, to see what the
 * command wrote.
 */
#include "editor/breakdown_page.h"
#include "editor/tests/editor_fixture.h"
#include "materials/ui/tf_buzai_list.h"
#include "materials/ui/tf_buzai_sub.h"

#include "common/money.h"
#include "kit/ui/data_grid.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QTest>

namespace molvik::test {
namespace {

// The breakdown page of a new estimate beside a catalogue of three materials.
class MaterialsCommandTest : public EditorTest {
protected:
    MaterialsCommandTest()
    {
        // Each row holds code, name, quantity and unit price. The third row has neither number, so
        // value_or stores a default Money for it.
        const char* const items[][4] = {{"01", "型枠", "3", "1500"}, {"02", "鉄筋", "2", "800"}, {"03", "生コン", "", ""}};
        int n = 0;
        // ++n numbers the rows 1 to 3 in order, giving the IDs their last digit and the specs 規格1
        // to 規格3; the first test expects 規格1 from row 0.
        for (const auto& item : items)
            executeInOwnTransaction(db.connection,
                                    QStringLiteral("INSERT INTO T_BUZAI (BUZAI_ID, BUZAI_CD, KOMOKU_NAME, SHIYO, M_SU,"
                                                   " M_TANKA, TANI) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                                    {QStringLiteral("000000090%1").arg(++n), QString::fromUtf8(item[0]),
                                     QString::fromUtf8(item[1]), QStringLiteral("規格%1").arg(n),
                                     QVariant::fromValue(Money::parse(QString::fromUtf8(item[2])).value_or(Money())),
                                     QVariant::fromValue(Money::parse(QString::fromUtf8(item[3])).value_or(Money())),
                                     QStringLiteral("m2")});
        // The records are opened as New before the page is built, so the page starts on a new
        // estimate whose first top-level line the tests fill.
        module->records.open(placeholder(), OpenMode::New);
        page = std::make_unique<BreakdownPage>(*module, lookup, db.connection, ZipDatabase{db.connection, {}}, context);
        page->resize(1000, 600);
        page->show();
        page->activateWindow();
        // The test fails here if the page never becomes the active window.
        EXPECT_TRUE(QTest::qWaitForWindowActive(page.get()));
        // open() and then entered() bring the page up as when the user enters it; the tests use
        // its first top-level line afterwards.
        page->open();
        page->entered();
    }

    // The i-th top-level node, counted in tree order.
    MitsumoriNode* top(int i) { return ws().tree.topLevel().at(size_t(i)); }
    QVariant value(MitsumoriNode* node, const char* field)
    {
        // Reads the field from the CDS_MITSUMORI_SUB row that rowOf maps the node to, looked up by
        // field name.
        return ws().CDS_MITSUMORI_SUB.valueOf(ws().rowOf(node), ws().CDS_MITSUMORI_SUB.field(QString::fromLatin1(field)));
    }
    QStringList topNames()
    {
        // Names of all top-level lines in order; an empty line gives an empty string.
        QStringList names;
        for (MitsumoriNode* node : ws().tree.topLevel())
            names << value(node, "KOMOKU_NAME").toString();
        return names;
    }
    // Double-clicks the list's rows in turn.
    static void doubleClickRows(TF_buzai_list& list, std::initializer_list<int> rows)
    {
        DataGrid* grid = list.grid();
        for (int row : rows) {
            // Both clicks hit the centre of the row's cell in column 1. The single click makes the
            // row current, and the double click then chooses it.
            const QRect cell = grid->visualRect(grid->model()->index(row, 1));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        }
    }

    const WindowContext context{settings, store, prompter};
    // Held by pointer so it is only built in the constructor body, after the catalogue rows exist.
    std::unique_ptr<BreakdownPage> page;
};

TEST_F(MaterialsCommandTest, AChosenMaterialFillsTheFocusedLineWithItsAmounts)
{
    // The first top-level line becomes the focused line that the command fills.
    page->showLine(top(0)->data().M_SUB_ID);
    ASSERT_TRUE(page->A_BUZAI_LIST->isEnabled());
    page->runDialog = [](QDialog& dialog) {
        auto& list = dynamic_cast<TF_buzai_list&>(dialog);
        list.show();
        doubleClickRows(list, {0});
        // After the double click on row 0, the list's own result is what the page receives.
        return list.result();
    };
    page->A_BUZAI_LIST->trigger();
    EXPECT_EQ(value(top(0), "KOMOKU_NAME").toString(), QStringLiteral("型枠"));
    EXPECT_EQ(value(top(0), "SHIYO").toString(), QStringLiteral("規格1"));
    EXPECT_EQ(value(top(0), "TANI").toString(), QStringLiteral("m2"));
    // The amount is 3 × 1500 = 4500, so the chosen quantity and unit price are multiplied as if
    // typed.
    EXPECT_EQ(moneyOf(value(top(0), "M_KEI")), Money::fromInt(4500));
}

TEST_F(MaterialsCommandTest, ContinuousModeFillsTheFocusedLineAndAddsLinesAfterItInOrder)
{
    MitsumoriNode* first = top(0);
    page->showLine(first->data().M_SUB_ID);
    // showLine below moves the focus back to the first line, so the empty appended line sits after
    // the line being filled.
    page->A_APPEND->trigger();   // a line after the one being filled
    page->showLine(first->data().M_SUB_ID);
    page->runDialog = [](QDialog& dialog) {
        auto& list = dynamic_cast<TF_buzai_list&>(dialog);
        list.continuousBox()->setChecked(true);
        list.show();
        // With continuous mode on, each double click fills a line: the first fills the focused
        // line and the next two are inserted after it.
        doubleClickRows(list, {0, 1, 2});
        EXPECT_TRUE(list.isVisible()) << "the list stays open";
        // Rejecting the list still keeps the three lines already filled.
        list.reject();
        return int(QDialog::Rejected);
    };
    page->A_BUZAI_LIST->trigger();
    // The line added by A_APPEND ends up last, so each new line goes in right after the one filled
    // before it.
    EXPECT_EQ(topNames(), (QStringList{QStringLiteral("型枠"), QStringLiteral("鉄筋"), QStringLiteral("生コン"), QString()}));
    // The focused line is filled in place, not replaced by a new node.
    EXPECT_EQ(top(0), first);
    // The second material gives 2 × 800 = 1600.
    EXPECT_EQ(moneyOf(value(top(1), "M_KEI")), Money::fromInt(1600));
}

TEST_F(MaterialsCommandTest, RegisteringTheFocusedLineSavesItAsANewMaterial)
{
    page->showLine(top(0)->data().M_SUB_ID);
    // Puts the name and unit price on the focused line first, so the new material has values to
    // save.
    ASSERT_TRUE(page->lineCommands().writeMaterial(
        top(0), {{QStringLiteral("KOMOKU_NAME"), QStringLiteral("足場")},
                 {QStringLiteral("M_TANKA"), QVariant::fromValue(Money::fromInt(900))}}));
    int opened = 0;
    page->runDialog = [&](QDialog& dialog) {
        auto& sub = dynamic_cast<TF_buzai_sub&>(dialog);
        ++opened;
        // The sub dialog must open in the mode labelled 新規. If commit() fails, the prompter's
        // messages are printed.
        EXPECT_EQ(sub.modePanel()->text(), QStringLiteral("新規"));
        EXPECT_TRUE(sub.commit()) << prompter.shown.join(QLatin1Char('\n')).toStdString();
        return sub.result();
    };
    page->A_BUZAI_APPEND->trigger();
    // The command opens the dialog exactly once.
    EXPECT_EQ(opened, 1);
    // A fresh transaction checks that T_BUZAI now holds the line's name with a unit price of 900.
    Transaction transaction(db.connection);
    EXPECT_EQ(queryValue(transaction, QStringLiteral("SELECT M_TANKA FROM T_BUZAI WHERE KOMOKU_NAME = ?"),
                         {QStringLiteral("足場")})
                  .value<Money>(),
              Money::fromInt(900));
}

}  // namespace
}  // namespace molvik::test
