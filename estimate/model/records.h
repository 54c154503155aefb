#pragma once

#include <QString>

namespace molvik {

class Connection;
class Transaction;
class MitsumoriIds;
class MitsumoriWorkingSet;

// How the editor opens an estimate: a record just created ("新規") or one
// already stored ("修正").
enum class OpenMode { New, Modify };

struct CommitResult {
    bool ok = false;
    QString message;   // the database's words when it failed
    explicit operator bool() const { return ok; }
};

// Estimates in the database: creating the placeholder record with its
// proposed number, opening one into the working set (with the cover
// defaults, or as a copy of another), writing the working set back in one
// transaction, and deleting. Every step runs in a short read-committed
// transaction of its own; nothing locks an estimate, so of two clients
// saving the same one the later wins row by row.
class MitsumoriRecords {
public:
    MitsumoriRecords(Connection& connection, MitsumoriWorkingSet& workingSet, MitsumoriIds& ids);

    // The next estimate number, read in `transaction`: the highest numeric
    // one plus one, with at least as many digits as the greatest number text
    // has; empty when a number is not numeric.
    QString proposeEstimateNumber(Transaction& transaction);
    // Creates the placeholder header with the proposed number, both in one
    // transaction serialised between clients, so that two clients never get
    // the same proposal; its id, or "0000000000" on failure.
    QString INSERT_T_MITSUMORI();
    // Loads an estimate into the working set and builds its tree. A new one
    // loses the placeholder name and, when `copy` is set, becomes a copy of
    // `sourceId`. Throws Error when the estimate is not there.
    void open(const QString& mId, OpenMode mode, bool copy = false, const QString& sourceId = QString());
    // Writes the pending changes, lines first and then the header, by key
    // alone. On failure nothing is written and the changes stay pending.
    CommitResult MITSUMORI_COMMIT();
    // Deletes the estimate with its lines in one transaction; on failure the
    // message holds the server's reason (another client holding the rows).
    CommitResult MITSUMORI_DELETE(const QString& mId);
    // True when the database holds a header with this id.
    bool exists(const QString& mId);

    static const QString kNoId;             // "0000000000"
    static const QString kPlaceholderName;  // KOJI_NAME while an estimate is being created
    static const QString kCopyPrefix;       // "（コピー） "

private:
    void fillCoverDefaults();
    void copyEstimate(const QString& sourceId);

    Connection& connection_;
    MitsumoriWorkingSet& ws_;
    MitsumoriIds& ids_;
};

}  // namespace molvik
