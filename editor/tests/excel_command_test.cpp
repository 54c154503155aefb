/*
 * Tests the editor's Excel output by replacing the command's two hooks with lambdas: execDialog
 * answers the format list by clicking 作成 or キャンセル and the save dialog by selecting a name inside
 * `folder`, while openWorkbook records each path instead of launching anything. The lambdas fill
 * the fields `formatLists`, `startFolder`, `offered` and `opened`, which the tests check
 * afterwards. `answer` must therefore run before each `excelOutput` or trigger. The cases cover
 * the written contents, the remembered folder, the preview setting, a missing spreadsheet program
 * and a target file already in use.
 */
#include "editor/tests/editor_fixture.h"

#include "editor/breakdown_page.h"
#include "editor/excel_command.h"
#include "editor/print_command.h"
#include "report/ui/tf_preview_vb.h"
#include "report/templates/template_installer.h"
#include "output/ui/tf_format_list.h"
#include "report/xlsx/workbook.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

namespace molvik {
namespace {

// The editor's F9 with its two dialogs answered: the format list by 作成
// (or キャンセル), the save dialog by a file name in `folder`, typed over
// the offered one unless `name` is empty.
class ExcelCommandTest : public test::EditorTest {
protected:
    // Templates are installed before each test so the format list has entries, and the output
    // folder exists so `QDir(folder).isEmpty()` can show that nothing was written.
    ExcelCommandTest()
    {
        installDefaultTemplates(templatesFolder());
        QDir().mkpath(folder);
    }

    // Each call replaces both hooks, so a later call changes the file name for the next run, while
    // the counters and lists keep accumulating across runs.
    void answer(TF_mitsumori_sub& editor, bool chooseFormat, const QString& name = QString())
    {
        ExcelCommand& command = editor.excelCommand();
        command.execDialog = [this, chooseFormat, name](QDialog& dialog) {
            // The two dialogs are told apart by `qobject_cast`; anything that is not a format list
            // is treated as the file dialog.
            if (auto* list = qobject_cast<TF_format_list*>(&dialog)) {
                ++formatLists;
                (chooseFormat ? list->B_CREATE : list->B_CANCEL)->click();
                // Returning the list's own result lets キャンセル end the command before any file
                // dialog runs, which leaves `offered` empty.
                return list->result();
            }
            auto& files = static_cast<QFileDialog&>(dialog);
            startFolder = files.directory().absolutePath();
            // The offered name is read from the dialog's child line edit named fileNameEdit before
            // anything is typed over it.
            offered = files.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
            // With an empty `name` the offered name is kept, so the file lands at
            // `folder/<offered>`.
            files.selectFile(QDir(folder).filePath(name.isEmpty() ? offered : name));
            return int(QDialog::Accepted);
        };
        command.openWorkbook = [this](const QString& path) {
            opened << path;
            // Returning `programFound` lets a test act as a desktop with no spreadsheet program.
            return programFound;
        };
    }

    // Every text cell of every sheet that equals `text`.
    static int cellsHolding(const QString& file, const QString& scratch, const QString& text)
    {
        Workbook book;
        book.open(file, scratch);
        // Counts each sheet at most once, however many of its cells match.
        int found = 0;
        for (int sheet = 0; sheet < book.sheetCount(); ++sheet) {
            book.selectSheet(sheet);
            found += book.findMarker(text).isValid() ? 1 : 0;
        }
        return found;
    }

    QString folder = env.path(QStringLiteral("out"));
    int formatLists = 0;
    QString startFolder;
    QString offered;
    QStringList opened;
    bool programFound = true;
};

TEST_F(ExcelCommandTest, F9WritesTheEstimateAsEditedOpensItAndRemembersTheFolder)
{
    const QString id = storedEstimate();
    auto editor = openEditor(id, OpenMode::Modify);
    editor->showBreakdown();
    // Renames the first top-level item without saving, so the workbook can only contain this text
    // if it is written from the state being edited.
    type(ws().tree.topLevel().front()->data().M_SUB_ID, QStringLiteral("KOMOKU_NAME"), QStringLiteral("未保存の工事項目"));
    answer(*editor, true);
    editor->action(QStringLiteral("A_EXCEL"))->trigger();

    EXPECT_EQ(formatLists, 1);
    const QString mNo = ws().CDS_MITSUMORI.value(QStringLiteral("M_NO")).toString();
    // For example, with M_NO 12 the offered name must end in " No12.xlsx".
    EXPECT_TRUE(offered.endsWith(QStringLiteral(" No") + mNo + QStringLiteral(".xlsx"))) << offered.toStdString();
    const QString written = QDir(folder).filePath(offered);
    ASSERT_EQ(opened, QStringList{written});
    EXPECT_GE(cellsHolding(written, env.path(QStringLiteral("scratch.xlsx")), QStringLiteral("未保存の工事項目")), 1);
    // Writing a workbook saves nothing.
    EXPECT_TRUE(editor->editing().hasPendingChanges());

    // The next run starts where this one wrote.
    answer(*editor, true, QStringLiteral("二回目.xlsx"));
    editor->excelOutput();
    // The second run's file dialog must open in the folder the first run wrote to.
    EXPECT_EQ(startFolder, QFileInfo(folder).absoluteFilePath());
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("二回目.xlsx"))));
    // A successful run shows no message box.
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.shown.join(QLatin1Char('\n')).toStdString();
    // The unsaved rename is dropped so that closing the editor asks nothing.
    editor->editing().discard();
    editor->close();
}

// With ExcelPreviewFlg on (the default) the report just written opens in
// the print preview as well; off, only the workbook is written.
TEST_F(ExcelCommandTest, ThePreviewFollowsTheWorkbookWhenTheSettingSaysSo)
{
    auto editor = openEditor(storedEstimate(), OpenMode::Modify);
    answer(*editor, true, QStringLiteral("見積.xlsx"));
    editor->excelOutput();
    TF_preview_vb* preview = editor->printCommand().preview();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isVisible());
    // The preview must hold at least two pages of the written report.
    EXPECT_GE(preview->pageCount(), 2);
    preview->close();
    // Flushes deferred deletions so the closed preview is destroyed before `preview()` is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(editor->printCommand().preview(), nullptr);

    // The setting is held as the text "False", not as a bool.
    settings.ExcelPreviewFlg = QStringLiteral("False");
    answer(*editor, true, QStringLiteral("見積2.xlsx"));
    editor->excelOutput();
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("見積2.xlsx"))));
    EXPECT_EQ(editor->printCommand().preview(), nullptr);
    editor->close();
}

// Without a spreadsheet program on the desktop the workbook is still
// written, and the user learns where.
TEST_F(ExcelCommandTest, WithoutAProgramToOpenItTheUserIsToldWhereTheWorkbookIs)
{
    auto editor = openEditor(storedEstimate(), OpenMode::Modify);
    programFound = false;
    answer(*editor, true, QStringLiteral("見積.xlsx"));
    editor->excelOutput();
    const QString written = QDir(folder).filePath(QStringLiteral("見積.xlsx"));
    EXPECT_TRUE(QFileInfo::exists(written));
    // The message gives the path with native separators between the two fixed texts.
    EXPECT_EQ(prompter.shown, QStringList{QStringLiteral("information: Excelファイルを作成しました。\n\n")
                                          + QDir::toNativeSeparators(written)
                                          + QStringLiteral("\n\nこのファイルを開く表計算ソフトが見つかりません。")});
    editor->close();
}

TEST_F(ExcelCommandTest, NoFormatChosenOrTheFileInUseWritesNothing)
{
    auto editor = openEditor(storedEstimate(), OpenMode::Modify);
    answer(*editor, false);
    editor->excelOutput();
    EXPECT_EQ(formatLists, 1);
    EXPECT_TRUE(offered.isEmpty());
    EXPECT_TRUE(QDir(folder).isEmpty());

    // An existing file plus a lock file beside it makes the target count as in use.
    const QString busy = QDir(folder).filePath(QStringLiteral("使用中.xlsx"));
    QFile old(busy);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    QFile lock(QDir(folder).filePath(QStringLiteral(".~lock.使用中.xlsx#")));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.close();
    answer(*editor, true, QStringLiteral("使用中.xlsx"));
    editor->excelOutput();
    EXPECT_EQ(prompter.shown,
              QStringList{QStringLiteral("warning: ") + QDir::toNativeSeparators(busy)
                          + QStringLiteral("は使用されているので作成できません。")});
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    // The refused write leaves the old contents untouched, and the opener is never called.
    EXPECT_EQ(old.readAll(), QByteArray("old"));
    EXPECT_TRUE(opened.isEmpty());
    editor->close();
}

}  // namespace
}  // namespace molvik
