#pragma once

#include "db/dataset.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace molvik {

class Connection;
class Transaction;

// A master table whose rows get a ten-digit id when first saved (from a
// procedure returning the largest id so far) and carry a user code that no
// two rows may share: customers, and employees with vendors.
struct CodedTable {
    QString table;         // "T_CUSTMOR"
    QString idField;       // "CUST_ID"
    QString codeField;     // "CUST_CD"
    QString idProcedure;   // "STR_GET_CUST_ID", output MAXID
};

const CodedTable& customerTable();
const CodedTable& gyosyaTable();

// "No： " + code + " はすでに登録されています。"
QString duplicateCodeMessage(const QString& code);

// A new id: the procedure's MAXID plus 1 (1 when it returns nothing), as
// ten digits with leading zeros. Throws Error when the database refuses.
QString newRecordId(Connection& connection, const CodedTable& table);
QString newRecordId(Transaction& transaction, const CodedTable& table);

// Automatic numbering over every row of the table except `ownId`: the next
// code (common/codes). Throws Error with the warning to show when another
// code is not purely numeric, or when the database refuses.
QString proposeCode(Connection& connection, const CodedTable& table, const QString& ownId);

// Whether saving `code` would give it to a second row: never while it is
// the code the record had before editing, else when any row other than
// `ownId` holds it. Codes travel as bound parameters.
bool codeTaken(Transaction& transaction, const CodedTable& table, const QString& code, const QString& previousCode,
               const QString& ownId);

// Deletes one row by its id in its own transaction. Throws Error with the
// server's message when that fails; nothing else is touched.
void deleteRecord(Connection& connection, const CodedTable& table, const QString& id);

// Whether a table (or one of its columns) exists in the database.
bool tableExists(Transaction& transaction, const QString& table);
bool columnExists(Transaction& transaction, const QString& table, const QString& column);

// The outcome of writing a master record with its checks.
struct CheckedApply {
    ApplyResult result;   // the write itself
    QString refusal;      // a check found the record unfit; nothing was written
    bool ok() const { return refusal.isEmpty() && result.ok(); }
};

// Writes the posted record and re-checks it in the same transaction, which
// reserves the record's table so that two clients saving at once check one
// after the other: the second sees what the first committed. `recheck`
// returns the refusal to show, empty when the record may be stored. On a
// refusal or failure everything is rolled back and the pending change stays
// in the record.
// `prepare` runs first in the transaction (new ids are taken there, so two
// clients saving new records at once get different ids).
CheckedApply applyChecked(ClientDataset& record, Connection& connection, const ApplyTarget& target,
                          const std::function<void(Transaction&)>& prepare,
                          const std::function<QString(Transaction&)>& recheck);

// What a save refuses: the warning and the field to focus.
struct MasterRefusal {
    QString message;
    QString field;
};

// One record of a coded table as its edit dialog edits it, with the code
// rules the kinds share.
class CodedRecord {
public:
    CodedRecord(Connection& connection, const CodedTable& table);
    virtual ~CodedRecord();
    CodedRecord(const CodedRecord&) = delete;
    CodedRecord& operator=(const CodedRecord&) = delete;

    ClientDataset& dataset() { return dataset_; }
    const CodedTable& table() const { return table_; }
    // Saved by id and the values read, so another client's change meanwhile
    // is a conflict.
    ApplyTarget applyTarget() const;

    // The row with `id`; no row for an empty id (a new record). Throws Error.
    void open(const QString& id);
    QString id() const;
    // The code as it will be stored: trimmed.
    QString code() const;
    // Automatic numbering over the other rows of the table.
    QString proposeCode();
    // Writes the posted record; a new one takes its id inside the saving
    // transaction, where the code (and what else recheck() tests) is checked
    // again, so two clients saving at once cannot both store one code.
    CheckedApply apply(const QString& previousCode, bool isNew);

protected:
    // The refusal a save meets in `transaction`, empty when none: by
    // default the code being another row's.
    virtual QString recheck(Transaction& transaction, const QString& previousCode);
    // A new record's id (and what derives from it), taken in `transaction`.
    virtual void assignNewId(Transaction& transaction);
    QString duplicateMessage() const { return duplicateCodeMessage(code()); }
    bool codeIsTaken(Transaction& transaction, const QString& previousCode);
    bool codeIsTaken(const QString& previousCode);
    QString text(const QString& field) const;
    Connection& connection() const { return connection_; }

private:
    Connection& connection_;
    const CodedTable& table_;
    ClientDataset dataset_;
};

// Cuts text to what a column of `bytes` CP932 bytes holds.
QString fitToBytes(const QString& text, int bytes);

// Lists carry the composed address: the postal code, a blank, then the
// five address parts. Declares the computed field `ADDRESS` (before open).
void addComposedAddress(ClientDataset& dataset);

// Narrowing of a loaded name list on the client, where any character (㈱,
// 髙) compares safely: codes beginning with `codePrefix` (all when empty)
// and readings under the reading tab `tab` ("全" or empty keeps all).
std::function<bool(const RowView&)> nameListFilter(const QString& codeField, const QString& codePrefix,
                                                   const QString& readingField, const QString& tab);

// A sort clause for a list query: a column name and "" or " DESC". Throws
// Error for anything else, so that a clause never carries other text.
QString checkedSortClause(const QString& column, const QString& direction);

}  // namespace molvik
