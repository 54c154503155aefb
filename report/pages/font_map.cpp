/*
 * Maps a font name from a template to a family installed for printing: the trimmed name is
 * compared case-insensitively against a fixed alias table, and the first match's family is
 * returned.
 */
#include "report/pages/font_map.h"

namespace molvik::pages {

QString fontFamily(const QString& templateFont)
{
    struct Alias {
        const char16_t* name;
        const char16_t* family;
    };
    static const Alias aliases[] = {
        {u"ＭＳ ゴシック", u"IPAexGothic"},     {u"ＭＳ Ｐゴシック", u"IPAexGothic"},
        {u"ＭＳ ＵＩ Gothic", u"IPAexGothic"},  {u"MS Gothic", u"IPAexGothic"},
        {u"MS PGothic", u"IPAexGothic"},        {u"MS UI Gothic", u"IPAexGothic"},
        {u"ＭＳ 明朝", u"IPAexMincho"},         {u"ＭＳ Ｐ明朝", u"IPAexMincho"},
        {u"MS Mincho", u"IPAexMincho"},         {u"MS PMincho", u"IPAexMincho"},
        {u"メイリオ", u"Noto Sans CJK JP"},     {u"Meiryo", u"Noto Sans CJK JP"},
        {u"Meiryo UI", u"Noto Sans CJK JP"},    {u"游ゴシック", u"Noto Sans CJK JP"},
        {u"Yu Gothic", u"Noto Sans CJK JP"},    {u"游明朝", u"Noto Serif CJK JP"},
        {u"Yu Mincho", u"Noto Serif CJK JP"},
    };
    const QString name = templateFont.trimmed();
    for (const Alias& a : aliases)
        if (name.compare(QStringView(a.name), Qt::CaseInsensitive) == 0)
            return QString::fromUtf16(a.family);
    // An unmatched name comes back trimmed but otherwise as written; a blank or all-space name
    // falls back to IPAexGothic, the same default Font uses.
    return name.isEmpty() ? QStringLiteral("IPAexGothic") : name;
}

}  // namespace molvik::pages
