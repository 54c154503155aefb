#include "db/list_writes.h"

#include "common/error.h"

namespace molvik {

bool writeSortSteps(ClientDataset& dataset, Connection& connection, const ApplyTarget& target,
                    const QString& keyField, int sortField, const std::vector<SortStep>& steps)
{
    try {
        for (const SortStep& step : steps) {
            if (!dataset.locate(keyField, step.key))
                throw Error(QStringLiteral("並び替える行が見つかりません。"));
            dataset.edit();
            dataset.setValue(sortField, step.sortValue);
            dataset.post();
        }
    } catch (const Error&) {
        if (dataset.state() != DatasetState::Browse)
            dataset.cancel();
        dataset.cancelUpdates();
        return false;
    }
    if (!dataset.applyUpdates(connection, target).ok()) {
        dataset.cancelUpdates();
        return false;
    }
    return true;
}

bool deleteCurrentRow(ClientDataset& dataset, Connection& connection, const ApplyTarget& target)
{
    if (!dataset.isActive() || dataset.currentRow() < 0)
        return false;
    dataset.deleteRow();
    if (!dataset.applyUpdates(connection, target).ok()) {
        dataset.cancelUpdates();
        return false;
    }
    return true;
}

}  // namespace molvik
