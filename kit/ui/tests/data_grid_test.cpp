/*
 * Tests DataGrid drawing by rendering a real window and sampling pixel colours. It checks the row
 * backgrounds for each row colouring with and without focus, and the selection border. It also
 * checks the title gradient and a two-line title. DrawnGrid builds the window, and the tests
 * compare samples with the settings colours within a tolerance.
 */
#include "kit/ui/data_grid.h"

#include "settings/settings_record.h"
#include "kit/ui/tests/grid_fixture.h"
#include "kit/ui/windows_color.h"
#include "db/dataset.h"

#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdlib>

namespace molvik {
namespace {

// Colours count as equal when the summed channel differences are at most 12, e.g. (255,255,255)
// and (250,252,253) differ by 10.
bool near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= 12;
}

std::string name(QColor colour)
{
    return colour.name().toStdString();
}

// Four rows with the third selected, drawn in a window beside an edit box
// that holds the focus when the grid does not.
struct DrawnGrid {
    DrawnGrid(RowColouring colouring, bool focused)
    {
        test::fillCodes(dataset, {"1", "2", "3", "4"});
        grid = new DataGrid(settings, colouring, &window);
        auto* other = new QLineEdit(&window);
        auto* column = new QVBoxLayout(&window);
        column->addWidget(grid);
        column->addWidget(other);
        grid->showDataset(dataset, {test::gridColumn(QStringLiteral("CODE"), QStringLiteral("コード;No"), 60),
                                    test::gridColumn(QStringLiteral("NAME"), QStringLiteral("名前"), 160)});
        window.resize(300, 260);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        (focused ? static_cast<QWidget*>(grid) : other)->setFocus();
        // Whether the grid or the edit box got the focus decides how the selected row is drawn.
        // Selecting row 2, the third of four, puts unselected rows on both sides of it.
        dataset.setCurrentRow(2);
        // Grabbed after focus and selection are set, so the image shows that final state.
        image = window.grab().toImage();
    }

    // The NAME cell of `row` in window coordinates.
    QRect cell(int row) const
    {
        const QRect rect = grid->visualRect(grid->model()->index(row, 1));
        return QRect(grid->viewport()->mapTo(&window, rect.topLeft()), rect.size());
    }
    // The row's background, right of the cell's short text.
    QColor background(int row) const
    {
        // Sampled 20 pixels in from the NAME cell's right edge, where the short texts leave only
        // background.
        return image.pixelColor(cell(row).right() - 20, cell(row).center().y());
    }

    SettingsRecord settings;
    ClientDataset dataset;
    QWidget window;
    DataGrid* grid = nullptr;
    QImage image;
};

TEST(DataGridTest, RowsAreDrawnInTheSettingsColours)
{
    const SettingsRecord settings;
    const QColor plain = QColor(Qt::white);
    const QColor alternate = fromWindowsColor(settings.GridColor);
    const QColor selected = fromWindowsColor(settings.SelectGridColor);
    // Each case gives the expected background of rows 0 to 3 and whether the selected row's top
    // edge has the border colour. In a Plain grid without focus, the selected row is drawn like
    // the others.
    const struct {
        const char* label;
        RowColouring colouring;
        bool focused;
        QColor rows[4];
        bool framed;
    } cases[] = {
        {"list, focused", RowColouring::Alternating, true, {plain, alternate, selected, alternate}, true},
        {"list, not focused", RowColouring::Alternating, false, {plain, alternate, selected, alternate}, false},
        {"pick list, focused", RowColouring::Plain, true, {plain, plain, selected, plain}, true},
        {"pick list, not focused", RowColouring::Plain, false, {plain, plain, plain, plain}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const DrawnGrid drawn(c.colouring, c.focused);
        for (int row = 0; row < 4; ++row)
            EXPECT_TRUE(near(drawn.background(row), c.rows[row]))
                << "row " << row << ": " << name(drawn.background(row)) << " expected " << name(c.rows[row]);
        const QRect selectedCell = drawn.cell(2);
        const QColor top = drawn.image.pixelColor(selectedCell.center().x(), selectedCell.top());
        // The top-edge pixel at the selected cell's centre must match the border colour exactly
        // when the grid has the focus.
        EXPECT_EQ(near(top, fromWindowsColor(settings.SelectGridBorderColor)), c.framed) << name(top);
    }
}

TEST(DataGridTest, TitlesAreAGradientAndMultiLevelTitlesTakeOneLineEach)
{
    const DrawnGrid drawn(RowColouring::Alternating, true);
    const QHeaderView* header = drawn.grid->horizontalHeader();
    const QPoint topLeft = header->mapTo(&drawn.window, QPoint(header->sectionViewportPosition(1), 0));
    // Six pixels left of column 1's right edge, away from the title text.
    const int x = topLeft.x() + header->sectionSize(1) - 6;
    const QColor top = drawn.image.pixelColor(x, topLeft.y());
    const QColor bottom = drawn.image.pixelColor(x, topLeft.y() + header->height() - 3);
    EXPECT_TRUE(near(top, fromWindowsColor(drawn.settings.TitleFromColor))) << name(top);
    EXPECT_TRUE(near(bottom, fromWindowsColor(drawn.settings.TitleColor))) << name(bottom);
    // The ";" in "コード;No" splits the title into two lines, so the header must be at least two text
    // lines high.
    EXPECT_GE(header->height(), 2 * header->fontMetrics().height()) << "コード;No takes two lines";
}

}  // namespace
}  // namespace molvik
