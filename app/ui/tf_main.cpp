/*
 * The program's main window: a menu bar, a tab strip of tool bars and an MDI area for child
 * windows, all driven by named QActions built from one table. The constructor creates the actions,
 * then the menus, tool pages and connections that look them up by name. It then reads the
 * settings, places the window, opens the databases with a wait panel during any upgrade, and
 * starts an hourly keep-alive. On first activation, the window either edits one estimate taken
 * from the command-line arguments and ends the program, or asks the start password, switches the
 * actions on or off, and opens the estimate register. Closing shuts the children, may run an
 * automatic backup, saves the placement and disconnects.
 */
#include "app/ui/tf_main.h"

#include "settings/placement.h"
#include "app/program_info.h"
#include "common/prompter.h"
#include "app/session.h"
#include "masters/start_password.h"
#include "app/ui/hint_switch.h"
#include "app/ui/program_icon.h"
#include "app/ui/tf_auto_save_select.h"
#include "app/ui/tf_close.h"
#include "app/ui/tf_kankyo.h"
#include "app/ui/tf_menu.h"
#include "app/ui/tf_password.h"
#include "app/ui/tf_version.h"
#include "backup/ui/tf_backup.h"
#include "backup/ui/tf_restore.h"
#include "kit/ui/window_context.h"
#include "editor/tf_mitsumori_sub.h"
#include "estimate/model/mitsumori_module.h"
#include "masters/ui/tf_custmor.h"
#include "masters/ui/tf_kaisya.h"
#include "postal/ui/tf_zip_update.h"
#include "masters/ui/tf_syain.h"
#include "register/ui/tf_mitsumori.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace molvik {
namespace {

// A list window's menu joins the menu bar while its window is the active
// one, and the list hears when it becomes active.
template <class List>
void followActivation(QMdiArea* area, QMenuBar* menuBar, List* list, QMdiSubWindow* window)
{
    // Guarded: activation also changes while this window is being destroyed.
    const QPointer<QMenuBar> bar = menuBar;
    // The list is the connection's context object, so the connection ends with the list. On every
    // change of the active subwindow, mergeMenu is told whether this window is now the active one.
    QObject::connect(area, &QMdiArea::subWindowActivated, list, [bar, list, window](QMdiSubWindow* active) {
        list->mergeMenu(bar, active == window);
        if (active == window)
            list->activated();
    });
    // openChild has already shown the window, and may have activated it, before this connection
    // existed, so the current state is applied once here.
    list->mergeMenu(bar, area->activeSubWindow() == window);
}


// SP_CustomBase works only as a marker for rows without an icon; createActions compares against it
// and skips setIcon.
constexpr auto kNoIcon = QStyle::SP_CustomBase;

// One row per action. The name becomes the object name that action() finds it by, the caption
// becomes its text, and the category and hint are kept as properties.
struct ActionDefinition {
    const char* name;
    const char* category;
    const char* caption;
    const char* hint;
    QStyle::StandardPixmap icon;
};

// Rows are created in this order, so this is also the order in which applyHints walks actions().
// Rows with an empty caption still exist so that other code can trigger them by name.
const ActionDefinition kActions[] = {
    {"A_MITSUMORI", "見積・積算", "見積書", "見積書の一覧を表示します。", QStyle::SP_FileDialogDetailedView},
    {"A_M_CUSTMOR", "マスタ", "顧客", "顧客を登録します。", QStyle::SP_DirHomeIcon},
    {"A_M_SYAIN", "マスタ", "社員", "社員を登録します。", QStyle::SP_FileDialogContentsView},
    {"A_M_KAISYA", "マスタ", "自社情報", "自社情報を登録します。", QStyle::SP_ComputerIcon},
    {"A_M_GYOSYA", "マスタ", "業者", "業者を登録します。", QStyle::SP_DriveNetIcon},
    {"A_KANKYO", "保守・環境", "環境設定", "システムの環境を設定します。", QStyle::SP_FileDialogInfoView},
    {"A_BACKUP", "保守・環境", "データのバックアップ", "データのバックアップを行います。", QStyle::SP_DialogSaveButton},
    {"A_RESTORE", "保守・環境", "データの復元", "データの復元を行います。", QStyle::SP_DialogOpenButton},
    {"A_YUBIN_UTIL", "保守・環境", "郵便番号辞書更新", "郵便番号辞書を更新します。", QStyle::SP_DriveHDIcon},
    {"A_M_REFRESH", "", "最新データに更新", "他のクライアントで更新されたデータを再読込みします。",
     QStyle::SP_BrowserReload},
    {"A_MANUAL", "ヘルプ", "マニュアル", "マニュアルを表示します。", QStyle::SP_DialogHelpButton},
    {"A_LICENSE", "ヘルプ", "バージョン情報", "", QStyle::SP_MessageBoxInformation},
    {"A_CLOSE", "", "終了", "アプリケーションを終了します。", QStyle::SP_DialogCloseButton},
    {"A_MENU", "", "メインメニュー", "メインメニューを表示します。", kNoIcon},
    {"A_CHILD_COUNT", "", "子フォーム数カウント", "", kNoIcon},
    {"A_ENABLED", "", "アクション使用可", "", kNoIcon},
    {"A_DISABLED", "", "アクション使用不可", "", kNoIcon},
    {"A_AUTO_BACKUP", "", "自動バックアップ", "", kNoIcon},
    {"A_MITSUMORI_SUB", "", "", "", kNoIcon},
    {"A_FB_SVC_CHK", "保守・環境", "", "", kNoIcon},
    {"WindowCascade1", "ウィンドウ", "重ねて表示(&C)", "重ねて表示", kNoIcon},
    {"WindowTileHorizontal1", "ウィンドウ", "上下に並べて表示(&H)", "上下に並べる", kNoIcon},
    {"WindowTileVertical1", "ウィンドウ", "左右に並べて表示(&T)", "左右に並べる", kNoIcon},
    {"WindowMinimizeAll1", "ウィンドウ", "すべてを最小化(&M)", "最小化", kNoIcon},
    {"WindowArrange1", "ウィンドウ", "アイコンの整列(&A)", "", kNoIcon},
};

// The actions that A_ENABLED and A_DISABLED switch; they start disabled.
const char* const kSwitchedActions[] = {"A_M_KAISYA", "A_M_SYAIN",  "A_M_GYOSYA",   "A_M_CUSTMOR", "A_MITSUMORI",
                                        "A_KANKYO",   "A_BACKUP",   "A_RESTORE",    "A_YUBIN_UTIL", "A_M_REFRESH"};

// The fixed head of the window menu; fillWindowMenu adds them in this order on every rebuild.
const char* const kWindowActions[] = {"WindowCascade1", "WindowTileHorizontal1", "WindowTileVertical1",
                                      "WindowMinimizeAll1", "WindowArrange1"};

// The property under which createActions stores each hint and from which applyHints reads it back.
const char kHintProperty[] = "hint";

}  // namespace

TF_main::TF_main(Session& session, Prompter& prompter, QStringList arguments)
    : session_(session), prompter_(prompter), arguments_(std::move(arguments))
{
    setObjectName(QStringLiteral("F_main"));
    setWindowTitle(productName());
    // The program's icon on this window and on every other window of the
    // program, dialogs and message boxes included.
    QApplication::setWindowIcon(programIcon());
    // Owned by this window; it holds for every window of the program.
    new HintSwitch([this] { return hintsShown(); }, this);

    mdiArea_ = new QMdiArea;
    toolPages_ = new QTabWidget;
    auto* client = new QWidget;
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolPages_);
    // A stretch of 1 gives all spare height to the MDI area; the tool tabs keep their fixed
    // height.
    layout->addWidget(mdiArea_, 1);
    setCentralWidget(client);
    // Creates the status bar now, so status tips have a place to appear.
    statusBar();

    // Actions come first: menus, tool pages and connections all find actions by name, and an
    // unknown name would yield a null pointer.
    createActions();
    createMenus();
    createToolPages();
    connectActions();
    // Both hooks are set here; A_AUTO_BACKUP and closeEvent check that autoBackup is non-empty
    // before calling it.
    autoBackup = [this] { runAutoBackup(); };
    openUrl = desktopOpener();

    // Settings are read before the placement below and before applyHints, which reads ShowHint.
    session_.readSettings(prompter_);

    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen, a 1024×768 area starting at the origin stands in for the work
    // area.
    const QRect workArea = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // Top and left place the frame, as the saved values were taken.
    const MainPlacement saved = session_.store().mainPlacement();
    const QRect placement = startPlacement(session_.firstTime(), saved, arguments_, workArea);
    move(placement.topLeft());
    resize(placement.size());
    // The placement above stays the normal geometry under the maximised state.
    if (startMaximized(session_.firstTime(), saved, arguments_))
        setWindowState(windowState() | Qt::WindowMaximized);

    // The upgrade hooks exist only while openDatabases runs. They are cleared afterwards, so
    // nothing later reaches the wait panel through them.
    session_.upgradeStarted = [this] { showWaitPanel(QStringLiteral("データベース更新中．．．")); };
    session_.upgradeFinished = [this] { hideWaitPanel(); };
    session_.openDatabases(prompter_);
    session_.upgradeStarted = nullptr;
    session_.upgradeFinished = nullptr;

    applyHints();

    // 3,600,000 ms is one hour. The timer starts only when the database is available.
    T_KEEP_ALIVE.setInterval(3'600'000);
    connect(&T_KEEP_ALIVE, &QTimer::timeout, this, &TF_main::keepAlive);
    if (!session_.dbUnavailable())
        T_KEEP_ALIVE.start();
}

TF_main::~TF_main() = default;

QAction* TF_main::action(const QString& name) const
{
    // Only direct children are searched, which is where createActions put every action. Callers
    // use the result without a null check, so each name they pass must appear in kActions.
    return findChild<QAction*>(name, Qt::FindDirectChildrenOnly);
}

QWidget* TF_main::menuWindow() const
{
    // F_menu is null until showMenuWindow first opens the menu window.
    return F_menu ? F_menu->widget() : nullptr;
}

void TF_main::createActions()
{
    for (const ActionDefinition& definition : kActions) {
        auto* a = new QAction(QString::fromUtf8(definition.caption), this);
        a->setObjectName(QLatin1String(definition.name));
        a->setProperty("category", QString::fromUtf8(definition.category));
        a->setProperty(kHintProperty, QString::fromUtf8(definition.hint));
        // Rows marked kNoIcon keep the action without an icon.
        if (definition.icon != kNoIcon)
            a->setIcon(style()->standardIcon(definition.icon));
        addAction(a);
    }
    action(QStringLiteral("A_MENU"))->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F12));
    // These stay disabled until firstActivation triggers A_ENABLED once the start password is
    // passed or not set.
    for (const char* name : kSwitchedActions) {
        QAction* a = action(QLatin1String(name));
        a->setEnabled(false);
        switchedActions_ << a;
    }
}

void TF_main::createMenus()
{
    const auto a = [this](const char* name) { return action(QLatin1String(name)); };

    QMenu* process = menuBar()->addMenu(QStringLiteral("処理(&S)"));
    QMenu* menu = process->addMenu(QStringLiteral("メニュー"));
    menu->addAction(a("A_MITSUMORI"));
    menu->addSeparator();
    menu->addActions({a("A_M_CUSTMOR"), a("A_M_SYAIN"), a("A_M_KAISYA")});
    QMenu* maintenance = process->addMenu(QStringLiteral("保守・環境"));
    maintenance->addAction(a("A_KANKYO"));
    maintenance->addSeparator();
    maintenance->addActions({a("A_BACKUP"), a("A_RESTORE")});
    maintenance->addSeparator();
    maintenance->addAction(a("A_YUBIN_UTIL"));
    maintenance->addSeparator();
    maintenance->addAction(a("A_M_REFRESH"));
    process->addSeparator();
    process->addAction(a("A_CLOSE"));

    windowMenu_ = menuBar()->addMenu(QStringLiteral("ウインドウ(&W)"));
    // The menu is rebuilt just before each showing, so its window list matches the children open
    // at that moment. The first fill keeps the menu from starting empty.
    connect(windowMenu_, &QMenu::aboutToShow, this, &TF_main::fillWindowMenu);
    fillWindowMenu();

    QMenu* help = menuBar()->addMenu(QStringLiteral("ヘルプ(&H)"));
    help->addAction(a("A_MANUAL"));
    help->addSeparator();
    help->addAction(a("A_LICENSE"));
}

void TF_main::createToolPages()
{
    // Each call adds one tab holding one fixed tool bar, with a separator between buttons but none
    // before the first.
    const auto page = [this](const QString& title, std::initializer_list<const char*> names) {
        auto* bar = new QToolBar(title);
        bar->setObjectName(title);
        bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        bar->setMovable(false);
        bool first = true;
        for (const char* name : names) {
            if (!first)
                bar->addSeparator();
            first = false;
            QAction* a = action(QLatin1String(name));
            bar->addAction(a);
        }
        toolPages_->addTab(bar, title);
    };
    page(QStringLiteral("メニュー"), {"A_MITSUMORI", "A_M_CUSTMOR", "A_M_SYAIN", "A_M_KAISYA"});
    page(QStringLiteral("保守・環境"), {"A_KANKYO", "A_BACKUP", "A_RESTORE", "A_YUBIN_UTIL", "A_MANUAL"});
    // A fixed vertical policy keeps the tab strip at its own height.
    toolPages_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TF_main::connectActions()
{
    const auto on = [this](const char* name, auto slot) {
        connect(action(QLatin1String(name)), &QAction::triggered, this, slot);
    };
    // Window-opening actions go through runChildAction; plain actions are connected directly
    // through `on`.
    const auto childAction = [this](const char* name, std::function<void()> show) {
        QAction* a = action(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, a, show] { runChildAction(a, show); });
    };
    // The windows and dialogs behind these actions come later; until then
    // the actions say so rather than pretend.
    childAction("A_MITSUMORI", [this] { showRegister(); });
    childAction("A_M_CUSTMOR", [this] {
        showMasterList(TF_custmor::staticMetaObject, [](const MasterWindowContext& c) { return new TF_custmor(c); });
    });
    childAction("A_M_SYAIN", [this] {
        showMasterList(TF_syain::staticMetaObject, [](const MasterWindowContext& c) { return new TF_syain(c); });
    });
    childAction("A_M_GYOSYA", [this] {
        showMasterList(TF_gyosya::staticMetaObject, [](const MasterWindowContext& c) { return new TF_gyosya(c); });
    });
    childAction("A_MENU", [this] { showMenuWindow(); });
    on("A_M_KAISYA", &TF_main::openOwnCompany);
    on("A_BACKUP", &TF_main::openBackup);
    on("A_RESTORE", &TF_main::openRestore);
    on("A_YUBIN_UTIL", &TF_main::showZipUpdate);
    on("A_KANKYO", &TF_main::openSettings);

    on("A_M_REFRESH", &TF_main::refreshMasters);
    on("A_MANUAL", &TF_main::openManual);
    on("A_LICENSE", &TF_main::showVersion);
    on("A_CLOSE", &TF_main::close);
    // Triggered before each new child window is created, so openChild knows whether it is opening
    // the first one.
    on("A_CHILD_COUNT", &TF_main::childCount);
    on("A_ENABLED", [this] { enableActions(true); });
    on("A_DISABLED", [this] { enableActions(false); });
    // The backup runs only while the main database is connected.
    on("A_AUTO_BACKUP", [this] {
        if (autoBackup && session_.mainDatabaseConnected())
            autoBackup();
    });
    on("A_MITSUMORI_SUB", &TF_main::singleEstimate);
    on("A_FB_SVC_CHK", [this] { session_.runServiceCheck(); });

    on("WindowCascade1", [this] { mdiArea_->cascadeSubWindows(); });
    on("WindowTileHorizontal1", [this] { tile(Qt::Vertical); });
    on("WindowTileVertical1", [this] { tile(Qt::Horizontal); });
    on("WindowMinimizeAll1", [this] {
        for (QMdiSubWindow* child : mdiArea_->subWindowList())
            child->showMinimized();
    });
    on("WindowArrange1", &TF_main::arrangeIcons);
}

bool TF_main::hintsShown() const
{
    // Hints follow the ShowHint setting as isTrue reads it.
    return isTrue(session_.settings().ShowHint);
}

void TF_main::applyHints()
{
    const bool shown = hintsShown();
    for (QAction* a : actions()) {
        const QString hint = a->property(kHintProperty).toString();
        // With hints off, status tips are cleared. A non-empty hint still becomes the tool tip,
        // and an empty one (A_LICENSE, for example) leaves Qt's default tool tip, which is the
        // action text.
        a->setStatusTip(shown ? hint : QString());
        if (!hint.isEmpty())
            a->setToolTip(hint);
    }
}

bool TF_main::event(QEvent* event)
{
    // The flag makes the startup work run on the first activation only.
    if (event->type() == QEvent::WindowActivate && firstActivation_) {
        firstActivation_ = false;
        // The window is drawn at once, before the startup work below.
        repaint();
        // After the activation itself has been handled.
        QTimer::singleShot(0, this, &TF_main::firstActivation);
    }
    return QMainWindow::event(event);
}

void TF_main::firstActivation()
{
    // With arguments, the program edits one estimate and ends; no password is asked and no
    // register opens.
    if (!arguments_.isEmpty()) {
        action(QStringLiteral("A_MITSUMORI_SUB"))->trigger();
        return;
    }
    if (session_.dbUnavailable()) {
        // Only the settings stay usable, so the connection can be corrected.
        action(QStringLiteral("A_KANKYO"))->setEnabled(true);
        return;
    }
    // Pending events are handled, then short delays let the window finish drawing before the
    // password prompt and again before the register opens.
    QApplication::processEvents();
    QTimer::singleShot(200, this, [this] {
        // The password dialog appears only when a start password is set.
        const bool unlocked =
            !session_.startPassword().HasStartPassword() || AskStartPassword(session_, prompter_, this);
        // Locked for this run: only a restart asks again.
        action(unlocked ? QStringLiteral("A_ENABLED") : QStringLiteral("A_DISABLED"))->trigger();
        repaint();
        QTimer::singleShot(200, this, [this] {
            // The estimate list is the first window; the keyboard focus
            // stays in it.
            action(QStringLiteral("A_MITSUMORI"))->trigger();
            activateWindow();
        });
    });
}

void TF_main::enableActions(bool enabled)
{
    for (QAction* a : switchedActions_)
        a->setEnabled(enabled);
}

void TF_main::childCount()
{
    // True when the MDI area has no children; openChild reads it.
    noChildOpen_ = mdiArea_->subWindowList().isEmpty();
}

QMdiSubWindow* TF_main::openChild(QWidget* child)
{
    QMdiSubWindow* window = mdiArea_->addSubWindow(child);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // When no child was open before, the new window starts maximised; otherwise it opens at its
    // default size.
    if (noChildOpen_) {
        // The first child opens maximised; the area is not painted before it
        // is, so no resize is seen.
        mdiArea_->setUpdatesEnabled(false);
        window->showMaximized();
        mdiArea_->setUpdatesEnabled(true);
        // Updates were off during maximising, so the viewport is repainted explicitly.
        mdiArea_->viewport()->repaint();
    } else {
        window->show();
    }
    return window;
}

// A window-showing action is disabled while it runs, so a double click
// cannot create the window twice.
void TF_main::runChildAction(QAction* action, const std::function<void()>& show)
{
    // show() runs synchronously, so the action is re-enabled as soon as the window exists.
    action->setEnabled(false);
    show();
    action->setEnabled(true);
}

void TF_main::showMenuWindow()
{
    // The menu window is created once; later calls only restore it and bring it forward.
    if (!F_menu) {
        action(QStringLiteral("A_CHILD_COUNT"))->trigger();
        auto* menu = new TF_menu(session_, *this);
        F_menu = openChild(menu);
        // TF_menu::activated runs each time its subwindow is about to become active.
        connect(F_menu, &QMdiSubWindow::aboutToActivate, menu, &TF_menu::activated);
    }
    if (F_menu->isMinimized())
        F_menu->showNormal();
    mdiArea_->setActiveSubWindow(F_menu);
}

WaitPanel TF_main::waitPanel()
{
    // Both callbacks route to this window's single wait panel.
    return {[this](const QString& firstLine) { showWaitPanel(firstLine); }, [this] { hideWaitPanel(); }};
}

void TF_main::openBackup()
{
    // A modal dialog on the stack, destroyed when exec returns.
    TF_backup dialog(WindowContext{session_.settings(), session_.store(), prompter_}, session_.DM_db_m.mainParams(),
                     GetProductVersion(), waitPanel(), this);
    dialog.exec();
}

// The dialog leaves the main database disconnected; whatever became of the
// restore, the program goes on connected to what is there now.
void TF_main::openRestore()
{
    TF_restore dialog(WindowContext{session_.settings(), session_.store(), prompter_}, session_.DM_db_m.SQLC_DB,
                      session_.DM_db_m.mainParams(), waitPanel(), this);
    // Called by the dialog after a successful restore, so the session reconnects to the restored
    // data.
    dialog.afterRestore = [this] { session_.reopenAfterRestore(prompter_); };
    dialog.exec();
    // A reconnect happens only when nothing was restored and the dialog left the main database
    // disconnected.
    if (!dialog.restored() && !session_.mainDatabaseConnected())
        session_.reconnectMainDatabase(prompter_);
}

void TF_main::runAutoBackup()
{
    // The backup dialog is built but never shown; AUTO_BACKUP_EXE runs the backup directly.
    TF_backup hidden(WindowContext{session_.settings(), session_.store(), prompter_}, session_.DM_db_m.mainParams(),
                     GetProductVersion(), waitPanel(), this);
    hidden.AUTO_BACKUP_EXE();
}

void TF_main::notAvailable()
{
    prompter_.message(MessageKind::Information, QStringLiteral("この機能はまだ利用できません。"));
}

// The own-company dialog; afterwards the window repaints, so the main menu
// window shows a changed company name.
void TF_main::openOwnCompany()
{
    // Errors from building or running the dialog are shown, and the repaint below happens either
    // way.
    try {
        WindowContext context{session_.settings(), session_.store(), prompter_};
        // Whatever start password the dialog sets is passed on to the session.
        TF_kaisya dialog(context, session_.DM_db_m.SQLC_DB, session_.DM_db_lookup.CDS_T_KAISYA,
                         [this](const QString& password) { session_.startPassword().SetStartPassword(password); },
                         this);
        dialog.exec();
    } catch (const Error& e) {
        prompter_.message(MessageKind::Error, e.message());
    }
    repaint();
}

// Settings that windows read when they are next used need no follow-up;
// the tool tips of this window and the open estimate register change at once.
void TF_main::openSettings()
{
    TF_kankyo dialog(session_, prompter_, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    applyHints();
    // Only estimate register children have settings to apply; other children are left alone.
    for (QMdiSubWindow* child : mdiArea_->subWindowList()) {
        if (auto* list = qobject_cast<TF_mitsumori*>(child->widget()))
            list->applySettings();
    }
}

// The estimate register: at most one, brought to the front when it exists.
void TF_main::showRegister()
{
    for (QMdiSubWindow* child : mdiArea_->subWindowList()) {
        if (qobject_cast<TF_mitsumori*>(child->widget())) {
            if (child->isMinimized())
                child->showNormal();
            mdiArea_->setActiveSubWindow(child);
            return;
        }
    }
    // The lookup above found no register, so the new window is counted before openChild.
    action(QStringLiteral("A_CHILD_COUNT"))->trigger();
    const MitsumoriRegisterContext context{WindowContext{session_.settings(), session_.store(), prompter_},
                                           session_.DM_db_m.SQLC_DB, session_.DM_db_lookup, session_.manualFolder(),
                                           session_.upgradeEnvironment().templatesFolder,
                                           [this](QWidget* parent) {
                                               // Each call opens the auto-save selection as a modal
                                               // dialog over the given parent.
                                               TF_auto_save_select dialog(session_, prompter_, parent);
                                               dialog.exec();
                                           },
                                           zipDatabase()};
    auto* list = new TF_mitsumori(context);
    QMdiSubWindow* window = openChild(list);
    followActivation(mdiArea_, menuBar(), list, window);
}

// The customer, employee and vendor windows: at most one of each, brought
// to the front when it exists.
void TF_main::showMasterList(const QMetaObject& kind,
                             const std::function<MasterListWindow*(const MasterWindowContext&)>& make)
{
    for (QMdiSubWindow* child : mdiArea_->subWindowList()) {
        // cast is non-null when the child's widget is of the requested class or derives from it.
        if (kind.cast(child->widget())) {
            if (child->isMinimized())
                child->showNormal();
            mdiArea_->setActiveSubWindow(child);
            return;
        }
    }
    action(QStringLiteral("A_CHILD_COUNT"))->trigger();
    const MasterWindowContext context{WindowContext{session_.settings(), session_.store(), prompter_},
                                      session_.DM_db_m.SQLC_DB, session_.DM_db_lookup, zipDatabase()};
    // The factory builds the list; addSubWindow in openChild parents it to the MDI area.
    MasterListWindow* list = make(context);
    QMdiSubWindow* window = openChild(list);
    followActivation(mdiArea_, menuBar(), list, window);
}

void TF_main::refreshMasters()
{
    // The failure is caught and held, so the cursor is restored in every case before any message
    // box appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString failure;
    try {
        session_.refreshMasters();
    } catch (const Error& e) {
        failure = e.message();
    }
    QApplication::restoreOverrideCursor();
    prompter_.message(MessageKind::Information, QStringLiteral("最新のデータに更新しました。"));
    if (!failure.isEmpty())
        prompter_.message(MessageKind::Error, failure);
}

void TF_main::openManual()
{
    // The namespace qualifier selects the free function rather than this member of the same name.
    molvik::openManual(session_.manualFolder(), openUrl, prompter_);
}

ZipDatabase TF_main::zipDatabase()
{
    // Pairs the postal-code connection with a callback that reconnects it.
    return {session_.DM_db_m.SQLC_ZIP, [this] { session_.DM_db_m.ReconnectZip(); }};
}

// The postal-code dictionary update: at most one, not modal, freed when closed.
void TF_main::showZipUpdate()
{
    if (!F_zip_update)
        F_zip_update = new TF_zip_update(WindowContext{session_.settings(), session_.store(), prompter_},
                                         session_.DM_db_m.SQLC_ZIP, this);
    // An existing dialog is restored, raised and focused instead of being created again.
    F_zip_update->showNormal();
    F_zip_update->raise();
    F_zip_update->activateWindow();
}

void TF_main::showVersion()
{
    TF_version dialog(session_, this);
    dialog.exec();
}

// The editor on the estimate of argument 1, paged to the line of argument
// 6; whatever happens, the program ends with it.
void TF_main::singleEstimate()
{
    // Without a database the program still ends, after one error message.
    if (session_.dbUnavailable()) {
        prompter_.message(MessageKind::Error, QStringLiteral("見積書を開けませんでした。"));
        emit applicationEnded();
        return;
    }
    try {
        MitsumoriModule module(session_.DM_db_m.SQLC_DB, session_.DM_db_lookup);
        const MitsumoriSubContext context{WindowContext{session_.settings(), session_.store(), prompter_}, module,
                                          session_.DM_db_m.SQLC_DB, session_.DM_db_lookup, session_.manualFolder(),
                                          session_.upgradeEnvironment().templatesFolder,
                                          [this](QWidget* parent) {
                                              TF_auto_save_select dialog(session_, prompter_, parent);
                                              dialog.exec();
                                          },
                                          zipDatabase()};
        TF_mitsumori_sub editor(context, this);
        // QStringList::value returns an empty string for a missing index, so fewer than six
        // arguments leave the later fields empty.
        editor.EditM_ID = arguments_.value(0);
        editor.LocateM_SUB_ID = arguments_.value(5);
        editor.setMode(OpenMode::Modify);
        editor.startedFromCommandLine = true;
        // The editor is shown only when openEstimate succeeds.
        if (editor.openEstimate())
            editor.exec();
    } catch (const Error& e) {
        prompter_.message(MessageKind::Error, e.message());
    }
    // Reached after success, a refused open or a caught error, so every path ends the program.
    emit applicationEnded();
}

void TF_main::keepAlive()
{
    try {
        // Called hourly by T_KEEP_ALIVE; a failure is reported and the timer keeps running.
        session_.keepAlive();
    } catch (const Error& e) {
        prompter_.message(MessageKind::Error, e.message());
    }
}

void TF_main::fillWindowMenu()
{
    // clear deletes the per-child items the menu created, while the shared actions, owned by this
    // window, remain.
    windowMenu_->clear();
    for (const char* name : kWindowActions)
        windowMenu_->addAction(action(QLatin1String(name)));
    const QList<QMdiSubWindow*> children = mdiArea_->subWindowList();
    if (!children.isEmpty())
        windowMenu_->addSeparator();
    int number = 1;
    for (QMdiSubWindow* child : children) {
        // The number doubles as a keyboard mnemonic: the third child reads "&3 " followed by its
        // title.
        QAction* item = windowMenu_->addAction(QStringLiteral("&%1 %2").arg(number++).arg(child->windowTitle()));
        item->setCheckable(true);
        item->setChecked(child == mdiArea_->activeSubWindow());
        // The child is the context object, so the item's connection ends if that window is
        // destroyed.
        connect(item, &QAction::triggered, child, [this, child] { mdiArea_->setActiveSubWindow(child); });
    }
}

// Qt::Vertical puts the windows one above the other, Qt::Horizontal side by side.
void TF_main::tile(Qt::Orientation orientation)
{
    // Minimised windows are left out and keep their icons.
    QList<QMdiSubWindow*> shown;
    for (QMdiSubWindow* child : mdiArea_->subWindowList()) {
        if (!child->isMinimized())
            shown << child;
    }
    const QRect area = mdiArea_->viewport()->rect();
    const int count = int(shown.size());
    for (int i = 0; i < count; ++i) {
        // A maximised window must become normal before it can take the geometry set below.
        shown[i]->showNormal();
        if (orientation == Qt::Vertical) {
            // Edges come from integer division of the running total, so remainders are spread and
            // the windows fill the area exactly: 601 pixels over 3 windows gives tops 0, 200 and
            // 400 and heights 200, 200 and 201.
            const int top = area.height() * i / count;
            shown[i]->setGeometry(0, top, area.width(), area.height() * (i + 1) / count - top);
        } else {
            const int left = area.width() * i / count;
            shown[i]->setGeometry(left, 0, area.width() * (i + 1) / count - left, area.height());
        }
    }
}

// Minimised windows are lined up along the bottom of the area.
void TF_main::arrangeIcons()
{
    const QRect area = mdiArea_->viewport()->rect();
    int left = 0;
    for (QMdiSubWindow* child : mdiArea_->subWindowList()) {
        if (!child->isMinimized())
            continue;
        // bottom() is height − 1, so the +1 aligns each window's lower edge with the last row: in
        // a 500-pixel viewport, a 30-pixel window moves to y = 470.
        child->move(left, area.bottom() - child->height() + 1);
        // Windows line up left to right in list order, with no wrap when the row runs past the
        // width.
        left += child->width();
    }
}

void TF_main::showWaitPanel(const QString& firstLine)
{
    // The panel is created on first use, owned by this window, and reused afterwards.
    if (!waitPanel_)
        waitPanel_ = new TF_close(this);
    waitPanel_->showWith(firstLine);
}

void TF_main::hideWaitPanel()
{
    if (waitPanel_)
        waitPanel_->hide();
}

void TF_main::closeEvent(QCloseEvent* event)
{
    event->accept();
    // The event is always accepted. A second close request that arrives while shutdown is running
    // returns at once.
    if (closing_)
        return;
    closing_ = true;
    T_KEEP_ALIVE.stop();

    // Children close newest first.
    const QList<QMdiSubWindow*> children = mdiArea_->subWindowList(QMdiArea::CreationOrder);
    for (auto child = children.crbegin(); child != children.crend(); ++child)
        (*child)->close();

    // The window takes no input while the backup and disconnect run behind the wait panel.
    setEnabled(false);
    showWaitPanel(QString());
    // Whether A_BACKUP is enabled, meaning the start password was passed, helps decide if a backup
    // is due. The trigger goes through A_AUTO_BACKUP, which checks the connection again.
    if (autoBackup && session_.autoBackupDue(action(QStringLiteral("A_BACKUP"))->isEnabled())) {
        waitPanel_->setFirstLine(QStringLiteral("データベースバックアップ中．．．"));
        action(QStringLiteral("A_AUTO_BACKUP"))->trigger();
    }
    waitPanel_->setFirstLine(QStringLiteral("データベース切断中．．．"));

    try {
        // A failure to save the placement is reported, and the databases are still closed.
        session_.savePlacement(QRect(pos(), size()), isMaximized());
    } catch (const Error& e) {
        prompter_.message(MessageKind::Error, e.message());
    }
    session_.closeDatabases(prompter_);
    hideWaitPanel();
}

}  // namespace molvik
