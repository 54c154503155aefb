/*
 * Tests the company master: the form and check-digit rules of the registration number, the
 * fiscal-year end derived from a start date, and a registration number saved and read back through
 * the lookup dataset. Before each test the fixture creates the base tables in a temporary
 * database, inserts the shipped rows, upgrades the schema and opens CompanyRecord.
 */
#include "masters/company.h"

#include "common/error.h"
#include "db/schema.h"
#include "db/upgrade.h"
#include "testsupport/temp_database.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <optional>

namespace molvik {
namespace {

const QString kForm = QStringLiteral("登録番号は「T」に続けて13桁の数字で入力してください。");
const QString kCheckDigit =
    QStringLiteral("登録番号の数字が正しくありません（検査用の数字が合いません）。番号を確認してください。");

// One case: the number text and the expected problem, where std::nullopt means no problem.
struct NumberCase {
    const char* number;
    std::optional<QString> problem;
};

TEST(RegistrationNumber, IsTAndACorporateNumberWhoseFirstDigitChecksTheOthers)
{
    // Wrong length, a missing or lowercase T, letters, full-width digits or a space fail the form
    // check. Well-formed numbers with a wrong digit fail the check digit instead.
    const NumberCase cases[] = {
        {"", std::nullopt},                   // not registered
        {"T7000012050002", std::nullopt},     // National Tax Agency
        {"T1180301018771", std::nullopt},
        {"T5010401067252", std::nullopt},
        {"T8010001008843", std::nullopt},
        {"T700001205000", kForm},             // 12 digits
        {"T70000120500020", kForm},           // 14 digits
        {"7000012050002", kForm},             // no T
        {"t7000012050002", kForm},
        {"T70000120A0002", kForm},            // a letter
        {"T７００００１２０５０００２", kForm},  // full-width digits
        {"T 7000012050002", kForm},
        {"T8000012050002", kCheckDigit},      // one check digit off
        {"T4010001034776", kCheckDigit},
        {"T7000012050003", kCheckDigit},      // one other digit off
    };
    for (const NumberCase& c : cases)
        EXPECT_EQ(registrationNumberProblem(QString::fromUtf8(c.number)), c.problem) << c.number;
}

class CompanyRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        createBaseTables(db.connection);
        insertShippedRows(db.connection);
        // The upgrade must succeed before the record is opened; otherwise the test stops.
        ASSERT_TRUE(SchemaUpgrade(db.connection, {}).UpgradeSchema().ok);
        company.open();
    }

    QVariant stored(const QString& column)
    {
        Transaction transaction(db.connection);
        // Reads a column of the company row straight from the database, bypassing CompanyRecord.
        return queryValue(transaction, QStringLiteral("SELECT %1 FROM T_KAISYA").arg(column));
    }

    test::TempDatabase db;
    // Declared after db, so it is constructed after the database it connects to.
    CompanyRecord company{db.connection};
};

TEST_F(CompanyRecordTest, TheFiscalYearEndsTheDayBeforeTheSameDateAYearLater)
{
    const std::pair<const char*, QDate> cases[] = {
        {"2024/04/01", QDate(2025, 3, 31)},
        {"2024/1/1", QDate(2024, 12, 31)},
        // 2025 has no 29 February: a year later is the 28th, the end the 27th.
        {"2024/02/29", QDate(2025, 2, 27)},
    };
    // Each start is saved, and KIMATSU is read back from the table.
    for (const auto& [entry, end] : cases) {
        company.setFiscalYearStart(QString::fromLatin1(entry));
        ASSERT_TRUE(company.CDS_KAISYA.applyUpdates(db.connection, CompanyRecord::applyTarget()).ok()) << entry;
        EXPECT_EQ(stored(QStringLiteral("KIMATSU")).toDateTime(), end.startOfDay()) << entry;
    }

    // An impossible date throws Error and leaves KISYU at the last good start, 2024/02/29.
    try {
        company.setFiscalYearStart(QStringLiteral("2025/02/30"));
        ADD_FAILURE() << "not a date";
    } catch (const Error& error) {
        EXPECT_EQ(error.message(), QStringLiteral("入力した値は日付として正しくありません。"));
    }
    EXPECT_EQ(company.CDS_KAISYA.value(QStringLiteral("KISYU")).toDateTime(), QDate(2024, 2, 29).startOfDay());
}

TEST_F(CompanyRecordTest, TheSavedRegistrationNumberIsTheCoverMarkerValue)
{
    ClientDataset lookup;
    // Before anything is saved, the lookup gives an empty registration number.
    CompanyRecord::refreshLookup(db.connection, lookup);
    EXPECT_EQ(companyRegistrationNumber(lookup), QString());

    company.CDS_KAISYA.edit();
    // Surrounding spaces are not refused, and the value is stored and looked up without them.
    company.CDS_KAISYA.setValue(QStringLiteral("TOUROKU_NO"), QStringLiteral(" T7000012050002 "));
    EXPECT_FALSE(company.refusal());
    company.prepareForSaving();
    ASSERT_TRUE(company.CDS_KAISYA.applyUpdates(db.connection, CompanyRecord::applyTarget()).ok());
    CompanyRecord::refreshLookup(db.connection, lookup);

    EXPECT_EQ(stored(QStringLiteral("TOUROKU_NO")).toString(), QStringLiteral("T7000012050002"));
    EXPECT_EQ(companyRegistrationNumber(lookup), QStringLiteral("T7000012050002"));
    // A default-constructed dataset also gives an empty number.
    EXPECT_EQ(companyRegistrationNumber(ClientDataset()), QString()) << "no company loaded";
}

}  // namespace
}  // namespace molvik
