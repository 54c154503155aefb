/*
 * Repoints the format master's template paths at a local folder when none of the stored paths
 * finds a file. It asks before changing anything and reports only a failed write.
 */
#include "backup/template_switch.h"

#include "common/error.h"
#include "common/prompter.h"
#include "db/dataset.h"
#include "db/list_writes.h"

#include <QDir>
#include <QFileInfo>

namespace molvik {
namespace {

// The file name part of a path written on this or on a Windows computer.
QString fileNamePart(const QString& path)
{
    // lastIndexOf gives -1 when a separator is absent, so a bare name is kept whole; C:\tmpl\a.xls
    // gives a.xls.
    return path.mid(qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1);
}

bool anyTemplateFound(const ClientDataset& formats, int path)
{
    // Stops at the first existing file. A master with no rows, or with only empty paths, yields
    // false and so leads to the offer.
    for (int row = 0; row < formats.rowCount(); ++row) {
        const QString value = formats.valueAt(row, path).toString();
        if (!value.isEmpty() && QFileInfo(value).isFile())
            return true;
    }
    return false;
}

}  // namespace

void offerTemplateSwitch(ClientDataset& formats, Connection& connection, const QString& folder,
                         Prompter& prompter)
{
    const int path = formats.field(QStringLiteral("XLS_PATH"));
    if (anyTemplateFound(formats, path))
        return;
    if (!prompter.confirm(QStringLiteral("印刷用テンプレートファイルが見つかりません。\n"
                                         "下記のフォルダのテンプレートファイルを使用するように設定を変更します。\n\n"
                                         "%1\n\nよろしいですか？")
                              .arg(QDir::toNativeSeparators(folder))))
        return;
    const bool written = rewriteTemplatePaths(formats, connection, [&folder](const QString& value) {
        const QString name = fileNamePart(value);
        const QString candidate = QDir(folder).filePath(name);
        // A path whose name is empty, or is missing from the folder, is returned unchanged.
        return name.isEmpty() || !QFileInfo(candidate).isFile() ? value : candidate;
    });
    if (!written)
        prompter.message(MessageKind::Error, QStringLiteral("書式マスタの変更に失敗しました。"));
}

}  // namespace molvik
