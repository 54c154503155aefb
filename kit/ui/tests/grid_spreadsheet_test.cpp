#include "kit/ui/grid_spreadsheet.h"

#include "settings/settings_record.h"
#include "kit/ui/data_grid.h"
#include "kit/ui/tests/answering_prompter.h"
#include "kit/ui/tests/desktop_stand_in.h"
#include "kit/ui/tests/grid_fixture.h"
#include "db/dataset.h"
#include "kit/excel_export.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace molvik {
namespace {

using test::Shown;

using Desktop = test::DesktopStandIn;

class GridSpreadsheetTest : public ::testing::Test {
protected:
    // The system's temporary location, where the workbooks go, is the test's own.
    void SetUp() override
    {
        // Whether TMPDIR existed is kept apart from its value, so TearDown can unset it instead of
        // leaving it set to an empty value.
        hadTmp_ = qEnvironmentVariableIsSet("TMPDIR");
        savedTmp_ = qgetenv("TMPDIR");
        qputenv("TMPDIR", tmp_.path().toLocal8Bit());
    }
    void TearDown() override
    {
        if (hadTmp_)
            qputenv("TMPDIR", savedTmp_);
        else
            qunsetenv("TMPDIR");
    }

    void showCodes(const QStringList& codes, int columnCount)
    {
        dataset.disableControls();   // the grid may still show the previous rows
        test::fillCodes(dataset, codes);
        dataset.enableControls();
        std::vector<GridColumn> columns;
        // Columns alternate CODE, NAME, CODE and so on, so any count can be built from the two
        // fields. For example, 257 columns gives 129 CODE and 128 NAME columns, each 60 wide.
        for (int c = 0; c < columnCount; ++c)
            columns.push_back(test::gridColumn(c % 2 ? QStringLiteral("NAME") : QStringLiteral("CODE"),
                                               QStringLiteral("列%1").arg(c), 60));
        grid.showDataset(dataset, columns);
    }

    QTemporaryDir tmp_;
    bool hadTmp_ = false;
    QByteArray savedTmp_;
    SettingsRecord settings;
    DataGrid grid{settings, RowColouring::Alternating};
    ClientDataset dataset;
    test::AnsweringPrompter prompter;
    Desktop desktop;
};

TEST_F(GridSpreadsheetTest, WorkbookIsOpenedAndReplacedNextTimeUnlessStillInUse)
{
    showCodes({"001", "002"}, 2);
    ASSERT_TRUE(openGridInSpreadsheet(grid, QStringLiteral("業者一覧"), prompter));
    const QString folder = spreadsheetExportFolder();
    EXPECT_TRUE(folder.startsWith(tmp_.path()));
    // The export folder must not be readable by group or others.
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    const QString first = QDir(folder).filePath(QStringLiteral("業者一覧.xlsx"));
    // The first export opens exactly one file: the title plus .xlsx, inside the export folder.
    ASSERT_EQ(desktop.opened, QStringList{first});
    EXPECT_TRUE(QFile::exists(first));

    ASSERT_TRUE(openGridInSpreadsheet(grid, QStringLiteral("業者一覧"), prompter));
    EXPECT_EQ(desktop.opened.last(), first) << "closed in the spreadsheet program: replaced";

    // LibreOffice's lock file while the user still has it open.
    QFile lock(QDir(folder).filePath(QStringLiteral(".~lock.業者一覧.xlsx#")));
    // An empty file with the lock file's name is enough for the exporter to treat the workbook as
    // in use and choose the name with " (2)".
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.close();
    ASSERT_TRUE(openGridInSpreadsheet(grid, QStringLiteral("業者一覧"), prompter));
    EXPECT_EQ(desktop.opened.last(), QDir(folder).filePath(QStringLiteral("業者一覧 (2).xlsx")));

    // Surrounding spaces are trimmed and the slash and colon become underscores, while the inner
    // space stays. So " 見積/一覧: 5月 " gives "見積_一覧_ 5月.xlsx".
    EXPECT_EQ(spreadsheetExportPath(folder, QStringLiteral(" 見積/一覧: 5月 ")),
              QDir(folder).filePath(QStringLiteral("見積_一覧_ 5月.xlsx")));
    // None of the three exports asked the user anything.
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(GridSpreadsheetTest, GridsBeyondTheSheetLimitsAreRefusedWithAWarning)
{
    struct Case {
        int rows;
        int columns;
        const char* warning;
    };
    // Each case is one past a limit: 65536 rows in one column, and 257 columns on one row.
    const Case cases[] = {
        {65536, 1, "表示している行数が多すぎます。"},
        {1, 257, "表示している列数が多すぎます。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning);
        QStringList codes;
        for (int row = 0; row < c.rows; ++row)
            codes << QString::number(row);
        showCodes(codes, c.columns);
        // Cleared for each case, so each one sees only its own warning.
        prompter.shown.clear();
        EXPECT_FALSE(openGridInSpreadsheet(grid, QStringLiteral("業者一覧"), prompter));
        EXPECT_EQ(prompter.shown, (std::vector<Shown>{{QStringLiteral("warning"), QString::fromUtf8(c.warning)}}));
        EXPECT_TRUE(desktop.opened.isEmpty());
    }
    // One row fewer fits.
    showCodes(QStringList(65535, QStringLiteral("1")), 1);
    EXPECT_EQ(excelExportRefusal(dataset, grid.columnLayout()), QString());
}

}  // namespace
}  // namespace molvik

