/*
 * Drives the postal windows as a user would. The fixture loads six sample lines into a temporary
 * zip database. The tests then use the address search by keys and clicks, reconnect after a lost
 * connection, and run the dictionary update window. A scripted prompter records every message as
 * "kind: text", so each expectation compares the exact messages shown. The update tests watch the
 * window from a zero-interval timer while B_EXECUTE's click is busy loading, to see the disabled
 * state and to press cancel partway.
 */
#include "postal/ui/tf_zip.h"
#include "postal/ui/tf_zip_update.h"
#include "postal/zip_update.h"

#include "db/schema.h"
#include "kit/ui/tests/scripted_prompter.h"
#include "kit/ui/data_grid.h"
#include "kit/ui/tf_progress.h"
#include "settings/settings_record.h"
#include "settings/settings_store.h"
#include "testsupport/nationwide_zip_file.h"
#include "testsupport/temp_database.h"
#include "testsupport/temp_env.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace molvik {
namespace {

using test::ZipLine;

// With these six lines the searches below have known counts: 060 finds 3 rows, 高畠 in the city 2,
// and 札幌 in the city 3.
const std::vector<ZipLine> kSample = {
    {QStringLiteral("0600000"), QStringLiteral("北海道"), QStringLiteral("札幌市中央区"), QStringLiteral("以下に掲載がない場合")},
    {QStringLiteral("0600042"), QStringLiteral("北海道"), QStringLiteral("札幌市中央区"), QStringLiteral("大通西（１～１９丁目）")},
    {QStringLiteral("0640941"), QStringLiteral("北海道"), QStringLiteral("札幌市中央区"), QStringLiteral("旭ケ丘")},
    {QStringLiteral("9960000"), QStringLiteral("山形県"), QStringLiteral("髙畠町"), QStringLiteral("髙畠")},
    {QStringLiteral("9960060"), QStringLiteral("山形県"), QStringLiteral("高畠町"), QStringLiteral("㈱団地")},
    {QStringLiteral("9960070"), QStringLiteral("山形県"), QStringLiteral("高畠町"), QStringLiteral("①番地")},
};

// Shown and active, so that focus and keys work as for the user.
void showActive(QWidget& window)
{
    window.show();
    window.activateWindow();
    // Key clicks reach the focus widget only in an active window, so tests that check focus wait
    // for activation first.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
}

class PostalWindowsTest : public ::testing::Test {
protected:
    // The settings store lives under the program folder of the temporary environment. The
    // dictionary is loaded once per test, before any window opens.
    PostalWindowsTest() : store(env.path(QStringLiteral("program")))
    {
        createZipTables(zipDb.connection);
        const QString path = env.path(QStringLiteral("KEN_ALL.CSV"));
        test::writeBytes(path, test::nationwideFile(kSample));
        ZipUpdate update(zipDb.connection);
        update.open(path);
        // The result of run is not checked here. storedRows later gives the baseline that the
        // update tests compare with.
        update.run();
    }

    int storedRows()
    {
        Transaction transaction(zipDb.connection);
        return queryValue(transaction, QStringLiteral("SELECT COUNT(*) FROM T_ZIP")).toInt();
    }

    test::TempEnv env;
    test::TempDatabase zipDb;
    SettingsStore store;
    SettingsRecord settings;
    test::ScriptedPrompter prompter;
    // Every window gets the same settings, store and prompter, so saved values and shown messages
    // can be read back through store and prompter.
    WindowContext context{settings, store, prompter};
};

TEST_F(PostalWindowsTest, AddressSearchListsContainedCodesAndChoosesByEnter)
{
    TF_zip search(context, ZipDatabase{zipDb.connection, {}});
    showActive(search);
    EXPECT_EQ(search.windowTitle(), QStringLiteral("住所検索"));
    EXPECT_EQ(search.minimumWidth(), 467);
    EXPECT_EQ(search.maximumWidth(), 467);
    EXPECT_EQ(search.minimumHeight(), 250);
    // The window opens with focus on the code field, which has the input method turned off.
    EXPECT_EQ(QApplication::focusWidget(), search.E_ZIPCODE);
    EXPECT_EQ(search.statusText(0), QStringLiteral("0 件"));
    EXPECT_FALSE(search.E_ZIPCODE->testAttribute(Qt::WA_InputMethodEnabled));

    QTest::keyClick(search.E_ZIPCODE, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), search.E_TODOUHUKEN) << "Enter moves to the next condition";
    // Up moves back to the previous condition.
    QTest::keyClick(search.E_TODOUHUKEN, Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), search.E_ZIPCODE);

    // Searching with every condition empty only prompts and runs no query.
    search.B_SEARCH->click();
    EXPECT_EQ(prompter.shown, QStringList{QStringLiteral("information: 検索条件を指定してください")});

    QTest::keyClicks(search.E_ZIPCODE, QStringLiteral("060"));
    search.B_SEARCH->setFocus();
    // Return on the search button runs the search. Three matches move focus to the grid, and the
    // status bar counts them.
    QTest::keyClick(search.B_SEARCH, Qt::Key_Return);
    ASSERT_EQ(search.CDS_Q_ZIP.rowCount(), 3) << prompter.shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(search.statusText(0), QStringLiteral("3 件"));
    EXPECT_EQ(QApplication::focusWidget(), search.grid());
    QStringList codes;
    for (int row = 0; row < 3; ++row)
        codes << search.CDS_Q_ZIP.valueAt(row, search.CDS_Q_ZIP.field(QStringLiteral("ZIPCODE"))).toString();
    EXPECT_EQ(codes, (QStringList{QStringLiteral("060-0000"), QStringLiteral("060-0042"), QStringLiteral("996-0060")}));

    // Down selects the second row, and Return chooses it and closes the window.
    QTest::keyClick(search.grid(), Qt::Key_Down);
    QTest::keyClick(search.grid(), Qt::Key_Return);
    EXPECT_TRUE(search.chosen());
    EXPECT_FALSE(search.isVisible());
    EXPECT_EQ(search.chosenCode(), QStringLiteral("060-0042"));
}

TEST_F(PostalWindowsTest, OneMatchingRowIsChosenAtOnceAndNoneSaysSo)
{
    struct Case {
        QString town;
        QString chosen;   // empty: nothing matches
    };
    // Rows holding 髙 and ㈱ break nothing, and ① is not taken for ㈱.
    const Case cases[] = {{QStringLiteral("髙畠"), QStringLiteral("996-0000")},
                          {QStringLiteral("㈱"), QStringLiteral("996-0060")},
                          {QStringLiteral("①"), QStringLiteral("996-0070")},
                          {QStringLiteral("㈲"), QString()}};
    for (const Case& c : cases) {
        prompter.shown.clear();
        TF_zip search(context, ZipDatabase{zipDb.connection, {}});
        search.show();
        search.E_TYOUIKI->setText(c.town);
        search.E_TYOUIKI->setFocus();
        // Space on the button runs the search. With exactly one match that row is chosen at once
        // and the window closes; with none it stays open after saying ありません.
        QTest::keyClick(search.B_SEARCH, Qt::Key_Space);
        EXPECT_EQ(search.chosen(), !c.chosen.isEmpty()) << c.town.toStdString();
        if (c.chosen.isEmpty()) {
            EXPECT_EQ(prompter.shown, QStringList{QStringLiteral("information: ありません")});
            EXPECT_TRUE(search.isVisible());
        } else {
            EXPECT_EQ(search.chosenCode(), c.chosen);
            EXPECT_FALSE(search.isVisible());
        }
    }

    TF_zip search(context, ZipDatabase{zipDb.connection, {}});
    showActive(search);
    search.E_SIKUTYOUSON->setText(QStringLiteral("札幌"));
    // 札幌 in the city matches the three 札幌市中央区 rows.
    search.search();
    EXPECT_EQ(search.statusText(0), QStringLiteral("3 件"));
    // Clear closes the query, resets the count, empties the conditions and returns focus to the
    // code field.
    search.B_CLEAR->click();
    EXPECT_FALSE(search.CDS_Q_ZIP.isActive());
    EXPECT_EQ(search.statusText(0), QStringLiteral("0 件"));
    EXPECT_TRUE(search.E_SIKUTYOUSON->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), search.E_ZIPCODE);
}

TEST_F(PostalWindowsTest, ALostConnectionIsAttachedAgainOnceAndTheSearchRepeated)
{
    int reconnects = 0;
    Connection lost;   // not attached: every statement on it fails
    // The reconnect callback replaces the lost connection with a new attachment. The test expects
    // it to run exactly once, and the repeated search to succeed without any message.
    ZipDatabase zip{lost, [&] {
                        ++reconnects;
                        lost = zipDb.attachAgain();
                    }};
    TF_zip search(context, zip);
    search.show();
    // 996-00 matches the three 山形県 rows.
    search.E_ZIPCODE->setText(QStringLiteral("996-00"));
    search.search();
    EXPECT_EQ(reconnects, 1);
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(search.CDS_Q_ZIP.rowCount(), 3);
}

class ZipUpdateWindowTest : public PostalWindowsTest {
protected:
    ZipUpdateWindowTest()
    {
        mainWindow.resize(800, 600);
        mainWindow.show();
        // The update window is a child of mainWindow, so the test can see both of them disabled
        // during a load.
        window = new TF_zip_update(context, zipDb.connection, &mainWindow);
        window->show();
    }
    // Deleting through the QPointer does nothing if the window has already been destroyed.
    ~ZipUpdateWindowTest() override { delete window.data(); }

    QString csv(const std::vector<ZipLine>& lines, const QByteArray& extra = {})
    {
        const QString path = env.path(QStringLiteral("new.csv"));
        // The extra bytes go after the generated lines, so a broken line can be placed at the end
        // of the file.
        test::writeBytes(path, test::nationwideFile(lines) + extra);
        return path;
    }

    QWidget mainWindow;
    QPointer<TF_zip_update> window;
};

TEST_F(ZipUpdateWindowTest, TheUpdateReplacesTheDictionaryAndSaysSo)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("郵便番号辞書更新"));
    EXPECT_EQ(window->minimumSize(), QSize(417, 416));
    EXPECT_EQ(window->E_URL->text(), QStringLiteral("https://www.post.japanpost.jp/zipcode/download.html"));

    window->B_EXECUTE->click();
    EXPECT_EQ(prompter.shown, QStringList{QStringLiteral("warning: 読込むCSVファイルを指定してください。")});

    prompter.shown.clear();
    window->E_FILE->setText(env.path(QStringLiteral("none.csv")));
    window->B_EXECUTE->click();
    EXPECT_EQ(prompter.shown, QStringList{QStringLiteral("error: CSVファイルを読込むことができません。")});

    prompter.shown.clear();
    const std::vector<ZipLine> lines = test::generatedZipLines(1234);
    window->E_FILE->setText(csv(lines));
    bool disabledMeanwhile = false;
    QTimer watch;
    // The timer fires while the click is still busy with the load. It records whether both windows
    // were disabled and the progress window was shown under its title.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (window->progress())
            disabledMeanwhile = !window->isEnabled() && !mainWindow.isEnabled() && window->progress()->isVisible()
                && window->progress()->windowTitle() == QStringLiteral("データ更新中...");
    });
    watch.start(0);
    window->B_EXECUTE->click();
    EXPECT_TRUE(disabledMeanwhile);
    EXPECT_EQ(prompter.shown, QStringList{QStringLiteral("information: データ読み込みが完了しました。")});
    EXPECT_EQ(storedRows(), int(lines.size()));
    // Both windows are enabled again once the load has finished.
    EXPECT_TRUE(window->isEnabled());
    EXPECT_TRUE(mainWindow.isEnabled());
}

TEST_F(ZipUpdateWindowTest, CancelOrABadLineKeepsTheOldDictionary)
{
    const int before = storedRows();
    // 60000 lines, so the cancel press lands well before the load could end.
    const std::vector<ZipLine> lines = test::generatedZipLines(60000);
    window->E_FILE->setText(csv(lines));
    int stoppedAt = 0;
    QTimer press;
    QObject::connect(&press, &QTimer::timeout, [&] {
        TF_progress* progress = window->progress();
        // Presses cancel once, as soon as progress reaches 1000. The stoppedAt check keeps it from
        // pressing again.
        if (progress && !stoppedAt && progress->position() >= 1000) {
            stoppedAt = progress->position();
            QTest::mouseClick(progress->cancelButton(), Qt::LeftButton);
        }
    });
    press.start(0);
    window->B_EXECUTE->click();
    press.stop();
    EXPECT_GT(stoppedAt, 0);
    EXPECT_TRUE(prompter.shown.isEmpty()) << "a cancelled update says nothing";
    EXPECT_EQ(storedRows(), before);

    window->E_FILE->setText(csv(test::generatedZipLines(300), "01101,\"060  \",\"0600000\"\r\n"));
    window->B_EXECUTE->click();
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_TRUE(prompter.shown.first().startsWith(QStringLiteral("error: エラーが発生しました。\n301行目")));
    EXPECT_EQ(storedRows(), before);
    EXPECT_TRUE(mainWindow.isEnabled());
}

TEST_F(ZipUpdateWindowTest, TheAddressIsSavedAndOpenedInTheBrowserOnlyAsAWebPage)
{
    QList<QUrl> opened;
    // openUrl replaces the browser call and collects each address the window would open.
    window->openUrl = [&](const QUrl& url) {
        opened << url;
        return true;
    };
    window->E_URL->setText(QStringLiteral("https://example.jp/zip.html"));
    window->B_URL_SAVE->click();
    EXPECT_EQ(prompter.shown, QStringList{QStringLiteral("information: URLを保存しました。")});
    EXPECT_EQ(store.ZIPURL(), QStringLiteral("https://example.jp/zip.html"));
    window->B_OPEN_PAGE->click();
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.jp/zip.html"))});

    prompter.shown.clear();
    // A file address is not a web page, so nothing is opened and a warning is shown instead.
    window->E_URL->setText(QStringLiteral("file:///usr/bin/xterm"));
    window->B_OPEN_PAGE->click();
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(prompter.shown, QStringList{QStringLiteral("warning: ダウンロードページのURLが正しくありません。")});
}

}  // namespace
}  // namespace molvik
