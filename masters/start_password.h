#pragma once

#include <QString>

namespace molvik {

class ClientDataset;
class Connection;

// The firm's one start password, kept in L_PASSWORD of the own-company row
// and read from the shared company dataset. It is stored as "argon2:"
// followed by libsodium's Argon2id string; a value without that prefix is a
// plain password written by an older version of the program.
class StartPassword {
public:
    // `company` is the shared CDS_T_KAISYA; it is re-read after every write
    // so that the rest of the program sees the stored form.
    StartPassword(Connection& connection, ClientDataset& company);

    static const QString kHashPrefix;

    bool HasStartPassword() const;

    // True when `entry` is the start password. A plain stored value that
    // matches is replaced by its hashed form at once. Throws Error when that
    // write fails.
    bool check(const QString& entry);

    // Stores the hashed form of `password`, or NULL for an empty one (no
    // start password), widening the column first where an older database
    // declares it too narrow.
    void SetStartPassword(const QString& password);

    // The width L_PASSWORD needs for the hashed form.
    static int storedWidth();

private:
    QString storedValue() const;
    void widenColumn();
    void reloadCompany();

    Connection& connection_;
    ClientDataset& company_;
};

}  // namespace molvik
