/*
 * Backs up and restores the Firebird database through gbak. The output always goes to a side file
 * (".part" or ".restoring") that takes the real name by one rename, and only after the tool
 * succeeded. The automatic backup at exit hands the same write-then-move sequence to a detached
 * shell. Only embedded databases, told from server addresses by the shape of the name, are
 * restored.
 */
#include "backup/database_backup.h"

#include "backup/backup_files.h"
#include "common/error.h"
#include "settings/settings_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace molvik {
namespace {

const QString kBackupFailed = QStringLiteral("データベースのバックアップに失敗しました。");
const QString kRestoreFailed =
    QStringLiteral("データベースの復元に失敗しました。\n現在のデータは変更されていません。");

QString partName(const QString& file)
{
    return file + QStringLiteral(".part");
}

// Puts `from` in the place of `to` in one step (the same folder, so the
// same file system), replacing what was there.
void replaceFile(const QString& from, const QString& to, const QString& headline)
{
    // errno is turned into text before QFile::remove runs, since that call could overwrite it. The
    // side file is removed so that a failed rename leaves nothing behind.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(from);
        throw Error(QStringLiteral("%1\n\n%2\n%3").arg(headline, to, reason));
    }
}

// The restored file must open and hold this program's tables; a backup of
// some other database would otherwise replace the firm's data.
void checkRestored(const ConnectParams& restored)
{
    // Both objects are local, so they are destroyed when this function returns, before
    // restoreDatabase renames the file they opened.
    Connection connection = Connection::attach(restored);
    Transaction transaction(connection);
    const QVariant found = queryValue(transaction,
                                      QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS"
                                                     " WHERE RDB$RELATION_NAME IN ('T_MITSUMORI', 'T_KAISYA')"));
    // Exactly two: T_MITSUMORI and T_KAISYA must both exist; either one alone is not enough.
    if (found.toInt() != 2)
        throw Error(QStringLiteral("選択されたファイルはこのシステムのデータのバックアップではありません。"));
}

}  // namespace

bool isEmbeddedDatabase(const QString& database)
{
    if (database.startsWith(QLatin1String("\\\\")))
        return false;
    // A host part with no slash, backslash or colon, an optional "/port", then a colon.
    // "localhost/3051:/srv/DATA.FDB" matches. "/tmp/x:y/DATA.FDB" does not, because its first
    // character is a slash.
    static const QRegularExpression server(QStringLiteral("^[^/\\\\:]+(/[^/:]*)?:"));
    return !server.match(database).hasMatch();
}

void backupDatabase(const Gbak& gbak, const ConnectParams& database, const QString& file)
{
    const QString part = partName(file);
    // A .part file left by an earlier cut-off run ("x.GBK" gives "x.GBK.part") is cleared so this
    // run starts from nothing.
    QFile::remove(part);
    const GbakResult result = gbak.run(Gbak::backupArguments(database.database, part), database);
    if (!result.ok) {
        QFile::remove(part);
        throw Error(failureText(kBackupFailed, result));
    }
    replaceFile(part, file, kBackupFailed);
}

QString startAutoBackup(const Gbak& gbak, const ConnectParams& database, const QString& folder, int countMax,
                        SettingsStore& store, qint64* pid)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return QStringLiteral("バックアップに失敗しました。\n\n"
                              "※バックアップファイルの保存先フォルダが存在しません。\n"
                              "　環境設定を確認してください。");
    const int number = nextAutoBackupNumber(store.BackUpCount(), countMax);
    const QString file = QDir(folder).filePath(autoBackupFileName(number));

    // The shell only sequences the steps; every name reaches it as an
    // argument, never as part of the script. The earlier file of this
    // number is replaced only by a complete backup.
    QProcess process;
    process.setProgram(QStringLiteral("/bin/sh"));
    // $0 is "molvik-auto-backup", so $1 is the gbak program, $2 the database and $3 the target.
    // When gbak or the move fails, the .part file is removed.
    process.setArguments({QStringLiteral("-c"),
                          QStringLiteral("\"$1\" -b \"$2\" \"$3.part\" && mv -f \"$3.part\" \"$3\" || rm -f \"$3.part\""),
                          QStringLiteral("molvik-auto-backup"), gbak.program(), database.database, file});
    process.setProcessEnvironment(Gbak::environment(database));
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // This only tells whether the shell launched. A gbak that is missing or fails makes only the
    // shell's command fail, which is not seen here.
    const bool started = process.startDetached(pid);
    // Stored before the start is checked, so the next run moves on to the next slot either way.
    store.writeBackUpCount(number);
    if (!started)
        return QStringLiteral("Exec Error %1\n%2").arg(gbak.program(), process.errorString());
    return QString();
}

int attachedCount(const ConnectParams& database)
{
    try {
        Connection connection = Connection::attach(database);
        return int(connection.info().attachedUsers.size());
    } catch (const Error&) {
        return 0;
    }
}

void restoreDatabase(const Gbak& gbak, const ConnectParams& database, const QString& file)
{
    if (!isEmbeddedDatabase(database.database))
        throw Error(QStringLiteral("サーバ上のデータベースはこのプログラムから復元できません。\n"
                                   "復元に失敗したとき現在のデータを残せないためです。\n"
                                   "サーバでgbakを使って復元してください。"));
    if (!QFileInfo(file).isFile())
        throw Error(QStringLiteral("%1\n\n%2\nが見つかりません。").arg(kRestoreFailed, file));
    ConnectParams restored = database;
    // For example, DATA.FDB is restored into DATA.FDB.restoring in the same folder, so the final
    // rename stays on one file system.
    restored.database = database.database + QStringLiteral(".restoring");
    // Left by a restore that was cut off; never the database itself.
    QFile::remove(restored.database);
    const GbakResult result = gbak.run(Gbak::restoreArguments(file, restored.database), database);
    if (!result.ok) {
        QFile::remove(restored.database);
        throw Error(failureText(kRestoreFailed, result));
    }
    try {
        checkRestored(restored);
    } catch (const Error& e) {
        QFile::remove(restored.database);
        throw Error(kRestoreFailed + QStringLiteral("\n\n") + e.message());
    }
    replaceFile(restored.database, database.database, kRestoreFailed);
}

}  // namespace molvik
