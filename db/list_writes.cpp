/*
 * Writes changes to stored-order lists through a ClientDataset. Each function records edits or a
 * deletion in the dataset's change log, then writes that log with one applyUpdates call. If the
 * apply fails, or writeSortSteps or rewriteTemplatePaths throws an Error while editing, any open
 * edit is cancelled and the log is discarded. No unwritten change then stays in the dataset, and
 * the function returns false instead of an exception.
 */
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
        // A throw after edit leaves the row open, so cancel closes it first; cancelUpdates then
        // drops the steps already posted.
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
    // Without an active dataset or a current row, nothing is deleted or written.
    if (!dataset.isActive() || dataset.currentRow() < 0)
        return false;
    dataset.deleteRow();
    if (!dataset.applyUpdates(connection, target).ok()) {
        dataset.cancelUpdates();
        return false;
    }
    return true;
}

bool rewriteTemplatePaths(ClientDataset& formats, Connection& connection,
                          const std::function<QString(const QString&)>& rewrite)
{
    // The loop moves the current row to each changed row, so the current row is kept here and put
    // back after both success and failure.
    const int current = formats.currentRow();
    bool written = true;
    try {
        const int path = formats.field(QStringLiteral("XLS_PATH"));
        for (int row = 0; row < formats.rowCount(); ++row) {
            const QString value = formats.valueAt(row, path).toString();
            const QString rewritten = rewrite(value);
            // Unchanged paths log nothing, so when no path changes hasChanges stays false and
            // nothing is written.
            if (rewritten == value)
                continue;
            formats.setCurrentRow(row);
            formats.edit();
            formats.setValue(path, rewritten);
            formats.post();
        }
        if (formats.hasChanges()) {
            const ApplyResult applied = formats.applyUpdates(
                connection, {QStringLiteral("T_FORMAT"), {QStringLiteral("FORMAT_ID")}, ApplyMode::KeyOnly});
            if (!applied.ok())
                throw Error(applied.message);
        }
    } catch (const Error&) {
        if (formats.state() != DatasetState::Browse)
            formats.cancel();
        formats.cancelUpdates();
        written = false;
    }
    if (current >= 0 && current < formats.rowCount())
        formats.setCurrentRow(current);
    return written;
}

}  // namespace molvik
