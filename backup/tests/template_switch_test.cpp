/*
 * Tests offerTemplateSwitch, which is given the format dataset, the connection, a folder and a
 * prompter, and asks at most once whether to repoint the format templates at that folder. SetUp
 * sets every T_FORMAT row's XLS_PATH to a path in another user's folder. It then creates empty
 * template files for the even positions in a temporary folder and opens the lookup masters.
 * storedPaths reads XLS_PATH straight from the database in FORMAT_ID order, so position i matches
 * ids[i] and "tpl%1" in both places.
 */
#include "backup/template_switch.h"
#include "backup/tests/backup_fixture.h"
#include "db/dm_db_lookup.h"
#include "kit/ui/tests/answering_prompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace molvik {
namespace {

// The full question is this text, then the folder path, then the closing line checked in the Yes
// test.
const QString kQuestionStart = QStringLiteral("印刷用テンプレートファイルが見つかりません。\n"
                                              "下記のフォルダのテンプレートファイルを使用するように設定を変更します。\n\n");

// Formats whose templates name another computer's folder; this user's folder
// holds the templates of the even-numbered ones only.
class TemplateSwitchTest : public testing::Test {
protected:
    test::MainDatabase db;
    QTemporaryDir folder;
    TDM_db_lookup lookup;
    std::vector<qlonglong> ids;

    void SetUp() override
    {
        {
            Transaction transaction(db.connection);
            Statement select(transaction, QStringLiteral("SELECT FORMAT_ID FROM T_FORMAT ORDER BY FORMAT_ID"));
            select.open();
            while (select.fetch())
                ids.push_back(select.value(0).toLongLong());
        }
        // At least two formats are needed so that one template exists (position 0) and one does
        // not (position 1).
        ASSERT_GE(ids.size(), 2u);
        for (size_t i = 0; i < ids.size(); ++i) {
            executeInOwnTransaction(db.connection, QStringLiteral("UPDATE T_FORMAT SET XLS_PATH = ? WHERE FORMAT_ID = ?"),
                                    {QStringLiteral("C:\\Users\\other\\Documents\\Tarvek\\excel\\tpl%1.xlsx").arg(i), ids[i]});
            // With three formats, tpl0 and tpl2 are created empty and tpl1 is not. The temporary
            // QFile creates the file and closes it when destroyed.
            if (i % 2 == 0)
                QFile(folder.filePath(QStringLiteral("tpl%1.xlsx").arg(i))).open(QIODevice::WriteOnly);
        }
        // The masters are opened after the updates, so CDS_T_FORMAT holds the other-folder paths.
        ASSERT_TRUE(lookup.Master_Open(db.connection));
    }

    // Reads from the database rather than the dataset, so only changes that were actually written
    // show up.
    QStringList storedPaths()
    {
        QStringList paths;
        Transaction transaction(db.connection);
        Statement select(transaction, QStringLiteral("SELECT XLS_PATH FROM T_FORMAT ORDER BY FORMAT_ID"));
        select.open();
        while (select.fetch())
            paths << select.value(0).toString();
        return paths;
    }
};

TEST_F(TemplateSwitchTest, YesSwitchesOnlyTheFormatsWhoseTemplateIsThere)
{
    test::AnsweringPrompter prompter;
    prompter.answer = Answer::Yes;
    offerTemplateSwitch(lookup.CDS_T_FORMAT, db.connection, folder.path(), prompter);
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text, kQuestionStart + folder.path() + QStringLiteral("\n\nよろしいですか？"));
    const QStringList paths = storedPaths();
    // Even positions now point at the file in the folder, and odd ones keep their other-computer
    // path because no template was found for them.
    for (int i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(i);
        if (i % 2 == 0)
            EXPECT_EQ(paths[i], folder.filePath(QStringLiteral("tpl%1.xlsx").arg(i)));
        else
            EXPECT_EQ(paths[i], QStringLiteral("C:\\Users\\other\\Documents\\Tarvek\\excel\\tpl%1.xlsx").arg(i));
    }
    // No edits are left pending in the dataset after the switch.
    EXPECT_FALSE(lookup.CDS_T_FORMAT.hasChanges());
}

TEST_F(TemplateSwitchTest, NoOrATemplateFoundChangesNothing)
{
    const QStringList before = storedPaths();
    // Its answer is left at the default, and the stored paths must stay as they were.
    test::AnsweringPrompter declined;
    offerTemplateSwitch(lookup.CDS_T_FORMAT, db.connection, folder.path(), declined);
    EXPECT_EQ(declined.shown.size(), 1u);
    EXPECT_EQ(storedPaths(), before);

    // One format whose template exists where it says: nothing is asked.
    executeInOwnTransaction(db.connection, QStringLiteral("UPDATE T_FORMAT SET XLS_PATH = ? WHERE FORMAT_ID = ?"),
                            {folder.filePath(QStringLiteral("tpl0.xlsx")), ids.back()});
    // Without the refresh, the dataset would still hold the old path for this row.
    lookup.Master_Refresh(db.connection);
    test::AnsweringPrompter willing;
    willing.answer = Answer::Yes;
    offerTemplateSwitch(lookup.CDS_T_FORMAT, db.connection, folder.path(), willing);
    EXPECT_TRUE(willing.shown.empty());
}

}  // namespace
}  // namespace molvik
