/*
 * Tests drive the preview window through its actions and its replaceable hooks. Each preview gets
 * fixed printer lists and a submit hook that records print jobs instead of sending them, and the
 * print dialog is answered in place by replacing execDialog. The fixture owns a temporary
 * environment, the settings, a settings store under that environment and a prompter that records
 * the messages shown. Windows are tracked by QPointer because a closed preview deletes itself. The
 * tests cover paging, zoom and the remembered zoom item, the choice of printer, the options of the
 * print job, the dialog's field checks and PDF saving.
 */
#include "report/ui/tf_preview_vb.h"
#include "report/ui/tf_printout.h"

#include "common/error.h"
#include "kit/ui/tests/answering_prompter.h"
#include "settings/settings_record.h"
#include "settings/settings_store.h"
#include "testsupport/pdf_text.h"
#include "testsupport/temp_env.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace molvik {
namespace {

// Builds `count` pages, each with one text box whose text carries its page number, so a test can
// tell the pages apart in a written PDF; a count of 0 gives no pages.
std::vector<pages::Page> numberedPages(int count)
{
    std::vector<pages::Page> pages;
    for (int i = 1; i <= count; ++i) {
        pages::Page page;
        pages::TextBox text;
        text.box = QRectF(72, 72, 300, 40);
        text.text = QStringLiteral("見積書 %1 頁").arg(i);
        page.texts.push_back(text);
        pages.push_back(page);
    }
    return pages;
}

class PreviewTest : public ::testing::Test {
protected:
    // A preview over `count` pages, shown, with the printers given.
    TF_preview_vb* open(int count, const QStringList& printers = {QStringLiteral("事務所"), QStringLiteral("現場")},
                        const QString& systemDefault = QStringLiteral("現場"))
    {
        // No main window is passed, so the preview keeps its own geometry and print() parents the
        // progress window to the preview itself.
        auto* preview = new TF_preview_vb(context, numberedPages(count), QStringLiteral("本社改修工事"),
                                          QStringLiteral("メモ"), QStringLiteral("見積書 本社改修工事.pdf"), nullptr);
        // The hooks are replaced before show(), because the first showEvent calls selectPrinter,
        // which reads installedPrinters and defaultPrinter.
        preview->installedPrinters = [printers] { return printers; };
        preview->defaultPrinter = [systemDefault] { return systemDefault; };
        // Records each job and returns the number of jobs so far, so every job gets a larger
        // number than the one before.
        preview->submit = [this](const pages::PrintSubmission& job) {
            jobs.push_back(job);
            return int(jobs.size());
        };
        // The first show runs the deferred setup: the remembered zoom item, the printer choice and
        // page 1.
        preview->show();
        windows.push_back(preview);
        return preview;
    }

    ~PreviewTest() override
    {
        // A QPointer becomes null once its window has deleted itself on close, and deleting null
        // does nothing, so closed windows are not freed a second time.
        for (const QPointer<TF_preview_vb>& w : windows)
            delete w.data();
    }

    // Prints with the print dialog answered by `answer`.
    void print(TF_preview_vb* preview, const std::function<void(TF_printout&)>& answer)
    {
        // Stands in for the modal loop: the test's answer clicks on the TF_printout, and the
        // dialog's result is returned as exec() would return it.
        preview->execDialog = [&answer](QDialog& dialog) {
            // A reference dynamic_cast throws std::bad_cast if the dialog is anything other than a
            // TF_printout.
            auto& printout = dynamic_cast<TF_printout&>(dialog);
            answer(printout);
            return printout.result();
        };
        // trigger() runs print() synchronously, so the recorded jobs can be checked as soon as
        // this returns.
        preview->A_PRINT->trigger();
    }

    test::TempEnv env;
    test::AnsweringPrompter prompter;
    SettingsRecord settings;
    // The store lives in the temporary environment, so a zoom remembered by one preview is seen by
    // the next preview of the same test.
    SettingsStore store{env.path(QStringLiteral("program"))};
    // Declared after settings, store and prompter so that all three already exist when the context
    // is built from them.
    WindowContext context{settings, store, prompter};
    std::vector<pages::PrintSubmission> jobs;
    std::vector<QPointer<TF_preview_vb>> windows;
};

TEST_F(PreviewTest, NavigationFollowsThePage)
{
    TF_preview_vb* one = open(1);
    // With a single page `more` is false in goTo, so all four actions are off.
    for (QAction* a : {one->A_FIRST, one->A_PRIOR, one->A_NEXT, one->A_LAST})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();

    TF_preview_vb* three = open(3);
    EXPECT_FALSE(three->A_FIRST->isEnabled());
    EXPECT_FALSE(three->A_PRIOR->isEnabled());
    EXPECT_TRUE(three->A_NEXT->isEnabled());
    EXPECT_TRUE(three->A_LAST->isEnabled());
    three->A_NEXT->trigger();
    EXPECT_EQ(three->currentPage(), 2);
    // On page 2 of 3, every move is possible.
    EXPECT_TRUE(three->A_FIRST->isEnabled() && three->A_NEXT->isEnabled());
    three->A_NEXT->trigger();
    EXPECT_EQ(three->currentPage(), 3);
    // On the last page, only the moves back stay on.
    EXPECT_FALSE(three->A_NEXT->isEnabled() || three->A_LAST->isEnabled());
    three->A_FIRST->trigger();
    EXPECT_EQ(three->currentPage(), 1);
    EXPECT_FALSE(three->A_FIRST->isEnabled() || three->A_PRIOR->isEnabled());
    three->A_LAST->trigger();
    EXPECT_EQ(three->currentPage(), 3);
    three->A_PRIOR->trigger();
    EXPECT_EQ(three->currentPage(), 2);
}

// The zoom list and 拡大/縮小; the zoom item is remembered when the window
// closes and comes back with the next preview.
TEST_F(PreviewTest, ZoomIsAppliedAndRemembered)
{
    TF_preview_vb* preview = open(2);
    // Item 0 is 横幅 (fit width), the item used when the store gives no index within the list.
    EXPECT_EQ(preview->CB_HI->currentIndex(), 0);
    const double fitWidth = preview->scale();
    // At fit width the image is the page width in points times the scale; the tolerance of 1
    // covers the truncation to whole pixels in render.
    EXPECT_NEAR(preview->pageImage().width(), pages::kA4Width * fitWidth, 1);
    preview->CB_HI->setCurrentIndex(4);
    // setCurrentIndex alone does not emit activated, so the signal is emitted by hand to reach
    // applyZoomItem; item 4 is 100%.
    emit preview->CB_HI->activated(4);
    // 100% shows one point as 1/72 inch at the screen's logical dpi; at 96 dpi the scale is 96 /
    // 72 = 1.333.
    const double hundred = preview->logicalDpiX() / 72.0;
    EXPECT_NEAR(preview->scale(), hundred, 1e-9);
    preview->A_ZOOM_IN->trigger();
    // 拡大 turns the scale back into a percent (scale × 7200 / dpi = 100), adds 10 and clears the
    // list item.
    EXPECT_NEAR(preview->scale(), 1.1 * hundred, 1e-9);
    EXPECT_EQ(preview->CB_HI->currentIndex(), -1);
    preview->A_ZOOM_OUT->trigger();
    preview->A_ZOOM_OUT->trigger();
    // Two steps of 縮小 go 110 → 100 → 90.
    EXPECT_NEAR(preview->scale(), 0.9 * hundred, 1e-9);
    // Only the index is set, without activation: the destructor saves the index, not the scale.
    preview->CB_HI->setCurrentIndex(5);
    preview->A_CLOSE->trigger();
    // With WA_DeleteOnClose, close() posts a deferred delete; sending those events runs the
    // destructor, which writes the index to the store.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(windows.back().isNull());
    EXPECT_EQ(store.PreviewSize(), 5);
    TF_preview_vb* next = open(1);
    EXPECT_EQ(next->CB_HI->currentIndex(), 5);
    // Item 5 is 150%, so the scale is 1.5 × dpi / 72.
    EXPECT_NEAR(next->scale(), 1.5 * hundred, 1e-9);
}

TEST_F(PreviewTest, PrinterFromTheSettingElseTheDefault)
{
    settings.PR_NAME = QStringLiteral("事務所");
    // An installed printer named in PR_NAME is used.
    EXPECT_EQ(open(1)->printer(), QStringLiteral("事務所"));
    settings.PR_NAME = QStringLiteral("撤去済み");
    TF_preview_vb* fallback = open(1);
    // The test expects a PR_NAME that is not installed to fall back to the system default 現場.
    EXPECT_EQ(fallback->printer(), QStringLiteral("現場"));
    EXPECT_TRUE(fallback->A_PRINT->isEnabled());
    // No printer at all: 印刷 stays off until プリンタ gives one.
    TF_preview_vb* none = open(1, {}, QString());
    EXPECT_FALSE(none->A_PRINT->isEnabled());
    // Replaces the printer dialog so that 印刷 can be switched on without showing a QPrintDialog.
    none->choosePrinterDialog = [](const QString&) { return QStringLiteral("新しいプリンタ"); };
    none->A_PRINTER->trigger();
    EXPECT_TRUE(none->A_PRINT->isEnabled());
    EXPECT_EQ(none->printer(), QStringLiteral("新しいプリンタ"));
}

// The job handed to CUPS carries the printer, the copies and the range as
// the dialog clamped it.
TEST_F(PreviewTest, PrintingHandsTheRangeAndCopiesToCups)
{
    TF_preview_vb* preview = open(10);
    struct Case {
        int start, end;
        const char* range;   // nullptr: all pages
    };
    // The expected strings show the clamping the dialog applies to 10 pages: a reversed range 5–3
    // keeps the end page, 8–20 is cut at page 10, 1–10 covers all pages and sends no page-ranges
    // option, and 12–15, wholly past the end, prints only page 10.
    const Case cases[] = {{5, 3, "3-3"}, {8, 20, "8-10"}, {1, 10, nullptr}, {12, 15, "10-10"}};
    for (const Case& c : cases) {
        // Cleared for each case, so jobs[0] is always the job of that case.
        jobs.clear();
        print(preview, [&](TF_printout& dialog) {
            dialog.RB_RANGE->setChecked(true);
            dialog.SE_START->setValue(c.start);
            dialog.SE_END->setValue(c.end);
            dialog.SE_COPIES->setValue(2);
            dialog.B_OK->click();
        });
        ASSERT_EQ(jobs.size(), 1u) << c.start << "-" << c.end;
        // The printer is the one picked when the preview was shown.
        EXPECT_EQ(jobs[0].printer, QStringLiteral("現場"));
        EXPECT_EQ(jobs[0].title, QStringLiteral("本社改修工事"));
        EXPECT_EQ(jobs[0].options.at(QStringLiteral("copies")), QStringLiteral("2"));
        if (c.range)
            EXPECT_EQ(jobs[0].options.at(QStringLiteral("page-ranges")).toStdString(), c.range);
        else
            EXPECT_EQ(jobs[0].options.count(QStringLiteral("page-ranges")), 0u);
        EXPECT_EQ(test::pdfPageCount(jobs[0].file), 0);   // the temporary file is gone after the job
    }
    // The page shown only.
    preview->A_LAST->trigger();
    jobs.clear();
    print(preview, [](TF_printout& dialog) {
        dialog.RB_CURRENT->setChecked(true);
        dialog.B_OK->click();
    });
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].options.at(QStringLiteral("page-ranges")), QStringLiteral("10-10"));
    // Cancelled: nothing printed. Refused by CUPS: the error message.
    jobs.clear();
    // Cancel leaves chosen() false, so print() returns before anything is submitted.
    print(preview, [](TF_printout& dialog) { dialog.B_CANCEL->click(); });
    EXPECT_TRUE(jobs.empty());
    // A submit hook that throws Error: print() catches it and, since the progress window was not
    // cancelled, shows the error message.
    preview->submit = [](const pages::PrintSubmission&) -> int { throw Error(QStringLiteral("refused")); };
    print(preview, [](TF_printout& dialog) { dialog.B_OK->click(); });
    ASSERT_FALSE(prompter.shown.empty());
    EXPECT_EQ(prompter.shown.back(), (test::Shown{QStringLiteral("error"), QStringLiteral("印刷エラーが発生しました。")}));
    // The window is enabled again after the failure, because setEnabled(true) runs after the
    // catch.
    EXPECT_TRUE(preview->isEnabled());
}

TEST_F(PreviewTest, PrintDialogRefusesWhatIsNoNumber)
{
    // A dialog over 10 pages with page 4 shown, built alone without a preview.
    TF_printout dialog(prompter);
    dialog.setPages(10, 4);
    dialog.show();
    // 全て is checked at first, so the range fields are off.
    EXPECT_FALSE(dialog.SE_START->isEnabled());
    dialog.RB_RANGE->click();
    EXPECT_TRUE(dialog.SE_START->isEnabled());
    // Clearing the spin box's line edit leaves empty text, which typedNumber refuses whatever the
    // box's value is.
    dialog.SE_START->findChild<QLineEdit*>()->clear();
    dialog.B_OK->click();
    // accept() returned before QDialog::accept, so nothing is chosen and the dialog stays open.
    EXPECT_FALSE(dialog.chosen());
    EXPECT_EQ(prompter.shown.back(), (test::Shown{QStringLiteral("warning"), QStringLiteral("開始ページが正しくありません。")}));
    // Once the start is valid, the check moves on to the end field.
    dialog.SE_START->setValue(2);
    dialog.SE_END->findChild<QLineEdit*>()->clear();
    dialog.B_OK->click();
    EXPECT_EQ(prompter.shown.back().text, QStringLiteral("終了ページが正しくありません。"));
    dialog.SE_END->setValue(5);
    dialog.SE_COPIES->findChild<QLineEdit*>()->clear();
    dialog.B_OK->click();
    EXPECT_EQ(prompter.shown.back().text, QStringLiteral("部数が正しくありません。"));
    dialog.SE_COPIES->setValue(3);
    dialog.B_OK->click();
    EXPECT_TRUE(dialog.chosen());
    // The range 2–5 lies within 10 pages, so clamping leaves it as typed.
    EXPECT_EQ(dialog.firstPage(), 2);
    EXPECT_EQ(dialog.lastPage(), 5);
    EXPECT_EQ(dialog.copies(), 3);
}

TEST_F(PreviewTest, PdfSavedWithTheReportsPages)
{
    TF_preview_vb* preview = open(3);
    const QString target = env.path(QStringLiteral("saved.pdf"));
    QString offered;
    // Reads the file name the save dialog offers, then picks the test's own target in its place.
    preview->execDialog = [&](QDialog& dialog) {
        auto& files = dynamic_cast<QFileDialog&>(dialog);
        // At this point the selection holds the name preselected from the constructor's
        // pdfFileName.
        offered = files.selectedFiles().value(0);
        files.selectFile(target);
        return int(QDialog::Accepted);
    };
    preview->A_PDF->trigger();
    EXPECT_TRUE(offered.endsWith(QStringLiteral("見積書 本社改修工事.pdf"))) << offered.toStdString();
    // The PDF is read back through the test support helpers: three pages, the last one carrying
    // its own page text.
    EXPECT_EQ(test::pdfPageCount(target), 3);
    EXPECT_TRUE(test::pdfText(target).contains(QStringLiteral("見積書 3 頁")));
}

}  // namespace
}  // namespace molvik
