#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// The tabs that narrow name lists by the first kana of the reading:
// "全" (everything) and one tab per row of the syllabary.
namespace molvik {

// "全", "あ", "か", "さ", "た", "な", "は", "ま", "や", "ら", "わ".
const QStringList& readingTabs();

// The hiragana a reading may start with to fall under `tab`, voiced and
// semi-voiced forms included ("か" gives "かきくけこがぎぐげご"); empty for
// "全" and for a text that is no tab.
QString readingTabKana(QStringView tab);

// True when `reading` belongs under `tab`: always for "全"; else when it
// starts with one of the tab's hiragana. Small kana and katakana readings
// fall under no kana tab.
bool readingMatchesTab(QStringView reading, QStringView tab);

}  // namespace molvik
