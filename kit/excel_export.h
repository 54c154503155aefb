#pragma once

#include <QString>

#include <vector>

namespace molvik {

class ClientDataset;
struct GridColumn;

// The spreadsheet export of a grid, as a new workbook for the user's
// spreadsheet program: one sheet, row 1 the titles of every column of the
// grid (hidden ones included, in the grid's order, title levels joined),
// then one row per row of the dataset in its current order.
//
// Cells: money fields show their display format, as a number where the
// formatted text is one (the cell's number format repeats what the grid
// shows) and as that text otherwise; integers are numbers, dates and times
// are dates, everything else is text. Nulls, and values starting with 黑黑,
// stay empty. Every column is as wide as its longest text.
//
// Exports stay within 65,535 rows and 256 columns, the sheet of the older
// spreadsheet format that the users' offices still exchange.

// The warning that refuses a grid too large for the export ("表示している
// 行数が多すぎます。" or "表示している列数が多すぎます。"), empty when it fits.
QString excelExportRefusal(const ClientDataset& dataset, const std::vector<GridColumn>& columns);

// Writes the workbook to `path`, replacing a file there, with the dataset's
// views suspended; the dataset is left on its last row. Returns false,
// writing nothing, when the dataset is not open. Throws Error with the
// message to show when the grid is refused or the file cannot be written
// ("書込みに失敗しました。").
bool EXCEL_EXPORT(const QString& path, ClientDataset& dataset, const std::vector<GridColumn>& columns);

}  // namespace molvik
