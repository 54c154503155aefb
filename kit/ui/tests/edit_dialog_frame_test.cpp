/*
 * Tests EditDialogFrame through a small NameDialog over a one-table temporary database. The cases
 * cover field-to-field keys, abandoning, a conflict with another connection's change, saving a new
 * record with F11, and the close box's question. AnsweringPrompter records every message and
 * answers questions from its answer field, so each test checks what was shown and what was stored.
 * open() loads the record in its own committed transaction before the dialog starts.
 */
#include "kit/ui/edit_dialog_frame.h"

#include "settings/settings_record.h"
#include "settings/settings_store.h"
#include "kit/ui/tests/answering_prompter.h"
#include "kit/ui/windows_color.h"
#include "testsupport/temp_database.h"
#include "testsupport/temp_env.h"

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace molvik {
namespace {

using test::Shown;

// The conflict text uses CRLF breaks, and prompter texts are compared exactly.
const QString kConflict = QStringLiteral(
    "登録が競合しました。\r\n\r\n編集中に他のユーザによりこのデータが変更または削除された可能性があります。\r\n"
    "編集を中止して再度開き直してください。");

// A small master: a code, a name that must not be empty and a memo.
class NameDialog : public EditDialogFrame {
public:
    // With KeyAndOriginal, a row changed by another connection since loading is a conflict, as the
    // conflict test shows.
    NameDialog(const WindowContext& context, ClientDataset& record, Connection& connection)
        : EditDialogFrame(context, record, connection,
                          {QStringLiteral("T_NAME"), {QStringLiteral("NAME_ID")}, ApplyMode::KeyAndOriginal})
    {
        auto* form = new QFormLayout(fieldArea());
        form->addRow(QStringLiteral("コードNo"), E_ID);
        form->addRow(QStringLiteral("名前"), E_NAME);
        form->addRow(QStringLiteral("備考"), E_NOTE);
        // As the tests check, Code fields are typed without the IME and upper-cased, while the
        // Memo field keeps Enter and the arrows to itself.
        bindField(E_ID, QStringLiteral("NAME_ID"), FieldKind::Code);
        bindField(E_NAME, QStringLiteral("NAME_TEXT"));
        bindField(E_NOTE, QStringLiteral("NOTE"), FieldKind::Memo);
    }

    QLineEdit* const E_ID = new QLineEdit;
    QLineEdit* const E_NAME = new QLineEdit;
    QPlainTextEdit* const E_NOTE = new QPlainTextEdit;

protected:
    bool validate() override
    {
        // Reads the record, not the edit box, so the typing must already be bound into it; a name
        // of only spaces fails.
        if (!record().value(QStringLiteral("NAME_TEXT")).toString().trimmed().isEmpty())
            return true;
        context().prompter.message(MessageKind::Warning, QStringLiteral("名前を入力してください。"));
        // The focus goes back to the name, which the F11 test checks after the warning.
        E_NAME->setFocus();
        return false;
    }
};

class EditDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One row A1 named Yamada with a NULL memo serves every modify test.
        db.run({"CREATE TABLE T_NAME (NAME_ID VARCHAR(10) NOT NULL PRIMARY KEY, NAME_TEXT VARCHAR(40), "
                "NOTE VARCHAR(200))",
                "INSERT INTO T_NAME VALUES ('A1', 'Yamada', NULL)"});
    }

    // The dialog over the record `id` ("" for a new one), shown and active.
    std::unique_ptr<NameDialog> open(const QString& id, EditMode mode)
    {
        Transaction transaction(db.connection);
        // An id of "" matches no row, giving the empty dataset a new record starts from.
        record.open(transaction, QStringLiteral("SELECT * FROM T_NAME WHERE NAME_ID = ?"), {id});
        transaction.commit();
        auto dialog = std::make_unique<NameDialog>(context, record, db.connection);
        dialog->start(mode);
        dialog->show();
        dialog->activateWindow();
        // Waiting for activation lets the key clicks reach the dialog's focused field.
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        return dialog;
    }

    QVariant stored(const QString& sql)
    {
        Transaction transaction(db.connection);
        return queryValue(transaction, sql);
    }

    test::TempDatabase db;
    test::TempEnv env;
    SettingsRecord settings;
    SettingsStore store{env.path(QStringLiteral("program"))};
    test::AnsweringPrompter prompter;
    WindowContext context{settings, store, prompter};
    ClientDataset record;
};

TEST_F(EditDialogTest, EnterAndArrowsMoveBetweenFieldsExceptInsideTheMemo)
{
    auto dialog = open(QStringLiteral("A1"), EditMode::Modify);
    EXPECT_EQ(dialog->modePanel()->text(), QStringLiteral("修正"));
    // In modify mode the code field has the focus at the start.
    ASSERT_EQ(QApplication::focusWidget(), dialog->E_ID);

    // Return moves on like Tab. The field entered takes EnterColor as its background, and the one
    // left does not.
    QTest::keyClick(dialog->E_ID, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), dialog->E_NAME);
    EXPECT_EQ(dialog->E_NAME->palette().color(QPalette::Base), fromWindowsColor(settings.EnterColor));
    EXPECT_NE(dialog->E_ID->palette().color(QPalette::Base), fromWindowsColor(settings.EnterColor));
    QTest::keyClick(dialog->E_NAME, Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), dialog->E_ID);
    QTest::keyClick(dialog->E_ID, Qt::Key_Down);
    // Keypad Enter, which carries KeypadModifier, moves on as Return does.
    QTest::keyClick(dialog->E_NAME, Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_EQ(QApplication::focusWidget(), dialog->E_NOTE);

    QTest::keyClicks(dialog->E_NOTE, QStringLiteral("a"));
    // Inside the memo, Return adds a line break and Up stays in the box; "a" and the break reach
    // the record as "a\n".
    QTest::keyClick(dialog->E_NOTE, Qt::Key_Return);
    QTest::keyClick(dialog->E_NOTE, Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), dialog->E_NOTE);
    EXPECT_EQ(record.value(QStringLiteral("NOTE")).toString(), QStringLiteral("a\n"));

    EXPECT_FALSE(dialog->E_ID->testAttribute(Qt::WA_InputMethodEnabled)) << "codes are typed without the IME";
    EXPECT_TRUE(dialog->E_NAME->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(EditDialogTest, AbandonAsksOnlyWhenTheRecordWasChanged)
{
    const QString question = QStringLiteral("中止してよろしいですか？\r\n\r\n※現在編集中の内容は破棄されます。");
    const struct {
        const char* label;
        bool typed;
        Answer answer;
        bool asked;
        bool closed;
    } cases[] = {
        {"unchanged: closes at once", false, Answer::No, false, true},
        {"changed, No: stays with the typing", true, Answer::No, true, false},
        {"changed, Yes: closes and discards", true, Answer::Yes, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The fixture's prompter and record outlive each case, so the log and answer are reset,
        // and open() reloads A1 each time.
        prompter.shown.clear();
        prompter.answer = c.answer;
        auto dialog = open(QStringLiteral("A1"), EditMode::Modify);
        if (c.typed)
            QTest::keyClicks(dialog->E_NAME, QStringLiteral("x"));
        // The question is asked only after typing, with No preselected; No keeps the dialog open
        // with the typing still in the record.
        dialog->cancelButton()->click();

        const std::vector<Shown> expected =
            c.asked ? std::vector<Shown>{{QStringLiteral("question, No preselected"), question}} : std::vector<Shown>{};
        EXPECT_EQ(prompter.shown, expected);
        EXPECT_EQ(dialog->isVisible(), !c.closed);
        // Closing discards the typing from the record: "Yamadax" goes back to "Yamada".
        EXPECT_EQ(record.value(QStringLiteral("NAME_TEXT")).toString(),
                  c.closed ? QStringLiteral("Yamada") : QStringLiteral("Yamadax"));
        EXPECT_FALSE(dialog->saved());
    }
}

TEST_F(EditDialogTest, AChangeByAnotherUserIsAConflictAndTheDialogStaysOpen)
{
    auto dialog = open(QStringLiteral("A1"), EditMode::Modify);
    QTest::keyClicks(dialog->E_NAME, QStringLiteral("ko"));
    // A second connection to the same database commits a change that the dialog's loaded row does
    // not reflect.
    Connection other = db.attachAgain();
    executeInOwnTransaction(other, QStringLiteral("UPDATE T_NAME SET NAME_TEXT = 'Suzuki' WHERE NAME_ID = 'A1'"));

    dialog->commitButton()->click();

    EXPECT_EQ(prompter.shown, (std::vector<Shown>{{QStringLiteral("error"), kConflict}}));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->saved());
    // The other user's value stays, so the dialog's write was not applied.
    EXPECT_EQ(stored(QStringLiteral("SELECT NAME_TEXT FROM T_NAME WHERE NAME_ID = 'A1'")).toString(),
              QStringLiteral("Suzuki"));
}

TEST_F(EditDialogTest, F11SavesANewRecordAndReportsSaved)
{
    auto dialog = open(QString(), EditMode::New);
    EXPECT_EQ(dialog->modePanel()->text(), QStringLiteral("新規"));
    // A button's shortcut presses it visibly: the click comes a moment later.
    QTest::keyClick(dialog.get(), Qt::Key_F11);
    // With an empty name, validate fails; qWaitFor waits for the delayed click to bring up the
    // warning.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !prompter.shown.empty(); }));
    EXPECT_EQ(prompter.shown, (std::vector<Shown>{{QStringLiteral("warning"), QStringLiteral("名前を入力してください。")}}));
    EXPECT_EQ(QApplication::focusWidget(), dialog->E_NAME);

    QTest::keyClicks(dialog->E_ID, QStringLiteral("b7"));
    EXPECT_EQ(dialog->E_ID->text(), QStringLiteral("B7")) << "codes are upper-cased as typed";
    QTest::keyClicks(dialog->E_NAME, QStringLiteral("Kato"));
    QTest::keyClick(dialog.get(), Qt::Key_F11);

    // The second F11 passes validate, saves, and closes the dialog as accepted.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }));
    EXPECT_TRUE(dialog->saved());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(stored(QStringLiteral("SELECT NAME_TEXT FROM T_NAME WHERE NAME_ID = 'B7'")).toString(),
              QStringLiteral("Kato"));
}

TEST_F(EditDialogTest, TheCloseBoxAsksWhetherToSaveAChangedRecord)
{
    const struct {
        const char* label;
        Answer answer;
        bool closed;
        const char* storedName;
    } cases[] = {
        {"Yes saves and closes", Answer::Yes, true, "Yamadax"},
        {"No discards and closes", Answer::No, true, "Yamada"},
        {"Cancel stays", Answer::Cancel, false, "Yamada"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts from the stored name Yamada, since the Yes case writes Yamadax.
        executeInOwnTransaction(db.connection, QStringLiteral("UPDATE T_NAME SET NAME_TEXT = 'Yamada'"));
        prompter.shown.clear();
        prompter.answer = c.answer;
        auto dialog = open(QStringLiteral("A1"), EditMode::Modify);
        QTest::keyClicks(dialog->E_NAME, QStringLiteral("x"));

        // close() takes the close-box path, which asks the three-way question about the changed
        // record.
        dialog->close();

        EXPECT_EQ(prompter.shown, (std::vector<Shown>{{QStringLiteral("question, Yes/No/Cancel"),
                                                       QStringLiteral("変更を保存しますか？")}}));
        EXPECT_EQ(dialog->isVisible(), !c.closed);
        EXPECT_EQ(dialog->saved(), c.answer == Answer::Yes);
        EXPECT_EQ(stored(QStringLiteral("SELECT NAME_TEXT FROM T_NAME WHERE NAME_ID = 'A1'")).toString(),
                  QString::fromUtf8(c.storedName));
    }
}

}  // namespace
}  // namespace molvik
