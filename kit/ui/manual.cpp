/*
 * Opens the manual HTML file from the program folder through an opener the caller supplies, and
 * reports an error through the prompter when the file is absent or the opener returns false.
 */
#include "kit/ui/manual.h"

#include "common/prompter.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

namespace molvik {

UrlOpener desktopOpener()
{
    return [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

void openManual(const QString& programFolder, const UrlOpener& opener, Prompter& prompter)
{
    const QString path = QDir(programFolder).filePath(kManualFileName);
    // A folder of that name also fails isFile, so only a regular file reaches the opener.
    if (!QFileInfo(path).isFile()) {
        prompter.message(MessageKind::Error,
                         QStringLiteral("マニュアルが見つかりません。\n%1").arg(QDir::toNativeSeparators(path)));
        return;
    }
    if (!opener(QUrl::fromLocalFile(path)))
        prompter.message(MessageKind::Error,
                         QStringLiteral("マニュアルを開けませんでした。\nこのファイルをブラウザで開いてください。\n%1")
                             .arg(QDir::toNativeSeparators(path)));
}

}  // namespace molvik
