#pragma once

#include "app/dm_db_list.h"
#include "settings/settings_record.h"
#include "settings/settings_store.h"
#include "db/dm_db_lookup.h"
#include "db/dm_db_m.h"
#include "db/upgrade.h"

#include <QRect>
#include <QString>

#include <functional>

namespace molvik {

class Prompter;
class StartPassword;

// The process's shared state and the start-up and shutdown rules behind the
// main window: the settings record, the three data modules, opening and
// upgrading the databases, and what becomes of a failure. No window here, so
// the rules run and are tested without one.
class Session {
public:
    // The running program's folders (ProgramLayout).
    Session();
    // `programFolder` holds the default database files, the outside tools
    // and the manual, as a build's bin folder does.
    explicit Session(QString programFolder);

    TDM_db_m DM_db_m;
    TDM_db_lookup DM_db_lookup;
    TDM_db_list DM_db_list;

    // Reads every setting with its defaults and remembers "FirstTime".
    void readSettings(Prompter& prompter);
    // Databases named on a command line (a file path or a connection string)
    // over the settings; an empty text keeps the setting.
    void useDatabases(const QString& mainDatabase, const QString& zipDatabase);
    // Opens both databases, upgrades the schema, loads the masters and, on the
    // first start, moves the template paths to this user's Documents folder.
    // Every failure is shown through `prompter` and leaves dbUnavailable().
    void openDatabases(Prompter& prompter);

    // Grid layouts and default templates, as the schema upgrade needs them.
    UpgradeEnvironment upgradeEnvironment() const;

    // Told while an upgrade step actually runs, for the wait panel.
    std::function<void()> upgradeStarted;
    std::function<void()> upgradeFinished;

    // The Documents folder of the machine that prepared a shipped database;
    // the first start replaces it in the template paths.
    void setShippedDocumentsFolder(const QString& folder) { shippedDocumentsFolder_ = folder; }

    const SettingsRecord& settings() const { return settings_; }
    // The settings dialogs hand back the record with the user's changes.
    void setSettings(const SettingsRecord& record) { settings_ = record; }
    SettingsStore& store() { return store_; }
    const QString& programFolder() const { return programFolder_; }
    // The folder of the manual.
    const QString& manualFolder() const { return manualFolder_; }
    bool firstTime() const { return firstTime_; }
    bool dbUnavailable() const { return dbUnavailable_; }
    // The user chose to run the service check tool: the program ends.
    bool endRequested() const { return endRequested_; }

    // The outside command that checks the local database service: the
    // "FB_SVC_CHK" setting of "Kankyo", else "fbsvcchk" in the program folder
    // or on PATH; empty when there is none.
    QString serviceCheckCommand() const;
    // Starts it without waiting (A_FB_SVC_CHK).
    void runServiceCheck() const;

    // The start password of the own-company record in the main database.
    StartPassword startPassword();

    // KAISYA_NAME of the own-company record, empty while it is not loaded.
    QString companyName() const;
    // Re-reads the masters; errors reach the caller.
    void refreshMasters();
    // Connects the keep-alive connection and disconnects it again.
    void keepAlive();
    // Asks the server (GET_FIREBIRD_VERSION) and remembers the answer.
    void readFirebirdVersion();
    const QString& fbServerVersion() const { return fbServerVersion_; }
    const QString& fbOdsVersion() const { return fbOdsVersion_; }

    // The automatic backup runs at exit only when it is switched on, the
    // backup action is usable and the main database is connected.
    bool autoBackupDue(bool backupActionEnabled) const;
    // Maximised: only "State" is written, so the last normal geometry stays.
    void savePlacement(const QRect& normalGeometry, bool maximized);
    bool mainDatabaseConnected() const { return DM_db_m.SQLC_DB.isOpen(); }
    void closeDatabases(Prompter& prompter);

    // After a restore replaced the main database: connects it again, brings
    // it up to date, reloads the masters and checks the template paths.
    void reopenAfterRestore(Prompter& prompter);
    // Connects the main database again after a restore that did not happen.
    void reconnectMainDatabase(Prompter& prompter);

private:
    void reportOpenFailure(const OpenResult& result, Prompter& prompter);
    bool upgradeSchema(Prompter& prompter);
    void fixTemplatePaths(Prompter& prompter);

    Session(QString programFolder, QString manualFolder);

    QString programFolder_;
    QString manualFolder_;
    SettingsStore store_;
    SettingsRecord settings_;
    QString shippedDocumentsFolder_;
    bool firstTime_ = false;
    bool dbUnavailable_ = false;
    bool endRequested_ = false;
    QString fbServerVersion_;
    QString fbOdsVersion_;
};

}  // namespace molvik
