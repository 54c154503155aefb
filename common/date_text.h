#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>

// Dates as users type them, in the short date format "yyyy/mm/dd".
namespace molvik {

// Year, month and day separated by "/"; months and days may have one digit,
// and a month and day alone ("5/9") take `currentYear`. Blanks around the
// text are ignored; anything else is not a date.
std::optional<QDate> parseShortDate(const QString& text, int currentYear = QDate::currentDate().year());

// The text as "yyyy/mm/dd" when it reads as a date, else the text unchanged.
// Date boxes call it when they lose the focus.
QString GetDateStr(const QString& text);

// Input rule for date fields: the value to store for an entry, null for an
// empty entry (which clears the field). Throws Error with the message to
// show when the entry is not a date; the field then keeps its old value.
QVariant CHK_STRTODATE(const QString& entry);

}  // namespace molvik
