/*
 * A tab bar of the reading tabs that reports each change with the tab's text and tests readings
 * against the current tab through readingMatchesTab, singly or as a row filter.
 */
#include "kit/ui/reading_tab_bar.h"

#include "common/reading_tabs.h"
#include "db/dataset.h"

#include <algorithm>

namespace molvik {

ReadingTabBar::ReadingTabBar(QWidget* parent) : QTabBar(parent)
{
    setObjectName(QStringLiteral("TabReading"));
    for (const QString& tab : readingTabs())
        addTab(tab);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QTabBar::currentChanged, this, [this] { emit readingTabChanged(currentReadingTab()); });
}

QString ReadingTabBar::currentReadingTab() const
{
    // With no current tab (index -1), the first tab's text is used.
    return tabText(std::max(currentIndex(), 0));
}

void ReadingTabBar::reset()
{
    setCurrentIndex(0);
}

bool ReadingTabBar::matches(const QString& reading) const
{
    return readingMatchesTab(reading, currentReadingTab());
}

std::function<bool(const RowView&)> ReadingTabBar::rowFilter(const QString& readingField) const
{
    // The tab is captured now, so the filter keeps the tab current at creation even if the bar
    // changes later.
    return [tab = currentReadingTab(), readingField](const RowView& row) {
        return readingMatchesTab(row.value(readingField).toString(), tab);
    };
}

}  // namespace molvik
