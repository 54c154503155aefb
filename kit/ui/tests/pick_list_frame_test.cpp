/*
 * Tests PickListFrame, built by pickList with a CODE and a NAME column, a 262×100 size and the
 * form name its place is stored under. The cases cover the remembered position and size, Enter and
 * Esc on the grid, sorting on a title click, the count panel's thousands separators, and the
 * rights callback that gates changes. Each test fills the dataset before building the list,
 * because the helper already calls updateCount.
 */
#include "kit/ui/pick_list_frame.h"

#include "settings/settings_record.h"
#include "settings/settings_store.h"
#include "kit/ui/data_grid.h"
#include "kit/ui/tests/answering_prompter.h"
#include "kit/ui/tests/grid_fixture.h"
#include "db/dataset.h"
#include "testsupport/temp_env.h"

#include <QTest>

#include <gtest/gtest.h>

namespace molvik {
namespace {

using test::Shown;

const QString kForm = QStringLiteral("F_test_list");

class PickListFrameTest : public ::testing::Test {
protected:
    std::unique_ptr<PickListFrame> pickList()
    {
        // The size given here acts as the minimum, as the resize check at the end of the first
        // test shows.
        auto list = std::make_unique<PickListFrame>(context, kForm, QSize(262, 100));
        list->setUpGrid(dataset,
                        {test::gridColumn(QStringLiteral("CODE"), QStringLiteral("コードNo"), 80),
                         test::gridColumn(QStringLiteral("NAME"), QStringLiteral("名前"), 150)},
                        QStringLiteral("NAME"), QStringLiteral("CODE"));
        list->updateCount();
        return list;
    }

    test::TempEnv env;
    SettingsRecord settings;
    SettingsStore store{env.path(QStringLiteral("program"))};
    test::AnsweringPrompter prompter;
    WindowContext context{settings, store, prompter};
    ClientDataset dataset;
};

TEST_F(PickListFrameTest, SizeAndPositionAreRememberedUnderTheFormName)
{
    test::fillCodes(dataset, {"1"});
    // A non-numeric Top makes the stored position unreadable, so the list falls back to 120,120.
    store.writeWindowValue(kForm, QStringLiteral("Top"), QStringLiteral("abc"));
    {
        auto list = pickList();
        list->show();
        EXPECT_EQ(list->pos(), QPoint(120, 120)) << "an unreadable position";
        list->move(200, 150);
        list->resize(400, 300);
        // After reject and the end of the block, the next list finds both the moved position and
        // the new size.
        list->reject();
    }
    auto again = pickList();
    again->show();
    EXPECT_EQ(again->pos(), QPoint(200, 150));
    EXPECT_EQ(again->size(), QSize(400, 300));
    // A resize below the minimum is clamped to 262×100.
    again->resize(100, 50);
    EXPECT_EQ(again->size(), QSize(262, 100)) << "never smaller than its minimum";
}

TEST_F(PickListFrameTest, EnterChoosesTheRowAndEscClosesWithoutAChoice)
{
    test::fillCodes(dataset, {"1", "2", "3"});
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        auto list = pickList();
        list->show();
        list->grid()->setFocus();
        // Row 1 holds code "2". Neither key may move the current row away from it.
        dataset.setCurrentRow(1);
        QTest::keyClick(list->grid(), key);
        EXPECT_FALSE(list->isVisible());
        EXPECT_EQ(list->chosen(), key == Qt::Key_Return);
        EXPECT_EQ(dataset.value(QStringLiteral("CODE")).toString(), QStringLiteral("2"));
    }
}

TEST_F(PickListFrameTest, TitleClicksSortTheLoadedRowsThenByCode)
{
    FieldDef code;
    code.name = QStringLiteral("CODE");
    FieldDef name;
    name.name = QStringLiteral("NAME");
    dataset.createDataset({code, name});
    // Two rows share the name "b", so the expected order 2, 1, 3 shows CODE breaking the tie: "a"
    // first, then "b" with code 1 before code 3.
    const std::pair<const char*, const char*> rows[] = {{"3", "b"}, {"1", "b"}, {"2", "a"}};
    for (const auto& [c, n] : rows) {
        dataset.append();
        dataset.setValue(QStringLiteral("CODE"), QString::fromLatin1(c));
        dataset.setValue(QStringLiteral("NAME"), QString::fromLatin1(n));
        dataset.post();
    }
    auto list = pickList();
    emit list->grid()->titleClicked(QStringLiteral("NAME"));
    QStringList codes;
    for (int row = 0; row < dataset.rowCount(); ++row)
        codes << dataset.valueAt(row, dataset.field(QStringLiteral("CODE"))).toString();
    EXPECT_EQ(codes, QStringList({"2", "1", "3"}));
}

TEST_F(PickListFrameTest, CountsWithThousandsSeparatorsAndChecksTheRights)
{
    QStringList codes;
    for (int i = 0; i < 1234; ++i)
        codes << QString::number(i);
    test::fillCodes(dataset, codes);
    auto list = pickList();
    // 1234 rows show as "1,234 件".
    EXPECT_EQ(list->statusText(0), QStringLiteral("1,234 件"));
    EXPECT_EQ(list->statusText(1), QStringLiteral("行ダブルクリックで書込み"));

    // With no rights callback set, changes are allowed. One returning false makes mayChange fail
    // and show exactly one warning.
    EXPECT_TRUE(list->mayChange());
    list->setRights([] { return false; });
    EXPECT_FALSE(list->mayChange());
    EXPECT_EQ(prompter.shown, (std::vector<Shown>{{QStringLiteral("warning"), QStringLiteral("実行する権限がありません。")}}));
}

}  // namespace
}  // namespace molvik
