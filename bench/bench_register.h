/*
 * Writes the register that the register and backup benchmarks measure against: one employee in
 * T_GYOSYA, then the given number of T_MITSUMORI cover rows through one prepared statement, all
 * committed together at the end.
 */
#pragma once

// A register of many estimates (cover pages only), written in one
// transaction: what the register and backup benchmarks measure against.

#include "common/money.h"
#include "db/firebird.h"

#include <QDateTime>

namespace molvik::bench {

inline void fillRegister(Connection& connection, int estimates)
{
    Transaction transaction(connection);
    Statement employee(transaction, QStringLiteral("INSERT INTO T_GYOSYA (GYOSYA_ID, GYOSYA_CD, GYOSYA_NAME,"
                                                   " GYOSYA_NAME_S, GYOSYA_NAME_KANA, SYAIN_FLG) VALUES (?, ?, ?, ?, ?, ?)"));
    employee.execute({QStringLiteral("0000000001"), QStringLiteral("001"), QStringLiteral("髙橋　一郎"),
                      QStringLiteral("髙橋"), QStringLiteral("たかはし"), QStringLiteral("1")});
    Statement insert(transaction, QStringLiteral("INSERT INTO T_MITSUMORI (M_ID, M_NO, INSERT_DATE, CUST_NAME, KOJI_NAME,"
                                                 " M_DATE, M_KEI, M_KEI_KOMI, TANTO_ID, JYOKYO_FLG)"
                                                 " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    const QDateTime inserted(QDate(2026, 4, 1), QTime(9, 0));
    // Rows run from 1 to estimates, so zero or less writes only the employee; each M_ID is i
    // padded to ten digits, such as 0000000007.
    for (int i = 1; i <= estimates; ++i) {
        // The amount repeats every 997 rows: i = 1000 gives 3 × 12345 = 37035, and M_KEI_KOMI adds
        // a truncated tenth, 37035 + 3703 = 40738.
        const qint64 amount = qint64(i % 997) * 12345;
        // TANTO_ID is null when i is a multiple of three; M_DATE moves one day per row and wraps
        // after 365.
        insert.execute({QStringLiteral("%1").arg(i, 10, 10, QLatin1Char('0')), QString::number(i), inserted,
                        QStringLiteral("㈱サンプル建設 第%1支店").arg(i % 50), QStringLiteral("第%1期 改修工事").arg(i),
                        inserted.addDays(i % 365), QVariant::fromValue(Money::fromInt(amount)),
                        QVariant::fromValue(Money::fromInt(amount + amount / 10)),
                        i % 3 ? QVariant(QStringLiteral("0000000001")) : QVariant(), QStringLiteral("見積")});
    }
    transaction.commit();
}

}  // namespace molvik::bench
