#pragma once

#include "db/dataset.h"

#include <QString>
#include <QVariant>

namespace molvik {

// A list dataset walked row by row for a report: read to its end first, its
// views not told meanwhile, and left on the row it stood on (found again by
// its key) whatever happens.
class DatasetWalk {
public:
    DatasetWalk(ClientDataset& rows, const QString& keyField) : rows_(rows), keyField_(keyField)
    {
        while (rows_.canFetchMore())
            rows_.fetchMore();
        row_ = rows_.currentRow();
        if (row_ >= 0)
            key_ = rows_.value(keyField_);
        rows_.disableControls();
    }
    ~DatasetWalk()
    {
        const bool found = key_.isValid() && rows_.locate(keyField_, key_);
        if (!found && row_ >= 0 && row_ < rows_.rowCount())
            rows_.setCurrentRow(row_);
        rows_.enableControls();
    }
    DatasetWalk(const DatasetWalk&) = delete;
    DatasetWalk& operator=(const DatasetWalk&) = delete;

private:
    ClientDataset& rows_;
    QString keyField_;
    QVariant key_;
    int row_ = -1;
};

}  // namespace molvik
