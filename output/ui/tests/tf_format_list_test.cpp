/*
 * Drives the 書式リスト dialog on a new database whose default templates are installed into a temporary
 * environment folder. The answering prompter records every message it is asked to show, and
 * execDialog is replaced so that each editor runs inside a test lambda instead of a modal loop.
 * The tests check that Enter chooses the current format, that a missing template warns and opens
 * the editor in 修正 mode, and that a new format set through the editor's controls is saved and
 * becomes current.
 */
#include "output/ui/tf_format_list.h"
#include "output/ui/tf_format_sub.h"

#include "settings/settings_record.h"
#include "settings/settings_store.h"
#include "kit/ui/data_grid.h"
#include "kit/ui/tests/answering_prompter.h"
#include "db/schema.h"
#include "db/upgrade.h"
#include "kit/ui/tests/typing.h"
#include "report/templates/template_installer.h"
#include "testsupport/temp_database.h"
#include "testsupport/temp_env.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace molvik {
namespace {

using test::Shown;

class FormatListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        createBaseTables(db.connection);
        // The upgrade and the installer are given the same folder, so the default formats'
        // templates exist; the second test removes one to get the warning.
        ASSERT_TRUE(SchemaUpgrade(db.connection, {QString(), templates}).UpgradeSchema().ok);
        installDefaultTemplates(templates);
    }

    QVariantList selectedIds()
    {
        Transaction transaction(db.connection);
        Statement statement(transaction, QStringLiteral("SELECT FORMAT_ID FROM T_FORMAT WHERE SELECT_FLG = '○'"));
        statement.open();
        QVariantList ids;
        while (statement.fetch())
            ids << statement.value(0);
        return ids;
    }

    test::TempDatabase db;
    test::TempEnv env;
    // Members are initialised in declaration order: templates needs env, and context needs the
    // settings, store and prompter declared before it.
    QString templates = env.path(QStringLiteral("Documents/Tarvek/excel"));
    SettingsRecord settings;
    SettingsStore store{env.path(QStringLiteral("program"))};
    test::AnsweringPrompter prompter;
    WindowContext context{settings, store, prompter};
};

// Return on the grid goes through choose to create. It makes format 14, the one current after
// show, the only selected format and accepts the dialog, and no message is shown.
TEST_F(FormatListTest, EnterChoosesTheSelectedFormat)
{
    TF_format_list list(context, db.connection, templates);
    list.show();
    EXPECT_EQ(list.formats().currentName(), QStringLiteral("見積書　縦"));
    EXPECT_TRUE(list.A_EDIT->isEnabled());

    QTest::keyClick(list.grid(), Qt::Key_Return);

    EXPECT_TRUE(list.chosen());
    EXPECT_EQ(list.result(), QDialog::Accepted);
    EXPECT_EQ(selectedIds(), QVariantList{14});
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(FormatListTest, AMissingTemplateWarnsAndOpensTheEditorOnThatFormat)
{
    TF_format_list list(context, db.connection, templates);
    // Only the current format's file is removed, before any click, so create meets
    // TemplateMissing.
    ASSERT_TRUE(QFile::remove(list.formats().currentTemplatePath()));
    int editors = 0;
    list.execDialog = [&](QDialog& dialog) {
        auto& editor = dynamic_cast<TF_format_sub&>(dialog);
        ++editors;
        EXPECT_EQ(editor.modePanel()->text(), QStringLiteral("修正"));
        EXPECT_EQ(editor.nameEdit()->text(), QStringLiteral("見積書　縦"));
        return int(QDialog::Rejected);
    };

    list.B_CREATE->click();

    EXPECT_EQ(editors, 1);
    EXPECT_FALSE(list.chosen());
    EXPECT_EQ(prompter.shown, (std::vector<Shown>{{QStringLiteral("warning"),
                                                   QStringLiteral("テンプレートファイルが見つかりません。\r\n"
                                                                  "テンプレートファイルが存在しているか確認してください。")}}));
}

// In New mode the preset record shows its dependencies. The cover flag is off, so the cover
// pickers are disabled. The NET_KEI1 item is off, so its picker is disabled. KOMOKU_COL2's 2 shows
// as "C", and the heading button is off while the paging flag is off. Checking the cover enables
// NO_COL1, and choosing HiddenOnly then clears and disables the cover. The first commit is refused
// for the empty name; the second saves.
TEST_F(FormatListTest, ANewFormatIsCheckedSavedAndBecomesCurrent)
{
    TF_format_list list(context, db.connection, templates);
    list.execDialog = [&](QDialog& dialog) {
        auto& editor = dynamic_cast<TF_format_sub&>(dialog);
        EXPECT_EQ(editor.modePanel()->text(), QStringLiteral("新規"));
        EXPECT_FALSE(editor.columnPicker(QStringLiteral("NO_COL1"))->isEnabled()) << "the cover carries no detail";
        EXPECT_TRUE(editor.columnPicker(QStringLiteral("NO_COL2"))->isEnabled());
        EXPECT_FALSE(editor.columnPicker(QStringLiteral("NET_KEI1_COL2"))->isEnabled()) << "its item is off";
        EXPECT_EQ(editor.columnPicker(QStringLiteral("KOMOKU_COL2"))->currentText(), QStringLiteral("C"));
        EXPECT_FALSE(editor.headingButton()->isEnabled());

        editor.flagBox(QStringLiteral("DTL_ON_HYOSHI_FLG"))->setChecked(true);
        EXPECT_TRUE(editor.columnPicker(QStringLiteral("NO_COL1"))->isEnabled());
        editor.levelButton(PrintedLevels::HiddenOnly)->setChecked(true);
        EXPECT_FALSE(editor.flagBox(QStringLiteral("DTL_ON_HYOSHI_FLG"))->isChecked());
        EXPECT_FALSE(editor.flagBox(QStringLiteral("DTL_ON_HYOSHI_FLG"))->isEnabled());

        editor.commitButton()->click();
        EXPECT_EQ(prompter.shown.back().text, QStringLiteral("書式名を入力して下さい。"));
        test::commitText(editor.nameEdit(), QStringLiteral("見積書　特注"));
        test::commitText(editor.templateEdit(), QDir(templates).filePath(QStringLiteral("見積書_横.xlsx")));
        editor.columnPicker(QStringLiteral("TEKIYO_COL2"))->setCurrentText(QStringLiteral("K"));
        editor.commitButton()->click();
        // If the save fails, the last message is streamed into the failure output to show why.
        EXPECT_TRUE(editor.saved()) << prompter.shown.back();
        return int(QDialog::Accepted);
    };

    list.A_INSERT->trigger();

    EXPECT_EQ(list.formats().currentName(), QStringLiteral("見積書　特注"));
    const ClientDataset& saved = list.formats().dataset();
    // The picker shows "K" and stores its column index 10, in the same way that "C" stands for 2.
    EXPECT_EQ(saved.value(QStringLiteral("TEKIYO_COL2")).toInt(), 10);
    EXPECT_EQ(saved.value(QStringLiteral("HIDE_CHILD_PRINT_FLG")).toString(), QStringLiteral("●"));
    EXPECT_TRUE(saved.value(QStringLiteral("DTL_ON_HYOSHI_FLG")).isNull());
    EXPECT_TRUE(saved.value(QStringLiteral("TANKA_FLG")).isNull());
}

}  // namespace
}  // namespace molvik
