/*
 * Builds the pages of a list report or of customer address labels and opens them in a print
 * preview over the main window. Both commands return nullptr and open nothing when the dataset is
 * not active. Any Error raised while the pages are made is shown through showReportFailure and is
 * not passed on. runCustomerLabels first runs the TF_label dialog through the caller's exec
 * function. The dialog's range and sheet then decide whether one customer's row or every listed
 * customer becomes the label document, and the pages go to the shared showPreview helper.
 */
#include "report/lists/ui/list_print_command.h"

#include "common/error.h"
#include "common/prompter.h"
#include "db/dataset.h"
#include "kit/ui/wait_cursor.h"
#include "kit/ui/window_context.h"
#include "report/lists/label_layout.h"
#include "report/lists/label_pages.h"
#include "report/lists/list_reports.h"
#include "report/lists/ui/tf_label.h"
#include "report/ui/tf_preview_vb.h"
#include "settings/settings_record.h"
#include "settings/settings_store.h"

namespace molvik {
namespace {

// The preview belongs to the main window, whose place and size it takes.
TF_preview_vb* showPreview(const WindowContext& context, QWidget* window, std::vector<pages::Page> drawn,
                           const QString& title)
{
    // window() yields the top-level widget even when a child widget is passed in; a null window
    // leaves mainWindow null.
    QWidget* mainWindow = window ? window->window() : nullptr;
    // The suggested PDF name is the title plus .pdf, e.g. 宛名ラベル gives 宛名ラベル.pdf.
    auto* preview = new TF_preview_vb(context, std::move(drawn), title, QString(), title + QStringLiteral(".pdf"),
                                      mainWindow, mainWindow);
    preview->show();
    return preview;
}

}  // namespace

TF_preview_vb* runListPrint(const WindowContext& context, QWidget* window, ListKind kind, ClientDataset& rows)
{
    if (!rows.isActive())
        return nullptr;
    const ListDefinition& list = listDefinition(kind);
    std::vector<pages::Page> drawn;
    try {
        // The wait cursor lives only for this block, so it is gone before the failure message or
        // the preview appears.
        const WaitCursor wait;
        drawn = listPages(list, rows, listTemplatePath(list, context.store.programFolder()),
                          context.settings.KingakuKubun);
    } catch (const Error& e) {
        showReportFailure(context.prompter, e);
        return nullptr;
    }
    return showPreview(context, window, std::move(drawn), list.printTitle);
}

TF_preview_vb* runCustomerLabels(const WindowContext& context, Connection& connection, QWidget* window,
                                 ClientDataset& customers, const std::function<int(QDialog&)>& exec)
{
    if (!customers.isActive())
        return nullptr;
    std::vector<pages::Page> drawn;
    try {
        // Constructing the dialog throws when T_LABEL holds no row, and the catch below reports
        // that.
        TF_label dialog(context, connection, window);
        // The dialog's return value is ignored; chosen() decides, and accept sets it only after
        // the layout passed its checks and was stored.
        exec(dialog);
        if (!dialog.chosen())
            return nullptr;
        // The wait cursor starts only after the dialog has closed, so it never covers the user's
        // input.
        const WaitCursor wait;
        const LabelSheet sheet = dialog.sheet();
        LabelDocument document;
        if (dialog.range() == LabelRange::Selected) {
            // With no current row there is no customer to print, so nothing opens and no message
            // is shown.
            if (customers.currentRow() < 0)
                return nullptr;
            document = selectedCustomerLabels(sheet, LabelAddress::fromRow(customers));
        } else {
            document = allCustomerLabels(sheet, customerAddresses(customers));
        }
        drawn = labelPages(document);
    } catch (const Error& e) {
        showReportFailure(context.prompter, e);
        return nullptr;
    }
    return showPreview(context, window, std::move(drawn), QStringLiteral("宛名ラベル"));
}

}  // namespace molvik
