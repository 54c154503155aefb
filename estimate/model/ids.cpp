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
    QStringList ids;
    ids.reserve(count);
    Transaction transaction(connection_);
    Statement call(transaction, QStringLiteral("EXECUTE PROCEDURE STR_GET_M_SUB_ID"));
    for (int i = 0; i < count; ++i) {
        const QVariant id = callIdProcedure(call);
        if (!id.isValid())
            throw Error(QStringLiteral("STR_GET_M_SUB_ID が番号を返しませんでした。"));
        ids << format(id.toLongLong());
    }
    transaction.commit();
    return ids;
}

}  // namespace molvik
