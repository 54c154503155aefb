/*
 * Two helpers for windows with an address field. chooseAddress runs the modal search window and
 * returns the row chosen in it, if any. fillAddress runs ZIP_SERCH under a wait cursor, and turns
 * a thrown Error into an error message and a false result.
 */
#include "postal/ui/address_aid.h"

#include "common/error.h"
#include "common/prompter.h"
#include "kit/ui/wait_cursor.h"
#include "postal/ui/tf_zip.h"

namespace molvik {

std::optional<ZipRow> chooseAddress(const WindowContext& context, const ZipDatabase& zip, QWidget* parent)
{
    TF_zip search(context, zip, parent);
    search.exec();
    if (!search.chosen())
        return std::nullopt;
    return search.chosenRow();
}

bool fillAddress(const WindowContext& context, ClientDataset& record, Connection& zip)
{
    try {
        const WaitCursor wait;
        return ZIP_SERCH(record, zip);
    } catch (const Error& e) {
        context.prompter.message(MessageKind::Error, e.message());
        return false;
    }
}

}  // namespace molvik
