/*
 * Builds two look-up tables between full-width and half-width forms once, then runs text through
 * them one character at a time. Narrowing maps each full-width character to one or two half-width
 * ones. Widening first tries a half-width kana together with a following voiced or semi-voiced
 * mark, so two half-width characters can become one full-width one.
 */
#include "common/width_conversion.h"

#include <QHash>
#include <QStringView>

namespace molvik {

namespace {

// Same positions, same sounds.
constexpr QStringView kHalfKana = u"ｦｧｨｩｪｫｬｭｮｯｰｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜﾝﾞﾟ｡｢｣､･";
constexpr QStringView kFullKana = u"ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン゛゜。「」、・";
constexpr QStringView kVoicedBase = u"ｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾊﾋﾌﾍﾎｳ";
constexpr QStringView kVoiced = u"ガギグゲゴザジズゼゾダヂヅデドバビブベボヴ";
constexpr QStringView kSemiVoicedBase = u"ﾊﾋﾌﾍﾎ";
constexpr QStringView kSemiVoiced = u"パピプペポ";
constexpr QChar kVoicedMark = u'ﾞ';
constexpr QChar kSemiVoicedMark = u'ﾟ';

// Full-width forms that have no half-width form of their own but are what
// Japanese text usually holds for these three ASCII characters.
constexpr struct {
    char16_t full;
    char16_t half;
} kNarrowOnly[] = {{u'’', u'\''}, {u'”', u'"'}, {u'‐', u'-'}};

struct Tables {
    QHash<QChar, QString> toHalf;   // one full-width character -> its half-width text
    QHash<QString, QChar> toFull;   // one half-width character, or a kana with its mark
};

void addPair(Tables& tables, const QString& half, QChar full)
{
    tables.toHalf.insert(full, half);
    tables.toFull.insert(half, full);
}

Tables buildTables()
{
    Tables tables;
    // Adding 0xFEE0 maps ASCII 0x21–0x7E onto the full-width forms U+FF01–U+FF5E; for example 'A'
    // (0x41) becomes 'Ａ' (0xFF21).
    for (char16_t c = 0x21; c <= 0x7E; ++c) {
        if (c != u'\\')
            addPair(tables, QString(QChar(c)), QChar(char16_t(c + 0xFEE0)));
    }
    // U+3000 is the ideographic space.
    addPair(tables, QStringLiteral(" "), QChar(0x3000));
    for (qsizetype i = 0; i < kHalfKana.size(); ++i)
        addPair(tables, QString(kHalfKana[i]), kFullKana[i]);
    for (qsizetype i = 0; i < kVoicedBase.size(); ++i)
        addPair(tables, QString(kVoicedBase[i]) + kVoicedMark, kVoiced[i]);
    for (qsizetype i = 0; i < kSemiVoicedBase.size(); ++i)
        addPair(tables, QString(kSemiVoicedBase[i]) + kSemiVoicedMark, kSemiVoiced[i]);
    // These go into toHalf only; their ASCII side already widens to its own full-width form
    // through the first loop.
    for (const auto& pair : kNarrowOnly)
        tables.toHalf.insert(QChar(pair.full), QString(QChar(pair.half)));
    return tables;
}

const Tables& tables()
{
    // Built on first use; C++ runs the initialisation of a function-local static once, even across
    // threads.
    static const Tables built = buildTables();
    return built;
}

}  // namespace

QString ZENKAKU_TO_HANKAKU(const QString& text)
{
    const auto& toHalf = tables().toHalf;
    QString result;
    result.reserve(text.size());
    for (const QChar c : text)
        result += toHalf.value(c, QString(c));
    return result;
}

QString HANKAKU_TO_ZENKAKU(const QString& text)
{
    const auto& toFull = tables().toFull;
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Looks ahead one character: 'ｶﾞ' is found as a two-character key and becomes 'ガ', and the
        // mark is skipped. 'ﾅﾞ' has no pair, so 'ﾅ' widens alone and the mark widens on the next
        // turn to '゛'.
        const bool marked = i + 1 < text.size() && (text[i + 1] == kVoicedMark || text[i + 1] == kSemiVoicedMark);
        if (marked) {
            const auto pair = toFull.constFind(text.mid(i, 2));
            if (pair != toFull.cend()) {
                result += *pair;
                ++i;
                continue;
            }
        }
        // Anything without an entry, such as hiragana or kanji, is copied as it is.
        result += toFull.value(QString(text[i]), text[i]);
    }
    return result;
}

}  // namespace molvik
