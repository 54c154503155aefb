/*
 * Runs the editor's text export and import of the open estimate. Each command first checks that
 * the working set is open, then shows a toolkit file dialog that starts in the folder remembered
 * under this form's key. It stores the chosen path and then hands the file to the module's text
 * file object. Errors from the settings store or the file object arrive as Error and are shown as
 * error messages. A failed remember does not stop the command. Import asks for confirmation before
 * its dialog and shows any tax-rate warning the import returns.
 */
#include "editor/text_file_commands.h"

#include "common/prompter.h"
#include "settings/settings_store.h"
#include "common/error.h"
#include "estimate/model/mitsumori_module.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace molvik {
namespace {

const QString kFilter = QStringLiteral("テキストファイル (*.txt)");

// The dialogs are the toolkit's own, so they look and answer the same on
// every desktop (and can be driven by the tests).
QString runDialog(QFileDialog& dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter(kFilter);
    // Cancelling and accepting with nothing selected both return an empty path, so callers only
    // need to test isEmpty().
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

}  // namespace

const QString TextFileCommands::kForm = QStringLiteral("F_mitsumori_sub");

TextFileCommands::TextFileCommands(const MitsumoriSubContext& context, QWidget* window)
    : context_(context), window_(window)
{
}

QString TextFileCommands::startFolder(const QString& remembered) const
{
    // The stored value is a full file path, but only its folder is used, and only while that
    // folder still exists. A remembered path whose folder has since been removed falls back to the
    // documents folder.
    const QString path = context_.window.store.windowValue(kForm, remembered).toString();
    if (!path.isEmpty() && QFileInfo(path).dir().exists())
        return QFileInfo(path).absolutePath();
    return SettingsStore::documentsFolder();
}

void TextFileCommands::remember(const QString& name, const QString& path)
{
    // A failed write is reported but swallowed, so the export or import itself still goes ahead.
    try {
        context_.window.store.writeWindowValue(kForm, name, path);
    } catch (const Error& e) {
        context_.window.prompter.message(MessageKind::Error, e.message());
    }
}

bool TextFileCommands::exportEstimate()
{
    MitsumoriWorkingSet& ws = context_.module.workingSet;
    if (!ws.isOpen())
        return false;
    // ExportPath and ImportPath are kept apart, so each dialog opens where its own command last
    // went.
    QFileDialog dialog(window_, QStringLiteral("ファイルの保存"), startFolder(QStringLiteral("ExportPath")));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    // An existing file is replaced, as the command has always done.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // The proposed name is 見積No, then the header's M_NO, then .txt; an M_NO of 123 gives
    // 見積No123.txt.
    dialog.selectFile(QStringLiteral("見積No") + ws.CDS_MITSUMORI.value(QStringLiteral("M_NO")).toString()
                      + QStringLiteral(".txt"));
    const QString path = runDialog(dialog);
    if (path.isEmpty())
        return false;
    // The path is remembered before writing, so even a failed export reopens in that folder next
    // time.
    remember(QStringLiteral("ExportPath"), path);
    try {
        context_.module.textFile.exportTo(path);
    } catch (const Error& e) {
        context_.window.prompter.message(MessageKind::Error, e.message());
        return false;
    }
    context_.window.prompter.message(MessageKind::Information, QStringLiteral("データのエクスポートが完了しました。"));
    return true;
}

bool TextFileCommands::importEstimate()
{
    MitsumoriWorkingSet& ws = context_.module.workingSet;
    if (!ws.isOpen())
        return false;
    // The question comes before the dialog; answering no returns false without asking for a file.
    if (!context_.window.prompter.confirm(
            QStringLiteral("データをインポートします。よろしいですか？\r\n\r\n※　現在のデータはクリアされます。")))
        return false;
    QFileDialog dialog(window_, QStringLiteral("ファイルを開く"), startFolder(QStringLiteral("ImportPath")));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    const QString path = runDialog(dialog);
    if (path.isEmpty())
        return false;
    remember(QStringLiteral("ImportPath"), path);
    TextImportResult result;
    try {
        // result is only read after importFrom has returned; a thrown Error leaves before it is
        // used.
        result = context_.module.textFile.importFrom(path);
    } catch (const Error& e) {
        context_.window.prompter.message(MessageKind::Error, e.message());
        return false;
    }
    // A tax-rate warning does not undo the import, so the command still returns true after showing
    // it.
    if (!result.taxRateWarning.isEmpty())
        context_.window.prompter.message(MessageKind::Warning, result.taxRateWarning);
    return true;
}

}  // namespace molvik
