/*
 * Runs the editor's Excel export in a fixed order: chooseEstimateFormat shows the format list and
 * rereads the format dataset, chooseOutputPath opens the save dialog, and run writes the workbook,
 * remembers its path, opens it and may hand the format to the preview. run returns false at the
 * first step that is declined or fails, and the path is remembered only after a successful write.
 */
#include "editor/excel_command.h"

#include "common/prompter.h"
#include "settings/settings_record.h"
#include "settings/settings_store.h"
#include "common/error.h"
#include "common/file_in_use.h"
#include "kit/ui/wait_cursor.h"
#include "kit/ui/workbook_file_dialog.h"
#include "db/dm_db_lookup.h"
#include "estimate/model/mitsumori_module.h"
#include "output/estimate_workbook.h"
#include "output/ui/tf_format_list.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace molvik {
namespace {

// Window and value names under which the path of the last written workbook is kept in the settings
// store.
const QString kForm = QStringLiteral("F_mitsumori_sub");
const QString kPathValue = QStringLiteral("Mitsumori_XlsPath");

}  // namespace

ExcelCommand::ExcelCommand(const MitsumoriSubContext& context, QWidget* window)
    : context_(context), window_(window)
{
    // Defaults are a real modal loop and the desktop's handler for the file; both can be replaced
    // after construction.
    execDialog = [](QDialog& dialog) { return dialog.exec(); };
    openWorkbook = [](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
}

std::optional<EstimateFormat> chooseEstimateFormat(const MitsumoriSubContext& context, QWidget* window,
                          const std::function<int(QDialog&)>& exec)
{
    TF_format_list list(context.window, context.connection, context.templatesFolder, window);
    const bool chosen = exec(list) == QDialog::Accepted;
    // The list may have changed formats even when none was chosen.
    try {
        context.lookup.refresh(context.connection, context.lookup.CDS_T_FORMAT);
    } catch (const Error& e) {
        context.window.prompter.message(MessageKind::Error, e.message());
        // A failed reread is reported and counts as no choice, even when the user accepted the
        // list.
        return std::nullopt;
    }
    const ClientDataset& formats = context.lookup.CDS_T_FORMAT;
    // The selected row comes from the reread dataset; a negative row means no format is selected.
    const int row = EstimateFormat::selectedRow(formats);
    if (!chosen || row < 0)
        return std::nullopt;
    return EstimateFormat::fromRow(formats, row);
}

QString ExcelCommand::chooseOutputPath(const QString& defaultName)
{
    const QString remembered = context_.window.store.windowValue(kForm, kPathValue).toString();
    // The remembered path is used only while its folder still exists; otherwise, or when nothing
    // is remembered, the dialog opens in the documents folder.
    const QString folder = !remembered.isEmpty() && QFileInfo(remembered).dir().exists()
                               ? QFileInfo(remembered).absolutePath()
                               : SettingsStore::documentsFolder();
    return chooseWorkbookFile(window_, folder, defaultName, execDialog);
}

bool ExcelCommand::run()
{
    MitsumoriWorkingSet& ws = context_.module.workingSet;
    // Without an open working set there is nothing to export.
    if (!ws.isOpen())
        return false;
    const std::optional<EstimateFormat> chosen = chooseEstimateFormat(context_, window_, execDialog);
    if (!chosen)
        return false;
    const EstimateFormat& format = *chosen;
    const QString path = chooseOutputPath(format.defaultFileName(
        ws.CDS_MITSUMORI.value(QStringLiteral("M_NO")).toString(),
        ws.CDS_MITSUMORI.value(QStringLiteral("KOJI_NAME")).toString(), QStringLiteral(".xlsx")));
    // An empty path means the save dialog gave no file, so nothing is written.
    if (path.isEmpty())
        return false;
    try {
        // The wait cursor lasts only while the workbook is written, because it leaves scope with
        // the try block.
        const WaitCursor wait;
        EstimateWorkbook(ws, context_.lookup.CDS_T_KAISYA, format, context_.window.settings.LINK_COLOR).write(path);
    } catch (const Error& e) {
        // A workbook open elsewhere is refused before anything is written.
        context_.window.prompter.message(e.code() == kFileInUse ? MessageKind::Warning : MessageKind::Error,
                                         e.message());
        return false;
    }
    try {
        // A failure to remember the path is reported, but the export still counts as done.
        context_.window.store.writeWindowValue(kForm, kPathValue, path);
    } catch (const Error& e) {
        context_.window.prompter.message(MessageKind::Error, e.message());
    }
    if (!openWorkbook(path))
        context_.window.prompter.message(MessageKind::Information,
                                         QStringLiteral("Excelファイルを作成しました。\n\n%1\n\n"
                                                        "このファイルを開く表計算ソフトが見つかりません。")
                                             .arg(QDir::toNativeSeparators(path)));
    // The preview runs only when a callback has been set and ExcelPreviewFlg is true.
    if (preview && isTrue(context_.window.settings.ExcelPreviewFlg))
        preview(format);
    return true;
}

}  // namespace molvik
