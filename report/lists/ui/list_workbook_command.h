#pragma once

class QWidget;

namespace molvik {

class ClientDataset;
struct WindowContext;
enum class ListKind;

// The Excel action of the estimate register and the customer, employee and
// materials windows: the save dialog starts in the folder of the file the
// window wrote last (its "XlsPath"; the Documents folder at first) with the
// list's name; a file open in another program is refused with a warning;
// the list's workbook is written from `rows` as the window shows them, the
// path remembered and the file opened in the spreadsheet program; with the
// setting ExcelPreviewFlg on, the same list then opens in the print preview
// (a list that has a printed form). Failures are shown; returns whether the
// workbook was written.
bool runListWorkbook(const WindowContext& context, QWidget* window, ListKind kind, ClientDataset& rows);

}  // namespace molvik
