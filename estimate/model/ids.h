#pragma once

#include <QString>
#include <QStringList>

namespace molvik {

class Connection;
class Transaction;

// Estimate, line and node ids from the database's procedures, as ten
// digits. The procedures count up across all clients, so ids never collide
// and a newer line sorts after an older one.
class MitsumoriIds {
public:
    explicit MitsumoriIds(Connection& connection) : connection_(connection) {}

    static QString format(qint64 id);

    // STR_GET_M_ID's NEW_ID + 1 (1 when it gives none), in the caller's transaction.
    static QString newMId(Transaction& transaction);
    // Each in a short transaction of its own.
    QString newMSubId();
    QString newMLinkId();
    // Many at once, in order, for bulk copies and imports.
    QStringList newMSubIds(int count);
    QStringList newMLinkIds(int count);

private:
    Connection& connection_;
};

}  // namespace molvik
