#pragma once

#include <QString>
#include <QVariant>

#include <optional>

namespace molvik {

struct FieldDef;

// Values as the estimate text file holds them: numbers in shortest decimal
// form with "." and no grouping, dates as "yyyy/MM/dd" followed by a blank
// and "HH:mm:ss" unless the time is midnight, times as "HH:mm:ss", empty
// for null.
QString fileValueText(const QVariant& value);

// The value a column takes from such a text, read by the column's type:
// numbers also in exponent form or with more than four decimals (taken to
// the nearest ten-thousandth, as a stored DOUBLE is read), dates also with
// one-digit months and days. nullopt when the text is no value of the
// column's type, or is longer than the column can store.
std::optional<QVariant> fileValueFromText(const QString& text, const FieldDef& field);

}  // namespace molvik
