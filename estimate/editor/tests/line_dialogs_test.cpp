/*
 * Tests three line dialogs: the rounding dialog against a table of values, units and modes, the
 * transfer dialog's default and remembered choice, and the order in which the expense dialog's
 * check() reports missing or invalid input.
 */
#include "estimate/editor/line_dialogs.h"
#include "estimate/editor/tests/editor_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTest>
#include <QLineEdit>
#include <QRadioButton>

namespace molvik::test {
namespace {

using LineDialogsTest = EditorTest;

TEST_F(LineDialogsTest, RoundingDialogRoundsTheValueToTheChosenUnit)
{
    struct Case {
        const char* value;
        int unit;
        const char* mode;
        const char* expected;
    };
    // For example, 1234.5 with unit index 3 and 切捨て gives 1200. Index 0 leaves 1234.5 as it is,
    // index 1 with 四捨五入 gives 1235, and 1201 with 切上げ at index 3 gives 1300.
    const Case cases[] = {
        {"1234.5", 3, "切捨て", "1200"},
        {"1234.5", 0, "切捨て", "1234.5"},
        {"1234.5", 1, "四捨五入", "1235"},
        {"1201", 3, "切上げ", "1300"},
    };
    for (const Case& c : cases) {
        TF_marume dialog(store, RoundingMode::HalfAwayFromZero);
        dialog.setValue(*Money::parse(QString::fromUtf8(c.value)));
        dialog.setUnitIndex(c.unit);
        dialog.CB_TAX_KUBUN->setCurrentText(QString::fromUtf8(c.mode));
        EXPECT_EQ(dialog.result().toString(), QString::fromUtf8(c.expected)) << c.value << " " << c.mode;
    }
}

TEST_F(LineDialogsTest, TransferDialogStartsOnAmountAndRemembersTheChoice)
{
    {
        TF_tenki first(store);
        EXPECT_TRUE(first.RB_KINGAKU->isChecked());
        EXPECT_FALSE(first.CB_HIDE->isChecked());
        first.RB_TANKA->setChecked(true);
    }
    TF_tenki second(store);
    EXPECT_EQ(second.tenkiKubun(), QStringLiteral("単価"));
}

TEST_F(LineDialogsTest, ExpenseDialogNeedsANameAndARateButNoQuantity)
{
    const WindowContext context{settings, store, prompter};
    TF_mitsumori_keihi dialog(TF_mitsumori_keihi::Mode::Insert, context, nullptr);
    // check() reports the first problem it finds, in this order: name, expense rate, cost rate. An
    // empty quantity passes, but a non-numeric one fails.
    EXPECT_EQ(dialog.check(), QStringLiteral("項目名を入力してください。"));
    dialog.E_KOMOKU_NAME->setText(QStringLiteral("諸経費"));
    EXPECT_EQ(dialog.check(), QStringLiteral("諸経費率を設定してください。"));
    dialog.E_KEIHI_RITSU->setText(QStringLiteral("5"));
    EXPECT_EQ(dialog.check(), QStringLiteral("原価率を設定してください。"));
    dialog.E_KEIHI_RIEKI_RITSU->setText(QStringLiteral("80"));
    EXPECT_EQ(dialog.check(), QString());
    dialog.E_SU->setText(QStringLiteral("x"));
    EXPECT_EQ(dialog.check(), QStringLiteral("数量が不正です。"));

    // Typing stops at ten Shift-JIS bytes and turns letters to upper case.
    dialog.E_TANI->clear();
    QTest::keyClicks(dialog.E_TANI, QStringLiteral("abcdefghijkl"));
    EXPECT_EQ(dialog.E_TANI->text(), QStringLiteral("ABCDEFGHIJ"));
}

}  // namespace
}  // namespace molvik::test
