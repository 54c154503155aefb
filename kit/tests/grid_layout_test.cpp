/*
 * Tests how GridLayoutFile saves a grid's column arrangement and loads it back, and how
 * GRID_COLWIDTH_CONTROL narrows one column. A layout is saved under a folder and a form name, then
 * loaded over a designed column list. The saved order, widths, visibility and titles win over the
 * design. Fields that are no longer designed are dropped, and a newly designed field comes after
 * them. Broken files, and saves whose parent folder is missing, must fail without creating any
 * folder.
 */
#include "kit/grid_layout.h"

#include "db/dataset_model.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace molvik {
namespace {

// Holds only the GridColumn members these tests compare, with equality and a stream printer so
// gtest can show both sides when an EXPECT_EQ fails.
struct Shown {
    QString field;
    int width;
    bool visible;
    QString title;
    QString displayFormat;
    friend bool operator==(const Shown&, const Shown&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Shown& s)
    {
        return os << s.field.toStdString() << " " << s.width << (s.visible ? " shown " : " hidden ")
                  << s.title.toStdString() << " " << s.displayFormat.toStdString();
    }
};

std::vector<Shown> shown(const std::vector<GridColumn>& columns)
{
    std::vector<Shown> result;
    for (const GridColumn& c : columns)
        result.push_back({c.field, c.width, c.visible, c.title, c.displayFormat});
    return result;
}

// Builds a designed column; the other GridColumn members keep whatever default construction gives
// them, so displayFormat stays empty unless it is set afterwards.
GridColumn column(const char* field, const char* title, int width, bool visible = true)
{
    GridColumn c;
    c.field = QString::fromUtf8(field);
    c.title = QString::fromUtf8(title);
    c.width = width;
    c.visible = visible;
    return c;
}

class GridLayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        designed = {column("CUST_CD", "コードNo", 60), column("CUST_NAME", "顧客名", 160),
                    column("M_KEI", "金額;見積", 80), column("BIKOU", "備考", 200)};
        designed[2].displayFormat = QStringLiteral(",0");
    }

    QTemporaryDir dir;
    // Declared after dir so that dir already exists when this initializer runs; the grids folder
    // itself is not created here, so the first save has to make it.
    const QString folder = dir.filePath(QStringLiteral("grids"));
    std::vector<GridColumn> designed;
};

TEST_F(GridLayoutTest, SavedLayoutComesBackOverTheDesign)
{
    const GridLayoutFile file(folder, QStringLiteral("F_custmor"));
    // Nothing has been saved yet, so load returns an empty result rather than the design.
    EXPECT_FALSE(file.load(designed));

    // The user moved the remarks first, hid the code and renamed a title.
    std::vector<GridColumn> arranged = {designed[3], designed[0], designed[2], designed[1]};
    arranged[0].width = 120;
    arranged[1].visible = false;
    // A tab, a newline and a backslash in a title must survive the file's line-based,
    // tab-separated format.
    arranged[2].title = QStringLiteral("金額\t(税込)\n見積\\円");
    ASSERT_TRUE(file.save(arranged));
    EXPECT_EQ(file.path(), folder + QStringLiteral("/F_custmor.grd"));
    EXPECT_TRUE(file.exists());

    const auto loaded = file.load(designed);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(shown(*loaded), shown(arranged));

    // A later design without the remarks and with a new column.
    const std::vector<GridColumn> redesigned = {designed[0], designed[1], designed[2], column("TEL", "TEL", 90)};
    const auto merged = file.load(redesigned);
    ASSERT_TRUE(merged);
    // BIKOU is gone from the design, so its saved entry is dropped; the other columns keep the
    // saved order, the hidden code and the renamed title, and TEL follows with its designed
    // values.
    EXPECT_EQ(shown(*merged), shown({arranged[1], arranged[2], arranged[3], redesigned[3]}));
}

TEST_F(GridLayoutTest, UnreadableFilesAreIgnoredAndFailedSavesOnlyReportFalse)
{
    ASSERT_TRUE(QDir().mkdir(folder));
    // Each content must be refused: one has no layout header, one has a width that is not a
    // number, and one has a field given as raw bytes.
    for (const QByteArray& content : {QByteArray("not a layout\n"), QByteArray("MOLVIK GRID LAYOUT 1\nCUST_CD\tabc\t1\tx\n"),
                                      QByteArray("MOLVIK GRID LAYOUT 1\n\x85\x40\t60\t1\tx\n")}) {
        QFile grd(folder + QStringLiteral("/F_broken.grd"));
        ASSERT_TRUE(grd.open(QIODevice::WriteOnly));
        grd.write(content);
        grd.close();
        EXPECT_FALSE(GridLayoutFile(folder, QStringLiteral("F_broken")).load(designed)) << content.toStdString();
    }

    // Only one level of folder is made.
    const QString deep = dir.filePath(QStringLiteral("missing/grids"));
    // The parent folder missing does not exist, so save fails and neither folder is created.
    EXPECT_FALSE(GridLayoutFile(deep, QStringLiteral("F_custmor")).save(designed));
    EXPECT_FALSE(QDir(deep).exists());
}

TEST(GridColumnWidth, NarrowsTheStretchColumnToFitButNeverWidens)
{
    const struct {
        const char* label;
        int gridWidth;
        bool lastVisible;
        int stretchWidth;
    } cases[] = {
        // room = grid - scroll bar 17 - margin 1 - (60 + 1) - (80 + 1 when visible)
        {"wide enough", 400, true, 100},
        {"exactly the width", 260, true, 100},
        {"too narrow", 250, true, 90},
        {"hidden columns take no room", 170, false, 91},
        {"no room at all", 100, true, 100},
    };
    // Example, too narrow: 250 - 17 - 1 - 61 - 81 = 90, so BIKOU shrinks from 100 to 90. With no
    // room, 100 - 160 = -60, and the width is left at 100.
    for (const auto& c : cases) {
        std::vector<GridColumn> columns = {column("CUST_CD", "", 60), column("BIKOU", "", 100),
                                           column("TEL", "", 80, c.lastVisible)};
        GRID_COLWIDTH_CONTROL(columns, QStringLiteral("BIKOU"), 1, c.gridWidth, 17);
        EXPECT_EQ(columns[0].width, 60) << c.label;
        EXPECT_EQ(columns[1].width, c.stretchWidth) << c.label;
        EXPECT_EQ(columns[2].width, 80) << c.label;
    }
    std::vector<GridColumn> columns = {column("CUST_CD", "", 600)};
    // No column is named BIKOU, so the call reports false and changes nothing, even though 600
    // overflows the 300-wide grid.
    EXPECT_FALSE(GRID_COLWIDTH_CONTROL(columns, QStringLiteral("BIKOU"), 1, 300, 17));
    EXPECT_EQ(columns[0].width, 600);
}

}  // namespace
}  // namespace molvik
