/*
 * Drives the company-information dialog TF_kaisya against a temporary database brought to the
 * current schema, checking what it shows, which input it refuses and what it writes. Each test
 * builds the dialog through open(), which passes it the lookup's company dataset and a callback
 * that hands a typed password to StartPassword. Tests then type into editors found by field name
 * and call commit(). Results are read from the AnsweringPrompter's record of shown messages, from
 * the focused widget, and from direct queries through stored().
 */
#include "masters/ui/tf_kaisya.h"

#include "settings/settings_record.h"
#include "settings/settings_store.h"
#include "masters/start_password.h"
#include "common/money.h"
#include "kit/ui/tests/answering_prompter.h"
#include "kit/ui/tests/typing.h"
#include "db/dm_db_lookup.h"
#include "db/schema.h"
#include "db/upgrade.h"
#include "testsupport/temp_database.h"
#include "testsupport/temp_env.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace molvik {
namespace {

using test::Shown;

// Error text expected when saving fails; only the concurrent-change test compares against it.
const QString kSaveFailed = QStringLiteral("登録エラーが発生しました。");

class TF_kaisyaTest : public ::testing::Test {
protected:
    // Base tables and shipped rows come first so the upgrade starts from the initial schema. The
    // lookup's master datasets are opened only after the upgrade, because open() and StartPassword
    // both take its company dataset.
    void SetUp() override
    {
        createBaseTables(db.connection);
        insertShippedRows(db.connection);
        ASSERT_TRUE(SchemaUpgrade(db.connection, {}).UpgradeSchema().ok);
        ASSERT_TRUE(lookup.Master_Open(db.connection));
    }

    // The dialog is shown, activated and waited for, so focus checks and typed keys reach it. A
    // failed wait is recorded with EXPECT, because gtest's ASSERT macros can only be used in
    // functions returning void.
    std::unique_ptr<TF_kaisya> open()
    {
        auto dialog = std::make_unique<TF_kaisya>(context, db.connection, lookup.CDS_T_KAISYA,
                                                  [this](const QString& text) { password.SetStartPassword(text); });
        dialog->show();
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        return dialog;
    }

    // Replaces the text of a field as a user would.
    static void type(QWidget* editor, const QString& text)
    {
        // qobject_cast gives null for an editor that is not a QLineEdit, such as the rounding
        // combo box. The ASSERT then returns from this helper only, and the test goes on with the
        // failure recorded. selectAll makes the committed text replace the old value rather than
        // add to it.
        auto* line = qobject_cast<QLineEdit*>(editor);
        ASSERT_TRUE(line);
        line->setFocus();
        line->selectAll();
        test::commitText(line, text);
    }

    // The value is read in its own transaction. The refusal test takes an invalid QVariant from
    // DAIHYOSYA to mean that nothing was saved.
    QVariant stored(const QString& sql)
    {
        Transaction transaction(db.connection);
        return queryValue(transaction, sql);
    }

    test::TempDatabase db;
    test::TempEnv env;
    SettingsRecord settings;
    // Stored settings are written under the temporary environment's "program" path.
    SettingsStore store{env.path(QStringLiteral("program"))};
    test::AnsweringPrompter prompter;
    // Declared after settings, store and prompter because it is built from them; password likewise
    // follows db and lookup.
    WindowContext context{settings, store, prompter};
    TDM_db_lookup lookup;
    StartPassword password{db.connection, lookup.CDS_T_KAISYA};
};

// Opening on the shipped company row puts the dialog in edit mode with the focus on the company
// name, and the name and rounding combo show the shipped values.
TEST_F(TF_kaisyaTest, ShowsTheStoredRecordAndFocusesTheCompanyName)
{
    auto dialog = open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("自社情報"));
    EXPECT_EQ(dialog->modePanel()->text(), QStringLiteral("編集"));
    EXPECT_EQ(QApplication::focusWidget(), dialog->editorOf(QStringLiteral("KAISYA_NAME")));
    EXPECT_EQ(qobject_cast<QLineEdit*>(dialog->editorOf(QStringLiteral("KAISYA_NAME")))->text(),
              QStringLiteral("株式会社　サンプル建設"));
    EXPECT_EQ(qobject_cast<QComboBox*>(dialog->editorOf(QStringLiteral("TAX_KUBUN")))->currentText(),
              QStringLiteral("四捨五入"));
}

// One refusal: optional SQL that spoils the stored row first, an optional field and text to type,
// the single warning expected, and the field that must then have focus.
struct RefusalCase {
    const char* name;
    // Passed through QString::fromLatin1, so it must be plain ASCII SQL; field and focused go the
    // same way, while typed goes through fromUtf8.
    const char* setUp;          // SQL run before the dialog opens, or null
    const char* field;          // typed into, or null
    const char* typed;
    QString warning;
    const char* focused;
};

class TF_kaisyaRefusal : public TF_kaisyaTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(TF_kaisyaRefusal, WarnsFocusesTheFieldAndSavesNothing)
{
    const RefusalCase& refusal = GetParam();
    if (refusal.setUp)
        db.run({QString::fromLatin1(refusal.setUp)});
    auto dialog = open();
    // The representative name is typed in every case, so an empty DAIHYOSYA afterwards shows that
    // the refusal stopped the whole save.
    type(dialog->editorOf(QStringLiteral("DAIHYOSYA")), QStringLiteral("山田太郎"));
    if (refusal.field)
        type(dialog->editorOf(QString::fromLatin1(refusal.field)), QString::fromUtf8(refusal.typed));

    EXPECT_FALSE(dialog->commit());

    // Exactly one message, a warning, may be shown; a second prompt or an error would fail the
    // comparison.
    EXPECT_EQ(prompter.shown, (std::vector<Shown>{{QStringLiteral("warning"), refusal.warning}}));
    EXPECT_EQ(QApplication::focusWidget(), dialog->editorOf(QString::fromLatin1(refusal.focused)));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(stored(QStringLiteral("SELECT DAIHYOSYA FROM T_KAISYA")).isValid());
}

// The name lambda makes each case report as Company/TF_kaisyaRefusal.<name>. The cases cover a
// rounding method nulled in the stored row, a registration number of the right form whose check
// digit does not match, and one too short.
INSTANTIATE_TEST_SUITE_P(
    Company, TF_kaisyaRefusal,
    ::testing::Values(
        RefusalCase{"NoRounding", "UPDATE T_KAISYA SET TAX_KUBUN = NULL", nullptr, nullptr,
                    QStringLiteral("端数処理の方法を選択してください。"), "TAX_KUBUN"},
        RefusalCase{"RegistrationNumberCheckDigit", nullptr, "TOUROKU_NO", "T8000012050002",
                    QStringLiteral("登録番号の数字が正しくありません（検査用の数字が合いません）。番号を確認してください。"),
                    "TOUROKU_NO"},
        RefusalCase{"RegistrationNumberLength", nullptr, "TOUROKU_NO", "T123",
                    QStringLiteral("登録番号は「T」に続けて13桁の数字で入力してください。"), "TOUROKU_NO"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST_F(TF_kaisyaTest, ANewTaxRateIsTheCompanysAndLeavesExistingEstimatesAlone)
{
    // An estimate stored at rate 10 before the dialog opens must still hold 10 after the company
    // rate is saved as 12.
    db.run({"INSERT INTO T_MITSUMORI (M_ID, TAX_RITSU) VALUES ('0000000001', 10)"});
    auto dialog = open();
    type(dialog->editorOf(QStringLiteral("TAX_RITSU")), QStringLiteral("12"));
    type(dialog->editorOf(QStringLiteral("TOUROKU_NO")), QStringLiteral("t7000012050002"));

    // If the commit is refused, the first shown message is streamed into the failure report.
    ASSERT_TRUE(dialog->commit()) << (prompter.shown.empty() ? "" : prompter.shown.front().text.toStdString());

    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(dialog->saved());
    EXPECT_EQ(stored(QStringLiteral("SELECT TAX_RITSU FROM T_KAISYA")).value<Money>(), Money::fromInt(12));
    EXPECT_EQ(stored(QStringLiteral("SELECT TAX_RITSU FROM T_MITSUMORI")).value<Money>(), Money::fromInt(10));
    EXPECT_EQ(stored(QStringLiteral("SELECT TOUROKU_NO FROM T_KAISYA")).toString(), QStringLiteral("T7000012050002"))
        << "typed in upper case";
    // New estimates copy the rate from the shared lookup, which now has it.
    EXPECT_EQ(lookup.CDS_T_KAISYA.value(QStringLiteral("TAX_RITSU")).value<Money>(), Money::fromInt(12));
}

// A second connection changes TEL after the dialog has loaded the row. The commit must then fail
// with the save error, and KAISYA_NAME must keep its shipped value instead of the typed one.
TEST_F(TF_kaisyaTest, ARecordChangedMeanwhileByAnotherClientIsNotOverwritten)
{
    auto dialog = open();
    type(dialog->editorOf(QStringLiteral("KAISYA_NAME")), QStringLiteral("㈱髙木組"));
    Connection other = db.attachAgain();
    executeInOwnTransaction(other, QStringLiteral("UPDATE T_KAISYA SET TEL = ?"), {QStringLiteral("03-1234-5678")});

    EXPECT_FALSE(dialog->commit());

    EXPECT_EQ(prompter.shown, (std::vector<Shown>{{QStringLiteral("error"), kSaveFailed}}));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(stored(QStringLiteral("SELECT KAISYA_NAME FROM T_KAISYA")).toString(),
              QStringLiteral("株式会社　サンプル建設"));
}

// The first dialog shows an empty, masked password field, and committing it without typing there
// must keep "old". The second dialog is typed into, and committing it must replace "old" with
// "new".
TEST_F(TF_kaisyaTest, ThePasswordIsNeverShownAndChangesOnlyWhenTypedInto)
{
    password.SetStartPassword(QStringLiteral("old"));
    {
        // The inner block destroys the first dialog before the second one is opened.
        auto untouched = open();
        EXPECT_TRUE(untouched->passwordEdit()->text().isEmpty());
        EXPECT_EQ(untouched->passwordEdit()->echoMode(), QLineEdit::Password);
        type(untouched->editorOf(QStringLiteral("DAIHYOSYA")), QStringLiteral("山田"));
        ASSERT_TRUE(untouched->commit());
    }
    EXPECT_TRUE(password.check(QStringLiteral("old")));

    auto edited = open();
    QTest::keyClicks(edited->passwordEdit(), QStringLiteral("new"));
    // A typed password alone is a change: closing would have to ask.
    EXPECT_TRUE(edited->modified());
    ASSERT_TRUE(edited->commit());
    EXPECT_TRUE(password.check(QStringLiteral("new")));
    EXPECT_FALSE(password.check(QStringLiteral("old")));
}

}  // namespace
}  // namespace molvik
