/*
 * Tests the estimate editor's print command. The fixture installs the default templates, and
 * answer() replaces execDialog so the format list is answered by clicking B_CREATE or B_CANCEL,
 * counting each list shown. Each test then reads printCommand().preview() to see whether a preview
 * opened, what its pages hold, and which window owns it.
 */
#include "editor/tests/editor_fixture.h"

#include "editor/print_command.h"
#include "report/templates/template_installer.h"
#include "output/ui/tf_format_list.h"
#include "report/ui/tf_preview_vb.h"

#include <QAction>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace molvik {
namespace {

class PrintCommandTest : public test::EditorTest {
protected:
    // Templates are installed into the templates folder before each test body runs.
    PrintCommandTest() { installDefaultTemplates(templatesFolder()); }

    void answer(TF_mitsumori_sub& editor, bool chooseFormat)
    {
        // Captures the choice by value; the handler stays on the editor until answer() is called
        // again, as the first test does to switch from cancel to create.
        editor.printCommand().execDialog = [this, chooseFormat](QDialog& dialog) {
            auto* list = qobject_cast<TF_format_list*>(&dialog);
            ++formatLists;
            (chooseFormat ? list->B_CREATE : list->B_CANCEL)->click();
            return list->result();
        };
    }

    int formatLists = 0;
};

// F11: the format list, then the preview of the estimate as edited, unsaved
// changes included; no format chosen shows nothing.
TEST_F(PrintCommandTest, F11PreviewsTheEstimateAsEdited)
{
    auto editor = openEditor(storedEstimate(), OpenMode::Modify);
    editor->showBreakdown();
    // Types a name into the first top-level line without saving, so the preview must be built from
    // the edited working set.
    type(ws().tree.topLevel().front()->data().M_SUB_ID, QStringLiteral("KOMOKU_NAME"), QStringLiteral("未保存の工事項目"));
    ASSERT_TRUE(editor->action(QStringLiteral("A_PRINT"))->isEnabled());
    answer(*editor, false);
    editor->action(QStringLiteral("A_PRINT"))->trigger();
    // Cancelling the format list shows one list and leaves no preview.
    EXPECT_EQ(formatLists, 1);
    EXPECT_EQ(editor->printCommand().preview(), nullptr);

    answer(*editor, true);
    editor->action(QStringLiteral("A_PRINT"))->trigger();
    TF_preview_vb* preview = editor->printCommand().preview();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isVisible());
    // The stored estimate must give at least two pages.
    EXPECT_GE(preview->pageCount(), 2);
    bool found = false;
    // Looks through every text box on every page for the unsaved name.
    for (const pages::Page& page : preview->pages())
        for (const pages::TextBox& text : page.texts)
            found = found || text.text == QStringLiteral("未保存の工事項目");
    EXPECT_TRUE(found);
    EXPECT_FALSE(preview->pageImage().isNull());
    // Printing leaves the edits pending; discard() before close() drops them.
    EXPECT_TRUE(editor->editing().hasPendingChanges());
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.shown.join(QLatin1Char('\n')).toStdString();
    preview->close();
    editor->editing().discard();
    editor->close();
}

// The preview belongs to the main window: it takes the main window's place
// and size, not the editor's, and stays open when the editor is closed.
TEST_F(PrintCommandTest, ThePreviewBelongsToTheMainWindow)
{
    QMainWindow main;
    main.setGeometry(40, 30, 1200, 760);
    main.show();
    // The main window is passed as the parent the preview attaches to.
    auto editor = openEditor(storedEstimate(), OpenMode::Modify, QString(), &main);
    editor->setGeometry(300, 200, 900, 600);
    answer(*editor, true);
    editor->action(QStringLiteral("A_PRINT"))->trigger();
    const QPointer<TF_preview_vb> preview = editor->printCommand().preview();
    ASSERT_TRUE(preview);
    // The preview takes main's 40,30 1200×760, not the editor's 300,200 900×600.
    EXPECT_EQ(preview->geometry(), main.geometry());
    editor->close();
    // The QPointer turns null if the preview is destroyed, so the checks below show it outlived
    // the editor.
    editor.reset();
    ASSERT_TRUE(preview);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->parentWidget(), &main);
    EXPECT_EQ(preview->geometry(), main.geometry());
    preview->close();
}

// A format that selects nothing (only hidden levels, none hidden here) says
// so and opens no preview.
TEST_F(PrintCommandTest, NothingToPrintOpensNoPreview)
{
    // The same flag value is set on every row of T_FORMAT, so whichever format is chosen has it.
    executeInOwnTransaction(db.connection, QStringLiteral("UPDATE T_FORMAT SET HIDE_CHILD_PRINT_FLG = ?"),
                            {QStringLiteral("●")});
    auto editor = openEditor(storedEstimate(), OpenMode::Modify);
    answer(*editor, true);
    editor->action(QStringLiteral("A_PRINT"))->trigger();
    EXPECT_EQ(formatLists, 1);
    EXPECT_EQ(editor->printCommand().preview(), nullptr);
    // This information message is the only prompt shown.
    EXPECT_EQ(prompter.shown, QStringList{QStringLiteral("information: 印刷するデータがありません。")});
    editor->close();
}

}  // namespace
}  // namespace molvik
