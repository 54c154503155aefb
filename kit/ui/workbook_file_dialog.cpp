/*
 * Builds a Qt (non-native) save dialog offering .xlsx and .xls, runs it through the caller's
 * `exec`, and returns the first selected path or an empty string.
 */
#include "kit/ui/workbook_file_dialog.h"

#include <QFileDialog>

namespace molvik {

QString chooseWorkbookFile(QWidget* parent, const QString& folder, const QString& fileName,
                           const std::function<int(QDialog&)>& exec)
{
    QFileDialog dialog(parent, QStringLiteral("Excelファイルの作成"), folder);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    const QString xls = QStringLiteral("Excel 97-2003 ブック (*.xls)");
    dialog.setNameFilters({QStringLiteral("Excel ブック (*.xlsx)"), xls});
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    // Keeps the default suffix in step with the chosen filter, so "見積" typed under the .xls filter
    // becomes "見積.xls".
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, xls](const QString& filter) {
        dialog.setDefaultSuffix(filter == xls ? QStringLiteral("xls") : QStringLiteral("xlsx"));
    });
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.selectFile(fileName);
    // An accepted dialog with no selected file is treated like a cancel.
    if (exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

}  // namespace molvik
