/*
 * Drives TF_main with a fresh Session over a temporary environment, with an AnsweringPrompter that
 * records every message instead of showing it. Settings are written through a separate
 * SettingsStore on the same program folder before start(), which creates the Session and the
 * window. makeServerUnreachable puts the program in its reduced mode, so most tests run without
 * databases. The tests cover first start, icons and version, tool tip switching, failure messages,
 * window placement, the main menu, single-estimate mode and the exit backup.
 */
#include "app/session.h"
#include "app/tests/switched_actions.h"
#include "app/ui/tf_main.h"
#include "app/ui/tf_menu.h"
#include "app/ui/tf_version.h"
#include "kit/ui/data_grid.h"
#include "kit/ui/list_window_frame.h"
#include "kit/ui/window_context.h"
#include "kit/ui/tests/answering_prompter.h"
#include "testsupport/temp_env.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QToolTip>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace molvik {
namespace {

using test::enabledOfTheTen;
using test::kTenActions;
using test::Shown;

class MainWindowTest : public ::testing::Test {
protected:
    // Each call builds a new store on the program folder, so values written before start() are the
    // ones the next window reads.
    SettingsStore store() const { return SettingsStore(env.path("program")); }

    // The settings that make the database unreachable: the network form of
    // the connection string on this computer, where nothing listens.
    void makeServerUnreachable() const
    {
        store().write(QStringLiteral("Kankyo"), QStringLiteral("Server"), QStringLiteral("False"));
    }

    // Creates the main window as the program does, shows and activates it.
    std::unique_ptr<TF_main> start(const QStringList& arguments = {})
    {
        session = std::make_unique<Session>(env.path("program"));
        auto window = std::make_unique<TF_main>(*session, prompter, arguments);
        window->show();
        window->activateWindow();
        // EXPECT rather than ASSERT: a window that fails to activate still returns, and the test
        // goes on to report its later checks.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return window;
    }

    // Top and left of the frame, and the size.
    static QRect placement(const TF_main& window) { return QRect(window.pos(), window.size()); }

    QVariant fmain(const char* name) const
    {
        // Reads the native settings directly under the "Fmain/" group, bypassing SettingsStore, to
        // check the exact keys written.
        QSettings raw(QSettings::NativeFormat, QSettings::UserScope, "ORVANE", "MOLVIK_PKG");
        return raw.value(QStringLiteral("Fmain/") + QLatin1String(name));
    }

    test::TempEnv env;
    test::AnsweringPrompter prompter;
    std::unique_ptr<Session> session;
};

TEST_F(MainWindowTest, StartsOnEmptySettingsWithNewDatabasesAndTheTenActionsEnabled)
{
    auto window = start();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tarvek"));
    EXPECT_TRUE(QFile::exists(env.path("program/data/DATA.FDB")));
    EXPECT_TRUE(QFile::exists(env.path("program/data/ZIP/ZIP.FDB")));

    // After the first activation the estimate register opens, empty.
    ListWindowFrame* list = nullptr;
    // Polled for up to 5 s because the register opens only after the first activation; status
    // field 1 shows its zero-row count.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QList<QMdiSubWindow*> children = window->mdiArea()->subWindowList();
            list = children.isEmpty() ? nullptr : qobject_cast<ListWindowFrame*>(children.first()->widget());
            return list && list->statusText(1) == QStringLiteral("0 件");
        },
        5000));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->objectName(), QStringLiteral("F_mitsumori"));
    // A clean start shows no message of any kind.
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_EQ(enabledOfTheTen(*window).size(), std::size(kTenActions));
    EXPECT_EQ(store().FirstTime(), QStringLiteral("False"));
    // The first start also made the default folders of templates and backups.
    EXPECT_TRUE(QFileInfo(env.path("Documents/Tarvek/excel")).isDir());
    EXPECT_TRUE(QFileInfo(env.path("Documents/Tarvek/backup")).isDir());

    // The list has the keyboard focus, so its function keys work at once:
    // F12 closes it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == list->grid(); }, 2000))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "no focus");
    // F12 goes to whatever has focus, which the wait above proved is the list's grid.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F12);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->mdiArea()->subWindowList().isEmpty(); }, 2000));
}

// "ShowHint" holds for every window: the main window's own, a window of the
// kit and a dialog alike, and a change applies at once.
// The windows carry the program's own icon in every size the desktop asks
// for, and the about box shows it with the project's version, the one the
// package and `molvik-cli --version` carry too.
TEST_F(MainWindowTest, TheWindowsAndTheAboutBoxShowTheProgramsIconAndVersion)
{
    auto window = start();
    // The window's own icon and the application icon are both checked for each of the seven sizes.
    for (const QIcon& icon : {window->windowIcon(), QApplication::windowIcon()}) {
        const QList<QSize> sizes = icon.availableSizes();
        for (int side : {16, 24, 32, 48, 64, 128, 256})
            EXPECT_TRUE(sizes.contains(QSize(side, side))) << side;
    }

    TF_version about(*session, window.get());
    about.show();
    EXPECT_EQ(about.findChild<QLabel*>(QStringLiteral("L_PRODUCT"))->text(), QStringLiteral("Tarvek"));
    EXPECT_EQ(about.findChild<QLabel*>(QStringLiteral("L_VERSION"))->text(), QStringLiteral(MOLVIK_PROJECT_VERSION));
    const QPixmap shown = about.findChild<QLabel*>(QStringLiteral("L_ICON"))->pixmap();
    EXPECT_EQ(shown.size(), QSize(64, 64));
    // The about box must show the very same 64-pixel image, compared pixel for pixel.
    EXPECT_EQ(shown.toImage(), window->windowIcon().pixmap(64).toImage());
    EXPECT_FALSE(about.windowIcon().isNull());
}

TEST_F(MainWindowTest, HintsOffSilenceTheToolTipsOfEveryWindow)
{
    // With the databases unreachable, the check covers only the tool tip switch; the kit window
    // and the dialog need no database.
    makeServerUnreachable();
    store().write(QStringLiteral("Kankyo"), QStringLiteral("ShowHint"), QStringLiteral("False"));
    auto window = start();
    ListWindowFrame list(WindowContext{session->settings(), session->store(), prompter}, QStringLiteral("F_list"));
    list.grid()->setToolTip(QStringLiteral("一覧です。"));
    list.show();
    QDialog dialog;
    auto* field = new QLineEdit(&dialog);
    field->setToolTip(QStringLiteral("入力欄です。"));
    dialog.show();
    // Shift+F12 opens the main menu, so its tool button exists to be tested.
    QTest::keyClick(window.get(), Qt::Key_F12, Qt::ShiftModifier);
    auto* menuButton = window->menuWindow()->findChild<QToolButton*>();
    ASSERT_NE(menuButton, nullptr);

    // Sends a synthetic tool tip event at (2,2) and counts it shown only if the visible tip is the
    // widget's own; hiding it afterwards keeps each check independent.
    const auto tipShown = [](QWidget* widget) {
        const QPoint at(2, 2);
        QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
        QApplication::sendEvent(widget, &help);
        const bool shown = QToolTip::isVisible() && QToolTip::text() == widget->toolTip();
        QToolTip::hideText();
        return shown;
    };
    for (QWidget* widget : std::initializer_list<QWidget*>{list.grid(), field, menuButton})
        EXPECT_FALSE(tipShown(widget)) << widget->toolTip().toStdString();

    // Changing the record through setSettings is enough: no window is rebuilt, yet all three
    // widgets show tips again.
    SettingsRecord shown = session->settings();
    shown.ShowHint = QStringLiteral("True");
    session->setSettings(shown);
    for (QWidget* widget : std::initializer_list<QWidget*>{list.grid(), field, menuButton})
        EXPECT_TRUE(tipShown(widget)) << widget->toolTip().toStdString();
}

TEST_F(MainWindowTest, UnreachableServerLeavesOnlyTheSettingsUsable)
{
    makeServerUnreachable();
    auto window = start();
    // Waits for the first enabled action, then 500 ms more, so an action enabled later would also
    // fail the check.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !enabledOfTheTen(*window).empty(); }, 5000));
    QTest::qWait(500);   // nothing else may follow
    EXPECT_EQ(enabledOfTheTen(*window), std::vector<QString>{QStringLiteral("A_KANKYO")});
    // Exactly two messages: the engine's text as a plain box, then the server advice.
    ASSERT_EQ(prompter.shown.size(), 2u);
    EXPECT_EQ(prompter.shown[0].kind, QStringLiteral("plain"));
    EXPECT_TRUE(prompter.shown[1].text.startsWith(QStringLiteral("サーバと接続できません。\n\n以下の点を確認してください。")))
        << prompter.shown[1];
    EXPECT_TRUE(window->mdiArea()->subWindowList().isEmpty());
}

TEST_F(MainWindowTest, ClosingWritesThePlacementAndOnlyTheStateWhenMaximised)
{
    makeServerUnreachable();
    store().writeFirstTime(QStringLiteral("False"));
    {
        auto window = start();
        // With no stored placement, the window opens at (0,0) with a size of 1024x736.
        EXPECT_EQ(placement(*window), QRect(0, 0, 1024, 736));
        window->move(10, 20);
        window->resize(700, 500);
        window->close();
    }
    // Top is the y coordinate (20) and Left the x coordinate (10) of the move above.
    const std::pair<const char*, QVariant> normal[] = {
        {"Top", 20}, {"Left", 10}, {"Width", 700}, {"Height", 500}, {"State", QStringLiteral("wsNormal")}};
    for (const auto& [name, value] : normal)
        EXPECT_EQ(fmain(name).toString(), value.toString()) << name;

    auto window = start();
    EXPECT_EQ(placement(*window), QRect(10, 20, 700, 500));
    window->showMaximized();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->isMaximized(); }, 2000));
    window->close();
    // Closing while maximised rewrites only State; the loop below proves the normal geometry from
    // the first close survived.
    EXPECT_EQ(fmain("State").toString(), QStringLiteral("wsMaximized"));
    for (const auto& [name, value] : normal) {
        if (QLatin1String(name) != QLatin1String("State")) {
            EXPECT_EQ(fmain(name).toString(), value.toString()) << name;
        }
    }

    // The next start opens maximised again, over the last normal placement.
    window = start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->isMaximized(); }, 2000));
    // The restored normal geometry is the 700x500 saved before maximising.
    EXPECT_EQ(window->normalGeometry().size(), QSize(700, 500));
}

TEST_F(MainWindowTest, ShiftF12OpensTheMainMenuOnceMaximisedAndBringsItForward)
{
    makeServerUnreachable();
    auto window = start();
    QTest::keyClick(window.get(), Qt::Key_F12, Qt::ShiftModifier);
    // Only the menu is present: the estimate register does not open while the database is
    // unreachable.
    ASSERT_EQ(window->mdiArea()->subWindowList().size(), 1);
    QMdiSubWindow* menu = window->mdiArea()->subWindowList().first();
    EXPECT_EQ(menu->windowTitle(), QStringLiteral("メインメニュー"));
    EXPECT_TRUE(menu->isMaximized());
    const auto* content = qobject_cast<TF_menu*>(menu->widget());
    ASSERT_NE(content, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !content->dateText().isEmpty(); }, 2000));
    EXPECT_EQ(content->dateText(), QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")));

    menu->showMinimized();
    // A second Shift+F12 creates no new window; it restores the minimised menu and activates it.
    QTest::keyClick(window.get(), Qt::Key_F12, Qt::ShiftModifier);
    EXPECT_EQ(window->mdiArea()->subWindowList(), QList<QMdiSubWindow*>{menu});
    EXPECT_FALSE(menu->isMinimized());
    EXPECT_EQ(window->mdiArea()->activeSubWindow(), menu);
}

TEST_F(MainWindowTest, SingleEstimateModeReportsTheMissingEditorAndEnds)
{
    makeServerUnreachable();
    store().writeFirstTime(QStringLiteral("False"));
    // Example: "20", "10", "800", "500" become QRect(10, 20, 800, 500), so the second argument is
    // the top, the third the left, then the width and the height.
    const QStringList arguments = {"0000000001", "20", "10", "800", "500", "0000000002"};
    session = std::make_unique<Session>(env.path("program"));
    TF_main window(*session, prompter, arguments);
    // The spy is attached before show(), so an end signalled during activation is not missed.
    QSignalSpy ended(&window, &TF_main::applicationEnded);
    EXPECT_EQ(placement(window), QRect(10, 20, 800, 500));
    window.show();
    window.activateWindow();
    EXPECT_TRUE(ended.wait(5000));
    EXPECT_EQ(prompter.shown.back(), (Shown{QStringLiteral("error"), QStringLiteral("見積書を開けませんでした。")}));
    // Single-estimate mode leaves all ten actions disabled.
    EXPECT_TRUE(enabledOfTheTen(window).empty());
}

}  // namespace
}  // namespace molvik

namespace molvik {
namespace {

// The shutdown starts the automatic backup and goes on without waiting; the
// backup runs on in a process of its own after the program has let go of the
// database, and completes into the next file of the rotation.
TEST_F(MainWindowTest, ClosingStartsTheAutomaticBackupThatOutlivesTheShutdown)
{
    // auto2 matches the backup count of 2 checked after the shutdown.
    const QString file = env.path("Documents/Tarvek/backup/auto2.gbk");
    {
        auto window = start();
        ASSERT_FALSE(session->dbUnavailable());
        // Waits for A_BACKUP to be enabled, because autoBackupDue requires the action to be usable
        // at exit.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->action(QStringLiteral("A_BACKUP"))->isEnabled(); }, 10000));
        window->close();
        // The connection is already closed when close() returns, while the backup process still
        // runs.
        EXPECT_FALSE(session->mainDatabaseConnected());
    }
    session.reset();
    EXPECT_EQ(store().BackUpCount(), 2);
    // The backup counts as finished once the file exists and its ".part" companion is gone; it may
    // take up to 60 s.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(file) && !QFile::exists(file + ".part"); }, 60000));
    EXPECT_GT(QFileInfo(file).size(), 0);
    // No error message may appear at any point, from start-up to the end of the backup.
    for (const Shown& shown : prompter.shown)
        EXPECT_NE(shown.kind, QStringLiteral("error")) << shown;
}

}  // namespace
}  // namespace molvik
