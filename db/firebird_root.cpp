#include "db/firebird_root.h"

#include "common/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QSaveFile>

#include <unistd.h>

namespace molvik {
namespace {

const char* const kFirebirdLibDir = "/usr/lib/x86_64-linux-gnu/firebird/3.0";

void writeIfChanged(const QString& path, const QByteArray& content)
{
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == content)
        return;
    existing.close();
    // QSaveFile renames into place, so a process starting at the same moment
    // never reads half a file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        throw Error(QStringLiteral("Firebird の設定ファイルを作成できません。\n%1").arg(path));
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Firebird のファイルが見つかりません。\n%1").arg(path));
    return file.readAll();
}

QString libDir()
{
    return QString::fromLatin1(kFirebirdLibDir);
}

}  // namespace

void FirebirdRoot::prepare(const QString& folder, const QStringList& extraConfig, const QString& serverMode)
{
    for (const char* sub : {"", "/lock", "/tmp", "/intl"}) {
        if (!QDir().mkpath(folder + QLatin1String(sub)))
            throw Error(QStringLiteral("フォルダを作成できません。\n%1").arg(folder + QLatin1String(sub)));
    }

    // SuperClassic lets several processes open one database file embedded
    // at the same time.
    QByteArray conf = "# Written by Molvik.\nServerMode = " + serverMode.toUtf8() + '\n';
    for (const QString& line : extraConfig)
        conf += line.toUtf8() + '\n';
    writeIfChanged(folder + QStringLiteral("/firebird.conf"), conf);
    writeIfChanged(folder + QStringLiteral("/plugins.conf"), readFile(libDir() + QStringLiteral("/plugins.conf")));
    writeIfChanged(folder + QStringLiteral("/databases.conf"), QByteArray());
    writeIfChanged(folder + QStringLiteral("/firebird.msg"), readFile(libDir() + QStringLiteral("/firebird.msg")));
    // The intl module is located relative to the root; a symlink is not
    // followed there, so it has to be a real copy.
    writeIfChanged(folder + QStringLiteral("/intl/fbintl.conf"), readFile(libDir() + QStringLiteral("/intl/fbintl.conf")));
    writeIfChanged(folder + QStringLiteral("/intl/libfbintl.so"), readFile(libDir() + QStringLiteral("/intl/libfbintl.so")));
}

QString FirebirdRoot::defaultFolder()
{
    return QDir::tempPath() + QStringLiteral("/molvik-firebird-%1").arg(getuid());
}

QStringList FirebirdRoot::environmentFor(const QString& folder)
{
    return {QStringLiteral("FIREBIRD=") + folder,
            QStringLiteral("FIREBIRD_LOCK=") + folder + QStringLiteral("/lock"),
            QStringLiteral("FIREBIRD_TMP=") + folder + QStringLiteral("/tmp")};
}

void FirebirdRoot::useForThisProcess()
{
    static bool done = false;
    if (done)
        return;
    const QString folder = defaultFolder();
    prepare(folder);
    for (const QString& assignment : environmentFor(folder)) {
        const qsizetype eq = assignment.indexOf(QLatin1Char('='));
        qputenv(assignment.left(eq).toLocal8Bit().constData(), assignment.mid(eq + 1).toLocal8Bit());
    }
    // Every timestamp read is a local time, converted through mktime(); with
    // TZ unset glibc examines /etc/localtime again on each call, which made
    // that conversion four times slower than with the same zone named.
    if (!qEnvironmentVariableIsSet("TZ") && QFileInfo::exists(QStringLiteral("/etc/localtime")))
        qputenv("TZ", ":/etc/localtime");
    done = true;
}

}  // namespace molvik
