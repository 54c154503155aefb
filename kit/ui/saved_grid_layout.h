#pragma once

#include "db/dataset_model.h"

#include <QString>

#include <vector>

namespace molvik {

class DataGrid;
struct SettingsRecord;

// A window's grid layout over its life: read from "<name>.grd" in the
// "GRIDPass" folder when the window is made, written there on closing while
// "GridSave" is "True". Without a saved layout the window fits its stretch
// column once, when first shown.
class SavedGridLayout {
public:
    SavedGridLayout(const SettingsRecord& settings, QString name);

    // The columns to show: as saved when a readable layout exists, else as designed.
    std::vector<GridColumn> columns(const std::vector<GridColumn>& designed);
    // A saved layout was read.
    bool restored() const { return restored_; }
    // Failures are ignored: a layout is a convenience.
    void save(const DataGrid& grid) const;

private:
    const SettingsRecord& settings_;
    QString name_;
    bool restored_ = false;
};

}  // namespace molvik
