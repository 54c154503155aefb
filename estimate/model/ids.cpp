/*
 * Gets new estimate, line and node ids from Firebird procedures and generators and formats each as
 * a ten-digit, zero-padded string. Single ids come from the first output of a procedure; batches
 * reserve a block from a generator and number it locally. newMId runs in the caller's transaction,
 * while the other calls open and commit a short transaction of their own.
 */
#include "estimate/model/ids.h"

#include "db/firebird.h"
#include "db/generated_ids.h"

namespace molvik {
namespace {

QVariant callIdProcedure(Statement& procedure)
{
    procedure.execute();
    return procedure.value(0);
}

QString nextFrom(Connection& connection, const QString& procedure)
{
    Transaction transaction(connection);
    Statement call(transaction, QStringLiteral("EXECUTE PROCEDURE ") + procedure);
    const QVariant id = callIdProcedure(call);
    // The transaction is committed before the result is checked; an invalid result then throws
    // Error naming the procedure.
    transaction.commit();
    if (!id.isValid())
        throw Error(QStringLiteral("%1 が番号を返しませんでした。").arg(procedure));
    return MitsumoriIds::format(id.toLongLong());
}

// The lot in one step of the procedure's generator: the same ids, in the
// same order, as `count` calls would give, in one round trip.
QStringList manyFrom(Connection& connection, const QString& generator, int count)
{
    QStringList ids;
    if (count <= 0)
        return ids;
    ids.reserve(count);
    Transaction transaction(connection);
    // The block is numbered from the first value on: first 500 and count 3 give 0000000500,
    // 0000000501 and 0000000502.
    const qint64 first = reserveIds(transaction, generator, count);
    transaction.commit();
    for (int i = 0; i < count; ++i)
        ids << MitsumoriIds::format(first + i);
    return ids;
}

}  // namespace

QString MitsumoriIds::format(qint64 id)
{
    // Pads to ten digits with zeros: 42 gives 0000000042; a longer number is not cut.
    return QStringLiteral("%1").arg(id, 10, 10, QLatin1Char('0'));
}

QString MitsumoriIds::newMId(Transaction& transaction)
{
    Statement call(transaction, QStringLiteral("EXECUTE PROCEDURE STR_GET_M_ID"));
    const QVariant id = callIdProcedure(call);
    // An invalid result counts as 0, so the first estimate id is 0000000001.
    return format((id.isValid() ? id.toLongLong() : 0) + 1);
}

QString MitsumoriIds::newMSubId()
{
    return nextFrom(connection_, QStringLiteral("STR_GET_M_SUB_ID"));
}

QString MitsumoriIds::newMLinkId()
{
    return nextFrom(connection_, QStringLiteral("STR_GET_M_LINK_ID"));
}

QStringList MitsumoriIds::newMSubIds(int count)
{
    return manyFrom(connection_, QStringLiteral("GEN_M_SUB_ID"), count);
}

QStringList MitsumoriIds::newMLinkIds(int count)
{
    return manyFrom(connection_, QStringLiteral("GEN_M_LINK_ID"), count);
}

}  // namespace molvik
