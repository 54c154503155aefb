/*
 * Tests the settings dialog TF_kankyo and the auto-save dialog TF_auto_save_select against the
 * settings file. Values are prepared with SettingsStore or the raw QSettings store and read back
 * through raw(), while shown() turns each control into the text its setting is stored as. The
 * fixture creates and configures a backup folder, and open() reads the settings into a new Session
 * before building the dialog over it. The cases cover writing back every setting, the path change
 * that follows the OS choice, validation on OK, key handling and focus colour, Cancel, the grid
 * reset, the main window's settings action, and the defaults of a fresh install.
 */
#include "app/session.h"
#include "kit/ui/tests/modal_answerer.h"
#include "app/ui/color_swatch.h"
#include "app/ui/tf_auto_save_select.h"
#include "app/ui/tf_kankyo.h"
#include "app/ui/tf_main.h"
#include "kit/ui/tests/answering_prompter.h"
#include "kit/ui/windows_color.h"
#include "testsupport/temp_env.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace molvik {
namespace {

using test::Shown;

// The native user-scope store that the tests read to see what the program wrote.
QSettings raw()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, "ORVANE", "MOLVIK_PKG");
}

QString stored(const QString& key)
{
    // A missing key reads as an empty string.
    return raw().value(key).toString();
}

// What a control shows, in the form its setting is stored in where the two
// are alike: check boxes as "True"/"False", swatches as colour integers.
QString shown(const QWidget* control)
{
    if (const auto* box = qobject_cast<const QCheckBox*>(control))
        return box->isChecked() ? QStringLiteral("True") : QStringLiteral("False");
    if (const auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->currentText();
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    if (const auto* spin = qobject_cast<const QSpinBox*>(control))
        return QString::number(spin->value());
    // The swatch's colour is turned back into the integer form, e.g. a colour set from 0x123456
    // reads as 1193046.
    if (const auto* swatch = qobject_cast<const ColorSwatch*>(control))
        return QString::number(toWindowsColor(swatch->color()));
    // Any other control type gives "?", which no expected value matches.
    return QStringLiteral("?");
}

template <class T = QWidget>
T* control(const QWidget& dialog, const char* name)
{
    // A missing control is reported with its name as a test failure and null is returned.
    T* found = dialog.findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

void click(const QWidget& dialog, const char* button)
{
    QTest::mouseClick(control<QPushButton>(dialog, button), Qt::LeftButton);
}

class SettingsDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A configured, existing backup folder keeps the backup-folder check from failing in tests
        // that are not about it.
        QDir().mkpath(env.path("backup"));
        store().write(QStringLiteral("Path"), QStringLiteral("BACKUPPath"), env.path("backup"));
    }

    // A new store over the program folder on every call.
    SettingsStore store() const { return SettingsStore(env.path("program")); }

    // The settings as the program reads them at start-up, and the dialog
    // over them, shown and active.
    std::unique_ptr<TF_kankyo> open()
    {
        // A new Session each call, so a loop that opens the dialog again starts from the stored
        // settings and not from the last dialog.
        session = std::make_unique<Session>(env.path("program"));
        session->readSettings(prompter);
        auto dialog = std::make_unique<TF_kankyo>(*session, prompter, nullptr,
                                                  QStringList{QStringLiteral("PR-A"), QStringLiteral("PR-B")});
        dialog->show();
        dialog->activateWindow();
        // Key and focus checks need the dialog to be the active window.
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        return dialog;
    }

    bool dialogWroteNothing() const
    {
        // SetUp writes only under Path, so any key under Kankyo was written by the dialog.
        QSettings settings = raw();
        settings.beginGroup(QStringLiteral("Kankyo"));
        return settings.childKeys().isEmpty();
    }

    test::TempEnv env;
    test::AnsweringPrompter prompter;
    std::unique_ptr<Session> session;
};

// Every setting is written in raw form, the dialog is opened, each control must show its value,
// and OK must write every value back unchanged.
TEST_F(SettingsDialogTest, ShowsEverySettingAndWritesItBackUnderItsName)
{
    struct Setting {
        const char* key;
        QString value;
        const char* control;
        QString shownAs;   // empty: as stored
    };
    const Setting settings[] = {
        {"Kankyo/ShowHint", "False", "CB_HINT", {}},
        {"Kankyo/GridSave", "False", "CB_GRID", {}},
        {"Kankyo/EnterKeyCopyFlg", "False", "CB_ENTER_COPY", {}},
        {"Kankyo/ExcelPreviewFlg", "False", "CB_PREVIEW_FLG", {}},
        {"Kankyo/BuzaiList", "False", "CB_BUZAI_LIST_INI_FLG", {}},
        {"Kankyo/SortOrder", "No順", "CB_ORDER", {}},
        {"Kankyo/KingakuKubun", "税抜き", "CB_M_ICHIRAN_KIN_KUBUN", {}},
        {"Kankyo/AutoSaveFlg", "毎回確認", "CB_AUTO_SAVE", {}},
        {"Kankyo/AUTO_SAVE_INTERVAL", "45", "E_AUTO_SAVE_INTERVAL", {}},
        {"Kankyo/TitleFromColor", "1193046", "TitleFromColor", {}},
        {"Kankyo/TitleColor", "2", "TitleColor", {}},
        {"Kankyo/TitleFontColor", "3", "TitleFontColor", {}},
        {"Kankyo/GridColor", "4", "GridColor", {}},
        {"Kankyo/InsRecColor", "5", "InsRecColor", {}},
        {"Kankyo/RecSumColor", "6", "RecSumColor", {}},
        {"Kankyo/EnterColor", "7", "EnterColor", {}},
        {"Kankyo/ReadOnlyColor", "8", "ReadOnlyColor", {}},
        {"Kankyo/SuColor", "16711680", "SuColor", {}},
        {"Kankyo/LINK_COLOR", "8", "CB_LINK_COLOR", "黒"},
        {"Kankyo/PR_NAME", "PR-B", "CB_PRINTER", {}},
        {"Kankyo/AutoBackUp", "False", "CB_BACKUP", {}},
        {"Kankyo/BackUpCountMax", "7", "VNE_MAX_SU", {}},
        {"Kankyo/AutoBackUpDisplay", "表示", "CB_AUTOBACKUPDISPLAY", {}},
        {"Kankyo/Server", "False", "CB_SERVER", "ネットワーク接続"},
        {"Path/BACKUPPath", env.path("backup"), "E_BACKUP_PASS", {}},
        {"Path/SV_CONNECT", "NAME", "CB_CONNECT", "コンピュータ名"},
        {"Path/SV_NAME", "dbhost", "CB_SV_NAME", {}},
        {"Path/SV_IP1", "192", "VNE_IP1", {}},
        {"Path/SV_IP2", "168", "VNE_IP2", {}},
        {"Path/SV_IP3", "10", "VNE_IP3", {}},
        {"Path/SV_IP4", "20", "VNE_IP4", {}},
        {"Path/OS_BIT", "64bit", "CB_OS", {}},
        {"Path/SV_PROTOCOL", "NamedPipe", "CB_PROTOCOL", {}},
    };
    {
        QSettings settingsFile = raw();
        for (const Setting& s : settings)
            settingsFile.setValue(QLatin1String(s.key), s.value);
        // Sixteen extra colours ColorA to ColorP, each the letter's index padded to six digits;
        // for example 'C' gives "000002". They have no control here yet must survive OK.
        for (char name = 'A'; name <= 'P'; ++name)
            settingsFile.setValue(QStringLiteral("PColor/Color") + QLatin1Char(name),
                                  QStringLiteral("%1").arg(name - 'A', 6, 10, QLatin1Char('0')));
    }

    auto dialog = open();
    for (const Setting& s : settings)
        EXPECT_EQ(shown(control(*dialog, s.control)), s.shownAs.isEmpty() ? s.value : s.shownAs) << s.key;

    click(*dialog, "BB_OK");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(prompter.shown.empty());
    for (const Setting& s : settings)
        EXPECT_EQ(stored(QLatin1String(s.key)), s.value) << s.key;
    for (char name = 'A'; name <= 'P'; ++name)
        EXPECT_EQ(stored(QStringLiteral("PColor/Color") + QLatin1Char(name)),
                  QStringLiteral("%1").arg(name - 'A', 6, 10, QLatin1Char('0')))
            << name;
    // OK also updates the session's record, not only the file.
    EXPECT_EQ(session->settings().PR_NAME, QStringLiteral("PR-B"));
}

TEST_F(SettingsDialogTest, ChangesReachTheRecordAndTheDatabasePathsFollowTheOs)
{
    // Both database paths contain "Program Files (x86)" in different forms, one a server-prefixed
    // Windows path with backslashes.
    store().write(QStringLiteral("Path"), QStringLiteral("DBPath"),
                  QStringLiteral("/opt/Program Files (x86)/Tarvek/data/DATA.FDB"));
    store().write(QStringLiteral("Path"), QStringLiteral("ZIPPath"),
                  QStringLiteral("srv:C:\\Program Files (x86)\\Tarvek\\data\\ZIP\\ZIP.FDB"));
    auto dialog = open();
    EXPECT_EQ(shown(control(*dialog, "CB_OS")), QStringLiteral("64bit"));

    control<QComboBox>(*dialog, "CB_OS")->setCurrentText(QStringLiteral("32bit"));
    control<QCheckBox>(*dialog, "CB_HINT")->setChecked(false);
    control<ColorSwatch>(*dialog, "GridColor")->setColor(fromWindowsColor(0x123456));
    control<QComboBox>(*dialog, "CB_AUTO_SAVE")->setCurrentText(QStringLiteral("する"));
    click(*dialog, "BB_OK");

    EXPECT_EQ(stored("Path/DBPath"), QStringLiteral("/opt/Program Files/Tarvek/data/DATA.FDB"));
    EXPECT_EQ(stored("Path/ZIPPath"), QStringLiteral("srv:C:\\Program Files\\Tarvek\\data\\ZIP\\ZIP.FDB"));
    EXPECT_EQ(stored("Path/OS_BIT"), QStringLiteral("32bit"));
    EXPECT_EQ(stored("Kankyo/ShowHint"), QStringLiteral("False"));
    // The colour set from 0x123456 is stored as its decimal form 1193046, while the record holds
    // the integer 0x123456.
    EXPECT_EQ(stored("Kankyo/GridColor"), QStringLiteral("1193046"));
    EXPECT_EQ(stored("Kankyo/AutoSaveFlg"), QStringLiteral("する"));
    const SettingsRecord& record = session->settings();
    EXPECT_EQ(record.ShowHint, QStringLiteral("False"));
    EXPECT_EQ(record.GridColor, 0x123456);
    EXPECT_EQ(record.AutoSaveFlg, QStringLiteral("する"));
    // The database in use changes only at the next start.
    EXPECT_EQ(record.DBPath, QStringLiteral("/opt/Program Files (x86)/Tarvek/data/DATA.FDB"));
}

// Each case makes one or more entries invalid; only the first failing check on OK is reported as a
// warning, its page is made current, and its field gets the focus. For example, "no backup folder"
// also sets the count to 0 but only the folder message appears, and "backup count 0" also empties
// VNE_IP1 but the backup page is checked first.
TEST_F(SettingsDialogTest, OkStopsAtTheFirstInvalidEntryOnItsPage)
{
    const QString folderMissing = QStringLiteral("自動バックアップファイルの保存先フォルダを入力してください。");
    const QString folderAbsent = QStringLiteral("自動バックアップファイルの保存先フォルダが存在しません。");
    const QString countMissing = QStringLiteral("自動バックアップファイルの作成数を入力してください。");
    const QString badAddress = QStringLiteral("IPアドレスが不正です。");
    const QString nameMissing = QStringLiteral("コンピュータ名を入力してください。");
    // A combo box of that name gets its current text set; otherwise a line edit of that name is
    // required.
    const auto setText = [](const TF_kankyo& d, const char* name, const QString& text) {
        if (auto* combo = d.findChild<QComboBox*>(QLatin1String(name)))
            combo->setCurrentText(text);
        else
            control<QLineEdit>(d, name)->setText(text);
    };
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, QString>> entries;
        const char* page;
        // Used for the empty address part, where the focus must end up outside the server page.
        const char* focused;   // nullptr: no field is focused
        QString message;
    };
    const Case cases[] = {
        {"no backup folder", {{"E_BACKUP_PASS", ""}, {"VNE_MAX_SU", "0"}}, "バックアップ(&B)", "E_BACKUP_PASS", folderMissing},
        {"backup folder absent", {{"E_BACKUP_PASS", env.path("nowhere")}}, "バックアップ(&B)", "E_BACKUP_PASS", folderAbsent},
        {"backup count 0", {{"VNE_MAX_SU", "0"}, {"VNE_IP1", ""}}, "バックアップ(&B)", "VNE_MAX_SU", countMissing},
        {"backup count empty", {{"VNE_MAX_SU", ""}}, "バックアップ(&B)", "VNE_MAX_SU", countMissing},
        {"empty address part", {{"CB_CONNECT", "IPアドレス"}, {"VNE_IP3", ""}}, "サーバ(&S)", nullptr, badAddress},
        {"address unused by name", {{"CB_CONNECT", "コンピュータ名"}, {"VNE_IP3", ""}, {"CB_SV_NAME", ""}}, "サーバ(&S)",
         "CB_SV_NAME", nameMissing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's prompter is shared by all cases, so its record is cleared before each one.
        prompter.shown.clear();
        auto dialog = open();
        for (const auto& [name, text] : c.entries)
            setText(*dialog, name, text);
        click(*dialog, "BB_OK");

        EXPECT_EQ(prompter.shown, (std::vector<Shown>{{QStringLiteral("warning"), c.message}}));
        EXPECT_TRUE(dialog->isVisible());
        const auto* tabs = control<QTabWidget>(*dialog, "PageControl1");
        EXPECT_EQ(tabs->tabText(tabs->currentIndex()), QString::fromUtf8(c.page));
        QWidget* focus = QApplication::focusWidget();
        if (c.focused) {
            QWidget* expected = control(*dialog, c.focused);
            // The focus may be on a child, such as the combo box's own edit field.
            EXPECT_TRUE(focus == expected || expected->isAncestorOf(focus));
        } else {
            EXPECT_FALSE(tabs->currentWidget()->isAncestorOf(focus));
        }
        EXPECT_TRUE(dialogWroteNothing());
    }
}

TEST_F(SettingsDialogTest, KeysMoveThroughTheControlsPaintTheFocusAndRevealTheServerChoices)
{
    // The entry colour is set to green, so the focused control's palette can be compared with
    // QColor(0, 255, 0).
    store().write(QStringLiteral("Kankyo"), QStringLiteral("EnterColor"), 0x00FF00);
    auto dialog = open();
    auto* tabs = control<QTabWidget>(*dialog, "PageControl1");
    auto* connect = control<QComboBox>(*dialog, "CB_CONNECT");
    auto* name = control<QComboBox>(*dialog, "CB_SV_NAME");
    auto* ip1 = control<QLineEdit>(*dialog, "VNE_IP1");
    const auto focused = [](QWidget* w) { return w->hasFocus() || w->isAncestorOf(QApplication::focusWidget()); };
    const QColor enterColor(0, 255, 0);

    // After this first F1 the server choice is still hidden.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    EXPECT_FALSE(control(*dialog, "CB_SERVER")->isVisible());

    // Page 5 holds the server controls.
    tabs->setCurrentIndex(5);
    connect->setFocus();
    // The focused combo box takes the entry colour in its Button role; Return moves on to the name
    // and gives the colour back.
    EXPECT_EQ(connect->palette().color(QPalette::Button), enterColor);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(focused(name));
    EXPECT_NE(connect->palette().color(QPalette::Button), enterColor);
    // The editable name combo box shows the entry colour in its Base role.
    EXPECT_EQ(name->palette().color(QPalette::Base), enterColor);
    // Down and Up move between fields like Tab and Shift+Tab.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_TRUE(focused(ip1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_TRUE(focused(name));
    // Alt+Down opens the list instead of moving on.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(name->view()->isVisible());
    name->hidePopup();

    ip1->clear();
    // Only digits are accepted, so typing "a1.b2" leaves "12".
    QTest::keyClicks(ip1, QStringLiteral("a1.b2"));
    EXPECT_EQ(ip1->text(), QStringLiteral("12"));

    // After this second F1, with the server page current, the server and protocol controls and
    // their labels show.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    for (const char* revealed : {"CB_SERVER", "CB_PROTOCOL", "L_SERVER", "L_PROTOCOL"})
        EXPECT_TRUE(control(*dialog, revealed)->isVisible()) << revealed;
}

TEST_F(SettingsDialogTest, CancelWritesNothing)
{
    auto dialog = open();
    // Changes made before Cancel must not reach the file or the record.
    control<ColorSwatch>(*dialog, "TitleColor")->setColor(fromWindowsColor(0x010203));
    control<QCheckBox>(*dialog, "CB_GRID")->setChecked(false);
    click(*dialog, "BB_CANCEL");
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(dialogWroteNothing());
    // The record keeps its default TitleColor and GridSave "True".
    EXPECT_EQ(session->settings().TitleColor, SettingsRecord().TitleColor);
    EXPECT_EQ(session->settings().GridSave, QStringLiteral("True"));
}

TEST_F(SettingsDialogTest, GridResetDeletesTheLayoutFilesOnlyAfterConfirmation)
{
    const QString grids = env.path("grids");
    store().write(QStringLiteral("Path"), QStringLiteral("GRIDPass"), grids);
    // A subfolder holds one layout file, so the reset can be seen to delete only files directly in
    // the grid folder.
    QDir().mkpath(grids + "/kept");
    for (const QString& file : {grids + "/F_custmor.grd", grids + "/F_syain.grd", grids + "/kept/F_gyosya.grd"}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const Shown question{QStringLiteral("question"), QStringLiteral("グリッドの設定を初期化してよろしいですか？")};
    auto dialog = open();

    // Declining keeps both top-level files.
    prompter.answer = Answer::No;
    click(*dialog, "Button4");
    EXPECT_EQ(QDir(grids).entryList(QDir::Files).size(), 2);

    prompter.answer = Answer::Yes;
    // Accepting deletes the top-level files and leaves the subfolder's file.
    click(*dialog, "Button4");
    EXPECT_TRUE(QDir(grids).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QFile::exists(grids + "/kept/F_gyosya.grd"));
    // The question is asked on each click, whatever the answer.
    EXPECT_EQ(prompter.shown, (std::vector<Shown>{question, question}));
}

TEST_F(SettingsDialogTest, OkInTheMainWindowsSettingsActionSwitchesItsHintsAtOnce)
{
    // Without a database the settings stay usable.
    store().write(QStringLiteral("Kankyo"), QStringLiteral("Server"), QStringLiteral("False"));
    // FirstTime "False" keeps the window from running the first start.
    store().writeFirstTime(QStringLiteral("False"));
    // Runs this step on the dialog when it is shown modally: hints are switched off and OK is
    // clicked.
    test::ModalAnswerer<TF_kankyo> answerer({[](TF_kankyo& dialog) {
        control<QCheckBox>(dialog, "CB_HINT")->setChecked(false);
        click(dialog, "BB_OK");
    }});
    session = std::make_unique<Session>(env.path("program"));
    // Started with no arguments, as a normal start.
    TF_main window(*session, prompter, {});
    QAction* settings = window.action(QStringLiteral("A_KANKYO"));
    EXPECT_EQ(settings->statusTip(), QStringLiteral("システムの環境を設定します。"));
    // The action is enabled by hand, as it would be disabled without a database.
    settings->setEnabled(true);
    settings->trigger();
    EXPECT_TRUE(answerer.done());
    EXPECT_EQ(stored("Kankyo/ShowHint"), QStringLiteral("False"));
    // With hints off the action's status tip is cleared at once, without a restart.
    EXPECT_TRUE(settings->statusTip().isEmpty());
}

// Nothing prepared by hand: the defaults of a first start pass the checks.
TEST(SettingsDialogOnAFreshInstall, OkSucceedsWithTheDefaults)
{
    test::TempEnv env;
    test::AnsweringPrompter prompter;
    Session session(env.path("program"));
    session.readSettings(prompter);
    // No printer names are offered here.
    TF_kankyo dialog(session, prompter, nullptr, {});
    dialog.show();
    click(dialog, "BB_OK");
    EXPECT_TRUE(prompter.shown.empty()) << prompter.shown.front();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The default backup folder under this environment's Documents folder is both stored and
    // created by OK.
    const QString backup = env.path("Documents/Tarvek/backup");
    EXPECT_EQ(stored("Path/BACKUPPath"), backup);
    EXPECT_TRUE(QDir(backup).exists());
}

TEST(AutoSaveDialog, ShowsTheStoredModeAndWritesTheChoice)
{
    struct Case {
        const char* stored;
        const char* checked;
        const char* choose;
        const char* written;
    };
    // Each stored mode checks its radio button, a different one is chosen, and its mode is
    // written. An unknown stored value such as "何か" checks RB_SELECT.
    const Case cases[] = {
        {"しない", "RB_NO", "RB_YES", "する"},
        {"する", "RB_YES", "RB_SELECT", "毎回確認"},
        {"毎回確認", "RB_SELECT", "RB_NO", "しない"},
        {"何か", "RB_SELECT", "RB_SELECT", "毎回確認"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        test::TempEnv env;
        test::AnsweringPrompter prompter;
        SettingsStore(env.path("program")).write(QStringLiteral("Kankyo"), QStringLiteral("AutoSaveFlg"),
                                                QString::fromUtf8(c.stored));
        Session session(env.path("program"));
        session.readSettings(prompter);
        TF_auto_save_select dialog(session, prompter, nullptr);
        EXPECT_TRUE(control<QRadioButton>(dialog, c.checked)->isChecked());
        // Nothing stores an interval here, so the spin box shows 10.
        EXPECT_EQ(control<QSpinBox>(dialog, "E_AUTO_SAVE_INTERVAL")->value(), 10);

        control<QRadioButton>(dialog, c.choose)->setChecked(true);
        control<QSpinBox>(dialog, "E_AUTO_SAVE_INTERVAL")->setValue(30);
        click(dialog, "BB_OK");
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(stored("Kankyo/AutoSaveFlg"), QString::fromUtf8(c.written));
        EXPECT_EQ(stored("Kankyo/AUTO_SAVE_INTERVAL"), QStringLiteral("30"));
        EXPECT_EQ(session.settings().AutoSaveFlg, QString::fromUtf8(c.written));
        // The record gets the interval as an integer and the mode as text.
        EXPECT_EQ(session.settings().AUTO_SAVE_INTERVAL, 30);
    }
}

TEST(AutoSaveDialog, ClosingWithoutOkChangesNothing)
{
    test::TempEnv env;
    test::AnsweringPrompter prompter;
    Session session(env.path("program"));
    session.readSettings(prompter);
    TF_auto_save_select dialog(session, prompter, nullptr);
    control<QRadioButton>(dialog, "RB_YES")->setChecked(true);
    // Reject stands for any close without OK.
    dialog.reject();
    EXPECT_FALSE(raw().contains(QStringLiteral("Kankyo/AutoSaveFlg")));
    // With nothing stored the record keeps "しない" despite the radio button change.
    EXPECT_EQ(session.settings().AutoSaveFlg, QStringLiteral("しない"));
}

}  // namespace
}  // namespace molvik
