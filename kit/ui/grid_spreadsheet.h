#pragma once

#include <QString>

namespace molvik {

class DataGrid;
class Prompter;

// The Excel action of the list windows: the grid's rows (EXCEL_EXPORT)
// written to a new workbook that the desktop opens in the user's
// spreadsheet program, where the user saves it wherever wanted.
//
// The workbook is "<caption>.xlsx" in spreadsheetExportFolder(). It is kept
// when the program ends, because the spreadsheet program opens it only
// after this call returns; the next export of the same window replaces it,
// or takes "<caption> (2).xlsx" and so on while the earlier one is still
// open. Nothing happens when the grid's dataset is not open; a grid too
// large gives its warning; a file that cannot be written, or no program to
// open it, gives an error. Returns whether the workbook was handed on.
bool openGridInSpreadsheet(const DataGrid& grid, const QString& caption, Prompter& prompter);

// The user's own folder for exported workbooks under the system's temporary
// location, readable by the user alone; created when missing.
QString spreadsheetExportFolder();

// The file in `folder` for an export titled `caption`: the caption with the
// characters no file name takes replaced by "_", and the first of
// "NAME.xlsx", "NAME (2).xlsx", ... that is free or no longer in use.
// Throws Error when every name is in use.
QString spreadsheetExportPath(const QString& folder, const QString& caption);

}  // namespace molvik
