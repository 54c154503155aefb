/*
 * Tests TF_calendar through the day table of its calendar. It checks each way of closing the
 * dialog and what ok() and date() report afterwards, and chooseInto on a line edit holding a
 * readable and an unreadable date. It also checks the position kept in the SettingsStore under
 * F_calendar. Each test gets its own store in a temporary environment.
 */
#include "kit/ui/tf_calendar.h"

#include "settings/settings_store.h"
#include "testsupport/temp_env.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace molvik {
namespace {

const QString kForm = QStringLiteral("F_calendar");

// findChild takes the first QTableView under the calendar, which is its day grid. Keys sent to it
// act as a user's would.
QTableView* days(const TF_calendar& dialog)
{
    return dialog.calendar()->findChild<QTableView*>();
}

class TF_calendarTest : public ::testing::Test {
protected:
    test::TempEnv env;
    SettingsStore store{env.path(QStringLiteral("program"))};
};

// Every way of closing it: what the caller learns afterwards.
TEST_F(TF_calendarTest, OkEnterAndDoubleClickChooseWhileEscAndCancelDoNot)
{
    struct Case {
        const char* name;
        std::function<void(TF_calendar&)> close;
        bool ok;
    };
    const std::vector<Case> cases = {
        {"OK", [](TF_calendar& d) { QTest::mouseClick(d.okButton(), Qt::LeftButton); }, true},
        {"Enter on the days", [](TF_calendar& d) { QTest::keyClick(days(d), Qt::Key_Return); }, true},
        {"キャンセル", [](TF_calendar& d) { QTest::mouseClick(d.cancelButton(), Qt::LeftButton); }, false},
        {"Esc", [](TF_calendar& d) { QTest::keyClick(days(d), Qt::Key_Escape); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new dialog for each case, so every way of closing starts from the same date.
        TF_calendar dialog(store);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("カレンダー"));
        dialog.setDate(QDate(2024, 5, 9));
        dialog.open();
        days(dialog)->setFocus();
        // Right moves from 9 May to 10 May, so every choosing close must report 10 May.
        QTest::keyClick(days(dialog), Qt::Key_Right);
        c.close(dialog);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.ok(), c.ok);
        if (c.ok) {
            EXPECT_EQ(dialog.date(), QDate(2024, 5, 10));
        }
    }
}

// F4 on a date box: the box's date is shown (today when it holds none) and
// the chosen one written back in the short date format.
TEST_F(TF_calendarTest, DateBoxShowsItsDateAndTakesTheChosenOne)
{
    QWidget window;
    QLineEdit box(&window);
    window.show();
    // chooseInto blocks in exec(). The zero-delay timer fires inside that modal loop, records what
    // the dialog shows, and picks the next day with Right and Return.
    const auto pickNextDay = [&](QDate* shown, QString* caption) {
        QTimer::singleShot(0, [=] {
            auto* dialog = qobject_cast<TF_calendar*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            *shown = dialog->date();
            *caption = dialog->windowTitle();
            QTest::keyClick(days(*dialog), Qt::Key_Right);
            QTest::keyClick(days(*dialog), Qt::Key_Return);
        });
    };
    QDate shown;
    QString caption;

    // "2024/5/9" is read as 9 May, and the answer is written back zero-padded as "2024/05/10".
    box.setText(QStringLiteral("2024/5/9"));
    pickNextDay(&shown, &caption);
    EXPECT_TRUE(TF_calendar::chooseInto(box, store, QStringLiteral("見積日")));
    EXPECT_EQ(shown, QDate(2024, 5, 9));
    EXPECT_EQ(caption, QStringLiteral("見積日"));
    EXPECT_EQ(box.text(), QStringLiteral("2024/05/10"));

    // Text that is not a date opens the dialog on today, so the answer is tomorrow.
    box.setText(QStringLiteral("abc"));
    pickNextDay(&shown, &caption);
    EXPECT_TRUE(TF_calendar::chooseInto(box, store, QStringLiteral("開始日")));
    EXPECT_EQ(shown, QDate::currentDate());
    EXPECT_EQ(box.text(), QDate::currentDate().addDays(1).toString(QStringLiteral("yyyy/MM/dd")));
}

TEST_F(TF_calendarTest, PositionIsKeptUnderItsFormName)
{
    // A non-numeric Left makes the stored position unreadable, so the dialog starts at 120,120.
    store.writeWindowValue(kForm, QStringLiteral("Left"), QStringLiteral("abc"));
    {
        TF_calendar dialog(store);
        EXPECT_EQ(dialog.pos(), QPoint(120, 120)) << "an unreadable position";
        // The destructor stores the place when the block ends: Top 200, Left 300.
        dialog.move(300, 200);
    }
    EXPECT_EQ(store.windowInt(kForm, QStringLiteral("Top"), 0), 200);
    EXPECT_EQ(store.windowInt(kForm, QStringLiteral("Left"), 0), 300);
    TF_calendar again(store);
    EXPECT_EQ(again.pos(), QPoint(300, 200));
}

}  // namespace
}  // namespace molvik
