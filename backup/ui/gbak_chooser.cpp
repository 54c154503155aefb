/*
 * locateGbak first tries the GBAKPath setting through Gbak::locate. If that fails, it warns and
 * opens a file chooser through execFileDialog. The chosen path is stored back into the settings
 * and returned.
 */
#include "backup/ui/gbak_chooser.h"

#include "backup/gbak.h"
#include "common/error.h"
#include "common/prompter.h"
#include "settings/settings_store.h"

#include <QFileDialog>

namespace molvik {

int execFileDialog(QFileDialog& dialog)
{
    // A non-native dialog is built from Qt widgets, so the tests can find its "fileNameEdit" line
    // edit and fill it in.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    return dialog.exec();
}

QString locateGbak(SettingsStore& store, Prompter& prompter, QWidget* parent, const QString& purpose,
                   const QString& refusal)
{
    const QString configured = store.GBAKPath();
    const QString found = Gbak::locate(configured);
    if (!found.isEmpty())
        return found;
    // Names what was looked for in the refusal: the configured path, or "gbak" when none is set.
    const QString tried = configured.isEmpty() ? QStringLiteral("gbak") : configured;
    prompter.message(MessageKind::Warning,
                     QStringLiteral("データベースを%1するためのユーティリティ「gbak」が見つかりません。").arg(purpose));
    QFileDialog dialog(parent, QStringLiteral("gbakユーティリティの指定"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("gbakファイル (gbak)"));
    if (execFileDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        prompter.message(MessageKind::Error, QStringLiteral("%1\n\n※%2が見つかりません。").arg(refusal, tried));
        return QString();
    }
    const QString chosen = dialog.selectedFiles().constFirst();
    // A failed save is reported, but the chosen path is still returned, so this session can use
    // it.
    try {
        store.writeGBAKPath(chosen);
    } catch (const Error& e) {
        prompter.message(MessageKind::Error, e.message());
    }
    return chosen;
}

}  // namespace molvik
