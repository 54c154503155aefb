/*
 * Writes a list's workbook to a file the user picks, remembers that path for the window, opens the
 * file, and can follow with the print preview. The starting folder is the folder of the window's
 * stored XlsPath when that folder still exists, otherwise the Documents folder. An empty path from
 * the dialog ends the command with false. Only a failed write returns false; a failure to remember
 * the path is shown, but the command goes on and returns true.
 */
#include "report/lists/ui/list_workbook_command.h"

#include "common/error.h"
#include "common/file_in_use.h"
#include "common/prompter.h"
#include "db/dataset.h"
#include "kit/ui/wait_cursor.h"
#include "kit/ui/window_context.h"
#include "kit/ui/workbook_file_dialog.h"
#include "report/lists/list_reports.h"
#include "report/lists/ui/list_print_command.h"
#include "settings/settings_record.h"
#include "settings/settings_store.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace molvik {

bool runListWorkbook(const WindowContext& context, QWidget* window, ListKind kind, ClientDataset& rows)
{
    if (!rows.isActive())
        return false;
    const ListDefinition& list = listDefinition(kind);
    const QString pathValue = QStringLiteral("XlsPath");
    const QString remembered = context.store.windowValue(list.form, pathValue).toString();
    // An empty stored value falls back to documentsFolder without a disk check, and so does a
    // stored path whose folder no longer exists.
    const QString folder = !remembered.isEmpty() && QFileInfo(remembered).dir().exists()
                               ? QFileInfo(remembered).absolutePath()
                               : SettingsStore::documentsFolder();
    const QString path = chooseWorkbookFile(window, folder, list.caption + QStringLiteral(".xlsx"),
                                            [](QDialog& dialog) { return dialog.exec(); });
    if (path.isEmpty())
        return false;
    try {
        const WaitCursor wait;
        writeListWorkbook(list, rows, listTemplatePath(list, context.store.programFolder()), path,
                          context.settings.KingakuKubun);
    } catch (const Error& e) {
        // A workbook open elsewhere is refused before anything is written.
        context.prompter.message(e.code() == kFileInUse ? MessageKind::Warning : MessageKind::Error, e.message());
        return false;
    }
    try {
        // The path is remembered only after a successful write, so a refused or failed file never
        // becomes the next starting folder.
        context.store.writeWindowValue(list.form, pathValue, path);
    } catch (const Error& e) {
        context.prompter.message(MessageKind::Error, e.message());
    }
    // A failed open is only information, because the file has already been written; the path is
    // shown with native separators.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        context.prompter.message(MessageKind::Information,
                                 QStringLiteral("Excelファイルを作成しました。\n\n%1\n\n"
                                                "このファイルを開く表計算ソフトが見つかりません。")
                                     .arg(QDir::toNativeSeparators(path)));
    // A list with no printTitle has no printed form, so no preview opens; the returned preview is
    // not kept here, being parented to the main window.
    if (isTrue(context.settings.ExcelPreviewFlg) && !list.printTitle.isEmpty())
        runListPrint(context, window, kind, rows);
    return true;
}

}  // namespace molvik
