/*
 * Exports a grid's dataset to a workbook in a per-user temporary folder and asks the desktop to
 * open it. openGridInSpreadsheet() checks the dataset and excelExportRefusal(), picks a path with
 * spreadsheetExportPath() inside spreadsheetExportFolder(), writes it with EXCEL_EXPORT and hands
 * it on, reporting each failure through the prompter.
 */
#include "kit/ui/grid_spreadsheet.h"

#include "common/prompter.h"
#include "common/error.h"
#include "common/file_in_use.h"
#include "common/file_name.h"
#include "kit/ui/data_grid.h"
#include "kit/ui/wait_cursor.h"
#include "db/dataset.h"
#include "kit/excel_export.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUrl>

#include <unistd.h>

namespace molvik {

namespace {

// Enough for every workbook a user keeps open at once.
constexpr int kNamesTried = 100;

QString fileNameOf(const QString& caption)
{
    const QString name = safeFileName(caption.trimmed());
    // When the trimmed caption leaves an empty safe name, the file is named Excel.xlsx.
    return name.isEmpty() ? QStringLiteral("Excel") : name;
}

}  // namespace

QString spreadsheetExportFolder()
{
    // Per user, since the temporary location is shared on this system.
    const QString folder = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                               .filePath(QStringLiteral("molvik-excel-%1").arg(::getuid()));
    // Permissions are narrowed to the owner only when the folder exists; a failed mkpath still
    // returns the path.
    if (QDir().mkpath(folder))
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder;
}

QString spreadsheetExportPath(const QString& folder, const QString& caption)
{
    const QString name = fileNameOf(caption);
    const QDir dir(folder);
    for (int n = 1; n <= kNamesTried; ++n) {
        // Caption "売上" tries 売上.xlsx, then 売上 (2).xlsx up to 売上 (100).xlsx, and takes the first
        // one for which XLS_OPENED_CHK gives false.
        const QString path = dir.filePath(n == 1 ? name + QStringLiteral(".xlsx")
                                                 : QStringLiteral("%1 (%2).xlsx").arg(name).arg(n));
        if (!XLS_OPENED_CHK(path))
            return path;
    }
    // The error names the first candidate, not the last one tried.
    throw fileInUseError(dir.filePath(name + QStringLiteral(".xlsx")));
}

bool openGridInSpreadsheet(const DataGrid& grid, const QString& caption, Prompter& prompter)
{
    ClientDataset* dataset = grid.dataset();
    if (!dataset || !dataset->isActive())
        return false;
    const std::vector<GridColumn> columns = grid.columnLayout();
    if (const QString refusal = excelExportRefusal(*dataset, columns); !refusal.isEmpty()) {
        prompter.message(MessageKind::Warning, refusal);
        return false;
    }
    QString path;
    try {
        // The wait cursor lasts only through naming and writing, and is gone before any message
        // box appears.
        const WaitCursor wait;
        path = spreadsheetExportPath(spreadsheetExportFolder(), caption);
        EXCEL_EXPORT(path, *dataset, columns);
    } catch (const Error& e) {
        prompter.message(MessageKind::Error, e.message());
        return false;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        prompter.message(MessageKind::Error,
                         QDir::toNativeSeparators(path) + QStringLiteral("を開く表計算ソフトを起動できません。"));
        return false;
    }
    return true;
}

}  // namespace molvik
