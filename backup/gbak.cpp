#include "backup/gbak.h"

#include "common/error.h"
#include "db/firebird_root.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace molvik {

QString Gbak::locate(const QString& configured)
{
    if (!configured.isEmpty() && QFileInfo(configured).isFile())
        return configured;
    const QString system = QStringLiteral("/usr/bin/gbak");
    if (QFileInfo(system).isExecutable())
        return system;
    return QStandardPaths::findExecutable(QStringLiteral("gbak"));
}

QStringList Gbak::backupArguments(const QString& database, const QString& file)
{
    return {QStringLiteral("-b"), database, file};
}

QStringList Gbak::restoreArguments(const QString& file, const QString& database)
{
    return {QStringLiteral("-c"), file, database};
}

QProcessEnvironment Gbak::environment(const ConnectParams& login)
{
    // The private Firebird root, also when nothing in this process has
    // touched Firebird yet.
    FirebirdRoot::useForThisProcess();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ISC_USER"), login.user);
    environment.insert(QStringLiteral("ISC_PASSWORD"), login.password);
    return environment;
}

GbakResult Gbak::run(const QStringList& arguments, const ConnectParams& login) const
{
    QProcess process;
    process.setProgram(program_);
    process.setArguments(arguments);
    process.setProcessEnvironment(environment(login));
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());

    process.start();
    if (!process.waitForStarted())
        throw Error(QStringLiteral("Exec Error %1\n%2").arg(program_, process.errorString()));
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // A user's clicks wait: the dialog that started the tool stays as it is
    // until the tool has ended.
    if (process.state() != QProcess::NotRunning)
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    GbakResult result;
    result.output = QString::fromLocal8Bit(process.readAll()).trimmed();
    result.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return result;
}

QString failureText(const QString& headline, const GbakResult& result)
{
    // gbak's own error lines; the rest (a prompt for the next volume of a
    // cut-off file, progress) means nothing to the user.
    QStringList errors = result.output.split(QLatin1Char('\n')).filter(QLatin1String("ERROR"));
    for (QString& line : errors)
        line = line.trimmed();
    const QString said = errors.isEmpty() ? result.output : errors.join(QLatin1Char('\n'));
    return said.isEmpty() ? headline : headline + QStringLiteral("\n\n") + said;
}

}  // namespace molvik
