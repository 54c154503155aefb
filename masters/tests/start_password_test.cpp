/*
 * Checks how StartPassword stores and checks the start password kept in T_KAISYA.L_PASSWORD. SetUp
 * builds the base tables and shipped rows and loads the company row into a client dataset, which
 * StartPassword reads and updates. acceptedAtNextStart repeats the load over a new attachment to
 * see what a later start would accept. The tests cover hashing on save, clearing, and replacing a
 * plain stored value with its hash on the first correct entry.
 */
#include "masters/start_password.h"
#include "db/dataset.h"
#include "db/firebird.h"
#include "db/schema.h"
#include "testsupport/temp_database.h"

#include <gtest/gtest.h>

namespace molvik {
namespace {

// An older database's own-company row, read as the program reads it.
class StartPasswordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        createBaseTables(db.connection);
        insertShippedRows(db.connection);
        load(db.connection, company);
    }

    static void load(Connection& connection, ClientDataset& dataset)
    {
        Transaction transaction(connection);
        dataset.open(transaction, QStringLiteral("SELECT * FROM T_KAISYA"));
        transaction.commit();
    }

    QVariant stored()
    {
        Transaction transaction(db.connection);
        // Reads the column from the server rather than from the dataset, to see what was actually
        // written.
        return queryValue(transaction, QStringLiteral("SELECT L_PASSWORD FROM T_KAISYA"));
    }

    // The next start of the program: another attachment, the masters read anew.
    bool acceptedAtNextStart(const QString& entry)
    {
        Connection connection = db.attachAgain();
        ClientDataset dataset;
        load(connection, dataset);
        // A fresh connection and dataset, so nothing held in the test's own dataset can affect the
        // result.
        return StartPassword(connection, dataset).check(entry);
    }

    test::TempDatabase db;
    ClientDataset company;
};

TEST_F(StartPasswordTest, ANewPasswordIsStoredOnlyAsItsHash)
{
    StartPassword password(db.connection, company);
    EXPECT_FALSE(password.HasStartPassword());

    const QString secret = QStringLiteral("髙橋の合言葉");
    password.SetStartPassword(secret);
    EXPECT_TRUE(password.HasStartPassword());
    const QString value = stored().toString();
    EXPECT_TRUE(value.startsWith(QStringLiteral("argon2:$argon2id$"))) << value.toStdString();
    EXPECT_FALSE(value.contains(secret));
    // Saving also puts the same hash into the company dataset.
    EXPECT_EQ(company.value(QStringLiteral("L_PASSWORD")).toString(), value);

    EXPECT_FALSE(password.check(QStringLiteral("髙橋の合言")));
    EXPECT_TRUE(password.check(secret));
    EXPECT_TRUE(acceptedAtNextStart(secret));

    // An empty password clears the column to NULL.
    password.SetStartPassword(QString());
    EXPECT_FALSE(password.HasStartPassword());
    EXPECT_TRUE(stored().isNull());
}

TEST_F(StartPasswordTest, APlainValueOfAnOlderDatabaseIsAcceptedAndReplacedByItsHash)
{
    executeInOwnTransaction(db.connection, QStringLiteral("UPDATE T_KAISYA SET L_PASSWORD = ?"),
                            {QStringLiteral("abc123")});
    // The dataset is reloaded because the update bypassed it.
    load(db.connection, company);
    StartPassword password(db.connection, company);
    ASSERT_TRUE(password.HasStartPassword());

    EXPECT_FALSE(password.check(QStringLiteral("abc12")));
    // A wrong entry leaves the plain value in place.
    EXPECT_EQ(stored().toString(), QStringLiteral("abc123"));

    EXPECT_TRUE(password.check(QStringLiteral("abc123")));
    EXPECT_TRUE(stored().toString().startsWith(StartPassword::kHashPrefix));
    EXPECT_TRUE(acceptedAtNextStart(QStringLiteral("abc123")));
    // Entries are compared case-sensitively.
    EXPECT_FALSE(acceptedAtNextStart(QStringLiteral("ABC123")));
}

}  // namespace
}  // namespace molvik
