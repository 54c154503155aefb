/*
 * Builds the estimate's pages in a chosen format and shows them in a preview window. run() asks
 * for the format through execDialog, which runs dialogs modally by default. show() builds the
 * pages under a wait cursor, reports an Error through the prompter, and replaces any earlier
 * preview, so preview_ holds at most one.
 */
#include "editor/print_command.h"

#include "common/error.h"
#include "common/prompter.h"
#include "db/dm_db_lookup.h"
#include "editor/excel_command.h"
#include "estimate/model/mitsumori_module.h"
#include "kit/ui/wait_cursor.h"
#include "output/estimate_pages.h"
#include "report/ui/tf_preview_vb.h"

#include <QDialog>

namespace molvik {

PrintCommand::PrintCommand(const MitsumoriSubContext& context, QWidget* window) : context_(context), window_(window)
{
    execDialog = [](QDialog& dialog) { return dialog.exec(); };
}

TF_preview_vb* PrintCommand::preview() const
{
    return preview_;
}

bool PrintCommand::run()
{
    // Without an open working set nothing is asked.
    if (!context_.module.workingSet.isOpen())
        return false;
    const std::optional<EstimateFormat> chosen = chooseEstimateFormat(context_, window_, execDialog);
    // False when the format choice is cancelled or the pages cannot be built.
    return chosen && show(*chosen);
}

bool PrintCommand::show(const EstimateFormat& format)
{
    const EstimatePages estimate(context_.module.workingSet, context_.lookup.CDS_T_KAISYA, format);
    std::vector<pages::Page> pages;
    try {
        // The wait cursor covers only the build and ends before any failure prompt.
        const WaitCursor wait;
        pages = estimate.build();
    } catch (const Error& e) {
        showReportFailure(context_.window.prompter, e);
        return false;
    }
    if (preview_)
        preview_->close();
    // The editor is modal: the preview starts as one of its windows, which
    // take input beside it, and passes to the main window when it closes.
    QWidget* mainWindow = window_ && window_->parentWidget() ? window_->parentWidget()->window() : nullptr;
    preview_ = new TF_preview_vb(context_.window, std::move(pages), estimate.title(), QString(),
                                 estimate.defaultFileName(), mainWindow, window_);
    // The hand-over to the main window happens only when the editor is a QDialog.
    if (auto* dialog = qobject_cast<QDialog*>(window_))
        preview_->passToMainWindowWhenClosed(dialog);
    preview_->show();
    return true;
}

}  // namespace molvik
