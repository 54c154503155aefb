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
    MitsumoriWorkingSet& ws = context_.module.workingSet;
    if (!ws.isOpen())
        return false;
    const std::optional<EstimateFormat> chosen = chooseEstimateFormat(context_, window_, execDialog);
    if (!chosen)
        return false;
    const EstimatePages estimate(ws, context_.lookup.CDS_T_KAISYA, *chosen);
    std::vector<pages::Page> pages;
    try {
        const WaitCursor wait;
        pages = estimate.build();
    } catch (const Error& e) {
        context_.window.prompter.message(MessageKind::Error, e.message());
        return false;
    }
    if (preview_)
        preview_->close();
    preview_ = new TF_preview_vb(context_.window, std::move(pages), estimate.title(), QString(),
                                 estimate.defaultFileName(), window_, window_);
    preview_->show();
    return true;
}

}  // namespace molvik
