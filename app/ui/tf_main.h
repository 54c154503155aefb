#pragma once

#include "backup/ui/wait_panel.h"
#include "kit/ui/manual.h"
#include "postal/zip_dictionary.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>

class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTabWidget;

namespace molvik {

class Prompter;
class Session;
class MasterListWindow;
class TF_close;
class TF_zip_update;
struct MasterWindowContext;

// The main window "Tarvek": the actions, menus and tool-bar pages, the child
// windows in its multiple-document area, the hourly keep-alive, and the
// start-up (settings, placement, databases) and shutdown around them.
class TF_main : public QMainWindow {
    Q_OBJECT
public:
    // Runs the start-up: reads the settings, places the window, opens and
    // upgrades the databases. `arguments` is the command line without the
    // program; six of them start single-estimate mode.
    TF_main(Session& session, Prompter& prompter, QStringList arguments);
    ~TF_main() override;

    // An action by its name ("A_MITSUMORI"); null when there is none.
    QAction* action(const QString& name) const;
    QMdiArea* mdiArea() const { return mdiArea_; }
    QWidget* menuWindow() const;

    // The automatic backup at exit, when Session::autoBackupDue() allows it:
    // started in a process of its own, not waited for (runAutoBackup).
    std::function<void()> autoBackup;

    // What hands the manual to the desktop (desktopOpener()).
    UrlOpener openUrl;

signals:
    // The program ends without the shutdown (single-estimate mode).
    void applicationEnded();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createActions();
    void createMenus();
    void createToolPages();
    void connectActions();
    void applyHints();
    bool hintsShown() const;

    void firstActivation();
    void enableActions(bool enabled);
    void childCount();
    QMdiSubWindow* openChild(QWidget* child);
    void runChildAction(QAction* action, const std::function<void()>& show);
    void showMenuWindow();
    void showRegister();
    void showMasterList(const QMetaObject& kind,
                        const std::function<MasterListWindow*(const MasterWindowContext&)>& make);
    void notAvailable();
    WaitPanel waitPanel();
    void openBackup();
    void openRestore();
    void runAutoBackup();
    void openSettings();
    void openOwnCompany();
    void refreshMasters();
    void openManual();
    void showVersion();
    void showZipUpdate();
    ZipDatabase zipDatabase();
    void singleEstimate();
    void keepAlive();
    void fillWindowMenu();
    void tile(Qt::Orientation orientation);
    void arrangeIcons();
    void showWaitPanel(const QString& firstLine);
    void hideWaitPanel();

    Session& session_;
    Prompter& prompter_;
    QStringList arguments_;
    QMdiArea* mdiArea_ = nullptr;
    QTabWidget* toolPages_ = nullptr;
    QMenu* windowMenu_ = nullptr;
    TF_close* waitPanel_ = nullptr;
    QTimer T_KEEP_ALIVE;
    QPointer<QMdiSubWindow> F_menu;
    QPointer<TF_zip_update> F_zip_update;
    QList<QAction*> switchedActions_;
    bool firstActivation_ = true;
    bool noChildOpen_ = false;
    bool closing_ = false;
};

}  // namespace molvik
