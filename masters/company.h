#pragma once

#include "db/dataset.h"

#include <QDate>
#include <QString>

#include <optional>

namespace molvik {

class Connection;

// Why an invoice registration number (登録番号, TOUROKU_NO) cannot be stored,
// or nothing when it can. Empty is allowed: not every firm is registered. A
// number is "T" followed by a 13-digit corporate number whose first digit is
// its check digit.
std::optional<QString> registrationNumberProblem(const QString& number);

// The last day of a fiscal year that starts on `start`: the day before the
// same date a year later (a start on 29 February ends on 27 February).
QDate fiscalYearEnd(const QDate& start);

// The value of the workbook cover marker "**TOUROKU_NO": the registration
// number of the shared company record (CDS_T_KAISYA), empty when it has none.
QString companyRegistrationNumber(const ClientDataset& company);

// A rule of the company record that refuses saving: the message to warn
// with and the field to put the focus on.
struct CompanyRefusal {
    QString message;
    QString field;
};

// The own-company record as the company dialog edits it (CDS_KAISYA): the
// one row of T_KAISYA, re-read every time the dialog opens.
class CompanyRecord {
public:
    explicit CompanyRecord(Connection& connection);

    ClientDataset CDS_KAISYA;

    // Reads the row as it is stored now. KIMATSU follows every change of
    // KISYU from then on.
    void open();

    // The table has no key column; every column is compared with the value
    // read, so a row changed meanwhile by another client is a conflict.
    static ApplyTarget applyTarget();

    // The first rule the record breaks, checked before saving.
    std::optional<CompanyRefusal> refusal() const;
    // Values as they are stored: the registration number without blanks.
    // The record is being edited.
    void prepareForSaving();

    // The fiscal-year start as typed ("yyyy/mm/dd"); the end follows. Throws
    // Error with the message to show when the entry is not a date.
    void setFiscalYearStart(const QString& entry);

    // Re-reads the shared company lookup that the rest of the program reads.
    static void refreshLookup(Connection& connection, ClientDataset& lookup);

private:
    Connection& connection_;
};

}  // namespace molvik
