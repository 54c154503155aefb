/*
 * Copies the templates built into the program into a folder on disk, skips any file already there,
 * and reports the names it wrote. The default and list sets share one install routine and differ
 * only in the embedded table passed to it.
 */
#include "report/templates/template_installer.h"

#include "common/error.h"
#include "report/templates/embedded_templates.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace molvik {

// Names come in the order of the embedded table, which is also the order install reports them when
// the folder starts empty.
QStringList defaultTemplateNames()
{
    QStringList names;
    for (const templates::EmbeddedTemplate& file : templates::embeddedTemplates())
        names << QString::fromUtf8(file.fileName);
    return names;
}

namespace {

QStringList install(std::span<const templates::EmbeddedTemplate> files, const QString& folder)
{
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("テンプレートフォルダ %1 を作成できません。").arg(QDir::toNativeSeparators(folder)));
    QStringList written;
    for (const templates::EmbeddedTemplate& file : files) {
        const QString name = QString::fromUtf8(file.fileName);
        const QString path = QDir(folder).filePath(name);
        if (QFileInfo::exists(path))
            continue;
        // Written whole or not at all, so an interrupted start never leaves
        // half a template that would then count as the user's.
        QSaveFile out(path);
        // A failed open, a short write or a failed commit aborts the whole install with a message
        // for the user. Files written before the failure stay on disk.
        if (!out.open(QIODevice::WriteOnly) ||
            out.write(reinterpret_cast<const char*>(file.data), static_cast<qint64>(file.size)) !=
                static_cast<qint64>(file.size) ||
            !out.commit())
            throw Error(QStringLiteral("テンプレートファイル %1 を作成できません。").arg(QDir::toNativeSeparators(path)));
        written << name;
    }
    return written;
}

}  // namespace

QStringList installDefaultTemplates(const QString& folder)
{
    return install(templates::embeddedTemplates(), folder);
}

QStringList installListTemplates(const QString& folder)
{
    return install(templates::embeddedListTemplates(), folder);
}

QString listTemplatesFolder(const QString& programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("print"));
}

}  // namespace molvik
