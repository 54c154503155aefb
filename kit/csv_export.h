#pragma once

#include <QString>

#include <vector>

namespace molvik {

class ClientDataset;
struct GridColumn;

// A dataset field marked for export, with the label its header shows.
struct CsvField {
    QString field;
    QString label;
};

// The list exports to CSV, once the user has chosen the file: CP932, CR LF,
// a header line, then one line per row of the dataset in its current order
// (filtered and sorted as shown), every value quoted. Values are the
// fields' plain text, not their display formats, with line breaks removed
// so that each row stays on one line. The dataset's views are not updated
// meanwhile, and it is left on its last row.
//
// Both return false, writing nothing, when the dataset is not open. They
// throw Error with the message to show when the file cannot be created (the
// path followed by "は他のアプリケーションで使用されているので書き込めません。")
// or a write fails ("書込みに失敗しました。", leaving a partial file).

// From a grid: every column, hidden ones included, in the order the grid
// shows them (`columns` as the grid holds them now), headed by their titles
// with the title levels (";" or a line break) joined.
bool CSV_EXPORT(const QString& path, ClientDataset& dataset, const std::vector<GridColumn>& columns);

// From a dataset: the fields it marks for export, headed by their labels.
bool CSV_EXPORT3(const QString& path, ClientDataset& dataset, const std::vector<CsvField>& fields);

}  // namespace molvik
