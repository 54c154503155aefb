/*
 * Keeps the rows of a query in memory for views to browse, filter, sort and edit, logs each change
 * so it can be undone back to a save point, and writes pending changes to one table. A row's index
 * in `rows` is fixed until mergeChangeLog compacts them. `order` lists the present rows in dataset
 * order and `visible` those the filter passes; positions seen by views index `visible`. Edits go
 * to a buffer until post() stores and logs them, and applyUpdates passes deletes, updates and
 * inserts to TableWriter. Only a committed write merges the log, and signals are held back while
 * controls are disabled.
 */
#include "db/dataset.h"

#include "common/money.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QTime>

#include <algorithm>
#include <map>

namespace molvik {
namespace {

bool isMoney(const QVariant& v)
{
    return v.metaType() == QMetaType::fromType<Money>();
}

enum class Kind { Null, Money, Integer, Real, Text, Date, DateTime, Time, Bool, Other };

// A null QVariant and a null Money both count as Null, and every integer type is one kind, so an
// int and a qint64 compare by value.
Kind kindOf(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return Kind::Null;
    switch (v.typeId()) {
    case QMetaType::QString:
        return Kind::Text;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        return Kind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return Kind::Real;
    case QMetaType::QDate:
        return Kind::Date;
    case QMetaType::QDateTime:
        return Kind::DateTime;
    case QMetaType::QTime:
        return Kind::Time;
    case QMetaType::Bool:
        return Kind::Bool;
    default:
        if (isMoney(v))
            return v.value<Money>().isNull() ? Kind::Null : Kind::Money;
        return Kind::Other;
    }
}

template <typename T>
int threeWay(const T& a, const T& b)
{
    // Needs only operator<; two values neither of which is below the other count as equal.
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Called only for the three number kinds; a Real goes through fromDouble, which rounds to four
// places and throws beyond the Money range.
Money asMoney(const QVariant& v, Kind kind)
{
    switch (kind) {
    case Kind::Money:
        return v.value<Money>();
    case Kind::Integer:
        return Money::fromInt(v.toLongLong());
    default:
        return Money::fromDouble(v.toDouble());
    }
}

bool isNumber(Kind kind)
{
    return kind == Kind::Money || kind == Kind::Integer || kind == Kind::Real;
}

// One order for sorting, locating and telling changed values: nulls first,
// money by value, text by code units, numbers, dates and times by their
// natural order. Values of unrelated kinds fall back to their text.
int compareValues(const QVariant& a, const QVariant& b)
{
    const Kind ka = kindOf(a);
    const Kind kb = kindOf(b);
    // Two nulls give 0; a null a against a non-null b gives 0 − 1 = −1, so nulls sort first.
    if (ka == Kind::Null || kb == Kind::Null)
        return int(ka != Kind::Null) - int(kb != Kind::Null);
    if (ka == kb) {
        switch (ka) {
        case Kind::Money:
            return threeWay(a.value<Money>().units(), b.value<Money>().units());
        case Kind::Integer:
            return threeWay(a.toLongLong(), b.toLongLong());
        case Kind::Real:
            return threeWay(a.toDouble(), b.toDouble());
        case Kind::Text: {
            const int c = QString::compare(a.toString(), b.toString());
            return threeWay(c, 0);
        }
        case Kind::Date:
            return threeWay(a.toDate(), b.toDate());
        case Kind::DateTime:
            return threeWay(a.toDateTime(), b.toDateTime());
        case Kind::Time:
            return threeWay(a.toTime(), b.toTime());
        case Kind::Bool:
            return threeWay(a.toBool(), b.toBool());
        default:
            break;
        }
        // Kinds without their own rule, a QByteArray for instance, use QVariant's ordering; when
        // it gives none, they fall through to their text.
        const QPartialOrdering order = QVariant::compare(a, b);
        if (order == QPartialOrdering::Less)
            return -1;
        if (order == QPartialOrdering::Greater)
            return 1;
        if (order == QPartialOrdering::Equivalent)
            return 0;
    } else if (isNumber(ka) && isNumber(kb)) {
        // The double is first rounded to four places, so a Money of 0.3 and the double 0.1 + 0.2
        // compare equal.
        if (ka == Kind::Money || kb == Kind::Money)
            return threeWay(asMoney(a, ka).units(), asMoney(b, kb).units());
        return threeWay(a.toDouble(), b.toDouble());
    }
    // For example, a date against a string: both as text, compared code unit by code unit.
    return threeWay(QString::compare(a.toString(), b.toString()), 0);
}

// Null equals only null, so a null Money is never the same value as a zero one.
bool sameValue(const QVariant& a, const QVariant& b)
{
    return compareValues(a, b) == 0;
}

bool sameValues(const QVariantList& a, const QVariantList& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!sameValue(a.at(i), b.at(i)))
            return false;
    return true;
}

// A quoted SQL identifier with inner quotes doubled: a"b becomes "a""b".
QString quoted(const QString& identifier)
{
    QString text = identifier;
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// A stored row. Its index in `rows` is what RowId holds, so rows are flagged instead of erased
// until mergeChangeLog.
struct Row {
    QVariantList values;
    QVariantList original;   // as read; kept apart only once a post changes the row
    // Modified once a post or setValuesAt changes a row that was Unchanged; Inserted from
    // beginInsert on, and it stays so after a delete.
    RowStatus status = RowStatus::Unchanged;
    bool deleted = false;     // removed by deleteRow, still to be written
    bool discarded = false;   // an insert undone: not a row at all
    bool hidden = false;      // refused by the filter
};

// One log entry holding what undo() needs to reverse it; entries are undone from the back.
struct Change {
    enum Kind { Inserted, Updated, Deleted };
    Kind kind;
    int row;                  // index into the stored rows
    QVariantList before;      // values an update replaced
    // The status to put back when an update is undone.
    RowStatus statusBefore;
    int orderPos;             // where a deleted row stood
};

// Writes the pending changes of the rows to one table. Rows are queued by
// their shape (which columns take part and how) and sent in blocks: one
// EXECUTE BLOCK carries the statements of many rows, so a long run of rows
// costs few round trips to a server. Each block is prepared once per apply
// and size. A delete or update must reach exactly one row; a block counts
// the rows that did not, and flush() reports them.
class TableWriter {
public:
    // Example: the target's fields ID, NAME and PRICE plus a computed TOTAL, with key ID.
    // writable_ is ID, NAME, PRICE. matched_ is ID, NAME, PRICE in KeyAndOriginal mode and just ID
    // in any other mode.
    TableWriter(Transaction& transaction, const ApplyTarget& target, const std::vector<FieldDef>& fields,
                const std::function<int(const QString&)>& fieldOf)
        : transaction_(transaction), mode_(target.mode), fields_(fields)
    {
        // A table joined to itself for a look-up brings the same columns
        // again; only the first, the row's own, is written and compared.
        QStringList columns;
        for (int i = 0; i < int(fields.size()); ++i) {
            const FieldDef& def = fields[size_t(i)];
            // Computed fields and fields of other tables are never written; the table name is
            // compared without regard to case.
            if (def.computed || def.table.compare(target.table, Qt::CaseInsensitive) != 0
                || columns.contains(def.column))
                continue;
            columns << def.column;
            writable_.push_back(i);
        }
        if (writable_.empty())
            throw Error(QStringLiteral("表「%1」に書き込む項目がありません。").arg(target.table));
        if (target.keyFields.isEmpty())
            throw Error(QStringLiteral("表「%1」のキー項目が指定されていません。").arg(target.table));
        // The table name as the first writable field spells it, quoted.
        table_ = quoted(fields[size_t(writable_.front())].table);
        for (const QString& name : target.keyFields) {
            // fieldOf throws for an unknown name, and a known one must also be a writable column
            // of this table.
            const int index = fieldOf(name);
            if (std::find(writable_.begin(), writable_.end(), index) == writable_.end())
                throw Error(QStringLiteral("キー項目「%1」は表「%2」の列ではありません。").arg(name, target.table));
            keys_.push_back(index);
        }
        matched_ = keys_;
        if (mode_ == ApplyMode::KeyAndOriginal)
            for (int index : writable_)
                if (std::find(keys_.begin(), keys_.end(), index) == keys_.end())
                    matched_.push_back(index);
    }

    void remove(const QVariantList& original)
    {
        // Shape 'D|' followed by one match letter per matched field; the parameters are the
        // non-null original values.
        startShape('D');
        appendWhereShape(original);
        appendWhereParams(original);
        // The lambda runs only inside queue(), while `original` is still alive, and only for the
        // first row of a new shape.
        queue(true, [&] {
            return QStringLiteral("DELETE FROM %1 WHERE %2;").arg(table_, whereText(original));
        });
    }

    void update(const QVariantList& values, const QVariantList& original)
    {
        // Shape 'U', then '1' or '0' for each writable field as it changed or not, then the WHERE
        // part. For example, 'U010|E' changes the second column and matches by one non-null key.
        startShape('U');
        for (int index : writable_) {
            const bool changed = !sameValue(values.at(index), original.at(index));
            shape_.append(changed ? '1' : '0');
            if (changed) {
                params_.append(values.at(index));
                paramColumns_.push_back(index);
            }
        }
        // Nothing of this table changed (for example only a computed or looked-up field), so the
        // row sends no statement.
        if (params_.isEmpty())
            return;
        appendWhereShape(original);
        appendWhereParams(original);
        queue(true, [&] {
            QStringList assignments;
            int next = 0;
            for (int index : writable_)
                if (!sameValue(values.at(index), original.at(index)))
                    assignments << quoted(column(index)) + QStringLiteral(" = ") + mark(next++);
            // SET takes marks 0 to next − 1 and the WHERE continues from next, in the order the
            // parameters were appended.
            return QStringLiteral("UPDATE %1 SET %2 WHERE %3;")
                .arg(table_, assignments.join(QStringLiteral(", ")), whereText(original, next));
        });
    }

    // Null values are left out, so that the table's defaults apply to them.
    void insert(const QVariantList& values)
    {
        startShape('I');
        for (int index : writable_) {
            const bool present = kindOf(values.at(index)) != Kind::Null;
            shape_.append(present ? '1' : '0');
            if (present) {
                params_.append(values.at(index));
                paramColumns_.push_back(index);
            }
        }
        // Inserts are not checked against ROW_COUNT.
        queue(false, [&] {
            QStringList columns;
            QStringList marks;
            for (int index : writable_)
                if (kindOf(values.at(index)) != Kind::Null) {
                    columns << quoted(column(index));
                    marks << mark(int(marks.size()));
                }
            // Every value is null, so the row takes the table's defaults throughout.
            if (columns.isEmpty())
                return QStringLiteral("INSERT INTO %1 DEFAULT VALUES;").arg(table_);
            return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);")
                .arg(table_, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        });
    }

    // Sends every queued row, in blocks; returns the number of deletes and
    // updates that did not reach exactly one row.
    qint64 flush()
    {
        qint64 missed = 0;
        for (Group& group : groups_) {
            size_t done = 0;
            while (done < group.rows.size()) {
                // 250 rows of one shape with blockRows 100 go as blocks of 100, 100 and 50; the
                // 100-row statement is prepared once and used twice.
                const size_t count = std::min(group.blockRows, group.rows.size() - done);
                Statement& block = blockStatement(group, int(count));
                Params params;
                // Parameters go in row order, so row r's values meet the declarations Pr_0, Pr_1
                // and so on.
                for (size_t r = done; r < done + count; ++r)
                    params.append(group.rows[r]);
                block.execute(params);
                // The block's one output row carries the number of its statements that missed.
                if (group.mustReachOne)
                    missed += block.value(0).toLongLong();
                done += count;
            }
        }
        // Groups and their prepared blocks are dropped, so the next phase starts empty.
        groups_.clear();
        groupByShape_.clear();
        return missed;
    }

private:
    // How a field is matched against the value first read: a null as IS
    // NULL; a DOUBLE read back into four places within half a unit of the
    // fourth place; anything else by equality with a bound value.
    enum Match : char { MatchNull = 'N', MatchMoney = 'M', MatchEqual = 'E' };

    // The statement of one row, written with "{r}" where the row's number
    // goes, and the columns whose types its parameters take, in order.
    struct Group {
        QString rowSql;
        std::vector<int> paramColumns;
        bool mustReachOne = false;
        // Rows per block, derived from the message size, at least 1 and at most kMaxBlockRows.
        size_t blockRows = 1;
        std::vector<Params> rows;
        std::map<int, std::unique_ptr<Statement>> blocks;   // by row count
    };

    // A block's input message stays under the engine's 64 KB limit.
    static constexpr int kMessageBytes = 60000;
    static constexpr size_t kMaxBlockRows = 100;

    // Money and Real values both get the tolerance match, while a null Money counts as Null.
    static Match matchFor(const QVariant& original)
    {
        const Kind kind = kindOf(original);
        if (kind == Kind::Null)
            return MatchNull;
        return kind == Kind::Money || kind == Kind::Real ? MatchMoney : MatchEqual;
    }

    // ':P{r}_2' becomes ':P0_2' in a block's first row, naming that block's input P0_2.
    static QString mark(int param) { return QStringLiteral(":P{r}_%1").arg(param); }

    const QString& column(int index) const { return fields_[size_t(index)].column; }

    // The shape and the parameters are rebuilt for every row in buffers that
    // keep their capacity, so a long run of rows allocates next to nothing.
    void startShape(char kind)
    {
        shape_.resize(0);
        shape_.append(kind);
        params_.clear();
        paramColumns_.clear();
    }

    void appendWhereShape(const QVariantList& original)
    {
        // The '|' keeps the SET part of a shape apart from its WHERE part.
        shape_.append('|');
        for (int index : matched_)
            shape_.append(char(matchFor(original.at(index))));
    }

    void appendWhereParams(const QVariantList& original)
    {
        // IS NULL takes no parameter, so null originals add none; whereText skips them the same
        // way, which keeps the numbering aligned.
        for (int index : matched_)
            if (matchFor(original.at(index)) != MatchNull) {
                params_.append(original.at(index));
                paramColumns_.push_back(index);
            }
    }

    // Walks matched_ in the same order as appendWhereParams; firstParam is the first mark after an
    // UPDATE's SET values.
    QString whereText(const QVariantList& original, int firstParam = 0) const
    {
        QStringList terms;
        int next = firstParam;
        for (int index : matched_) {
            const QString name = quoted(column(index));
            switch (matchFor(original.at(index))) {
            case MatchNull:
                terms << name + QStringLiteral(" IS NULL");
                break;
            case MatchMoney:
                terms << QStringLiteral("(%1 IS NOT NULL AND ABS(%1 - %2) < 0.00005)").arg(name, mark(next++));
                break;
            case MatchEqual:
                terms << name + QStringLiteral(" = ") + mark(next++);
                break;
            }
        }
        return terms.join(QStringLiteral(" AND "));
    }

    // Bytes a parameter of the column takes in a message, with its null flag.
    int messageBytes(int index) const
    {
        const FieldDef& def = fields_[size_t(index)];
        // A 40-byte text column takes 44 bytes and one of unknown length 1000 + 4; any other
        // column takes 12.
        if (def.type == FieldType::Text || def.type == FieldType::Bytes)
            return (def.byteLength > 0 ? def.byteLength : 1000) + 4;
        return 12;
    }

    template <typename MakeSql>
    void queue(bool mustReachOne, MakeSql makeSql)
    {
        // The shape alone decides the SQL, so a row of a known shape only adds its parameters.
        auto found = groupByShape_.find(shape_);
        if (found == groupByShape_.end()) {
            Group group;
            group.rowSql = makeSql();
            group.paramColumns = paramColumns_;
            group.mustReachOne = mustReachOne;
            // For example, one 40-byte text and two numbers: 4 + 44 + 12 + 12 = 72 bytes, and
            // 60000 / 72 = 833 rows, capped at 100. A row over 60000 bytes still gets blocks of 1.
            int rowBytes = 4;
            for (int index : paramColumns_)
                rowBytes += messageBytes(index);
            group.blockRows = std::clamp<size_t>(size_t(kMessageBytes / rowBytes), 1, kMaxBlockRows);
            groups_.push_back(std::move(group));
            // groups_ keeps first-arrival order, so blocks are sent group by group, and each
            // group's rows in the order they were queued.
            found = groupByShape_.emplace(shape_, groups_.size() - 1).first;
        }
        groups_[found->second].rows.push_back(params_);
    }

    Statement& blockStatement(Group& group, int rows)
    {
        // Cached by row count, so one flush prepares at most two sizes per group: full blocks and
        // the remainder.
        auto found = group.blocks.find(rows);
        if (found != group.blocks.end())
            return *found->second;
        QStringList declarations;
        QString body;
        for (int r = 0; r < rows; ++r) {
            const QString row = QString::number(r);
            // Each input takes its column's type; the positional '?' marks are bound in
            // declaration order, row by row.
            for (size_t p = 0; p < group.paramColumns.size(); ++p)
                declarations << QStringLiteral("P%1_%2 TYPE OF COLUMN %3.%4 = ?")
                                    .arg(row)
                                    .arg(p)
                                    .arg(table_, quoted(column(group.paramColumns[p])));
            body += QString(group.rowSql).replace(QLatin1String("{r}"), row);
            // ROW_COUNT is the number of rows that the statement just before it reached.
            if (group.mustReachOne)
                body += QStringLiteral(" IF (ROW_COUNT <> 1) THEN MISSED = MISSED + 1;");
            body += QLatin1Char('\n');
        }
        QString sql = QStringLiteral("EXECUTE BLOCK");
        // An all-default insert has no parameters, so its block declares none.
        if (!declarations.isEmpty())
            sql += QStringLiteral(" (") + declarations.join(QStringLiteral(", ")) + QLatin1Char(')');
        if (group.mustReachOne)
            // The count comes back as the block's one row.
            sql += QStringLiteral(" RETURNS (MISSED INTEGER) AS BEGIN MISSED = 0;\n") + body + QStringLiteral("SUSPEND; END");
        else
            sql += QStringLiteral(" AS BEGIN\n") + body + QStringLiteral("END");
        auto statement = std::make_unique<Statement>(transaction_, sql);
        return *group.blocks.emplace(rows, std::move(statement)).first->second;
    }

    Transaction& transaction_;
    ApplyMode mode_;
    // Refers to the dataset's own field list, which must outlive the writer.
    const std::vector<FieldDef>& fields_;
    QString table_;
    std::vector<int> writable_;
    std::vector<int> keys_;
    std::vector<int> matched_;   // the fields a WHERE compares: keys, then the others by mode
    QByteArray shape_;           // which fields take part and how: the key of a group
    Params params_;
    std::vector<int> paramColumns_;
    std::vector<Group> groups_;  // in the order their first rows came
    std::map<QByteArray, size_t> groupByShape_;
};

}  // namespace

// Looks the name up through the dataset, which throws for an unknown field.
QVariant RowView::value(const QString& field) const
{
    return values_.at(dataset_.field(field));
}

// All state of a ClientDataset; `q` is used to emit its signals and to call its hooks, post() and
// cancel().
struct ClientDataset::Impl {
    explicit Impl(ClientDataset& owner) : q(owner) {}

    ClientDataset& q;
    std::vector<FieldDef> computed;   // declared before open, kept across reopening
    // The statement's columns first, then the computed fields.
    std::vector<FieldDef> fields;
    QHash<QString, int> fieldByName;
    bool active = false;

    std::vector<Row> rows;
    std::vector<int> order;     // rows present, in dataset order, filtered ones included
    std::vector<int> visible;   // the rows a view sees
    // Position in `visible`, or -1 when no row is visible.
    int current = -1;

    DatasetState state = DatasetState::Inactive;
    // The edited row's values while in Edit or Insert state; readers get these instead of the
    // stored ones.
    QVariantList buffer;
    // Stored index of the row in the buffer, or -1 while browsing.
    int editRow = -1;

    // Every change since the last merge, oldest first.
    std::vector<Change> log;
    std::function<bool(const RowView&)> filter;
    // Nesting count of disableControls; signals go out only while it is 0.
    int disabled = 0;

    // Keyed look-up: entries are checked when used, so a stale one only
    // costs a rebuild; `keyIndexFresh` tells that a miss needs none.
    QString keyName;
    // -1 until resolved from keyName; findKey resolves it when the dataset was not open at
    // setKeyField.
    int keyField = -1;
    QHash<QString, int> keyIndex;
    bool keyIndexFresh = false;

    // The cursor of a dataset read in packets; null once every row is read.
    std::unique_ptr<Transaction> packetTransaction;
    std::unique_ptr<Statement> packetStatement;
    // Rows read per fetchMore, at least 1.
    int packetRows = 0;

    // Visible row number of each stored row, rebuilt when `visible` has
    // changed since.
    quint64 visibleGeneration = 0;
    std::vector<int> positions;
    // Starts unequal to visibleGeneration, so the first positionOf builds the table.
    quint64 positionsGeneration = ~quint64(0);

    // ---- notifications, held back while controls are disabled
    void notifyRowChanged(int row)
    {
        // A position of -1 (no row, or a hidden one) is not announced.
        if (!disabled && row >= 0)
            emit q.rowChanged(row);
    }
    void notifyInserted(int row)
    {
        if (!disabled)
            emit q.rowsInserted(row, row);
    }
    void notifyRemoved(int row)
    {
        if (!disabled)
            emit q.rowsRemoved(row, row);
    }
    void notifyCurrent()
    {
        if (!disabled)
            emit q.currentRowChanged(current);
    }
    void notifyReset()
    {
        if (!disabled) {
            emit q.layoutReset();
            emit q.currentRowChanged(current);
        }
    }

    // ---- checks
    void requireActive() const
    {
        if (!active)
            throw Error(QStringLiteral("データセットが開かれていません。"));
    }
    void checkField(int field) const
    {
        if (field < 0 || field >= int(fields.size()))
            throw Error(QStringLiteral("項目番号 %1 がありません。").arg(field));
    }
    void checkRow(int row) const
    {
        if (row < 0 || row >= int(visible.size()))
            throw Error(QStringLiteral("行 %1 がありません。").arg(row));
    }
    bool editing() const { return state == DatasetState::Edit || state == DatasetState::Insert; }

    void setFields(std::vector<FieldDef> defs)
    {
        // With repeated names, for example a table joined to itself, the first field keeps the
        // name.
        fields = std::move(defs);
        fieldByName.clear();
        for (int i = 0; i < int(fields.size()); ++i)
            if (!fieldByName.contains(fields[size_t(i)].name))
                fieldByName.insert(fields[size_t(i)].name, i);
    }

    void closeCursor()
    {
        // The statement is released first, being open on the transaction.
        packetStatement.reset();
        packetTransaction.reset();
    }

    // Keeps `computed`, keyName and the disabled count, so they carry over to the next open.
    void reset()
    {
        closeCursor();
        fields.clear();
        fieldByName.clear();
        rows.clear();
        order.clear();
        visible.clear();
        log.clear();
        buffer.clear();
        filter = nullptr;
        current = -1;
        editRow = -1;
        active = false;
        state = DatasetState::Inactive;
        keyField = -1;
        forgetKeys();
        // Invalidates the cached positions.
        ++visibleGeneration;
    }

    // A row taken out by a delete or a cancelled insert is no longer a row, although its slot
    // remains.
    bool live(int stored) const
    {
        if (stored < 0 || stored >= int(rows.size()))
            return false;
        const Row& row = rows[size_t(stored)];
        return !row.deleted && !row.discarded;
    }

    void forgetKeys()
    {
        keyIndex.clear();
        keyIndexFresh = false;
    }

    QString keyOf(int stored) const
    {
        // The row being edited is keyed by its buffer, so a key just typed is found.
        if (editing() && stored == editRow)
            return buffer.at(keyField).toString();
        return rows[size_t(stored)].values.at(keyField).toString();
    }

    // Built from `order`, which includes rows the filter hides, so findKey finds those too.
    void rebuildKeys()
    {
        keyIndex.clear();
        keyIndex.reserve(qsizetype(order.size()));
        // The first row in dataset order wins, as with locate().
        for (int stored : order) {
            const QString key = keyOf(stored);
            if (!keyIndex.contains(key))
                keyIndex.insert(key, stored);
        }
        keyIndexFresh = true;
    }

    void rememberKey(int stored)
    {
        if (keyField < 0)
            return;
        const QString key = keyOf(stored);
        const auto it = keyIndex.find(key);
        // A valid entry for the same key stays, so an earlier row keeps winning; only a missing or
        // stale entry is replaced.
        if (it == keyIndex.end())
            keyIndex.insert(key, stored);
        else if (!live(it.value()) || keyOf(it.value()) != key)
            it.value() = stored;
    }

    int positionOf(int stored)
    {
        // Stored rows that are not visible keep -1.
        if (positionsGeneration != visibleGeneration) {
            positions.assign(rows.size(), -1);
            for (int p = 0; p < int(visible.size()); ++p)
                positions[size_t(visible[size_t(p)])] = p;
            positionsGeneration = visibleGeneration;
        }
        return stored >= 0 && stored < int(positions.size()) ? positions[size_t(stored)] : -1;
    }

    // Every stored row in read order, all visible, because reset cleared the filter.
    void startBrowsing()
    {
        active = true;
        state = DatasetState::Browse;
        order.resize(rows.size());
        for (int i = 0; i < int(rows.size()); ++i)
            order[size_t(i)] = i;
        visible = order;
        current = visible.empty() ? -1 : 0;
        ++visibleGeneration;
    }

    int currentStored() const { return current < 0 ? -1 : visible[size_t(current)]; }

    void defineFields(const Statement& statement)
    {
        std::vector<FieldDef> defs;
        for (const Column& c : statement.columns()) {
            FieldDef def;
            def.name = c.name;
            def.type = c.type;
            def.table = c.relation;
            def.column = c.field;
            def.byteLength = c.byteLength;
            defs.push_back(def);
        }
        defs.insert(defs.end(), computed.begin(), computed.end());
        setFields(std::move(defs));
    }

    // Stores the statement's current row.
    void readRow(const Statement& statement)
    {
        const int columnCount = int(statement.columns().size());
        QVariantList& values = rows.emplace_back().values;
        values.reserve(qsizetype(fields.size()));
        for (int i = 0; i < columnCount; ++i)
            values.append(statement.value(i));
        // Pads with nulls for the computed fields, which calcFields then fills.
        values.resize(qsizetype(fields.size()));
        if (q.calcFields)
            q.calcFields(q, values);
    }

    // Up to `count` rows from the packet cursor into `rows`; the cursor is
    // closed after its last row.
    void readPacket(int count)
    {
        for (int n = 0; n < count; ++n) {
            if (!packetStatement->fetch()) {
                closeCursor();
                return;
            }
            readRow(*packetStatement);
        }
    }

    static int indexIn(const std::vector<int>& list, int value)
    {
        const auto it = std::find(list.begin(), list.end(), value);
        return it == list.end() ? -1 : int(it - list.begin());
    }

    // Keeps the sequence of `order`, leaving out hidden rows.
    void rebuildVisible()
    {
        ++visibleGeneration;
        visible.clear();
        visible.reserve(order.size());
        for (int stored : order)
            if (!rows[size_t(stored)].hidden)
                visible.push_back(stored);
    }

    // After the visible rows were rebuilt: the same stored row stays current
    // when it is still visible, else the nearest position.
    void placeCursor(int stored, int oldPosition)
    {
        // For example, the current row was at position 5 and is now hidden with 3 rows visible, so
        // current becomes 2.
        const int found = stored < 0 ? -1 : indexIn(visible, stored);
        if (found >= 0)
            current = found;
        else if (visible.empty())
            current = -1;
        else
            current = std::clamp(oldPosition, 0, int(visible.size()) - 1);
    }

    // With no filter, every row is accepted.
    bool accepts(const Row& row) const { return !filter || filter(RowView(q, row.values)); }

    // Removes a visible row from the visible and the ordered lists; returns
    // its position in the order.
    int takeVisible(int position)
    {
        const int stored = visible[size_t(position)];
        visible.erase(visible.begin() + position);
        ++visibleGeneration;
        const int orderPos = indexIn(order, stored);
        order.erase(order.begin() + orderPos);
        // The row after the removed one takes its position, or the new last row does when the last
        // row was removed.
        current = visible.empty() ? -1 : std::min(position, int(visible.size()) - 1);
        return orderPos;
    }

    const QVariantList& originalOf(const Row& row) const
    {
        // Only Modified rows keep a separate original; for the others the values are the original,
        // so a delete matches the row as read.
        return row.status == RowStatus::Modified ? row.original : row.values;
    }

    // Touches only the row and `order`; the caller rebuilds `visible` afterwards.
    void undo(const Change& change)
    {
        Row& row = rows[size_t(change.row)];
        switch (change.kind) {
        case Change::Inserted:
            // Entries are undone newest first, so an insert that was later deleted is put back
            // into `order` by its Deleted entry before this erases it.
            row.discarded = true;
            order.erase(order.begin() + indexIn(order, change.row));
            break;
        case Change::Updated:
            row.values = change.before;
            row.status = change.statusBefore;
            // Keeps the rule that only Modified rows hold an original.
            if (row.status == RowStatus::Unchanged)
                row.original.clear();
            break;
        case Change::Deleted:
            row.deleted = false;
            // The filter may have changed since the delete.
            row.hidden = !accepts(row);
            order.insert(order.begin() + std::min(change.orderPos, int(order.size())), change.row);
            break;
        }
    }

    void beginInsert(bool atEnd)
    {
        requireActive();
        // A pending edit is posted first; if that throws, no row is inserted.
        if (editing())
            q.post();
        const int position = atEnd || current < 0 ? int(visible.size()) : current;
        // The new row goes into `order` just before the row now at that visible position, so
        // hidden rows in between keep their place; at the end it goes last.
        const int orderPos = position < int(visible.size()) ? indexIn(order, visible[size_t(position)])
                                                             : int(order.size());
        Row row;
        row.values.resize(qsizetype(fields.size()));
        // Status is Inserted at once, but the log gets its entry only at post().
        row.status = RowStatus::Inserted;
        const int stored = int(rows.size());
        rows.push_back(row);
        order.insert(order.begin() + orderPos, stored);
        visible.insert(visible.begin() + position, stored);
        ++visibleGeneration;
        current = position;
        editRow = stored;
        buffer = row.values;
        state = DatasetState::Insert;
        notifyInserted(position);
        notifyCurrent();
        // The new row is not tested against the filter. If newRecord or calcFields throws,
        // cancel() takes the row out again before the exception goes on.
        try {
            if (q.newRecord)
                q.newRecord(q);
            if (q.calcFields) {
                q.calcFields(q, buffer);
                notifyRowChanged(current);
            }
        } catch (...) {
            q.cancel();
            throw;
        }
    }
};

ClientDataset::ClientDataset(QObject* parent) : QObject(parent), impl_(std::make_unique<Impl>(*this)) {}

ClientDataset::~ClientDataset() = default;

// ---------------------------------------------------------------- loading

void ClientDataset::addComputedField(const QString& name, FieldType type)
{
    // Must come before open, because defineFields appends the computed fields only when a
    // statement is opened.
    if (impl_->active)
        throw Error(QStringLiteral("計算項目「%1」はデータセットを開く前に追加してください。").arg(name));
    FieldDef def;
    def.name = name;
    def.type = type;
    def.column = name;
    // Computed fields are skipped by TableWriter and so never written.
    def.computed = true;
    impl_->computed.push_back(def);
}

void ClientDataset::open(Transaction& transaction, const QString& sql, const Params& params)
{
    Impl& d = *impl_;
    const bool wasActive = d.active;
    // Reset first, so a failure leaves the dataset closed; views hear of it only if it was open
    // before.
    d.reset();
    try {
        Statement statement(transaction, sql);
        d.defineFields(statement);
        statement.open(params, Statement::Fetching::Background);
        // Every row is read now; the statement ends with the try block and the transaction is not
        // kept.
        while (statement.fetch())
            d.readRow(statement);
    } catch (...) {
        d.reset();
        if (wasActive)
            d.notifyReset();
        throw;
    }
    d.startBrowsing();
    d.notifyReset();
}

void ClientDataset::openPackets(Connection& connection, const QString& sql, const Params& params, int packetRows)
{
    Impl& d = *impl_;
    const bool wasActive = d.active;
    d.reset();
    try {
        // The packet cursor keeps its own transaction open until its last row is read or the
        // dataset is reset.
        d.packetRows = std::max(1, packetRows);
        d.packetTransaction = std::make_unique<Transaction>(connection);
        d.packetStatement = std::make_unique<Statement>(*d.packetTransaction, sql);
        d.defineFields(*d.packetStatement);
        d.packetStatement->open(params);
        d.readPacket(d.packetRows);
    } catch (...) {
        d.reset();
        if (wasActive)
            d.notifyReset();
        throw;
    }
    d.startBrowsing();
    d.notifyReset();
}

bool ClientDataset::canFetchMore() const
{
    return impl_->packetStatement != nullptr;
}

void ClientDataset::fetchMore()
{
    Impl& d = *impl_;
    if (!d.packetStatement)
        return;
    const int firstStored = int(d.rows.size());
    try {
        d.readPacket(d.packetRows);
    } catch (...) {
        // A failed read ends the cursor, so canFetchMore turns false and no further fetch is
        // tried.
        d.closeCursor();
        throw;
    }
    const int firstVisible = int(d.visible.size());
    // New rows go to the end of `order` and are run through the current filter.
    for (int stored = firstStored; stored < int(d.rows.size()); ++stored) {
        d.order.push_back(stored);
        Row& row = d.rows[size_t(stored)];
        row.hidden = !d.accepts(row);
        if (!row.hidden)
            d.visible.push_back(stored);
    }
    ++d.visibleGeneration;
    if (int(d.visible.size()) > firstVisible) {
        const bool wasEmpty = d.current < 0;
        // Only a dataset that had no current row gets row 0 as current.
        if (wasEmpty)
            d.current = 0;
        if (!d.disabled)
            emit rowsInserted(firstVisible, int(d.visible.size()) - 1);
        if (wasEmpty)
            d.notifyCurrent();
    }
}

void ClientDataset::createDataset(const std::vector<FieldDef>& fields)
{
    Impl& d = *impl_;
    d.reset();
    // Unlike open(), no computed fields are appended.
    d.setFields(fields);
    d.startBrowsing();
    d.notifyReset();
}

void ClientDataset::close()
{
    Impl& d = *impl_;
    const bool wasActive = d.active;
    d.reset();
    if (wasActive)
        d.notifyReset();
}

bool ClientDataset::isActive() const
{
    return impl_->active;
}

const std::vector<FieldDef>& ClientDataset::fields() const
{
    return impl_->fields;
}

int ClientDataset::fieldIndex(const QString& name) const
{
    const Impl& d = *impl_;
    // The exact name first, then any spelling differing only in case; -1 when neither matches.
    const auto it = d.fieldByName.constFind(name);
    if (it != d.fieldByName.constEnd())
        return it.value();
    // Unquoted identifiers are case-insensitive in SQL, so are field names here.
    for (int i = 0; i < int(d.fields.size()); ++i)
        if (d.fields[size_t(i)].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int ClientDataset::field(const QString& name) const
{
    const int index = fieldIndex(name);
    if (index < 0)
        throw Error(QStringLiteral("項目「%1」がありません。").arg(name));
    return index;
}

// ----------------------------------------------------------------- cursor

int ClientDataset::rowCount() const
{
    return int(impl_->visible.size());
}

int ClientDataset::currentRow() const
{
    return impl_->current;
}

void ClientDataset::setCurrentRow(int row)
{
    Impl& d = *impl_;
    // The same row returns at once, even while editing. Moving posts the pending edit first, and a
    // failing post leaves current where it was.
    if (row == d.current)
        return;
    d.checkRow(row);
    if (d.editing())
        post();
    d.current = row;
    d.notifyCurrent();
}

bool ClientDataset::locate(const QString& field, const QVariant& value)
{
    Impl& d = *impl_;
    const int index = this->field(field);
    // A linear search over visible rows by sameValue, so hidden rows are never found and a Money
    // matches a double of the same four-place value; without a match, current stays.
    for (int row = 0; row < int(d.visible.size()); ++row) {
        if (sameValue(valueAt(row, index), value)) {
            setCurrentRow(row);
            return true;
        }
    }
    return false;
}

void ClientDataset::setKeyField(const QString& field)
{
    Impl& d = *impl_;
    d.keyName = field;
    // Resolved now when the dataset is open, else by findKey at first use; the index starts over
    // either way.
    d.keyField = d.active ? this->field(field) : -1;
    d.forgetKeys();
}

RowId ClientDataset::findKey(const QString& key) const
{
    // The method is const, but it fills the key index through impl_.
    Impl& d = *impl_;
    d.requireActive();
    if (d.keyField < 0) {
        if (d.keyName.isEmpty())
            throw Error(QStringLiteral("キー項目が指定されていません。"));
        d.keyField = field(d.keyName);
    }
    auto found = d.keyIndex.constFind(key);
    // A hit counts only if its row is still live and still has that key.
    if (found != d.keyIndex.constEnd() && d.live(found.value()) && d.keyOf(found.value()) == key)
        return {found.value()};
    // The index was built from current values, so a miss is final.
    if (d.keyIndexFresh)
        return {};
    d.rebuildKeys();
    found = d.keyIndex.constFind(key);
    // A default RowId means not found.
    return found == d.keyIndex.constEnd() ? RowId{} : RowId{found.value()};
}

// Stored indices in dataset order, rows hidden by the filter included.
std::vector<RowId> ClientDataset::rowIds() const
{
    std::vector<RowId> ids;
    ids.reserve(impl_->order.size());
    for (int stored : impl_->order)
        ids.push_back({stored});
    return ids;
}

int ClientDataset::rowOf(RowId id) const
{
    // -1 for a deleted, discarded or hidden row.
    return impl_->live(id.index) ? impl_->positionOf(id.index) : -1;
}

QVariant ClientDataset::valueOf(RowId id, int field) const
{
    const Impl& d = *impl_;
    d.checkField(field);
    if (!d.live(id.index))
        throw Error(QStringLiteral("行がありません。"));
    if (d.editing() && id.index == d.editRow)
        return d.buffer.at(field);
    return d.rows[size_t(id.index)].values.at(field);
}

bool ClientDataset::setValuesAt(RowId id, const std::vector<std::pair<int, QVariant>>& values)
{
    Impl& d = *impl_;
    d.requireActive();
    if (!d.live(id.index))
        throw Error(QStringLiteral("行がありません。"));
    for (const auto& [field, value] : values)
        d.checkField(field);
    bool changed = false;
    const bool beingEdited = d.editing() && id.index == d.editRow;
    // A row under edit gets the values in its buffer too, so post() does not put the old values
    // back.
    if (beingEdited) {
        for (const auto& [field, value] : values) {
            if (!sameValue(d.buffer.at(field), value)) {
                d.buffer[field] = value;
                changed = true;
            }
        }
        if (changed && calcFields)
            calcFields(*this, d.buffer);
    }
    // A row being inserted has no stored values yet; post() will take the buffer.
    if (!(beingEdited && d.state == DatasetState::Insert)) {
        Row& row = d.rows[size_t(id.index)];
        QVariantList updated = row.values;
        bool stored = false;
        for (const auto& [field, value] : values) {
            if (!sameValue(updated.at(field), value)) {
                updated[field] = value;
                stored = true;
            }
        }
        if (stored) {
            if (calcFields)
                calcFields(*this, updated);
            // Logged like a post, with the row's old values and status for undo.
            d.log.push_back({Change::Updated, id.index, row.values, row.status, 0});
            if (row.status == RowStatus::Unchanged) {
                row.original = row.values;
                row.status = RowStatus::Modified;
            }
            row.values = std::move(updated);
            changed = true;
        }
    }
    // Values equal to the present ones change nothing: no log entry and no signal.
    if (!changed)
        return false;
    for (const auto& [field, value] : values)
        if (field == d.keyField)
            d.keyIndexFresh = false;
    // A hidden row's position is -1 and is not announced.
    if (!d.disabled)
        d.notifyRowChanged(d.positionOf(id.index));
    return true;
}

// ----------------------------------------------------------------- values

QVariant ClientDataset::value(int field) const
{
    const Impl& d = *impl_;
    d.checkField(field);
    // While editing, the buffer holds the current row's values, since moving to another row posts.
    if (d.editing())
        return d.buffer.at(field);
    // With no current row, the result is an invalid QVariant.
    if (d.current < 0)
        return {};
    return d.rows[size_t(d.currentStored())].values.at(field);
}

QVariant ClientDataset::value(const QString& field) const
{
    return value(this->field(field));
}

QVariant ClientDataset::valueAt(int row, int field) const
{
    const Impl& d = *impl_;
    d.checkRow(row);
    d.checkField(field);
    const int stored = d.visible[size_t(row)];
    if (d.editing() && stored == d.editRow)
        return d.buffer.at(field);
    return d.rows[size_t(stored)].values.at(field);
}

QVariant ClientDataset::originalValue(int field) const
{
    const Impl& d = *impl_;
    d.checkField(field);
    if (d.current < 0)
        return {};
    const Row& row = d.rows[size_t(d.currentStored())];
    // An inserted row has no original. A Modified row gives the value as first read and an
    // Unchanged row the stored one; the edit buffer is not consulted.
    return row.status == RowStatus::Inserted ? QVariant() : d.originalOf(row).at(field);
}

void ClientDataset::setValue(int field, const QVariant& value)
{
    Impl& d = *impl_;
    if (!d.editing())
        throw Error(QStringLiteral("編集中ではありません。"));
    d.checkField(field);
    // The value is not compared with the old one: the hooks and the signal run on every call.
    d.buffer[field] = value;
    if (fieldChanged)
        fieldChanged(*this, field);
    if (calcFields)
        calcFields(*this, d.buffer);
    d.notifyRowChanged(d.current);
}

void ClientDataset::setValue(const QString& field, const QVariant& value)
{
    setValue(this->field(field), value);
}

RowStatus ClientDataset::rowStatus(int row) const
{
    const Impl& d = *impl_;
    d.checkRow(row);
    return d.rows[size_t(d.visible[size_t(row)])].status;
}

// ---------------------------------------------------------------- editing

DatasetState ClientDataset::state() const
{
    return impl_->state;
}

void ClientDataset::edit()
{
    Impl& d = *impl_;
    d.requireActive();
    if (d.editing())
        return;
    if (d.current < 0)
        throw Error(QStringLiteral("編集する行がありません。"));
    // The buffer is a copy; the stored row changes only at post().
    d.editRow = d.currentStored();
    d.buffer = d.rows[size_t(d.editRow)].values;
    d.state = DatasetState::Edit;
}

void ClientDataset::insert()
{
    impl_->beginInsert(false);
}

void ClientDataset::append()
{
    impl_->beginInsert(true);
}

void ClientDataset::post()
{
    Impl& d = *impl_;
    if (!d.editing())
        return;
    // beforePost runs while still editing; if it throws, nothing has changed and the edit stays
    // open.
    if (beforePost)
        beforePost(*this);
    if (calcFields)
        calcFields(*this, d.buffer);
    Row& row = d.rows[size_t(d.editRow)];
    const int stored = d.editRow;
    if (d.state == DatasetState::Insert) {
        // An insert is logged whatever its values.
        d.log.push_back({Change::Inserted, d.editRow, {}, RowStatus::Inserted, 0});
        row.values = std::move(d.buffer);
    } else if (!sameValues(d.buffer, row.values)) {
        d.log.push_back({Change::Updated, d.editRow, row.values, row.status, 0});
        // The original is taken only at the first change, so it stays the row as read across
        // several posts.
        if (row.status == RowStatus::Unchanged) {
            row.original = row.values;
            row.status = RowStatus::Modified;
        }
        row.values = std::move(d.buffer);
    }
    d.buffer.clear();
    d.editRow = -1;
    d.state = DatasetState::Browse;
    // A posted key may have changed, so a miss must rebuild the index.
    d.keyIndexFresh = false;
    d.rememberKey(stored);
    d.notifyRowChanged(d.current);
    if (afterPost)
        afterPost(*this);
}

void ClientDataset::cancel()
{
    Impl& d = *impl_;
    if (d.state == DatasetState::Edit) {
        d.buffer.clear();
        d.editRow = -1;
        d.state = DatasetState::Browse;
        d.notifyRowChanged(d.current);
    } else if (d.state == DatasetState::Insert) {
        const int position = d.current;
        const int stored = d.editRow;
        d.takeVisible(position);
        // The last stored row can simply go. An earlier one is only flagged, since later rows'
        // stored indices, their RowIds, must not shift.
        if (stored == int(d.rows.size()) - 1)
            d.rows.pop_back();
        else
            d.rows[size_t(stored)].discarded = true;
        d.buffer.clear();
        d.editRow = -1;
        d.state = DatasetState::Browse;
        d.notifyRemoved(position);
        d.notifyCurrent();
    }
}

void ClientDataset::deleteRow()
{
    Impl& d = *impl_;
    d.requireActive();
    if (d.state == DatasetState::Insert) {
        // Deleting the row being inserted is cancelling it, and nothing is logged.
        cancel();
        return;
    }
    // An open edit is dropped, not posted, before the delete.
    cancel();
    if (d.current < 0)
        throw Error(QStringLiteral("削除する行がありません。"));
    const int position = d.current;
    const int stored = d.currentStored();
    Row& row = d.rows[size_t(stored)];
    const int orderPos = d.takeVisible(position);
    d.log.push_back({Change::Deleted, stored, {}, row.status, orderPos});
    // The row stays stored with its status; applyUpdates skips deleted rows that were inserted and
    // never written.
    row.deleted = true;
    d.notifyRemoved(position);
    d.notifyCurrent();
}

// ------------------------------------------------------------- change log

bool ClientDataset::hasChanges() const
{
    return !impl_->log.empty();
}

int ClientDataset::changeCount() const
{
    return int(impl_->log.size());
}

// The current log length; rollbackTo with it undoes every change made afterwards.
int ClientDataset::savePoint() const
{
    return int(impl_->log.size());
}

void ClientDataset::rollbackTo(int savePoint)
{
    Impl& d = *impl_;
    if (savePoint < 0 || savePoint > int(d.log.size()))
        throw Error(QStringLiteral("取り消す位置 %1 は変更の記録にありません。").arg(savePoint));
    // Any open edit or insert is dropped first.
    cancel();
    // Nothing to undo, so no reset follows.
    if (savePoint == int(d.log.size()))
        return;
    // For example, savePoint() was 3 and two posts followed: the log holds 5 and the two newest
    // entries are undone.
    const int stored = d.currentStored();
    const int position = d.current;
    while (int(d.log.size()) > savePoint) {
        d.undo(d.log.back());
        d.log.pop_back();
    }
    d.forgetKeys();
    // undo() left `visible` alone, so it is rebuilt from `order`; the cursor stays on the same
    // stored row if that row is still visible.
    d.rebuildVisible();
    d.placeCursor(stored, position);
    d.notifyReset();
}

void ClientDataset::cancelUpdates()
{
    rollbackTo(0);
}

// Forgets the log after a successful write. Deleted and discarded rows are dropped and the others
// renumbered, so RowIds taken before no longer name the same rows.
void ClientDataset::mergeChangeLog()
{
    Impl& d = *impl_;
    std::vector<int> moved(d.rows.size(), -1);
    std::vector<Row> kept;
    kept.reserve(d.rows.size());
    for (int i = 0; i < int(d.rows.size()); ++i) {
        Row& row = d.rows[size_t(i)];
        if (row.deleted || row.discarded)
            continue;
        // A row still being inserted has not been written: it stays new.
        if (!(d.state == DatasetState::Insert && i == d.editRow))
            row.status = RowStatus::Unchanged;
        row.original.clear();
        moved[size_t(i)] = int(kept.size());
        kept.push_back(std::move(row));
    }
    d.rows = std::move(kept);
    // Dropped rows are in neither list, so no entry maps to -1.
    for (int& stored : d.order)
        stored = moved[size_t(stored)];
    for (int& stored : d.visible)
        stored = moved[size_t(stored)];
    if (d.editRow >= 0)
        d.editRow = moved[size_t(d.editRow)];
    d.log.clear();
    d.forgetKeys();
    ++d.visibleGeneration;
}

ApplyResult ClientDataset::applyUpdates(Transaction& transaction, const ApplyTarget& target)
{
    Impl& d = *impl_;
    d.requireActive();
    if (d.editing())
        post();
    // Errors in the target itself, such as no writable field or a missing key, come from this
    // constructor before the try, and reach the caller as exceptions.
    TableWriter writer(transaction, target, d.fields, [this](const QString& name) { return field(name); });
    ApplyResult result;
    // A delete or update that reached no row, or several, stops the apply as a conflict, and later
    // phases are not run.
    const auto conflict = [&result] {
        result.failedRows = 1;
        result.conflict = true;
        result.message = QStringLiteral("登録が競合しました。");
        return result;
    };
    // Deleted rows are no longer in `order`, so every stored row is scanned for deletes; inserted
    // rows that were never written are skipped.
    try {
        // Deletes, then updates, then inserts, so that a key given up by one
        // row is free for another.
        for (const Row& row : d.rows)
            if (row.deleted && !row.discarded && row.status != RowStatus::Inserted)
                writer.remove(d.originalOf(row));
        if (writer.flush() != 0)
            return conflict();
        // Updates and inserts follow dataset order.
        for (int stored : d.order) {
            const Row& row = d.rows[size_t(stored)];
            if (row.status == RowStatus::Modified)
                writer.update(row.values, row.original);
        }
        if (writer.flush() != 0)
            return conflict();
        for (int stored : d.order) {
            const Row& row = d.rows[size_t(stored)];
            if (row.status == RowStatus::Inserted)
                writer.insert(row.values);
        }
        writer.flush();
    } catch (const Error& e) {
        // Any Error is reported as one failed row with its message and code; nothing is rolled
        // back here.
        result.failedRows = 1;
        result.message = e.message();
        result.code = e.code();
    }
    // The log is kept: only the caller knows whether the transaction commits.
    return result;
}

ApplyResult ClientDataset::applyUpdates(Connection& connection, const ApplyTarget& target)
{
    Transaction transaction(connection);
    ApplyResult result = applyUpdates(transaction, target);
    // A failed apply rolls back everything this transaction wrote.
    if (!result.ok()) {
        transaction.rollback();
        return result;
    }
    try {
        transaction.commit();
    } catch (const Error& e) {
        // If the rollback fails too, the commit's error is still what gets reported.
        try {
            transaction.rollback();
        } catch (const Error&) {
            // The server has dropped the transaction already.
        }
        result.failedRows = 1;
        result.message = e.message();
        result.code = e.code();
        return result;
    }
    // Only after the commit do the written changes stop being pending.
    mergeChangeLog();
    return result;
}

// --------------------------------------------------- filter, sort and bulk

void ClientDataset::setFilter(std::function<bool(const RowView&)> accept)
{
    Impl& d = *impl_;
    d.requireActive();
    if (d.editing())
        post();
    // A null filter shows every row.
    d.filter = std::move(accept);
    const int stored = d.currentStored();
    for (int index : d.order) {
        Row& row = d.rows[size_t(index)];
        // Every row in `order`, including ones hidden before, is tested again.
        row.hidden = !d.accepts(row);
    }
    d.rebuildVisible();
    // The current row stays if it is still visible; otherwise the first row becomes current.
    d.placeCursor(stored, 0);
    d.notifyReset();
}

void ClientDataset::clearFilter()
{
    setFilter(nullptr);
}

void ClientDataset::sort(const std::vector<SortKey>& keys)
{
    Impl& d = *impl_;
    d.requireActive();
    for (const SortKey& key : keys)
        d.checkField(key.field);
    if (d.editing())
        post();
    const int stored = d.currentStored();
    // Stable, so rows equal under every key keep their previous order. Hidden rows are sorted too,
    // so clearing the filter keeps this order. A descending key reverses only its own comparison.
    std::stable_sort(d.order.begin(), d.order.end(), [&](int a, int b) {
        const QVariantList& left = d.rows[size_t(a)].values;
        const QVariantList& right = d.rows[size_t(b)].values;
        for (const SortKey& key : keys) {
            const int c = compareValues(left.at(key.field), right.at(key.field));
            if (c != 0)
                return key.descending ? c > 0 : c < 0;
        }
        return false;
    });
    d.rebuildVisible();
    d.placeCursor(stored, 0);
    d.notifyReset();
}

void ClientDataset::disableControls()
{
    // Calls nest: only the enableControls that brings the count back to 0 signals.
    ++impl_->disabled;
}

void ClientDataset::enableControls()
{
    Impl& d = *impl_;
    // An enable without a matching disable is ignored.
    if (d.disabled == 0)
        return;
    // Changes made meanwhile sent no signals, so views get one reset and the current row.
    if (--d.disabled == 0)
        d.notifyReset();
}

}  // namespace molvik
