/*
 * Runs a Qt (non-native) save dialog for CSV exports and returns the chosen path, or an empty
 * string on cancel.
 */
#include "kit/ui/csv_file_dialog.h"

#include <QFileDialog>

namespace molvik {

QString chooseCsvFile(QWidget* parent, const QString& folder, const QString& baseName)
{
    QFileDialog dialog(parent, QStringLiteral("ファイルの保存"), folder);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("テキストファイル (*.csv *.txt)"));
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.selectFile(baseName + QStringLiteral(".csv"));
    // Checking selectedFiles keeps constFirst off an empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

}  // namespace molvik
