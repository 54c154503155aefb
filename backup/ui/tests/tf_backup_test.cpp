/*
 * Drives TF_backup and TF_restore the way a user would. The fixture provides a temporary
 * environment, a settings store, a backup folder, a recording prompter and a main database. Its
 * WaitPanel records each line it shows in waitLines and tracks visibility in waitShown. choose()
 * sets up an answer for the next file chooser before the button is clicked with QTest. The tests
 * then check the messages, the wait lines, the written file and the table snapshots, including
 * that the wait panel is hidden before the closing message appears.
 */
#include "backup/database_backup.h"
#include "backup/tests/backup_fixture.h"
#include "backup/ui/tf_backup.h"
#include "backup/ui/tf_restore.h"
#include "kit/ui/tests/answering_prompter.h"
#include "kit/ui/tests/modal_answerer.h"
#include "settings/settings_store.h"
#include "testsupport/temp_env.h"

#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace molvik {
namespace {

using test::Shown;

// Both dialogs over a main database, with the backup folder of the settings,
// a recording prompter and a wait panel that remembers what it showed.
class BackupDialogTest : public testing::Test {
protected:
    test::TempEnv env;
    SettingsStore store{env.path(QStringLiteral("program"))};
    SettingsRecord settings;
    test::AnsweringPrompter prompter;
    test::MainDatabase db;
    QStringList waitLines;
    bool waitShown = false;

    BackupDialogTest()
    {
        settings.BACKUPPath = env.path(QStringLiteral("backup"));
        // The folder is created so the chooser opens on a directory that exists.
        QDir().mkpath(settings.BACKUPPath);
    }

    WindowContext context() { return {settings, store, prompter}; }
    WaitPanel wait()
    {
        // Both lambdas capture `this`, so a panel must not outlive the fixture.
        return {[this](const QString& line) {
                    waitLines << line;
                    waitShown = true;
                },
                [this] { waitShown = false; }};
    }

    // Answers the file chooser with `name` in the backup folder and
    // remembers what it offered.
    test::ModalAnswerer<QFileDialog> choose(const QString& name, QString* offered = nullptr,
                                             QString* folder = nullptr)
    {
        return test::ModalAnswerer<QFileDialog>({[=, this](QFileDialog& dialog) {
            if (offered)
                *offered = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
            if (folder)
                *folder = dialog.directory().absolutePath();
            // Typed, as a user does: selectFile() alone selects nothing while
            // the dialog's folder is still being read in the background.
            dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QDir(settings.BACKUPPath).filePath(name));
            static_cast<QDialog&>(dialog).accept();
        }});
    }

    // Collects every label's text, so the tests can check that a line is present without depending
    // on layout order.
    static QStringList texts(QWidget& dialog)
    {
        QStringList found;
        for (QLabel* label : dialog.findChildren<QLabel*>())
            found << label->text();
        return found;
    }
};

TEST_F(BackupDialogTest, BackupOnRequestWritesTheChosenFileBehindTheWaitPanel)
{
    // "1.12.13" is the version that appears in the suggested file name.
    TF_backup dialog(context(), db.params(), QStringLiteral("1.12.13"), wait(), nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("データのバックアップ"));
    EXPECT_TRUE(texts(dialog).contains(QStringLiteral("すべてのデータを別のファイルとして保存します。")));
    ASSERT_TRUE(dialog.B_BACKUP->isEnabled());
    dialog.show();

    QString offered, folder;
    auto answerer = choose(QStringLiteral("mine.GBK"), &offered, &folder);
    QTest::mouseClick(dialog.B_BACKUP, Qt::LeftButton);

    EXPECT_TRUE(answerer.done());
    // The suggested name is "MOLVIK_", the version, "_", today's date as yyyyMMdd, then ".GBK".
    EXPECT_EQ(offered, QStringLiteral("MOLVIK_1.12.13_%1.GBK").arg(QDate::currentDate().toString("yyyyMMdd")));
    EXPECT_EQ(folder, settings.BACKUPPath);
    EXPECT_EQ(waitLines, QStringList{QStringLiteral("データベースバックアップ中．．．")});
    EXPECT_FALSE(waitShown);
    EXPECT_EQ(prompter.shown, (std::vector<Shown>{{"information", "データベースのバックアップが完了しました。"}}));
    EXPECT_GT(QFileInfo(QDir(settings.BACKUPPath).filePath(QStringLiteral("mine.GBK"))).size(), 0);
    // The dialog closed itself through accept() after the backup.
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(BackupDialogTest, SecondClientAttachedRefusesTheRestore)
{
    // The second client attaches before the dialog is created, so the constructor's check sees it.
    Connection other = Connection::attach(db.params());
    TF_restore dialog(context(), db.connection, db.params(), wait(), nullptr);
    // The main connection is closed even though the restore is then refused.
    EXPECT_FALSE(db.connection.isOpen());
    EXPECT_EQ(prompter.shown,
              (std::vector<Shown>{{"warning", "他にデータベース接続者がいるのでリストアできません。"}}));
    EXPECT_FALSE(dialog.B_RESTORE->isEnabled());
    EXPECT_FALSE(dialog.ready());
}

TEST_F(BackupDialogTest, RestoreReplacesTheDatabaseAndHandsOverBeforeItsMessage)
{
    const QStringList atBackup = test::snapshot(db.connection);
    backupDatabase(Gbak(test::gbakPath()), db.params(), QDir(settings.BACKUPPath).filePath("taken.GBK"));
    executeInOwnTransaction(db.connection, QStringLiteral("DELETE FROM T_MITSUMORI_SUB"));

    TF_restore dialog(context(), db.connection, db.params(), wait(), nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("データの復元"));
    EXPECT_TRUE(texts(dialog).contains(QStringLiteral("※この処理を実行すると、現在のデータは消去されます。")));
    ASSERT_TRUE(dialog.B_RESTORE->isEnabled());
    // 99 is a sentinel: if it survives, afterRestore never ran.
    size_t shownBeforeHandOver = 99;
    // Records how many messages had been shown when the hand-over runs, and checks that the wait
    // panel is already hidden by then.
    dialog.afterRestore = [&] {
        shownBeforeHandOver = prompter.shown.size();
        EXPECT_FALSE(waitShown);
    };
    dialog.show();
    auto answerer = choose(QStringLiteral("taken.GBK"));
    QTest::mouseClick(dialog.B_RESTORE, Qt::LeftButton);

    EXPECT_TRUE(answerer.done());
    EXPECT_TRUE(dialog.restored());
    // A count of zero shows that afterRestore ran before the success message.
    EXPECT_EQ(shownBeforeHandOver, 0u);
    EXPECT_EQ(waitLines, QStringList{QStringLiteral("データベース復元中．．．")});
    EXPECT_EQ(prompter.shown, (std::vector<Shown>{{"information", "データベースを復元しました。\nアプリケーションを再起動してください。"}}));
    Connection restored = Connection::attach(db.params());
    EXPECT_EQ(test::snapshot(restored), atBackup);
}

// The file holds plain text and not a backup, so gbak fails on it.
TEST_F(BackupDialogTest, FailedRestoreSaysSoAndKeepsTheData)
{
    const QString bad = QDir(settings.BACKUPPath).filePath(QStringLiteral("bad.GBK"));
    QFile file(bad);
    file.open(QIODevice::WriteOnly);
    file.write("not a backup");
    file.close();
    const QStringList before = test::snapshot(db.connection);

    TF_restore dialog(context(), db.connection, db.params(), wait(), nullptr);
    bool handedOver = false;
    dialog.afterRestore = [&] { handedOver = true; };
    dialog.show();
    auto answerer = choose(QStringLiteral("bad.GBK"));
    QTest::mouseClick(dialog.B_RESTORE, Qt::LeftButton);

    EXPECT_FALSE(dialog.restored());
    EXPECT_FALSE(handedOver);
    EXPECT_FALSE(waitShown);
    // Exactly one message, an error, and no success message after it.
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].kind, QStringLiteral("error"));
    EXPECT_TRUE(prompter.shown[0].text.startsWith(QStringLiteral("データベースの復元に失敗しました。"))) << prompter.shown[0];
    Connection again = Connection::attach(db.params());
    EXPECT_EQ(test::snapshot(again), before);
}

}  // namespace
}  // namespace molvik
