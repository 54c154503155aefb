#include "common/labels.h"

#include <QStringView>

namespace molvik {

namespace {

// Two symbols of a base-N alphabet with no zero digit: r == 0 stands for the
// last symbol and borrows one from the first, as spreadsheet columns do.
QString twoSymbolLabel(int n, QStringView symbols)
{
    const int base = int(symbols.size());
    if (n < 1 || n >= base * base)
        return {};
    const int q = n / base;
    const int r = n % base;
    const int first = r > 0 ? q : q - 1;
    QString label;
    if (first > 0)
        label += symbols[first - 1];
    label += symbols[(r > 0 ? r : base) - 1];
    return label;
}

// The numerals 1 to 10 of a Roman-numeral block (Ⅰ U+2160, ⅰ U+2170).
QString romanLabel(int n, char16_t one)
{
    if (n < 1 || n >= 100)
        return {};
    const auto numeral = [one](int value) { return QChar(char16_t(one + value - 1)); };
    if (n == 10)
        return numeral(10);
    QString label;
    if (n / 10 > 0)
        label += numeral(n / 10);
    label += numeral(n % 10 > 0 ? n % 10 : 10);
    return label;
}

constexpr QStringView kUpperLatin = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr QStringView kLowerLatin = u"abcdefghijklmnopqrstuvwxyz";
constexpr QStringView kKatakana = u"アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲン";
constexpr QStringView kHalfKatakana = u"ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜｦﾝ";

}  // namespace

QString ToA(int n) { return twoSymbolLabel(n, kUpperLatin); }
QString ToAs(int n) { return twoSymbolLabel(n, kLowerLatin); }
QString ToKANA(int n) { return twoSymbolLabel(n, kKatakana); }
QString ToKANAs(int n) { return twoSymbolLabel(n, kHalfKatakana); }
QString ToRoma(int n) { return romanLabel(n, u'Ⅰ'); }
QString ToRomas(int n) { return romanLabel(n, u'ⅰ'); }
QString ToSuKakko(int n) { return u'(' + QString::number(n) + u')'; }
QString ToSuKakko2(int n) { return u'[' + QString::number(n) + u']'; }

}  // namespace molvik
