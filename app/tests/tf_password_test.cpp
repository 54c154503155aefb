/*
 * Checks the start-password dialog that the main window raises on its first activation. Each test
 * writes a start password into a fresh database with a throw-away Session, then start() opens a
 * new Session and main window on the same files. A ModalAnswerer plays its steps, in order, on
 * each TF_password dialog that appears, and settle() waits until the program is either unlocked or
 * out of steps. The tests then read the recorded prompts, which of the ten actions are enabled,
 * the stored "VISIBLE" preference and the stored password.
 */
#include "app/session.h"
#include "masters/start_password.h"
#include "kit/ui/tests/modal_answerer.h"
#include "app/tests/switched_actions.h"
#include "app/ui/tf_main.h"
#include "app/ui/tf_password.h"
#include "kit/ui/tests/answering_prompter.h"
#include "testsupport/temp_env.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace molvik {
namespace {

using test::Shown;
using test::enabledOfTheTen;
using test::kTenActions;
using Answerer = test::ModalAnswerer<TF_password>;

// The one prompt a wrong entry records. The tests that type a wrong password once expect exactly
// this entry in the prompter's list.
const Shown kWrong{QStringLiteral("error"), QStringLiteral("パスワードが違います！")};
// The estimate register opens once the program is unlocked.
bool registerOpen(const TF_main& window)
{
    // The register counts only as an MDI child whose widget carries the object name "F_mitsumori".
    // Children without a widget are passed over.
    for (const QMdiSubWindow* child : window.mdiArea()->subWindowList()) {
        if (child->widget() && child->widget()->objectName() == QStringLiteral("F_mitsumori"))
            return true;
    }
    return false;
}

// The checkbox is set before OK is clicked, so the dialog reads its state when it accepts. The
// second test expects the "VISIBLE" preference to be "True" after an accepted entry made with
// `visible` set.
Answerer::Step enter(const QString& text, bool visible = false)
{
    return [text, visible](TF_password& dialog) {
        dialog.findChild<QLineEdit*>(QStringLiteral("E_password"))->setText(text);
        dialog.findChild<QCheckBox*>(QStringLiteral("CB_VISIBLE"))->setChecked(visible);
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("BB_OK")), Qt::LeftButton);
    };
}

// A step that closes the dialog through its cancel button without typing anything.
void cancel(TF_password& dialog)
{
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("BB_CANCEL")), Qt::LeftButton);
}

class StartPasswordWindowTest : public ::testing::Test {
protected:
    // A database of an older installation whose own-company row holds a
    // plain start password (or none).
    void prepareDatabase(const QString& plainPassword)
    {
        // Prompts raised while preparing go to `quiet`, so the fixture's `prompter` holds only
        // what the test run itself shows.
        test::AnsweringPrompter quiet;
        Session preparing(env.path("program"));
        preparing.readSettings(quiet);
        preparing.openDatabases(quiet);
        // Inside this void helper, a failed ASSERT returns from prepareDatabase only. The test
        // then goes on with an unprepared database.
        ASSERT_FALSE(preparing.dbUnavailable());
        // An empty argument leaves L_PASSWORD as the fresh database has it. That is the case with
        // no start password.
        if (!plainPassword.isEmpty())
            executeInOwnTransaction(preparing.DM_db_m.SQLC_DB, QStringLiteral("UPDATE T_KAISYA SET L_PASSWORD = ?"),
                                    {plainPassword});
        // The databases are closed again, so the Session made in start() opens the files itself.
        preparing.closeDatabases(quiet);
    }

    // The Session is built here, after prepareDatabase, so it reads the prepared row. It lives in
    // the fixture, and the window returned to the test is destroyed before the fixture, so the
    // session the window refers to outlives it.
    std::unique_ptr<TF_main> start()
    {
        session = std::make_unique<Session>(env.path("program"));
        auto window = std::make_unique<TF_main>(*session, prompter, QStringList());
        // Showing and activating the window starts the first activation, which is where the
        // password dialog appears.
        window->show();
        window->activateWindow();
        return window;
    }

    // Runs the first activation until the main window has settled.
    void settle(const TF_main& window, const Answerer& answerer, bool unlocked)
    {
        // An unlocked program is recognised by the register window. A locked one never opens it,
        // so that case waits until the answerer has run all its steps. Either wait gives up after
        // 10 s and fails the expectation.
        if (unlocked)
            EXPECT_TRUE(QTest::qWaitFor([&] { return registerOpen(window); }, 10000));
        else
            EXPECT_TRUE(QTest::qWaitFor([&] { return answerer.done(); }, 10000));
        QTest::qWait(500);   // the first activation's remaining steps
    }

    // An invalid QVariant means the dialog never wrote the preference.
    QVariant visiblePreference() const { return session->store().windowValue("F_password", "VISIBLE"); }

    test::TempEnv env;
    test::AnsweringPrompter prompter;
    std::unique_ptr<Session> session;
};

TEST_F(StartPasswordWindowTest, WithoutAStartPasswordNoDialogIsShown)
{
    prepareDatabase(QString());
    // A cancel step is queued so that a dialog appearing by mistake would be closed rather than
    // block. stepsRun() of 0 shows that no dialog appeared.
    Answerer answerer({cancel});
    auto window = start();
    settle(*window, answerer, true);
    EXPECT_EQ(answerer.stepsRun(), 0u);
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_EQ(enabledOfTheTen(*window).size(), std::size(kTenActions));
}

TEST_F(StartPasswordWindowTest, AnOlderPlainPasswordIsAskedUntilRightThenStoredHashed)
{
    prepareDatabase(QStringLiteral("abc123"));
    // "abc" is wrong and produces one kWrong prompt. The next dialog takes "abc123" with the
    // visibility box checked, which unlocks the program.
    Answerer answerer({enter(QStringLiteral("abc")), enter(QStringLiteral("abc123"), true)});
    auto window = start();
    settle(*window, answerer, true);

    EXPECT_EQ(prompter.shown, std::vector<Shown>{kWrong});
    EXPECT_EQ(enabledOfTheTen(*window).size(), std::size(kTenActions));
    EXPECT_EQ(visiblePreference().toString(), QStringLiteral("True"));
    StartPassword password = session->startPassword();
    {
        Transaction transaction(session->DM_db_m.SQLC_DB);
        // After unlocking, the plain text in T_KAISYA has been replaced by a value that starts
        // with StartPassword::kHashPrefix.
        EXPECT_TRUE(queryValue(transaction, QStringLiteral("SELECT L_PASSWORD FROM T_KAISYA"))
                        .toString()
                        .startsWith(StartPassword::kHashPrefix));
    }

    // The next time the dialog shows the typed characters from the start,
    // and the same entry is right against the stored hash.
    TF_password again(*session, password, prompter, window.get());
    // A new dialog built against the same session starts with Normal echo, because the stored
    // "VISIBLE" preference is now "True".
    auto* entry = again.findChild<QLineEdit*>(QStringLiteral("E_password"));
    EXPECT_EQ(entry->echoMode(), QLineEdit::Normal);
    // The password object taken after the upgrade still accepts the same typed text against the
    // hashed value.
    EXPECT_TRUE(password.check(QStringLiteral("abc123")));
}

TEST_F(StartPasswordWindowTest, CancelLeavesTheProgramLocked)
{
    prepareDatabase(QStringLiteral("abc123"));
    // One wrong entry, then cancel. Exactly one kWrong prompt is shown and no "VISIBLE" preference
    // is written, because nothing was accepted.
    Answerer answerer({enter(QStringLiteral("nope")), cancel});
    auto window = start();
    settle(*window, answerer, false);

    EXPECT_TRUE(enabledOfTheTen(*window).empty());
    EXPECT_EQ(prompter.shown, std::vector<Shown>{kWrong});
    EXPECT_FALSE(visiblePreference().isValid());
    // While none of the ten actions is enabled, A_MANUAL and A_CLOSE stay enabled.
    EXPECT_TRUE(window->action(QStringLiteral("A_MANUAL"))->isEnabled());
    EXPECT_TRUE(window->action(QStringLiteral("A_CLOSE"))->isEnabled());
}

}  // namespace
}  // namespace molvik
