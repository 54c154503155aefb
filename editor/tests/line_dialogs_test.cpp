/*
 * Checks the editor's line dialogs on their own, each built directly from a `WindowContext` made
 * of the fixture's settings, store and prompter, without opening an editor. The cases cover
 * rounding results, the transfer choice being remembered across dialogs, the expense dialog's
 * checks and input limits, Enter as OK, and arrow-key movement with focus colouring. Settings the
 * dialogs read are changed before each dialog is constructed.
 */
#include "editor/line_dialogs.h"
#include "editor/tests/editor_fixture.h"
#include "kit/ui/windows_color.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTest>
#include <QLineEdit>
#include <QRadioButton>

namespace molvik::test {
namespace {

class LineDialogsTest : public EditorTest {
protected:
    const WindowContext context{settings, store, prompter};
};

TEST_F(LineDialogsTest, RoundingDialogRoundsTheValueToTheChosenUnit)
{
    struct Case {
        const char* value;
        int unit;
        const char* mode;
        const char* expected;
    };
    // The table shows what the unit indexes mean: 1234.5 truncated at index 3 gives 1200, index 0
    // leaves 1234.5 as it is, index 1 with half-up rounding gives 1235, and 1201 rounded up at
    // index 3 gives 1300.
    const Case cases[] = {
        {"1234.5", 3, "切捨て", "1200"},
        {"1234.5", 0, "切捨て", "1234.5"},
        {"1234.5", 1, "四捨五入", "1235"},
        {"1201", 3, "切上げ", "1300"},
    };
    for (const Case& c : cases) {
        TF_marume dialog(context, RoundingMode::HalfAwayFromZero);
        dialog.setValue(*Money::parse(QString::fromUtf8(c.value)));
        dialog.setUnitIndex(c.unit);
        // The mode chosen in the combo is what decides the result, whatever mode the constructor
        // was given.
        dialog.CB_TAX_KUBUN->setCurrentText(QString::fromUtf8(c.mode));
        EXPECT_EQ(dialog.result().toString(), QString::fromUtf8(c.expected)) << c.value << " " << c.mode;
    }
}

TEST_F(LineDialogsTest, TransferDialogStartsOnAmountAndRemembersTheChoice)
{
    {
        // `first` is destroyed at the end of this block, so `second` can only see the choice
        // `first` left behind.
        TF_tenki first(context);
        EXPECT_TRUE(first.RB_KINGAKU->isChecked());
        EXPECT_FALSE(first.CB_HIDE->isChecked());
        first.RB_TANKA->setChecked(true);
    }
    TF_tenki second(context);
    EXPECT_EQ(second.tenkiKubun(), QStringLiteral("単価"));
}

TEST_F(LineDialogsTest, ExpenseDialogNeedsANameAndARateButNoQuantity)
{
    TF_mitsumori_keihi dialog(TF_mitsumori_keihi::Mode::Insert, context, nullptr);
    // `check` returns the message for the first field that fails, in the order name, rate, cost
    // rate; an empty string means the input is valid.
    EXPECT_EQ(dialog.check(), QStringLiteral("項目名を入力してください。"));
    dialog.E_KOMOKU_NAME->setText(QStringLiteral("諸経費"));
    EXPECT_EQ(dialog.check(), QStringLiteral("諸経費率を設定してください。"));
    dialog.E_KEIHI_RITSU->setText(QStringLiteral("5"));
    EXPECT_EQ(dialog.check(), QStringLiteral("原価率を設定してください。"));
    dialog.E_KEIHI_RIEKI_RITSU->setText(QStringLiteral("80"));
    EXPECT_EQ(dialog.check(), QString());
    // An empty quantity is accepted, but text that is not a number is rejected.
    dialog.E_SU->setText(QStringLiteral("x"));
    EXPECT_EQ(dialog.check(), QStringLiteral("数量が不正です。"));

    // Typing stops at ten Shift-JIS bytes and turns letters to upper case.
    dialog.E_TANI->clear();
    // Twelve letters are typed; only ten are kept, all in upper case.
    QTest::keyClicks(dialog.E_TANI, QStringLiteral("abcdefghijkl"));
    EXPECT_EQ(dialog.E_TANI->text(), QStringLiteral("ABCDEFGHIJ"));
}

TEST_F(LineDialogsTest, RoundingTransferAndTreeDialogsTakeEnterAsOk)
{
    TF_marume rounding(context, RoundingMode::HalfAwayFromZero);
    TF_tenki transfer(context);
    TF_mitsumori_tree_komoku tree(context, TreeTextFlags{});
    // Each dialog is shown in turn, and Enter on whichever widget has focus must close it as
    // accepted.
    for (QDialog* dialog : std::initializer_list<QDialog*>{&rounding, &transfer, &tree}) {
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_FALSE(dialog->isVisible()) << dialog->windowTitle().toStdString();
        EXPECT_EQ(dialog->result(), QDialog::Accepted) << dialog->windowTitle().toStdString();
    }
}

TEST_F(LineDialogsTest, RoundingDialogMovesBetweenItsFieldsWithTheArrowsAndPaintsTheFocusedOne)
{
    TF_marume dialog(context, RoundingMode::HalfAwayFromZero);
    dialog.setValue(*Money::parse(QStringLiteral("1234.5")));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.CB_UNIT->setFocus();
    // Down moves the focus to the next field instead of changing the unit, so the unit index stays
    // 0.
    QTest::keyClick(dialog.CB_UNIT, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), dialog.CB_TAX_KUBUN);
    EXPECT_EQ(dialog.CB_UNIT->currentIndex(), 0);
    // The focused field's button colour is `EnterColor` converted by `fromWindowsColor`.
    EXPECT_EQ(dialog.CB_TAX_KUBUN->palette().color(QPalette::Button), fromWindowsColor(settings.EnterColor));
    QTest::keyClick(dialog.CB_TAX_KUBUN, Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), dialog.CB_UNIT);
    // Up moves the focus back without changing the mode combo's index.
    EXPECT_EQ(dialog.CB_TAX_KUBUN->currentIndex(), 1);
}

TEST_F(LineDialogsTest, ExpenseDialogStartsInNoAndShowsHintsOnlyWhenAsked)
{
    for (const char* showHint : {"True", "False"}) {
        settings.ShowHint = QLatin1String(showHint);
        TF_mitsumori_keihi dialog(TF_mitsumori_keihi::Mode::Insert, context, nullptr);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        EXPECT_EQ(QApplication::focusWidget(), dialog.E_NO);
        // The rate field has a tooltip only when ShowHint is not "False".
        EXPECT_EQ(dialog.E_KEIHI_RITSU->toolTip().isEmpty(), settings.ShowHint == QLatin1String("False"));
        // Enter goes on to the next box.
        QTest::keyClick(dialog.E_NO, Qt::Key_Return);
        // Enter in E_NO moves the focus to the next field instead of accepting the dialog.
        EXPECT_EQ(QApplication::focusWidget(), dialog.E_KOMOKU_NAME);
    }
}

}  // namespace
}  // namespace molvik::test
