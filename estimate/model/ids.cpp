#include "estimate/model/ids.h"

#include "db/firebird.h"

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
    transaction.commit();
    if (!id.isValid())
        throw Error(QStringLiteral("%1 が番号を返しませんでした。").arg(procedure));
    return MitsumoriIds::format(id.toLongLong());
}

// One transaction and one prepared call for the lot.
QStringList manyFrom(Connection& connection, const QString& procedure, int count)
{
    QStringList ids;
    ids.reserve(count);
    Transaction transaction(connection);
    Statement call(transaction, QStringLiteral("EXECUTE PROCEDURE ") + procedure);
    for (int i = 0; i < count; ++i) {
        const QVariant id = callIdProcedure(call);
        if (!id.isValid())
            throw Error(QStringLiteral("%1 が番号を返しませんでした。").arg(procedure));
        ids << MitsumoriIds::format(id.toLongLong());
    }
    transaction.commit();
    return ids;
}

}  // namespace

QString MitsumoriIds::format(qint64 id)
{
    return QStringLiteral("%1").arg(id, 10, 10, QLatin1Char('0'));
}

QString MitsumoriIds::newMId(Transaction& transaction)
{
    Statement call(transaction, QStringLiteral("EXECUTE PROCEDURE STR_GET_M_ID"));
    const QVariant id = callIdProcedure(call);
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
    return manyFrom(connection_, QStringLiteral("STR_GET_M_SUB_ID"), count);
}

QStringList MitsumoriIds::newMLinkIds(int count)
{
    return manyFrom(connection_, QStringLiteral("STR_GET_M_LINK_ID"), count);
}

}  // namespace molvik
