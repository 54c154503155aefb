/*
 * Takes a grid's columns from a saved layout file in the settings' folder, else the designed ones,
 * and writes the grid's layout back.
 */
#include "kit/ui/saved_grid_layout.h"

#include "settings/settings_record.h"
#include "kit/ui/data_grid.h"
#include "kit/grid_layout.h"

namespace molvik {

SavedGridLayout::SavedGridLayout(const SettingsRecord& settings, QString name)
    : settings_(settings), name_(std::move(name))
{
}

std::vector<GridColumn> SavedGridLayout::columns(const std::vector<GridColumn>& designed)
{
    std::optional<std::vector<GridColumn>> saved = GridLayoutFile(settings_.GRIDPass, name_).load(designed);
    restored_ = saved.has_value();
    return saved ? *std::move(saved) : designed;
}

void SavedGridLayout::save(const DataGrid& grid) const
{
    // Nothing is written while GridSave is off or the grid has no dataset model.
    if (isTrue(settings_.GridSave) && grid.datasetModel())
        GridLayoutFile(settings_.GRIDPass, name_).save(grid.columnLayout());
}

}  // namespace molvik
