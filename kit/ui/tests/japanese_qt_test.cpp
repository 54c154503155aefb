/*
 * Checks that useJapaneseQt turns Qt's built-in texts and the default locale Japanese. It looks at
 * message box buttons, the save label of Qt's own file dialog, and the calendar's first weekday
 * and day names. The translator is removed and the earlier default locale restored at the end, so
 * later tests in the same process run as before.
 */
#include "kit/ui/japanese_qt.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QFileDialog>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

namespace molvik {
namespace {

// Qt's own buttons, dialogs and calendar speak Japanese and weeks start on
// Sunday, although the tests run with whatever language the machine has.
TEST(JapaneseQt, StandardButtonsFileDialogsAndTheCalendarAreJapanese)
{
    // The default locale before the switch, put back at the end.
    const QLocale before;
    QTranslator* translator = useJapaneseQt(*QCoreApplication::instance());
    // A null translator means Qt's Japanese translation file was not found.
    ASSERT_NE(translator, nullptr) << "qtbase_ja.qm (qt6-translations-l10n) is not installed";

    QMessageBox box(QMessageBox::Question, QStringLiteral("Tarvek"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_TRUE(box.button(QMessageBox::Yes)->text().startsWith(QStringLiteral("はい")))
        << box.button(QMessageBox::Yes)->text().toStdString();
    EXPECT_TRUE(box.button(QMessageBox::No)->text().startsWith(QStringLiteral("いいえ")))
        << box.button(QMessageBox::No)->text().toStdString();
    EXPECT_TRUE(box.button(QMessageBox::Cancel)->text().startsWith(QStringLiteral("キャンセル")))
        << box.button(QMessageBox::Cancel)->text().toStdString();

    QFileDialog dialog;
    // Qt's own dialog is forced, so the label comes from Qt's translations and not from the
    // platform's dialog.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    const QString save = dialog.labelText(QFileDialog::Accept);
    EXPECT_FALSE(save.contains(QStringLiteral("Save"))) << save.toStdString();

    QCalendarWidget calendar;
    EXPECT_EQ(calendar.firstDayOfWeek(), Qt::Sunday);
    // In QLocale's numbering, day 7 is Sunday.
    EXPECT_EQ(calendar.locale().dayName(7, QLocale::ShortFormat), QStringLiteral("日"));

    QCoreApplication::removeTranslator(translator);
    delete translator;
    QLocale::setDefault(before);
}

}  // namespace
}  // namespace molvik
