#pragma once

#include "kit/ui/window_context.h"
#include "postal/zip_dictionary.h"

#include <optional>

class QWidget;

namespace molvik {

class ClientDataset;

// What every window with a 〒 field does with the dictionary.

// F4 on 〒 (or its button): the address search, modal over `parent`; the
// chosen dictionary row, or nothing when none was chosen.
std::optional<ZipRow> chooseAddress(const WindowContext& context, const ZipDatabase& zip, QWidget* parent);

// The automatic fill (ZIP_SERCH) of a record in edit or insert state, under
// the busy cursor. A database failure is shown and the record stays as it
// was. True when the dictionary knew the code.
bool fillAddress(const WindowContext& context, ClientDataset& record, Connection& zip);

}  // namespace molvik
