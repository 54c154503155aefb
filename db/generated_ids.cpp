/*
 * Formats generator values as ten-digit master ids, taken either from one id procedure call or
 * from a block reserved by advancing a generator once.
 */
#include "db/generated_ids.h"

#include "db/firebird.h"

namespace molvik {

QString tenDigitId(qint64 id)
{
    return QStringLiteral("%1").arg(id, 10, 10, QLatin1Char('0'));
}

QString procedureId(Transaction& transaction, const QString& procedure)
{
    Statement call(transaction, QStringLiteral("EXECUTE PROCEDURE ") + procedure);
    call.execute();
    const QVariant id = call.value(0);
    if (!id.isValid())
        throw Error(QStringLiteral("%1 が番号を返しませんでした。").arg(procedure));
    return tenDigitId(id.toLongLong());
}

qint64 reserveIds(Transaction& transaction, const QString& generator, int count)
{
    const QVariant last =
        queryValue(transaction, QStringLiteral("SELECT GEN_ID(%1, %2) FROM RDB$DATABASE").arg(generator).arg(count));
    // GEN_ID returns the value after adding count, so a result of 107 with count 5 gives 103, the
    // first of 103 to 107.
    return last.toLongLong() - count + 1;
}

}  // namespace molvik
