/*
 * Validates sheet names against the length, character, apostrophe and reserved-name rules below,
 * and builds numbered names for copies. Both functions take a `taken` callback, so the caller
 * decides which names already exist.
 */
#include "report/xlsx/sheet_name.h"

#include "common/error.h"

namespace molvik::xlsx {

namespace {

// The limit is in QString units, which are UTF-16 code units, so a character outside the BMP
// counts as two.
constexpr int maxLength = 31;

}  // namespace

void checkSheetName(const QString& name, const std::function<bool(const QString&)>& taken)
{
    if (name.isEmpty())
        throw Error(QStringLiteral("シート名が空です。"));
    if (name.size() > maxLength)
        throw Error(QStringLiteral("シート名「%1」が長すぎます。シート名は31文字以内にしてください。").arg(name));
    for (const QChar c : name) {
        // Control characters below U+0020 are rejected along with the seven listed symbols.
        if (c.unicode() < 0x20 || QStringLiteral(":\\/?*[]").contains(c))
            throw Error(QStringLiteral("シート名「%1」に使えない文字が含まれています（: \\ / ? * [ ] は使えません）。").arg(name));
    }
    if (name.startsWith(u'\'') || name.endsWith(u'\''))
        throw Error(QStringLiteral("シート名「%1」の先頭と末尾にはアポストロフィ（'）を使えません。").arg(name));
    // The comparison ignores case, so "history" is refused as well.
    if (name.compare(QStringLiteral("History"), Qt::CaseInsensitive) == 0)
        throw Error(QStringLiteral("シート名「History」は予約されているため使えません。"));
    // This check runs last, so a name that is both invalid and taken reports the invalid reason.
    if (taken(name))
        throw Error(QStringLiteral("シート名「%1」は既に使われています。").arg(name));
}

QString copyName(const QString& source, const std::function<bool(const QString&)>& taken)
{
    // Numbering starts at 2 and climbs until taken returns false. There is no upper bound, so
    // taken must eventually return false.
    for (int number = 2;; ++number) {
        const QString suffix = QStringLiteral(" (%1)").arg(number);
        // The source is cut so that name plus suffix fits in 31 units. " (2)" is 4 units, so at
        // most 27 are kept; from " (10)" on, at most 26 are kept.
        QString name = source.left(maxLength - suffix.size());
        // Never leave half of a surrogate pair at the cut.
        if (!name.isEmpty() && name.back().isHighSurrogate())
            name.chop(1);
        name += suffix;
        if (!taken(name))
            return name;
    }
}

}  // namespace molvik::xlsx
