/*
 * Gives a test a private home. The constructor creates the subfolders and sets the XDG variables,
 * recording each previous value. It then points QSettings at the new config folder and writes
 * user-dirs.dirs naming the Documents folder. The destructor restores the variables and points
 * QSettings back at the restored config home.
 */
#include "testsupport/temp_env.h"

#include "common/error.h"

#include <QDir>
#include <QFile>
#include <QSettings>

namespace molvik::test {

namespace {

// QSettings reads XDG_CONFIG_HOME only once per process, so the settings
// folder is also handed to it directly.
void pointSettingsAt(const QString& folder) {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}

}  // namespace

TempEnv::TempEnv() {
    if (!dir_.isValid()) throw Error(QStringLiteral("一時フォルダを作れません。"));
    for (const char* folder : {"config", "data", "cache", "Documents"}) QDir(dir_.path()).mkpath(folder);

    setVariable("XDG_CONFIG_HOME", path("config"));
    setVariable("XDG_DATA_HOME", path("data"));
    setVariable("XDG_CACHE_HOME", path("cache"));
    pointSettingsAt(path("config"));

    // Qt finds the Documents folder through this file, not through a variable.
    QFile userDirs(path("config/user-dirs.dirs"));
    if (!userDirs.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("%1 を書けません。").arg(userDirs.fileName()));
    userDirs.write("XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(path("Documents")) + "\"\n");
}

TempEnv::~TempEnv() {
    // Restored newest first, so a variable set twice ends at the value it had before the first
    // change.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->value)
            qputenv(it->name, *it->value);
        else
            qunsetenv(it->name);
    }
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    // Falls back to ~/.config when XDG_CONFIG_HOME is unset or empty after restoring.
    pointSettingsAt(configHome.isEmpty() ? QDir::homePath() + QStringLiteral("/.config")
                                         : QFile::decodeName(configHome));
}

QString TempEnv::path(const QString& relative) const {
    // path("config") gives "<temp folder>/config".
    return relative.isEmpty() ? dir_.path() : dir_.filePath(relative);
}

void TempEnv::setVariable(const char* name, const QString& value) {
    // nullopt records an unset variable, so the destructor unsets it rather than leaving it set to
    // empty.
    saved_.push_back({name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
    qputenv(name, QFile::encodeName(value));
}

}  // namespace molvik::test
