/*
 * Copies a workbook into a temporary folder under an ASCII name and runs LibreOffice headless on
 * the copy, with a throwaway user profile, to convert it to another format. The converted file is
 * found by name in a per-call output folder. The constructor, `requireLibreOffice` and `convert`
 * throw Error with a user-facing message when the folder, the program or the conversion fails. A
 * counter numbers each call's files, so repeated conversions in one converter never collide.
 */
#include "report/xlsx/xls_converter.h"

#include "common/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace molvik {

namespace {

constexpr int conversionTimeoutMs = 180000;

// Searches PATH on every call and returns an empty string when `soffice` is not found.
QString soffice()
{
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

}  // namespace

XlsConverter::XlsConverter()
{
    if (!folder_.isValid())
        throw Error(QStringLiteral("作業用の一時フォルダを作成できません。"));
}

bool XlsConverter::isXls(const QString& path)
{
    // Only the last suffix counts, case-insensitively: "Book.XLS" is true, "book.xls.bak" is
    // false.
    return QFileInfo(path).suffix().compare(QStringLiteral("xls"), Qt::CaseInsensitive) == 0;
}

void XlsConverter::requireLibreOffice()
{
    if (soffice().isEmpty())
        throw Error(QStringLiteral("xls形式のファイルを扱うにはLibreOfficeが必要です。"));
}

QString XlsConverter::workPath(const QString& fileName) const
{
    return folder_.filePath(fileName);
}

QString XlsConverter::convert(const QString& source, const QString& format)
{
    requireLibreOffice();
    // LibreOffice sees only plain ASCII names (user file names are often
    // Japanese, and a C locale would garble them), and each result goes to a
    // folder of its own so that it never overwrites its source.
    ++conversions_;
    const QString input = folder_.filePath(QStringLiteral("input%1.%2").arg(conversions_).arg(QFileInfo(source).suffix()));
    const QString outputFolder = folder_.filePath(QStringLiteral("output%1").arg(conversions_));
    if (!QFile::copy(source, input) || !QDir().mkpath(outputFolder))
        throw Error(QStringLiteral("作業用の一時フォルダにファイル「%1」をコピーできません。").arg(QDir::toNativeSeparators(source)));

    // The profile folder is deleted when `convert` returns, so each run starts from a fresh
    // LibreOffice profile.
    const QTemporaryDir profile;
    QProcess process;
    process.setProgram(soffice());
    process.setArguments({QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
                          QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"), format,
                          QStringLiteral("--outdir"), outputFolder, input});
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start();
    // Waits up to three minutes; after a timeout the process is killed and reaped before the
    // result is checked.
    const bool finished = process.waitForFinished(conversionTimeoutMs);
    if (!finished) {
        process.kill();
        process.waitForFinished();
    }
    // LibreOffice names its output after the input's base name, so the third call converting to
    // "xlsx" expects "output3/input3.xlsx".
    const QString result = QDir(outputFolder).filePath(QFileInfo(input).completeBaseName() + u'.' + format);
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || !QFileInfo::exists(result))
        throw Error(QStringLiteral("LibreOfficeでファイル「%1」を%2形式に変換できませんでした。")
                        .arg(QDir::toNativeSeparators(QFileInfo(source).fileName()), format));
    return result;
}

}  // namespace molvik
