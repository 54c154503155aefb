#pragma once

#include "db/dataset.h"
#include "kit/ui/pick_list_frame.h"
#include "masters/csv_import.h"

namespace molvik {

class Connection;

// The column pick list "項目リスト": the target columns of one import kind
// offered for import, with their kind of data. Enter or a double-click
// chooses; Esc closes without a choice. Afterwards the caller reads
// chosenColumn().
class TF_column_list : public PickListFrame {
    Q_OBJECT
public:
    TF_column_list(const WindowContext& context, Connection& connection, ImportKind kind, QWidget* parent = nullptr);
    ~TF_column_list() override;

    ImportColumn chosenColumn() const;

private:
    ClientDataset columns_;
};

}  // namespace molvik
