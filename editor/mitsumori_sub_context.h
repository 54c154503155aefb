#pragma once

#include "kit/ui/window_context.h"
#include "postal/zip_dictionary.h"

#include <QString>

#include <functional>

class QWidget;

namespace molvik {

class Connection;
class MitsumoriModule;
class TDM_db_lookup;

// What the estimate editor works with besides the kit's window context:
// the estimate module holding the working set and its database connection,
// the masters (company record, formats, employees), the folder of the
// manual, the folder of the default workbook templates, and
// the first-time auto-save dialog, which belongs to
// the settings dialogs and writes AutoSaveFlg and AUTO_SAVE_INTERVAL into
// the settings record, and the postal-code database of the address window.
struct MitsumoriSubContext {
    WindowContext window;
    MitsumoriModule& module;
    Connection& connection;
    TDM_db_lookup& lookup;
    QString manualFolder;
    QString templatesFolder;
    std::function<void(QWidget* parent)> chooseAutoSave;
    ZipDatabase zip;
};

}  // namespace molvik
