/*
 * Holds a fixed table of syllabary rows, each pairing a tab text with the hiragana it covers, plus
 * the "全" tab. The tab list is built once from that table, and matching looks up the tab's row and
 * tests the reading's first character.
 */
#include "common/reading_tabs.h"

namespace molvik {

namespace {

constexpr QStringView kAllTab = u"全";

constexpr struct {
    QStringView tab;
    QStringView kana;
} kRows[] = {
    {u"あ", u"あいうえお"},
    {u"か", u"かきくけこがぎぐげご"},
    {u"さ", u"さしすせそざじずぜぞ"},
    {u"た", u"たちつてとだぢづでど"},
    {u"な", u"なにぬねの"},
    {u"は", u"はひふへほばびぶべぼぱぴぷぺぽ"},
    {u"ま", u"まみむめも"},
    {u"や", u"やゆよ"},
    {u"ら", u"らりるれろ"},
    {u"わ", u"わをん"},
};

}  // namespace

const QStringList& readingTabs()
{
    static const QStringList tabs = [] {
        QStringList list{kAllTab.toString()};
        for (const auto& row : kRows)
            list << row.tab.toString();
        return list;
    }();
    return tabs;
}

QString readingTabKana(QStringView tab)
{
    for (const auto& row : kRows) {
        if (row.tab == tab)
            return row.kana.toString();
    }
    return {};
}

bool readingMatchesTab(QStringView reading, QStringView tab)
{
    if (tab == kAllTab)
        return true;
    // An empty reading falls only under "全"; a text that is no tab yields empty kana and matches
    // nothing.
    return !reading.isEmpty() && readingTabKana(tab).contains(reading.front());
}

}  // namespace molvik
