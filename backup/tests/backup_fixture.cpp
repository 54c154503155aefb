/*
 * Helpers for the backup tests: a freshly built main database, a full-table text snapshot for
 * comparing a restore with its source, file reading, process inspection through /proc, and a
 * polling loop.
 */
#include "backup/tests/backup_fixture.h"

#include "backup/gbak.h"
#include "common/money.h"
#include "estimate/model/sample_estimate.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <unistd.h>

#include <gtest/gtest.h>

namespace molvik::test {

MainDatabase::MainDatabase()
{
    connection = Connection::create(params());
    prepareMainDatabase(connection);
    writeSampleEstimate(connection, {{3, 1}, {2, 0}}, true, 7);
    writeSampleEstimate(connection, {{2, 0}}, false, 8);
    // The update has no WHERE clause, so it reaches every estimate row and both estimates carry
    // the characters the header names.
    executeInOwnTransaction(connection, QStringLiteral("UPDATE T_MITSUMORI SET KOJI_NAME = ?"),
                            {QStringLiteral("㈱髙橋建設 ①号棟 新築工事")});
}

ConnectParams MainDatabase::params() const
{
    ConnectParams params;
    params.database = dir_.filePath(QStringLiteral("DATA.FDB"));
    params.password = QStringLiteral("secret-for-gbak-7Qx");
    return params;
}

namespace {

QString text(const QVariant& value)
{
    // Null and invalid values print as "null", Money through its own text, and byte arrays as hex,
    // so binary columns compare as text.
    if (!value.isValid() || value.isNull())
        return QStringLiteral("null");
    if (value.metaType() == QMetaType::fromType<Money>())
        return value.value<Money>().toString();
    if (value.metaType() == QMetaType::fromType<QByteArray>())
        return QString::fromLatin1(value.toByteArray().toHex());
    return value.toString();
}

}  // namespace

QStringList snapshot(Connection& connection)
{
    Transaction transaction(connection);
    QStringList tables;
    {
        Statement list(transaction, QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS"
                                                   " WHERE RDB$SYSTEM_FLAG = 0 AND RDB$VIEW_BLR IS NULL"));
        list.open();
        while (list.fetch())
            tables << list.value(0).toString();
    }
    QStringList rows;
    for (const QString& table : tables) {
        Statement select(transaction, QStringLiteral("SELECT * FROM ") + table);
        select.open();
        while (select.fetch()) {
            // Each row becomes "TABLE|value|value..."; the final sort makes the result independent
            // of fetch order.
            QStringList values{table};
            for (int column = 0; column < int(select.columns().size()); ++column)
                values << text(select.value(column));
            rows << values.join(QLatin1Char('|'));
        }
    }
    rows.sort();
    return rows;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // EXPECT rather than ASSERT: a file that cannot be opened fails the test but returns empty
    // bytes and lets the test go on.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

QString gbakPath()
{
    const QString path = Gbak::locate(QString());
    EXPECT_FALSE(path.isEmpty()) << "gbak is not installed (firebird3.0-utils)";
    return path;
}

void pollUntil(const std::function<bool()>& done, const std::function<void()>& look)
{
    QDeadlineTimer deadline(60'000);
    while (!done() && !deadline.hasExpired()) {
        if (look)
            look();
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    // Checked once more after the loop so that a timeout fails the test; as an ASSERT inside a
    // helper, it returns only from this function.
    ASSERT_TRUE(done());
}

QStringList commandLines()
{
    QStringList lines;
    const QString self = QString::number(getpid());
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        // /proc entries that are not numbers convert to 0 and are skipped, as is this process.
        if (pid == self || pid.toInt() == 0)
            continue;
        QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (file.open(QIODevice::ReadOnly))
            lines << QString::fromLocal8Bit(file.readAll().replace('\0', ' '));
    }
    return lines;
}

}  // namespace molvik::test
