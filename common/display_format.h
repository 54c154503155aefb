#pragma once

#include <QString>
#include <QStringView>

namespace molvik {

class Money;

// Formats a value with a display format string of the kind stored with the
// grids and forms, for example ",0", ",0.####", "0.##" or "\,0-":
//   - '0' is a digit always shown, '#' a digit shown only when needed;
//   - ',' in the number asks for thousands separators;
//   - '.' starts the decimals: their '0's are always shown, their '#'s only
//     when not zero, and the value is rounded half away from zero to fit;
//   - text before and after the number is copied, "..." and '...' quoted;
//     a backslash is the yen sign (the same byte in the stored Shift-JIS).
// A negative value gets a leading "-" unless it rounds to zero. Null gives an
// empty text; an empty format gives the plain value.
QString formatMoney(const Money& value, QStringView displayFormat);

}  // namespace molvik
