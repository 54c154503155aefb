#pragma once

#include "common/money.h"

#include <QString>
#include <QVariantList>

namespace molvik {

class ClientDataset;
struct HeaderFields;
struct LineFields;

// Profit in percent of its base, kept to four decimals; null when the base
// is zero or empty.
Money profitRate(const Money& profit, const Money& base);

// The values of a line computed when it is read: RIEKI1, RIEKI_RITSU1 and,
// on subtotal and total lines, SYOKEI_RIEKI1 and SYOKEI_RIEKI_RITSU1.
void calcLineValues(const LineFields& fields, QVariantList& values);

// The header's ADDRESS, profit values and person-in-charge look-ups.
// `employees` is the employee list keyed by GYOSYA_ID, or nullptr.
void calcHeaderValues(const HeaderFields& fields, const ClientDataset* employees, QVariantList& values);

// TANTO_ID for a typed employee code: the code is upper-cased and looked up
// among `employees`; null when it is empty or no employee has it.
QVariant employeeIdOfCode(const ClientDataset& employees, const QString& code);

}  // namespace molvik
