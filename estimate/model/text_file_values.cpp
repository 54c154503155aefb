/*
 * Converts column values to and from the text of the estimate text file. fileValueText writes a
 * QVariant according to its type. fileValueFromText reads a text according to the column's
 * FieldDef, using the helpers for times, dates with an optional time, amounts and byte-limited
 * texts, and gives nullopt for any text that is no value of that type. Blank text reads as null
 * for every type except Text, whose text is kept untrimmed.
 */
#include "estimate/model/text_file_values.h"

#include "common/cp932.h"
#include "common/date_text.h"
#include "common/error.h"
#include "common/money.h"
#include "db/dataset.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>

#include <cmath>

namespace molvik {
namespace {

// Output formats; the readers below also take one-digit hours, months and days.
const QString kDateFormat = QStringLiteral("yyyy/MM/dd");
const QString kTimeFormat = QStringLiteral("HH:mm:ss");

std::optional<QTime> timeFromText(const QString& text)
{
    // Tried in order and the first valid time wins; e.g. "9:05" fails both formats with seconds
    // and reads with "H:mm".
    for (const char* format : {"H:mm:ss", "H:mm:ss.zzz", "H:mm"}) {
        const QTime time = QTime::fromString(text, QLatin1String(format));
        if (time.isValid())
            return time;
    }
    return std::nullopt;
}

// Date, or date and time separated by blanks.
std::optional<QDateTime> dateTimeFromText(const QString& text)
{
    // Several blanks between date and time are allowed because empty parts are skipped; three or
    // more parts are refused.
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.size() > 2)
        return std::nullopt;
    const std::optional<QDate> date = parseShortDate(parts.at(0));
    if (!date)
        return std::nullopt;
    // A date alone reads as midnight.
    QTime time(0, 0);
    if (parts.size() == 2) {
        const std::optional<QTime> read = timeFromText(parts.at(1));
        if (!read)
            return std::nullopt;
        time = *read;
    }
    return QDateTime(*date, time);
}

// Amounts are stored as DOUBLE PRECISION: beyond 2^53 ten-thousandths a
// stored value is no longer the value read, and near the top of the range
// it could not even be read back.
bool storesExactly(const Money& money)
{
    // Every integer up to 2^53 in magnitude is exact in a double; in ten-thousandths that is about
    // 900 billion.
    constexpr qint64 kExactUnits = qint64(1) << 53;
    return money.units() <= kExactUnits && money.units() >= -kExactUnits;
}

std::optional<Money> moneyFromText(const QString& text)
{
    // The exact reading comes first; when it succeeds only the range check can refuse it.
    if (const std::optional<Money> exact = Money::parse(text))
        return storesExactly(*exact) ? exact : std::nullopt;
    // Commas are thousands separators, and the exact reading has refused
    // them where they are not.
    if (text.contains(QLatin1Char(',')))
        return std::nullopt;
    bool ok = false;
    // The C locale makes "." the decimal mark whatever the system locale; infinities and NaN are
    // refused.
    const double number = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    // An Error thrown by fromDouble also reads as no value.
    try {
        const Money money = Money::fromDouble(number);
        return storesExactly(money) ? std::optional<Money>(money) : std::nullopt;
    } catch (const Error&) {
        return std::nullopt;
    }
}

std::optional<QVariant> textFitting(const QString& text, int byteLength)
{
    try {
        // A byteLength of zero or less means no limit; otherwise bytes are counted in CP932, where
        // e.g. a kanji takes 2. Text that cannot be encoded throws and is refused.
        if (byteLength > 0 && cp932::encode(text).size() > byteLength)
            return std::nullopt;
    } catch (const Error&) {
        return std::nullopt;
    }
    return QVariant(text);
}

}  // namespace

QString fileValueText(const QVariant& value)
{
    // Invalid and null values both write as empty text.
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        QString text = dateTime.date().toString(kDateFormat);
        // Midnight is left off, so a timestamp with no time part writes as a date alone.
        if (dateTime.time() != QTime(0, 0))
            text += QLatin1Char(' ') + dateTime.time().toString(kTimeFormat);
        return text;
    }
    case QMetaType::QDate:
        return value.toDate().toString(kDateFormat);
    case QMetaType::QTime:
        return value.toTime().toString(kTimeFormat);
    case QMetaType::Double:
        // The shortest form that reads back as the same double.
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        break;
    }
    // Money has no fixed metatype id for the switch, so it is matched here.
    if (value.metaType() == QMetaType::fromType<Money>())
        return value.value<Money>().toString();
    return value.toString();
}

std::optional<QVariant> fileValueFromText(const QString& text, const FieldDef& field)
{
    // Only the non-text types use the trimmed text.
    const QString trimmed = text.trimmed();
    if (field.type == FieldType::Text)
        return textFitting(text, field.byteLength);
    // Blank input for a non-text column is null, not an error.
    if (trimmed.isEmpty())
        return QVariant();
    switch (field.type) {
    case FieldType::Integer: {
        bool ok = false;
        // Any text that is not a whole number, decimals included, is refused.
        const qlonglong number = trimmed.toLongLong(&ok);
        return ok ? std::optional<QVariant>(number) : std::nullopt;
    }
    case FieldType::Money:
        if (const std::optional<Money> money = moneyFromText(trimmed))
            return QVariant::fromValue(*money);
        return std::nullopt;
    case FieldType::Timestamp:
        if (const std::optional<QDateTime> dateTime = dateTimeFromText(trimmed))
            return QVariant(*dateTime);
        return std::nullopt;
    case FieldType::Date:
        // A date column also takes a time part and drops it.
        if (const std::optional<QDateTime> dateTime = dateTimeFromText(trimmed))
            return QVariant(dateTime->date());
        return std::nullopt;
    case FieldType::Time:
        if (const std::optional<QTime> time = timeFromText(trimmed))
            return QVariant(*time);
        return std::nullopt;
    case FieldType::Boolean:
        // "True"/"False" in any case, or "1"/"0"; anything else is refused.
        if (trimmed.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || trimmed == QLatin1String("1"))
            return QVariant(true);
        if (trimmed.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || trimmed == QLatin1String("0"))
            return QVariant(false);
        return std::nullopt;
    // Bytes columns fall through to the same length check as text.
    case FieldType::Bytes:
    case FieldType::Text:
        break;
    }
    return textFitting(text, field.byteLength);
}

}  // namespace molvik
