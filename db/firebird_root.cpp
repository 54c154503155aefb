#include "db/firebird_root.h"

#include "common/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QDateTime>
#include <QSaveFile>

#include <cerrno>
#include <utility>

#include <sys/stat.h>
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

QByteArray embeddedConfig(const QString& serverMode, const QStringList& extraConfig)
{
    // SuperClassic lets several processes open one database file embedded
    // at the same time.
    QByteArray conf = "# Written by Molvik.\nServerMode = " + serverMode.toUtf8() + '\n';
    for (const QString& line : extraConfig)
        conf += line.toUtf8() + '\n';
    return conf;
}

// A directory, not a link, owned by this user, that nobody else may write to.
bool isPrivateDirectory(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::getuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// `folder` as a private directory: made 0700 when missing; one that is not
// private is moved aside first. False when that cannot be done.
bool makePrivate(const QString& folder, QString* notice)
{
    const QByteArray name = QFile::encodeName(folder);
    for (int attempt = 0; attempt < 3; ++attempt) {
        struct stat info {};
        if (::lstat(name.constData(), &info) != 0) {
            if (errno != ENOENT)
                return false;
            if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
                return false;
            continue;
        }
        if (isPrivateDirectory(folder))
            return true;
        const QString aside =
            folder + QStringLiteral(".refused-%1").arg(QDateTime::currentMSecsSinceEpoch());
        if (::rename(name.constData(), QFile::encodeName(aside).constData()) != 0 && errno != ENOENT)
            return false;
        if (notice) {
            *notice = QStringLiteral("Firebird の作業フォルダ %1 は他のユーザーが所有しているか書き込めるため使用しません。"
                                     "新しいフォルダを作成しました。\n（元のフォルダは %2 に移しました。）")
                          .arg(folder, aside);
        }
    }
    return false;
}

QString& pendingNotice()
{
    static QString notice;
    return notice;
}

}  // namespace

void FirebirdRoot::prepare(const QString& folder, const QStringList& extraConfig, const QString& serverMode)
{
    for (const char* sub : {"", "/lock", "/tmp", "/intl"}) {
        if (!QDir().mkpath(folder + QLatin1String(sub)))
            throw Error(QStringLiteral("フォルダを作成できません。\n%1").arg(folder + QLatin1String(sub)));
    }

    writeIfChanged(folder + QStringLiteral("/firebird.conf"), embeddedConfig(serverMode, extraConfig));
    writeIfChanged(folder + QStringLiteral("/plugins.conf"), readFile(libDir() + QStringLiteral("/plugins.conf")));
    writeIfChanged(folder + QStringLiteral("/databases.conf"), QByteArray());
    writeIfChanged(folder + QStringLiteral("/firebird.msg"), readFile(libDir() + QStringLiteral("/firebird.msg")));
    // The intl module is located relative to the root; a symlink is not
    // followed there, so it has to be a real copy.
    writeIfChanged(folder + QStringLiteral("/intl/fbintl.conf"), readFile(libDir() + QStringLiteral("/intl/fbintl.conf")));
    writeIfChanged(folder + QStringLiteral("/intl/libfbintl.so"), readFile(libDir() + QStringLiteral("/intl/libfbintl.so")));
}

QString FirebirdRoot::defaultParent()
{
    return QDir::homePath() + QStringLiteral("/.cache");
}

QString FirebirdRoot::privateFolder(const QString& parent, QString* notice)
{
    if (!QFileInfo::exists(parent))
        ::mkdir(QFile::encodeName(parent).constData(), 0700);
    // In a folder others may write to, the name could be taken back at any time.
    const QString folder = parent + QStringLiteral("/molvik-firebird");
    if (!isPrivateDirectory(parent) || !makePrivate(folder, notice))
        throw Error(QStringLiteral("Firebird の作業フォルダを安全に用意できません。\n%1\n"
                                   "他のユーザーが書き込めないフォルダにしてください。")
                        .arg(folder));
    return folder;
}

QString FirebirdRoot::takeNotice()
{
    return std::exchange(pendingNotice(), QString());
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
    // A parent's folder is kept only when it is private and holds what this
    // process would write there (not a private server's root, say).
    const QString inherited = qEnvironmentVariable("FIREBIRD");
    QFile inheritedConfig(inherited + QStringLiteral("/firebird.conf"));
    const bool keep = !inherited.isEmpty() && isPrivateDirectory(inherited) &&
                      inheritedConfig.open(QIODevice::ReadOnly) &&
                      inheritedConfig.readAll() == embeddedConfig(QStringLiteral("SuperClassic"), {});
    const QString folder = keep ? inherited : privateFolder(defaultParent(), &pendingNotice());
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
