/*
 * Stores, checks and migrates the firm's start password in T_KAISYA.L_PASSWORD. hashed and
 * matchesHash wrap libsodium's Argon2id string functions behind the kHashPrefix marker. check
 * reads the value from the shared company dataset. SetStartPassword widens the column when needed,
 * writes the value, and re-reads the dataset so that storedValue sees the write.
 */
#include "masters/start_password.h"

#include "common/error.h"
#include "db/dataset.h"
#include "db/firebird.h"

#include <sodium.h>

namespace molvik {
namespace {

const QString kPasswordField = QStringLiteral("L_PASSWORD");

void initSodium()
{
    // sodium_init returns a negative value only on failure and may be called more than once, so
    // each hashing path calls it first.
    if (sodium_init() < 0)
        throw Error(QStringLiteral("パスワードの暗号化機能を初期化できません。"));
}

// Argon2id with libsodium's interactive limits: a start-up check should
// take a fraction of a second, not several.
QString hashed(const QString& password)
{
    initSodium();
    const QByteArray bytes = password.toUtf8();
    // crypto_pwhash_STRBYTES includes the terminating NUL that crypto_pwhash_str writes.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.constData(), quint64(bytes.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw Error(QStringLiteral("パスワードを暗号化できません（メモリが不足しています）。"));
    return StartPassword::kHashPrefix + QString::fromLatin1(out);
}

bool matchesHash(const QString& stored, const QString& entry)
{
    initSodium();
    // The prefix is stripped so that libsodium sees only its own string.
    const QByteArray hash = stored.mid(StartPassword::kHashPrefix.size()).toLatin1();
    const QByteArray bytes = entry.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), bytes.constData(), quint64(bytes.size())) == 0;
}

}  // namespace

const QString StartPassword::kHashPrefix = QStringLiteral("argon2:");

StartPassword::StartPassword(Connection& connection, ClientDataset& company)
    : connection_(connection), company_(company)
{
}

int StartPassword::storedWidth()
{
    // The width is the prefix's 7 characters plus the hash string without its NUL.
    return int(kHashPrefix.size()) + int(crypto_pwhash_STRBYTES) - 1;
}

QString StartPassword::storedValue() const
{
    // No company row, or no L_PASSWORD column, reads as no password. Only row 0 is consulted.
    if (!company_.isActive() || company_.rowCount() == 0)
        return QString();
    const int field = company_.fieldIndex(kPasswordField);
    return field < 0 ? QString() : company_.valueAt(0, field).toString();
}

bool StartPassword::HasStartPassword() const
{
    return !storedValue().isEmpty();
}

bool StartPassword::check(const QString& entry)
{
    const QString stored = storedValue();
    // With no stored password, only an empty entry passes.
    if (stored.isEmpty())
        return entry.isEmpty();
    if (stored.startsWith(kHashPrefix))
        return matchesHash(stored, entry);
    // A plain value of an older database: compared as it stands, and
    // replaced by its hash once it has proved right.
    if (stored != entry)
        return false;
    SetStartPassword(entry);
    return true;
}

void StartPassword::SetStartPassword(const QString& password)
{
    QVariant value;
    // An empty password stores a null QVariant, which clears the password. Only a hash needs the
    // wider column.
    if (!password.isEmpty()) {
        value = hashed(password);
        widenColumn();
    }
    Transaction transaction(connection_);
    Statement update(transaction, QStringLiteral("UPDATE T_KAISYA SET L_PASSWORD = ?"));
    update.execute({value});
    // The UPDATE sets every row. When T_KAISYA has no row it touches nothing, so one row is
    // inserted instead.
    if (update.affectedRows() == 0)
        Statement(transaction, QStringLiteral("INSERT INTO T_KAISYA (L_PASSWORD) VALUES (?)")).execute({value});
    transaction.commit();
    reloadCompany();
}

// Older databases declare VARCHAR(10), room for a plain password only.
void StartPassword::widenColumn()
{
    int width = 0;
    {
        Transaction transaction(connection_);
        width = queryValue(transaction, QStringLiteral("SELECT F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS RF "
                                                       "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                                                       "WHERE RF.RDB$RELATION_NAME = 'T_KAISYA' "
                                                       "AND RF.RDB$FIELD_NAME = 'L_PASSWORD'"))
                    .toInt();
        transaction.commit();
    }
    // Nothing is altered when the declared length already fits the hashed form.
    if (width >= storedWidth())
        return;
    executeInOwnTransaction(connection_, QStringLiteral("ALTER TABLE T_KAISYA ALTER COLUMN L_PASSWORD TYPE VARCHAR(%1)")
                                             .arg(storedWidth()));
}

void StartPassword::reloadCompany()
{
    Transaction transaction(connection_);
    company_.open(transaction, QStringLiteral("SELECT * FROM T_KAISYA"));
    transaction.commit();
}

}  // namespace molvik
