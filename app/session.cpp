/*
 * Runs the program's start-up and shutdown rules against the three data modules and the settings
 * store, reporting every failure through a Prompter instead of throwing. readSettings loads the
 * record, and useDatabases may then override the database names. openDatabases opens the
 * databases, upgrades the schema, installs templates, creates the default backup folder and loads
 * the masters. It clears dbUnavailable_ only when every step succeeds. reopenAfterRestore repeats
 * the same sequence for the main database after a restore. closeDatabases closes each connection
 * on its own.
 */
#include "app/session.h"

#include "app/program_info.h"
#include "backup/template_switch.h"
#include "common/prompter.h"
#include "common/program_layout.h"
#include "masters/start_password.h"
#include "common/error.h"
#include "db/connection_string.h"
#include "db/firebird_root.h"
#include "db/list_writes.h"
#include "db/upgrade.h"
#include "report/templates/template_installer.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

namespace molvik {
namespace {

const QString kKankyo = QStringLiteral("Kankyo");

// The port is filled into the third check of the list, so the user sees the exact port the
// firewall must leave open.
QString serverAdvice(int port)
{
    return QStringLiteral("サーバと接続できません。\n\n"
                          "以下の点を確認してください。\n\n"
                          "　①　サーバが起動しているか。\n"
                          "　②　ネットワークが物理的に切断されていないか。\n"
                          "　③　ファイアウォールでポートの%1番が塞がれていないか。\n"
                          "　④　アプリケーションの環境設定に正しい接続情報が登録されているか。")
        .arg(port);
}

// Only this exact path is created by openDatabases; a folder the user chose elsewhere is left
// alone.
QString defaultBackupFolder()
{
    return SettingsStore::documentsFolder() + QStringLiteral("/Tarvek/backup");
}

}  // namespace

// The data folder serves as the program folder and the shipped folder as the manual folder; the
// one-folder form below uses a single folder for both.
Session::Session() : Session(ProgramLayout::current().dataFolder(), ProgramLayout::current().shippedFolder()) {}

Session::Session(QString programFolder) : Session(programFolder, programFolder) {}

// store_ is built from programFolder_ after the move; this works only because programFolder_ is
// declared before store_ in the class.
Session::Session(QString programFolder, QString manualFolder)
    : programFolder_(std::move(programFolder)),
      manualFolder_(std::move(manualFolder)),
      store_(programFolder_),
      shippedDocumentsFolder_(QStringLiteral(MOLVIK_SHIPPED_DOCUMENTS))
{
}

// If ReadSettings throws, settings_ keeps its previous value and firstTime_ stays false, so a
// failed read never triggers the first-start template rewrite.
void Session::readSettings(Prompter& prompter)
{
    try {
        settings_ = store_.ReadSettings();
        // The permission notice is only a warning; reading continues and the values read are kept.
        if (!store_.permissionNotice().isEmpty())
            prompter.message(MessageKind::Warning, store_.permissionNotice());
        firstTime_ = isTrue(store_.FirstTime());
    } catch (const Error& e) {
        prompter.message(MessageKind::Error, e.message());
    }
}

UpgradeEnvironment Session::upgradeEnvironment() const
{
    // The templates folder is always Documents/Tarvek/excel, whatever folder the settings name.
    return {settings_.GRIDPass, GetMyDocFolderPath() + QStringLiteral("/Tarvek/excel")};
}

// Example: useDatabases("host:/db/DATA.FDB", "") replaces DBPath, keeps ZIPPath and sets Server to
// "True"; two empty strings change nothing, not even Server.
void Session::useDatabases(const QString& mainDatabase, const QString& zipDatabase)
{
    if (!mainDatabase.isEmpty())
        settings_.DBPath = mainDatabase;
    if (!zipDatabase.isEmpty())
        settings_.ZIPPath = zipDatabase;
    // A name given this way is used as it stands: a plain path opens (and
    // creates) the file, a "host:path" string goes through that server.
    if (!mainDatabase.isEmpty() || !zipDatabase.isEmpty())
        settings_.Server = QStringLiteral("True");
}

void Session::openDatabases(Prompter& prompter)
{
    // Marked unavailable first, so every early return below leaves the program in its reduced
    // mode; it is cleared only once the masters have loaded.
    dbUnavailable_ = true;
    const OpenResult opened = DM_db_m.OpenDatabases(settings_);
    // The engine folder notice is shown as a warning even when opening succeeded, and it appears
    // before any failure message.
    const QString engineFolderNotice = FirebirdRoot::takeNotice();
    if (!engineFolderNotice.isEmpty())
        prompter.message(MessageKind::Warning, engineFolderNotice);
    if (!opened.ok) {
        reportOpenFailure(opened, prompter);
        return;
    }
    // upgradeSchema has already shown its own messages, so nothing more is reported here.
    if (!upgradeSchema(prompter))
        return;
    // The default formats name these templates, the list reports the list
    // templates; a user's own copies stay.
    try {
        // A failed template install is only a warning; the start-up carries on to the masters.
        installDefaultTemplates(upgradeEnvironment().templatesFolder);
        installListTemplates(listTemplatesFolder(programFolder_));
    } catch (const Error& error) {
        prompter.message(MessageKind::Warning, error.message());
    }
    // As an installation would have made it: without it every exit would
    // report the automatic backup's missing folder.
    if (settings_.BACKUPPath == defaultBackupFolder())
        QDir().mkpath(settings_.BACKUPPath);
    // A master that cannot be read leaves the program in its reduced mode
    // without a message of its own.
    if (!DM_db_lookup.Master_Open(DM_db_m.SQLC_DB))
        return;
    dbUnavailable_ = false;
    // The template path rewrite runs only on a first start, and only after every other step
    // succeeded.
    if (firstTime_)
        fixTemplatePaths(prompter);
}

StartPassword Session::startPassword()
{
    // Needs the main connection and the company dataset; before openDatabases succeeds these may
    // not be loaded.
    return StartPassword(DM_db_m.SQLC_DB, DM_db_lookup.CDS_T_KAISYA);
}

// The order of the checks decides the messages. A local file gives one error. Otherwise the
// engine's text comes first as a plain box, then one of three follow-ups: a refused login, the
// offer of the service check, or the server advice. Example: an unreachable remote server gives
// exactly two messages, the plain text and the advice.
void Session::reportOpenFailure(const OpenResult& result, Prompter& prompter)
{
    // A file opened in-process involves no server, port or service: the
    // file and the engine's reason are what the user can act on.
    if (result.localFile) {
        prompter.message(MessageKind::Error, QStringLiteral("データベースファイルを開けません。\n\n%1\n\n%2")
                                                 .arg(QDir::toNativeSeparators(result.failedDatabase),
                                                      result.errorText));
        return;
    }
    prompter.message(MessageKind::Plain, result.errorText);
    // The server answered: neither the service nor the network is at fault.
    if (result.loginRefused) {
        prompter.message(MessageKind::Error,
                         QStringLiteral("データベースのユーザー名またはパスワードが違います。\n\n"
                                        "アプリケーションの環境設定に正しいユーザー名とパスワードが登録されているか確認してください。"));
        return;
    }
    // The service check is offered only for this computer and only when a command is found.
    // Answering No ends the report without the server advice.
    if (result.targetIsThisComputer && !serviceCheckCommand().isEmpty()) {
        if (prompter.confirm(QStringLiteral("データベースと接続できません。\n\nサービス確認ツールを起動しますか?"))) {
            runServiceCheck();
            // Set only on Yes; main returns 0 right after the window is built, so the tool runs
            // while the program closes.
            endRequested_ = true;
        }
        return;
    }
    // The port is taken from the database string that failed, not from a fixed setting.
    prompter.message(MessageKind::Error, serverAdvice(serverPort(result.failedDatabase)));
}

bool Session::upgradeSchema(Prompter& prompter)
{
    SchemaUpgrade upgrade(DM_db_m.SQLC_DB, upgradeEnvironment());
    bool running = false;
    // The flag tracks whether a step's start was reported without its end. The lambdas capture
    // locals by reference, which is sound only because `upgrade` ends with this call.
    upgrade.started = [&] {
        running = true;
        if (upgradeStarted)
            upgradeStarted();
    };
    upgrade.finished = [&] {
        running = false;
        if (upgradeFinished)
            upgradeFinished();
    };
    UpgradeResult result;
    try {
        result = upgrade.UpgradeSchema();
    } catch (const Error& e) {
        result.ok = false;
        result.message = e.message();
    }
    // A step that threw never reported its end: the wait panel must still go.
    if (running && upgradeFinished)
        upgradeFinished();
    if (result.ok)
        return true;
    // The step's own error, when there is one, comes before the general failure message.
    if (!result.stepErrorText().isEmpty())
        prompter.message(MessageKind::Error, result.stepErrorText());
    prompter.message(MessageKind::Error, QStringLiteral("データベースのアップデートに失敗しました。"));
    return false;
}

void Session::fixTemplatePaths(Prompter& prompter)
{
    ClientDataset& formats = DM_db_lookup.CDS_T_FORMAT;
    const QString from = shippedDocumentsFolder_;
    const QString to = GetMyDocFolderPath();
    // Short-circuits to true when there is no shipped folder or it equals this user's folder, so
    // no rows are written. Example: from "/build/Documents" to "/home/u/Documents" turns
    // "/build/Documents/Tarvek/excel/a.xls" into "/home/u/Documents/Tarvek/excel/a.xls"; replace
    // changes every occurrence in a value.
    const bool written = from.isEmpty() || from == to
                             || rewriteTemplatePaths(formats, DM_db_m.SQLC_DB, [&](QString value) {
                                    return value.replace(from, to);
                                });
    if (!written)
        prompter.message(MessageKind::Error, QStringLiteral("書式データベースの初期設定に失敗しました。"));
    try {
        // FirstTime is written as "False" even when the rewrite failed, so the rewrite is not
        // tried again on the next start.
        store_.writeFirstTime(QStringLiteral("False"));
    } catch (const Error& e) {
        prompter.message(MessageKind::Error, e.message());
    }
}

QString Session::serviceCheckCommand() const
{
    // Lookup order: the configured command wins, then the program folder, then PATH.
    const QString configured = store_.windowValue(kKankyo, QStringLiteral("FB_SVC_CHK")).toString().trimmed();
    if (!configured.isEmpty())
        return configured;
    const QString inProgramFolder =
        QStandardPaths::findExecutable(QStringLiteral("fbsvcchk"), {programFolder_});
    if (!inProgramFolder.isEmpty())
        return inProgramFolder;
    return QStandardPaths::findExecutable(QStringLiteral("fbsvcchk"));
}

void Session::runServiceCheck() const
{
    // splitCommand keeps quoted paths together; a blank command yields no arguments and nothing is
    // started.
    QStringList arguments = QProcess::splitCommand(serviceCheckCommand());
    if (arguments.isEmpty())
        return;
    const QString program = arguments.takeFirst();
    // Whether the tool started is not checked: the program ends either way.
    QProcess::startDetached(program, arguments);
}

QString Session::companyName() const
{
    const ClientDataset& company = DM_db_lookup.CDS_T_KAISYA;
    // Row 0 is read as the own-company record; an inactive or empty dataset gives an empty name
    // instead of an error.
    if (!company.isActive() || company.rowCount() == 0)
        return QString();
    return company.valueAt(0, company.field(QStringLiteral("KAISYA_NAME"))).toString();
}

void Session::refreshMasters()
{
    DM_db_lookup.Master_Refresh(DM_db_m.SQLC_DB);
}

void Session::keepAlive()
{
    DM_db_m.KeepAlive();
}

void Session::readFirebirdVersion()
{
    const DatabaseInfo info = DM_db_m.GET_FIREBIRD_VERSION();
    fbServerVersion_ = info.serverVersion;
    fbOdsVersion_ = info.odsVersion;
}

bool Session::autoBackupDue(bool backupActionEnabled) const
{
    // All four conditions must hold: the setting is on, the backup action is enabled, the main
    // database is connected and the databases are not in reduced mode.
    return isTrue(settings_.AutoBackUp) && backupActionEnabled && mainDatabaseConnected() && !dbUnavailable_;
}

void Session::savePlacement(const QRect& normalGeometry, bool maximized)
{
    store_.writeMainPlacement(normalGeometry, maximized);
}

void Session::closeDatabases(Prompter& prompter)
{
    // Each close has its own try, so an error on the main database still lets the ZIP database
    // close, and both errors are shown.
    for (Connection* connection : {&DM_db_m.SQLC_DB, &DM_db_m.SQLC_ZIP}) {
        try {
            connection->close();
        } catch (const Error& e) {
            prompter.message(MessageKind::Error, e.message());
        }
    }
}

void Session::reopenAfterRestore(Prompter& prompter)
{
    // Follows the same pattern as openDatabases, but offers the template switch for the restored
    // formats instead of the first-start rewrite.
    dbUnavailable_ = true;
    reconnectMainDatabase(prompter);
    // A failed reconnect leaves the connection closed, so mainDatabaseConnected() stops here
    // before any upgrade is tried.
    if (!mainDatabaseConnected() || !upgradeSchema(prompter))
        return;
    if (!DM_db_lookup.Master_Open(DM_db_m.SQLC_DB))
        return;
    dbUnavailable_ = false;
    offerTemplateSwitch(DM_db_lookup.CDS_T_FORMAT, DM_db_m.SQLC_DB, upgradeEnvironment().templatesFolder, prompter);
}

void Session::reconnectMainDatabase(Prompter& prompter)
{
    try {
        // The connection is replaced only when attach succeeds; on an error the previous value
        // stays and the message is shown.
        DM_db_m.SQLC_DB = Connection::attach(DM_db_m.mainParams());
    } catch (const Error& e) {
        prompter.message(MessageKind::Error, e.message());
    }
}

}  // namespace molvik
