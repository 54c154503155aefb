#pragma once

#include <QString>

namespace molvik {

class ClientDataset;
class Connection;
class Prompter;

// After a restore: when no format's template (XLS_PATH of the format master)
// names an existing file, as with a backup taken on another computer, offers
// to take the templates of the same names from `folder` and switches every
// format whose file exists there; the others keep their path. The changes
// are applied in one go or not at all.
void offerTemplateSwitch(ClientDataset& formats, Connection& connection, const QString& folder,
                         Prompter& prompter);

}  // namespace molvik
