#pragma once

#include <QString>

#include <functional>

class QDialog;
class QWidget;

namespace molvik {

// The save dialog of the workbook outputs, "Excelファイルの作成": .xlsx or
// .xls (through LibreOffice), starting in `folder` with `fileName`. A name
// typed without an extension takes the chosen type's. A file already there
// is not questioned: the writers refuse one that is open and replace any
// other. `exec` shows the dialog (tests answer it instead). Returns the
// chosen path, empty when cancelled.
QString chooseWorkbookFile(QWidget* parent, const QString& folder, const QString& fileName,
                           const std::function<int(QDialog&)>& exec);

}  // namespace molvik
