#pragma once

#include "db/firebird.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace molvik {

struct FieldDef {
    QString name;           // as the program refers to it (the query's alias)
    FieldType type = FieldType::Text;
    QString table;          // the table the value is stored in; empty for look-ups
    QString column;         // that table's column name (usually == name)
    int byteLength = 0;
    bool computed = false;  // filled by the calc hook, never written back
};

enum class DatasetState { Inactive, Browse, Edit, Insert };
enum class RowStatus { Unchanged, Inserted, Modified };

// How pending changes reach the table: by key alone (the last writer wins),
// or by key plus the values originally read, so that a row changed or
// deleted meanwhile by another client is reported as a conflict.
enum class ApplyMode { KeyOnly, KeyAndOriginal };

struct ApplyTarget {
    QString table;
    QStringList keyFields;
    ApplyMode mode = ApplyMode::KeyOnly;
};

struct ApplyResult {
    int failedRows = 0;     // 0 when every change was written
    bool conflict = false;  // a row was no longer there as it had been read
    QString message;        // the server's or the conflict's text
    long code = 0;          // the server's error code, 0 for a conflict
    bool ok() const { return failedRows == 0; }
};

class ClientDataset;

// A stored row, found by key or listed, whatever the filter.
// Valid until the dataset is reopened or closed, rolled back or merged.
struct RowId {
    int index = -1;
    bool isValid() const { return index >= 0; }
    friend bool operator==(RowId a, RowId b) { return a.index == b.index; }
};

// Read access to one stored row, for filters, sort keys and calc hooks.
class RowView {
public:
    RowView(const ClientDataset& dataset, const QVariantList& values) : dataset_(dataset), values_(values) {}
    QVariant value(int field) const { return values_.at(field); }
    QVariant value(const QString& field) const;

private:
    const ClientDataset& dataset_;
    const QVariantList& values_;
};

// Rows of one query held in memory, edited in place, with a log of pending
// changes that is applied to one table inside a caller's transaction.
//
// Cursor and rows: `rowCount()` and row numbers count the visible rows (the
// filter applied, deleted rows gone); `currentRow()` is the cursor, -1 when
// there are no rows. Moving the cursor posts an edit in progress first.
//
// Editing: `edit()`, `insert()` (before the current row) and `append()` open
// an edit buffer that `setValue` changes; `post()` runs the before-post hook
// (which refuses by throwing Error) and stores the row, `cancel()` drops the
// buffer. A row being inserted is visible at once and gone again on cancel.
//
// Change log: every post and delete is logged with the values it replaced.
// `savePoint()` names the current end of the log and `rollbackTo()` undoes
// every change after it (restoring earlier values and removed rows), which
// is what the editor's undo is made of. `mergeChangeLog()` accepts all
// changes, once they have been written and committed.
class ClientDataset : public QObject {
    Q_OBJECT
public:
    explicit ClientDataset(QObject* parent = nullptr);
    ~ClientDataset() override;

    // ---- definition and loading
    // Computed fields are declared before open(); they are filled by the calc
    // hook for every row read and again whenever a row's values change.
    void addComputedField(const QString& name, FieldType type);
    void open(Transaction& transaction, const QString& sql, const Params& params = {});
    // Reads in packets, so that a long list shows at once: the first
    // `packetRows` rows now, the next packet on each fetchMore(). The cursor
    // keeps a read transaction of its own open on `connection` until its last
    // row is read or the dataset is closed or opened again. Rows fetched
    // later join the end of the dataset order, filtered like the others.
    void openPackets(Connection& connection, const QString& sql, const Params& params, int packetRows);
    bool canFetchMore() const;
    void fetchMore();
    // An empty dataset with the given fields, for rows made in memory.
    void createDataset(const std::vector<FieldDef>& fields);
    void close();
    bool isActive() const;

    const std::vector<FieldDef>& fields() const;
    int fieldIndex(const QString& name) const;   // -1 when absent
    int field(const QString& name) const;        // throws Error when absent

    // ---- cursor
    int rowCount() const;
    int currentRow() const;
    void setCurrentRow(int row);
    bool locate(const QString& field, const QVariant& value);   // first visible match becomes current

    // ---- stored rows by key, beside the cursor (a second cursor over the
    // same rows, which sees hidden rows too)
    // The field whose text identifies a row; findKey() is then a hash look-up.
    void setKeyField(const QString& field);
    RowId findKey(const QString& key) const;   // invalid when no live row has it
    std::vector<RowId> rowIds() const;          // every row in dataset order, hidden ones too
    int rowOf(RowId id) const;                  // its visible row number, -1 when hidden
    QVariant valueOf(RowId id, int field) const;   // the edit buffer for the row being edited
    // Stores values into a row without moving the cursor or running the
    // before-post and field hooks: logged like a post (nothing when no value
    // differs), computed fields refreshed, views told. The row being edited
    // takes the values into its edit buffer as well, so that posting it
    // later keeps them; a row still being inserted takes them only there.
    // True when any value differed.
    bool setValuesAt(RowId id, const std::vector<std::pair<int, QVariant>>& values);

    // ---- values of the current row (the edit buffer while editing)
    QVariant value(int field) const;
    QVariant value(const QString& field) const;
    QVariant valueAt(int row, int field) const;
    QVariant originalValue(int field) const;   // as read from the database, null for new rows
    void setValue(int field, const QVariant& value);   // needs Edit or Insert
    void setValue(const QString& field, const QVariant& value);
    RowStatus rowStatus(int row) const;

    // ---- editing
    DatasetState state() const;
    void edit();
    void insert();
    void append();
    void post();
    void cancel();
    void deleteRow();

    // Hooks. beforePost may throw Error to refuse; afterPost runs once a row
    // is stored; fieldChanged runs after each setValue (and may set other
    // fields); newRecord fills defaults of an inserted row; calcFields fills
    // the computed fields of `values`.
    std::function<void(ClientDataset&)> beforePost;
    std::function<void(ClientDataset&)> afterPost;
    std::function<void(ClientDataset&, int field)> fieldChanged;
    std::function<void(ClientDataset&)> newRecord;
    std::function<void(const ClientDataset&, QVariantList& values)> calcFields;

    // ---- change log
    bool hasChanges() const;
    int changeCount() const;
    int savePoint() const;
    void rollbackTo(int savePoint);
    void cancelUpdates();
    void mergeChangeLog();

    // Writes the pending changes (deletes, then updates, then inserts, in row
    // order) and stops at the first failure. Nothing is committed and the log
    // is kept: the caller commits and then calls mergeChangeLog().
    ApplyResult applyUpdates(Transaction& transaction, const ApplyTarget& target);
    // The usual round: one transaction, apply, commit and merge; on any
    // failure everything is rolled back and the pending changes stay.
    ApplyResult applyUpdates(Connection& connection, const ApplyTarget& target);

    // ---- in-memory filter, sort and bulk work
    void setFilter(std::function<bool(const RowView&)> accept);
    void clearFilter();
    struct SortKey {
        int field;
        bool descending = false;
    };
    void sort(const std::vector<SortKey>& keys);   // stable; nulls first

    // While disabled, views are not told about each change; enabling again
    // resets them once.
    void disableControls();
    void enableControls();

signals:
    void rowChanged(int row);
    void rowsInserted(int first, int last);
    void rowsRemoved(int first, int last);
    void layoutReset();
    void currentRowChanged(int row);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace molvik
