#pragma once

#include "db/dataset.h"

#include <QVariant>

#include <functional>
#include <vector>

namespace molvik {

class Connection;

// The writes of the lists that keep their rows in a stored order (word
// lists, formats): each change is written at once, all of it or nothing.

// One step of a reordering: the row whose key field holds `key` takes
// `sortValue`.
struct SortStep {
    QVariant key;
    QVariant sortValue;
};

// Posts the steps in turn into `sortField`, rows found by `keyField`, then
// writes them in one transaction. On any failure every step is undone in
// the dataset too; false.
bool writeSortSteps(ClientDataset& dataset, Connection& connection, const ApplyTarget& target,
                    const QString& keyField, int sortField, const std::vector<SortStep>& steps);

// Deletes the current row and writes the deletion; on failure the row is
// back and false is returned.
bool deleteCurrentRow(ClientDataset& dataset, Connection& connection, const ApplyTarget& target);

// Gives the template path (XLS_PATH) of every format row the value `rewrite`
// returns for it, where that differs, and writes the changes by key in one
// transaction. On failure the formats are as they were; false. The current
// row stays where it was.
bool rewriteTemplatePaths(ClientDataset& formats, Connection& connection,
                          const std::function<QString(const QString&)>& rewrite);

}  // namespace molvik
