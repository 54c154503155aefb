/*
 * Runs soffice headless to convert files, with a user profile created for the call and removed
 * afterwards. The profile holds a single registry setting for Calc's OOXML formula recalculation
 * on load.
 */
#include "testsupport/libre_office.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace molvik::test {

bool libreOfficeInstalled()
{
    return !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty();
}

bool convertWithLibreOffice(const QStringList& files, const QString& target, const QString& folder)
{
    QTemporaryDir profile;
    QDir(profile.path()).mkpath(QStringLiteral("user"));
    // soffice reads this registry file from the profile's user folder at start.
    QFile settings(profile.filePath(QStringLiteral("user/registrymodifications.xcu")));
    if (!settings.open(QIODevice::WriteOnly))
        return false;
    settings.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop></item>
</oor:items>
)");
    settings.close();
    QProcess process;
    // -env:UserInstallation takes a file URL, hence QUrl::fromLocalFile.
    process.start(QStandardPaths::findExecutable(QStringLiteral("soffice")),
                  QStringList{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
                              QStringLiteral("--headless"), QStringLiteral("--convert-to"), target,
                              QStringLiteral("--outdir"), folder}
                      + files);
    // Waits up to 10 minutes. False on timeout, on failure to start, or on a non-zero exit code.
    return process.waitForFinished(600000) && process.exitCode() == 0;
}

}  // namespace molvik::test
