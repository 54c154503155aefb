#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// User codes of master records (CUST_CD, GYOSYA_CD, BUZAI_CD).
namespace molvik {

// Input rule for code fields: the value to store for an entry, null for an
// empty entry (which clears the field), else the entry in upper case.
QVariant AnsiUpperCase_CD(const QString& entry);

// Automatic numbering (F4 on a code field): the largest of `otherCodes` plus
// 1, padded with leading zeros to the length of the code that sorts last as
// text; "1" when there is none. Blank codes (materials may have none) are
// passed over. Throws Error with the warning to show when any other code is
// not purely numeric.
QString nextCode(const QStringList& otherCodes);

}  // namespace molvik
