#include "kit/ui/tf_progress.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace molvik {
namespace {

// A long operation as the import runs it: its window disabled, the dialog
// advanced after every row, the user pressing 中止 on the third.
TEST(TF_progressTest, StopPressedDuringTheWorkIsReportedAndShowingAgainStartsAfresh)
{
    QWidget mainWindow;
    mainWindow.resize(640, 480);
    mainWindow.show();
    mainWindow.setEnabled(false);

    TF_progress progress(&mainWindow);
    EXPECT_EQ(progress.windowTitle(), QStringLiteral("集計中..."));
    progress.setMaximum(10);
    progress.show();
    EXPECT_TRUE(progress.isModal());
    EXPECT_EQ(progress.focusWidget(), progress.cancelButton());
    EXPECT_TRUE(progress.cancelButton()->isDefault());

    QTest::keyClick(&progress, Qt::Key_Escape);
    EXPECT_TRUE(progress.isVisible()) << "Esc does not stop the work";

    int rows = 0;
    while (rows < 10) {
        ++rows;
        if (rows == 3)   // the click arrives while the row's events are processed
            QTimer::singleShot(0, progress.cancelButton(),
                               [&] { QTest::mouseClick(progress.cancelButton(), Qt::LeftButton); });
        if (!progress.advance())
            break;
    }
    EXPECT_EQ(rows, 3);
    EXPECT_TRUE(progress.cancelled());
    EXPECT_EQ(progress.position(), 3);
    progress.close();
    EXPECT_FALSE(progress.isVisible());

    progress.show();
    EXPECT_FALSE(progress.cancelled());
    EXPECT_EQ(progress.position(), 0);
    EXPECT_TRUE(progress.advance());
    progress.close();
}

// A load of many quick lines: the window's events are processed only now
// and then, yet 中止 is seen at the next line after it was pressed.
TEST(TF_progressTest, ThrottledAdvancesProcessEventsRarelyAndStillStop)
{
    QWidget mainWindow;
    TF_progress progress(&mainWindow);
    progress.setMaximum(200000);
    progress.show();

    int eventRounds = 0;
    QTimer everyRound;
    QObject::connect(&everyRound, &QTimer::timeout, [&] { ++eventRounds; });
    everyRound.start(0);
    for (int line = 0; line < 100000; ++line)
        ASSERT_TRUE(progress.advanceThrottled());
    EXPECT_EQ(progress.position(), 100000);
    EXPECT_LT(eventRounds, 1000) << "events were processed for nearly every line";
    everyRound.stop();

    QTimer::singleShot(0, progress.cancelButton(), [&] { QTest::mouseClick(progress.cancelButton(), Qt::LeftButton); });
    QTest::qWait(60);
    int more = 0;
    while (progress.advanceThrottled())
        ++more;
    EXPECT_EQ(more, 0);
    progress.close();
}

}  // namespace
}  // namespace molvik
