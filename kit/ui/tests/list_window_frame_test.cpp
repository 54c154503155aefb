/*
 * Tests ListWindowFrame over a ClientDataset filled by the grid fixture. It checks which actions
 * are enabled and what the three status panels read in each state of the list. It also checks how
 * Enter and column title clicks become an edit trigger and sort requests. Finally, it checks that
 * the grid layout is saved on closing and read back by the next frame with the same form name. The
 * fixture roots the layout folder and the settings store in a temporary environment.
 */
#include "kit/ui/list_window_frame.h"

#include "settings/settings_record.h"
#include "settings/settings_store.h"
#include "kit/ui/data_grid.h"
#include "kit/ui/tests/answering_prompter.h"
#include "kit/ui/tests/grid_fixture.h"
#include "db/dataset.h"
#include "testsupport/temp_env.h"

#include <QAction>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace molvik {
namespace {

// Also names the layout file: F_test_list.grd.
const QString kForm = QStringLiteral("F_test_list");

std::vector<GridColumn> designed()
{
    // NAME is 600 wide, more than the 400-pixel frame in the layout test, so its narrowing can be
    // seen.
    return {test::gridColumn(QStringLiteral("CODE"), QStringLiteral("コードNo"), 80),
            test::gridColumn(QStringLiteral("NAME"), QStringLiteral("名前"), 600)};
}

class ListWindowFrameTest : public ::testing::Test {
protected:
    // Layout files go under the temporary environment, in the folder the layout test looks in.
    void SetUp() override { settings.GRIDPass = env.path(QStringLiteral("grids")); }

    test::TempEnv env;
    SettingsRecord settings;
    SettingsStore store{env.path(QStringLiteral("program"))};
    test::AnsweringPrompter prompter;
    WindowContext context{settings, store, prompter};
    ClientDataset dataset;
};

TEST_F(ListWindowFrameTest, ActionsAndStatusPanelsFollowTheList)
{
    ListWindowFrame frame(context, kForm);
    frame.setUpGrid(dataset, designed(), QStringLiteral("NAME"));
    const struct {
        const char* label;
        std::optional<QStringList> rows;   // none: the list was never loaded
        bool filtered;
        // load also stands for delete: both need at least one row, while insert only needs the
        // list loaded, even if it is empty.
        bool insert, load;
        const char* panels[3];
    } cases[] = {
        {"not loaded yet", std::nullopt, false, false, false, {"", "0 件", "行ダブルクリックで編集"}},
        {"loaded, empty", QStringList(), false, true, false, {"", "0 件", "行ダブルクリックで編集"}},
        {"loaded with rows", QStringList{"1", "2", "3"}, false, true, true, {"", "3 件", "行ダブルクリックで編集"}},
        {"filtered", QStringList{"2"}, true, true, true, {"抽出中", "1 件", "行ダブルクリックで編集"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Closing takes the dataset back to never loaded; cases with rows reopen it through
        // fillCodes.
        dataset.close();
        if (c.rows)
            test::fillCodes(dataset, *c.rows);
        // Set before updateCountAndActions, which writes "抽出中" into the first panel only while the
        // filter is on.
        frame.setFilterActive(c.filtered);
        frame.updateCountAndActions();
        EXPECT_EQ(frame.A_INSERT->isEnabled(), c.insert);
        EXPECT_EQ(frame.A_LOAD->isEnabled(), c.load);
        EXPECT_EQ(frame.A_DELETE->isEnabled(), c.load);
        for (int panel = 0; panel < 3; ++panel)
            EXPECT_EQ(frame.statusText(panel), QString::fromUtf8(c.panels[panel])) << "panel " << panel;
    }
}

TEST_F(ListWindowFrameTest, EnterEditsTitleClicksAskToSortWithAlternatingDirection)
{
    test::fillCodes(dataset, {"1", "2"});
    ListWindowFrame frame(context, kForm);
    frame.setUpGrid(dataset, designed(), QStringLiteral("NAME"));
    frame.updateCountAndActions();
    // A_LOAD firing is what counts as an edit.
    QSignalSpy edits(frame.A_LOAD, &QAction::triggered);
    QSignalSpy sorts(&frame, &ListWindowFrame::sortRequested);

    // Enter on the grid triggers A_LOAD exactly once.
    QTest::keyClick(frame.grid(), Qt::Key_Return);
    // The direction flips on every title click, whatever the column: CODE ascending, then NAME
    // descending, then NAME ascending again.
    emit frame.grid()->titleClicked(QStringLiteral("CODE"));
    emit frame.grid()->titleClicked(QStringLiteral("NAME"));
    emit frame.grid()->titleClicked(QStringLiteral("NAME"));

    EXPECT_EQ(edits.count(), 1);
    ASSERT_EQ(sorts.count(), 3);
    EXPECT_EQ(sorts[0], (QVariantList{"CODE", ""}));
    EXPECT_EQ(sorts[1], (QVariantList{"NAME", " DESC"}));
    EXPECT_EQ(sorts[2], (QVariantList{"NAME", ""}));
}

// Without a layout file the stretch column is narrowed to fit once shown;
// closing writes the layout while "GridSave" is "True", and the next window
// takes it.
TEST_F(ListWindowFrameTest, TheGridLayoutIsSavedOnClosingAndRestoredNextTime)
{
    // Both rounds share one TempEnv folder. The False round writes nothing, so the True round also
    // starts without a layout file.
    for (const char* gridSave : {"False", "True"}) {
        SCOPED_TRACE(gridSave);
        settings.GridSave = QString::fromLatin1(gridSave);
        test::fillCodes(dataset, {"1"});
        {
            ListWindowFrame frame(context, kForm);
            frame.setUpGrid(dataset, designed(), QStringLiteral("NAME"));
            frame.resize(400, 300);
            frame.show();
            // Without a layout file, the 600-wide NAME column shrinks to fit the 400-pixel frame
            // after showing; qWaitFor polls until it does.
            EXPECT_TRUE(QTest::qWaitFor([&] { return frame.grid()->columnWidth(1) < 600; }));
            // A width other than the designed 80 shows whether the next frame took the saved
            // layout.
            frame.grid()->setColumnWidth(0, 123);
            frame.close();
        }
        const bool saved = settings.GridSave == QLatin1String("True");
        // The layout file is GRIDPass, a slash, the form name and .grd.
        EXPECT_EQ(QFile::exists(settings.GRIDPass + QStringLiteral("/F_test_list.grd")), saved);

        ListWindowFrame next(context, kForm);
        next.setUpGrid(dataset, designed(), QStringLiteral("NAME"));
        EXPECT_EQ(next.gridLayout().restored(), saved);
        // Without a saved layout, the designed width of 80 comes back.
        EXPECT_EQ(next.grid()->columnWidth(0), saved ? 123 : 80);
    }
}

}  // namespace
}  // namespace molvik
