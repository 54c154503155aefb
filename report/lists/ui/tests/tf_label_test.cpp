/*
 * Tests the TF_label dialog against a temporary database built from the base tables, the shipped
 * rows and the schema upgrade. Each test gets its own fixture: database, environment, settings,
 * settings store and an AnsweringPrompter whose shown list records the messages for the test to
 * check. stored() reads the first T_LABEL row as one pipe-joined string, so a test can compare the
 * saved layout before and after the dialog. retype edits a field through simulated keys, so the
 * validators see the input as if it came from the keyboard.
 */
#include "report/lists/ui/tf_label.h"

#include "db/firebird.h"
#include "db/schema.h"
#include "db/upgrade.h"
#include "kit/ui/tests/answering_prompter.h"
#include "settings/settings_record.h"
#include "settings/settings_store.h"
#include "testsupport/temp_database.h"
#include "testsupport/temp_env.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace molvik {
namespace {

using test::Shown;

class TF_labelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        createBaseTables(db.connection);
        insertShippedRows(db.connection);
        // The upgrade must succeed before the dialog reads T_LABEL; a fatal failure in SetUp keeps
        // gtest from running the test body.
        ASSERT_TRUE(SchemaUpgrade(db.connection, {}).UpgradeSchema().ok);
    }

    QString stored()
    {
        Transaction transaction(db.connection);
        // The lengths are cast to NUMERIC(9, 1) so they join with one decimal, e.g. 90 becomes
        // 90.0 as in the expected string; ORDER BY LABEL_ID with ROWS 1 picks the same row the
        // dialog edits.
        Statement row(transaction, QStringLiteral("SELECT LABEL_COL || '|' || LABEL_ROW || '|' || CAST(LABEL_WIDTH AS NUMERIC(9, 1))"
                                                  " || '|' || CAST(LABEL_HEIGHT AS NUMERIC(9, 1)) || '|'"
                                                  " || CAST(TOP_MARGIN AS NUMERIC(9, 1)) || '|' || WRITE_LEFT || '|'"
                                                  " || FONT_SIZE FROM T_LABEL ORDER BY LABEL_ID ROWS 1"));
        row.open();
        row.fetch();
        return row.value(0).toString();
    }

    // Types over a field as the user does: select all, type.
    static void retype(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        // selectAll comes first so the typed keys replace the old text instead of being added to
        // it.
        field->selectAll();
        QTest::keyClicks(field, text);
    }

    test::TempDatabase db;
    test::TempEnv env;
    SettingsRecord settings;
    SettingsStore store{env.path(QStringLiteral("program"))};
    test::AnsweringPrompter prompter;
    WindowContext context{settings, store, prompter};
};

// The dialog shows the first layout row, walks its fields with Enter in
// the order of the sheet's measures, and OK keeps what passed the checks.
TEST_F(TF_labelTest, ShowsTheFirstLayoutAndStoresItOnOk)
{
    const QString before = stored();
    TF_label dialog(context, db.connection);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("ラベル用紙設定"));
    EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("LABEL_SIZE"))->text(), QStringLiteral("A4"));
    EXPECT_TRUE(dialog.selectedButton()->isChecked());
    const LabelSheet shipped = dialog.sheet();
    EXPECT_EQ(dialog.field(QStringLiteral("LABEL_COL"))->text(), QString::number(shipped.LABEL_COL));

    QWidget* focused = dialog.field(QStringLiteral("LABEL_COL"));
    focused->setFocus();
    QStringList order;
    // Ten presses cover the nine line edits plus the font size combo box, which the expected order
    // places after MIDDLE_MARGIN and before WRITE_LEFT, where the constructor inserts it.
    for (int i = 0; i < 10; ++i) {
        order << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    EXPECT_EQ(order, (QStringList{"LABEL_COL", "LABEL_WIDTH", "TOP_MARGIN", "LABEL_HEIGHT", "LABEL_ROW", "LEFT_MARGIN",
                                  "MIDDLE_MARGIN", "FONT_SIZE", "WRITE_LEFT", "WRITE_TOP"}));

    retype(dialog.field(QStringLiteral("LABEL_COL")), QStringLiteral("2"));
    retype(dialog.field(QStringLiteral("LABEL_ROW")), QStringLiteral("6"));
    retype(dialog.field(QStringLiteral("LABEL_WIDTH")), QStringLiteral("90"));
    retype(dialog.field(QStringLiteral("LABEL_HEIGHT")), QStringLiteral("45"));
    retype(dialog.field(QStringLiteral("TOP_MARGIN")), QStringLiteral("27"));   // 27 + 6 x 45 = 297: exactly the paper
    retype(dialog.field(QStringLiteral("LEFT_MARGIN")), QStringLiteral("12"));
    retype(dialog.field(QStringLiteral("MIDDLE_MARGIN")), QStringLiteral("6"));
    retype(dialog.field(QStringLiteral("WRITE_LEFT")), QStringLiteral("4"));
    // Setting the combo's text picks the item 12, which store writes as FONT_SIZE.
    dialog.fontSizeBox()->setCurrentText(QStringLiteral("12"));
    // すべて is picked so that range() must report All after OK.
    dialog.allButton()->click();
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);

    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_TRUE(dialog.chosen());
    EXPECT_EQ(dialog.range(), LabelRange::All);
    // This guards against the shipped row already equalling the expected string, which would let
    // the next check pass without any save.
    EXPECT_NE(stored(), before);
    EXPECT_EQ(stored(), QStringLiteral("2|6|90.0|45.0|27.0|4|12"));
    EXPECT_EQ(dialog.sheet().LABEL_COL, 2);
}

// A layout that does not fit is refused at its first failure with the focus
// on its field; キャンセル then leaves the stored row as it was.
TEST_F(TF_labelTest, RefusedLayoutsStayOpenAndCancelKeepsTheStoredRow)
{
    const QString before = stored();
    TF_label dialog(context, db.connection);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Each case breaks one measure; the expected focus is the field named by checkLabelSheet,
    // which for an oversized TOP_MARGIN is LABEL_ROW, not the field typed in.
    const struct {
        const char* field;
        const char* typed;
        const char* message;
        const char* focused;
    } cases[] = {
        {"TOP_MARGIN", "290", "縦幅設定が正しくありません。", "LABEL_ROW"},
        {"LABEL_COL", "9", "横幅設定が正しくありません。", "LABEL_COL"},
        {"WRITE_TOP", "40", "印刷開始位置設定が正しくありません。", "WRITE_TOP"},
        {"WRITE_LEFT", "44", "印刷開始位置設定が正しくありません。", "WRITE_LEFT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        QLineEdit* field = dialog.field(QLatin1String(c.field));
        const QString shipped = field->text();
        retype(field, QLatin1String(c.typed));
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        ASSERT_FALSE(prompter.shown.empty());
        // Shown pairs the message kind as text with the message; the warning comes from accept's
        // refusal branch.
        EXPECT_EQ(prompter.shown.back(), (Shown{QStringLiteral("warning"), QString::fromUtf8(c.message)}));
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(dialog.chosen());
        EXPECT_EQ(QApplication::focusWidget(), dialog.field(QLatin1String(c.focused)));
        // Restoring the shipped text puts the layout back, so each later case fails only on its
        // own field.
        retype(field, shipped);
    }
    // store() has already posted the refused values into the dataset, so cancelling must discard
    // them for stored() to still equal before.
    QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.chosen());
    EXPECT_EQ(stored(), before);
}

}  // namespace
}  // namespace molvik
