#pragma once

#include "editor/mitsumori_sub_context.h"
#include "output/estimate_format.h"

#include <QPointer>

#include <functional>

class QDialog;
class QWidget;

namespace molvik {

class TF_preview_vb;

// The editor's 印刷 (F11): the format list, then the estimate as it stands
// (unsaved changes included) laid into the chosen format's template as
// pages, shown in the print preview, from which it is printed or saved as
// a PDF. An error while the pages are made is shown with its own text.
// The preview belongs to the main window: it takes the main window's place
// and size and stays open when the editor closes.
class PrintCommand {
public:
    PrintCommand(const MitsumoriSubContext& context, QWidget* window);
    // True when the preview was shown.
    bool run();
    // The preview of the estimate in `format`, without the format list.
    bool show(const EstimateFormat& format);
    // The preview of the last run, while it is open.
    TF_preview_vb* preview() const;
    // How the format list runs; tests answer without a modal loop.
    std::function<int(QDialog&)> execDialog;

private:
    MitsumoriSubContext context_;
    QWidget* window_;
    QPointer<TF_preview_vb> preview_;
};

}  // namespace molvik
