/*
 * Shared database logic of coded master tables: the two table descriptions, id numbering through
 * the table's procedure, code proposals and duplicate checks, and applyChecked(), which writes and
 * re-checks pending changes in one table-reserving transaction. CodedRecord ties one table to its
 * ClientDataset: open() loads a row, and apply() runs applyChecked() with assignNewId() as the
 * prepare step for new records and recheck() as the check, both overridable.
 */
#include "masters/coded_master.h"

#include "common/codes.h"
#include "common/cp932.h"
#include "common/error.h"
#include "common/reading_tabs.h"
#include "db/firebird.h"

#include <QRegularExpression>

namespace molvik {

const CodedTable& customerTable()
{
    // A function-local static, built once; the returned reference stays valid for the program's
    // life, which CodedRecord needs because it keeps a reference to the table.
    static const CodedTable table{QStringLiteral("T_CUSTMOR"), QStringLiteral("CUST_ID"), QStringLiteral("CUST_CD"),
                                  QStringLiteral("STR_GET_CUST_ID")};
    return table;
}

const CodedTable& gyosyaTable()
{
    static const CodedTable table{QStringLiteral("T_GYOSYA"), QStringLiteral("GYOSYA_ID"),
                                  QStringLiteral("GYOSYA_CD"), QStringLiteral("STR_GET_GYOSYA_ID")};
    return table;
}

QString duplicateCodeMessage(const QString& code)
{
    return QStringLiteral("No： ") + code + QStringLiteral(" はすでに登録されています。");
}

QString newRecordId(Transaction& transaction, const CodedTable& table)
{
    // The procedure name is spliced into the statement text from the CodedTable; its first output
    // is the largest id so far.
    Statement call(transaction, QStringLiteral("EXECUTE PROCEDURE %1").arg(table.idProcedure));
    call.execute();
    const QVariant largest = call.value(0);
    // E.g. MAXID 41 gives 42, formatted as "0000000042"; a null result gives "0000000001".
    const qlonglong next = largest.isNull() ? 1 : largest.toLongLong() + 1;
    return QStringLiteral("%1").arg(next, 10, 10, QChar(u'0'));
}

QString newRecordId(Connection& connection, const CodedTable& table)
{
    // Its own transaction, committed at once; applyChecked() takes ids through the Transaction
    // overload instead.
    Transaction transaction(connection);
    const QString id = newRecordId(transaction, table);
    transaction.commit();
    return id;
}

QString proposeCode(Connection& connection, const CodedTable& table, const QString& ownId)
{
    QStringList codes;
    Transaction transaction(connection);
    // Every other row's code is collected, so a record being edited never counts its own code
    // against the proposal.
    Statement statement(transaction, QStringLiteral("SELECT %1 FROM %2 WHERE %3 <> ?")
                                         .arg(table.codeField, table.table, table.idField));
    statement.open({ownId});
    while (statement.fetch())
        codes << statement.value(0).toString();
    transaction.commit();
    return nextCode(codes);
}

bool codeTaken(Transaction& transaction, const CodedTable& table, const QString& code, const QString& previousCode,
               const QString& ownId)
{
    // An unchanged code is accepted without a query, even if another row holds it too.
    if (code == previousCode)
        return false;
    const QVariant count = queryValue(
        transaction,
        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ? AND %3 <> ?").arg(table.table, table.codeField, table.idField),
        {code, ownId});
    return count.toLongLong() > 0;
}

void deleteRecord(Connection& connection, const CodedTable& table, const QString& id)
{
    Transaction transaction(connection);
    Statement statement(transaction, QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table.table, table.idField));
    statement.execute({id});
    transaction.commit();
}

bool tableExists(Transaction& transaction, const QString& table)
{
    // System-table names are padded, hence TRIM; the match is exact, so `table` must be given as
    // stored, upper case for unquoted names.
    return queryValue(transaction,
                      QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE TRIM(RDB$RELATION_NAME) = ?"), {table})
               .toLongLong()
           > 0;
}

bool columnExists(Transaction& transaction, const QString& table, const QString& column)
{
    return queryValue(transaction,
                      QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS"
                                     " WHERE TRIM(RDB$RELATION_NAME) = ? AND TRIM(RDB$FIELD_NAME) = ?"),
                      {table, column})
               .toLongLong()
           > 0;
}

CheckedApply applyChecked(ClientDataset& record, Connection& connection, const ApplyTarget& target,
                          const std::function<void(Transaction&)>& prepare,
                          const std::function<QString(Transaction&)>& recheck)
{
    CheckedApply outcome;
    try {
        // Opened with the target table, which reserves it so that concurrent saves check one after
        // the other.
        Transaction transaction(connection, {target.table});
        prepare(transaction);
        outcome.result = record.applyUpdates(transaction, target);
        // Returning here leaves the transaction uncommitted, so the write is rolled back and the
        // change log stays unmerged.
        if (!outcome.result.ok())
            return outcome;
        outcome.refusal = recheck(transaction);
        if (!outcome.refusal.isEmpty())
            return outcome;
        transaction.commit();
    } catch (const Error& error) {
        // A thrown Error is reported as one failed row with its message and code, not rethrown.
        outcome.result.failedRows = 1;
        outcome.result.message = error.message();
        outcome.result.code = error.code();
        return outcome;
    }
    // Merged only after the commit, so after any failure the pending change is still there to
    // write again.
    record.mergeChangeLog();
    return outcome;
}

// --------------------------------------------------------------- CodedRecord

CodedRecord::CodedRecord(Connection& connection, const CodedTable& table) : connection_(connection), table_(table) {}

CodedRecord::~CodedRecord() = default;

ApplyTarget CodedRecord::applyTarget() const
{
    return {table_.table, {table_.idField}, ApplyMode::KeyAndOriginal};
}

void CodedRecord::open(const QString& id)
{
    Transaction transaction(connection_);
    dataset_.open(transaction, QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(table_.table, table_.idField), {id});
    transaction.commit();
}

QString CodedRecord::text(const QString& field) const
{
    // Empty text while the dataset is closed or has no current row.
    return dataset_.isActive() && dataset_.currentRow() >= 0 ? dataset_.value(field).toString() : QString();
}

QString CodedRecord::id() const
{
    return text(table_.idField);
}

QString CodedRecord::code() const
{
    return text(table_.codeField).trimmed();
}

QString CodedRecord::proposeCode()
{
    return molvik::proposeCode(connection_, table_, id());
}

bool CodedRecord::codeIsTaken(Transaction& transaction, const QString& previousCode)
{
    return codeTaken(transaction, table_, code(), previousCode, id());
}

bool CodedRecord::codeIsTaken(const QString& previousCode)
{
    Transaction transaction(connection_);
    const bool taken = codeIsTaken(transaction, previousCode);
    transaction.commit();
    return taken;
}

QString CodedRecord::recheck(Transaction& transaction, const QString& previousCode)
{
    return codeIsTaken(transaction, previousCode) ? duplicateMessage() : QString();
}

void CodedRecord::assignNewId(Transaction& transaction)
{
    dataset_.setValue(table_.idField, newRecordId(transaction, table_));
}

CheckedApply CodedRecord::apply(const QString& previousCode, bool isNew)
{
    // For a new record the id is taken inside the saving transaction: the dataset is put into
    // edit, given the id, and posted before applyUpdates() sees it.
    const auto prepare = [this, isNew](Transaction& transaction) {
        if (!isNew)
            return;
        dataset_.edit();
        assignNewId(transaction);
        dataset_.post();
    };
    return applyChecked(dataset_, connection_, applyTarget(), prepare,
                        [this, previousCode](Transaction& transaction) { return recheck(transaction, previousCode); });
}

QString fitToBytes(const QString& text, int bytes)
{
    // Encodes one character at a time and stops before the first that overflows; e.g. with bytes =
    // 5, "ABあい" uses 1, 2, 4, then 6 > 5, giving "ABあ".
    int used = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        used += int(cp932::encode(text.mid(i, 1)).size());
        if (used > bytes)
            return text.left(i);
    }
    return text;
}

void addComposedAddress(ClientDataset& dataset)
{
    dataset.addComputedField(QStringLiteral("ADDRESS"), FieldType::Text);
    dataset.calcFields = [](const ClientDataset& d, QVariantList& values) {
        const int yubin = d.fieldIndex(QStringLiteral("YUBIN"));
        // Missing fields are skipped, and the blank is always added; e.g. "100-0001" with parts
        // "東京都" and "千代田区" gives "100-0001 東京都千代田区".
        QString address = (yubin >= 0 ? values.at(yubin).toString() : QString()) + QLatin1Char(' ');
        for (int part = 1; part <= 5; ++part) {
            const int field = d.fieldIndex(QStringLiteral("ADDRESS%1").arg(part));
            if (field >= 0)
                address += values.at(field).toString();
        }
        values[d.field(QStringLiteral("ADDRESS"))] = address;
    };
}

std::function<bool(const RowView&)> nameListFilter(const QString& codeField, const QString& codePrefix,
                                                   const QString& readingField, const QString& tab)
{
    return [=](const RowView& row) {
        if (!codePrefix.isEmpty() && !row.value(codeField).toString().startsWith(codePrefix))
            return false;
        // An empty tab keeps the row here; any other tab, including "全", is left to
        // readingMatchesTab().
        return tab.isEmpty() || readingMatchesTab(row.value(readingField).toString(), tab);
    };
}

QString checkedSortClause(const QString& column, const QString& direction)
{
    // Only upper-case names starting with a letter pass: "CUST_CD" with " DESC" gives "CUST_CD
    // DESC", while "cust_cd" or " ASC" throws.
    static const QRegularExpression name(QStringLiteral("^[A-Z][A-Z0-9_]*$"));
    if (!name.match(column).hasMatch() || (!direction.isEmpty() && direction != QLatin1String(" DESC")))
        throw Error(QStringLiteral("並び順の指定が正しくありません。"));
    return column + direction;
}

}  // namespace molvik
