/*
 * Checks and maintains the own-company record, the single row of T_KAISYA.
 * registrationNumberProblem tests the "T" plus 13-digit form and its check digit, and
 * CompanyRecord::refusal applies it after the rounding choice, before a save. The constructor
 * installs a field hook, so writing KISYU, for example through setFiscalYearStart, also rewrites
 * KIMATSU from fiscalYearEnd. Reads run in short transactions committed right after the dataset
 * opens, and refreshLookup reruns the same query into a dataset owned by its caller.
 */
#include "masters/company.h"

#include "common/date_text.h"
#include "db/firebird.h"

#include <QDateTime>
#include <QRegularExpression>

namespace molvik {
namespace {

const QString kCompanySql = QStringLiteral("SELECT * FROM T_KAISYA");
const QString kRegistrationNumber = QStringLiteral("TOUROKU_NO");
const QString kRounding = QStringLiteral("TAX_KUBUN");
const QString kFiscalYearStart = QStringLiteral("KISYU");
const QString kFiscalYearEnd = QStringLiteral("KIMATSU");

// The corporate number's check digit: 9 less the sum of the other twelve
// digits, weighted 1 and 2 alternately from the right, modulo 9.
int checkDigit(QStringView twelveDigits)
{
    int sum = 0;
    int weight = 1;
    for (qsizetype i = twelveDigits.size() - 1; i >= 0; --i) {
        sum += twelveDigits[i].digitValue() * weight;
        // Alternates the weight between 1 and 2 on each step.
        weight = 3 - weight;
    }
    // For the digits 000000000012 the 2 counts once and the 1 twice, so the sum is 4 and the check
    // digit is 5. A sum divisible by 9 gives 9, not 0.
    return 9 - sum % 9;
}

}  // namespace

std::optional<QString> registrationNumberProblem(const QString& number)
{
    // An empty number passes; callers trim it before checking.
    if (number.isEmpty())
        return std::nullopt;
    static const QRegularExpression form(QStringLiteral("^T[0-9]{13}$"));
    if (!form.match(number).hasMatch())
        return QStringLiteral("登録番号は「T」に続けて13桁の数字で入力してください。");
    const QStringView digits = QStringView(number).mid(1);
    // The first of the thirteen digits must equal the value computed from the other twelve.
    if (digits.front().digitValue() != checkDigit(digits.mid(1)))
        return QStringLiteral("登録番号の数字が正しくありません（検査用の数字が合いません）。番号を確認してください。");
    return std::nullopt;
}

QDate fiscalYearEnd(const QDate& start)
{
    // A year starting 1 April 2024 ends on 31 March 2025.
    return start.addYears(1).addDays(-1);
}

QString companyRegistrationNumber(const ClientDataset& company)
{
    if (!company.isActive() || company.rowCount() == 0)
        return {};
    const int field = company.fieldIndex(kRegistrationNumber);
    // Only the first row is read, and a dataset without the column gives an empty text.
    return field < 0 ? QString() : company.valueAt(0, field).toString().trimmed();
}

CompanyRecord::CompanyRecord(Connection& connection) : connection_(connection)
{
    CDS_KAISYA.fieldChanged = [](ClientDataset& record, int field) {
        // Reacts to KISYU alone, and only when the dataset also has a KIMATSU column.
        if (field != record.fieldIndex(kFiscalYearStart) || record.fieldIndex(kFiscalYearEnd) < 0)
            return;
        const QVariant start = record.value(field);
        // A cleared or invalid start clears the end too; otherwise the end is stored as a
        // timestamp at midnight.
        record.setValue(kFiscalYearEnd,
                        start.isValid() ? QVariant(fiscalYearEnd(start.toDate()).startOfDay()) : QVariant());
    };
}

void CompanyRecord::open()
{
    Transaction transaction(connection_);
    CDS_KAISYA.open(transaction, kCompanySql);
    transaction.commit();
}

ApplyTarget CompanyRecord::applyTarget()
{
    return {QStringLiteral("T_KAISYA"), {QStringLiteral("KAISYA_NAME")}, ApplyMode::KeyAndOriginal};
}

std::optional<CompanyRefusal> CompanyRecord::refusal() const
{
    if (CDS_KAISYA.value(kRounding).toString().isEmpty())
        return CompanyRefusal{QStringLiteral("端数処理の方法を選択してください。"), kRounding};
    if (CDS_KAISYA.fieldIndex(kRegistrationNumber) >= 0) {
        // The value is trimmed first, which matches what prepareForSaving stores.
        if (auto problem = registrationNumberProblem(CDS_KAISYA.value(kRegistrationNumber).toString().trimmed()))
            return CompanyRefusal{*problem, kRegistrationNumber};
    }
    return std::nullopt;
}

void CompanyRecord::prepareForSaving()
{
    if (CDS_KAISYA.fieldIndex(kRegistrationNumber) < 0)
        return;
    const QString number = CDS_KAISYA.value(kRegistrationNumber).toString().trimmed();
    // A blank number is stored as NULL, not as an empty text.
    CDS_KAISYA.setValue(kRegistrationNumber, number.isEmpty() ? QVariant() : QVariant(number));
}

void CompanyRecord::setFiscalYearStart(const QString& entry)
{
    const QVariant date = CHK_STRTODATE(entry);
    // Calls edit only from Browse, so a pending insert or edit carries on.
    if (CDS_KAISYA.state() == DatasetState::Browse)
        CDS_KAISYA.edit();
    // Writing KISYU fires the constructor's hook, which sets KIMATSU to match.
    CDS_KAISYA.setValue(kFiscalYearStart, date.isValid() ? QVariant(date.toDate().startOfDay()) : QVariant());
}

void CompanyRecord::refreshLookup(Connection& connection, ClientDataset& lookup)
{
    Transaction transaction(connection);
    lookup.open(transaction, kCompanySql);
    transaction.commit();
}

}  // namespace molvik
