/*
 * Checks the single-estimate start: a first session writes a sample estimate and finds the id of
 * one of its top-level lines, then is closed. TF_main is started with that estimate id and line
 * id, and a 50 ms timer waits for the modal editor, records its focused line and whether the cover
 * page is hidden, and closes it. The program must end on that close, within 10 seconds, with no
 * question asked.
 */
#include "app/session.h"
#include "app/ui/tf_main.h"
#include "kit/ui/tests/scripted_prompter.h"
#include "editor/tf_mitsumori_sub.h"
#include "estimate/model/sample_estimate.h"
#include "testsupport/temp_env.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

namespace molvik {
namespace {

// Started with an estimate id and a line id, the program shows only the
// editor, on that line, and ends when it closes.
TEST(SingleEstimateMode, OpensTheGivenLineAndEndsTheProgramOnClose)
{
    test::TempEnv env;
    test::ScriptedPrompter prompter;
    const QString program = env.path(QStringLiteral("program"));
    QString id;
    QString line;
    {
        // The setup session is closed before the window opens, so the window works through a
        // session of its own.
        Session setup(program);
        setup.readSettings(prompter);
        setup.openDatabases(prompter);
        ASSERT_FALSE(setup.dbUnavailable()) << prompter.shown.join(QLatin1Char('\n')).toStdString();
        Connection& connection = setup.DM_db_m.SQLC_DB;
        id = writeSampleEstimate(connection, {{3, 1}, {2, 0}}, false, 3);
        Transaction transaction(connection);
        // The highest M_SUB_ID at NODE_LEVEL 1 of the new estimate gives the line the editor must
        // open on.
        line = queryValue(transaction,
                          QStringLiteral("SELECT MAX(M_SUB_ID) FROM T_MITSUMORI_SUB WHERE M_ID = ? AND NODE_LEVEL = 1"),
                          {id})
                   .toString();
        transaction.commit();
        setup.closeDatabases(prompter);
    }
    SettingsStore(program).writeWindowValue(TF_mitsumori_sub::kForm, QStringLiteral("AUTO_SAVE_INI"),
                                            QStringLiteral("True"));

    Session session(program);
    TF_main window(session, prompter, {id, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("800"),
                                       QStringLiteral("600"), line});
    QSignalSpy ended(&window, &TF_main::applicationEnded);
    QString shownLine;
    bool onBreakdown = false;
    QTimer player;
    // The editor runs modally, so the test can act on it only from a timer; ticks before it is
    // shown or visible are skipped.
    QObject::connect(&player, &QTimer::timeout, [&] {
        auto* editor = qobject_cast<TF_mitsumori_sub*>(QApplication::activeModalWidget());
        if (!editor || !editor->isVisible())
            return;
        shownLine = editor->focusedLineId();
        // The editor must open on the line's breakdown, so the cover page must be hidden.
        onBreakdown = !editor->coverShown();
        editor->close();
    });
    player.start(50);
    window.show();
    window.activateWindow();
    EXPECT_TRUE(ended.wait(10000));
    EXPECT_EQ(shownLine, line);
    EXPECT_TRUE(onBreakdown);
    EXPECT_TRUE(prompter.questions().isEmpty()) << prompter.shown.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace molvik
