/*
 * Normalizes typed master-record codes to upper case and derives the next automatic code from the
 * codes already stored.
 */
#include "common/codes.h"

#include "common/error.h"

#include <algorithm>

namespace molvik {

namespace {

bool isPurelyNumeric(const QString& code)
{
    return std::all_of(code.cbegin(), code.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

QVariant AnsiUpperCase_CD(const QString& entry)
{
    if (entry.isEmpty())
        return {};
    return entry.toUpper();
}

QString nextCode(const QStringList& otherCodes)
{
    qulonglong largest = 0;
    QString sortsLast;
    for (const QString& stored : otherCodes) {
        const QString code = stored.trimmed();
        if (code.isEmpty())
            continue;
        bool readable = false;
        const qulonglong number = code.toULongLong(&readable);
        // The digit test refuses anything but 0-9, and the readable flag refuses digit strings too
        // large for qulonglong.
        if (!isPurelyNumeric(code) || !readable)
            throw Error(QStringLiteral("コードNoが数字のみでないため、自動採番することができません。"));
        largest = std::max(largest, number);
        sortsLast = std::max(sortsLast, code);
    }
    // The width comes from the largest code as text, not as a number: {"0099", "0100"} gives 100 +
    // 1 padded to 4, so "0101". An empty list gives width 0, so "1".
    return QStringLiteral("%1").arg(largest + 1, int(sortsLast.size()), 10, QChar(u'0'));
}

}  // namespace molvik
