#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace molvik {

struct GridColumn;

// The saved column layout of one grid: a file "<name>.grd" in the folder of
// the "GRIDPass" setting, where `name` is the window's form name or, for a
// window with several grids, a name it gives each grid. The file keeps the
// columns' order, fields, widths, visibility and titles; everything else
// (formats, alignment) stays as the window designs it.
class GridLayoutFile {
public:
    GridLayoutFile(QString folder, QString name);

    QString path() const;
    bool exists() const;

    // The designed columns rearranged as saved: in the saved order, with the
    // saved widths, visibility and titles. Saved fields the design no longer
    // has are dropped; designed columns the file lacks follow at the end.
    // Nothing when the file is missing or unreadable.
    std::optional<std::vector<GridColumn>> load(const std::vector<GridColumn>& designed) const;

    // Writes the columns, creating the folder when missing (one level only).
    // False on any failure, which callers ignore: a layout is a convenience.
    bool save(const std::vector<GridColumn>& columns) const;

private:
    QString folder_;
    QString name_;
};

// Narrows the stretch column (the one showing `stretchField`) so that all
// columns fit the grid: the room left is the grid's width, less the scroll
// bar, less every other visible column's width plus `margin`, less `margin`
// once more. The column takes that room only when it is positive and less
// than its width; it is never widened. True when a width changed.
bool GRID_COLWIDTH_CONTROL(std::vector<GridColumn>& columns, const QString& stretchField, int margin,
                           int gridWidth, int scrollBarWidth);

}  // namespace molvik
