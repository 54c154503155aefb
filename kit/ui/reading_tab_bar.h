#pragma once

#include <QString>
#include <QTabBar>

#include <functional>

namespace molvik {

class RowView;

// The tabs 全 あ か さ た な は ま や ら わ that narrow a name list by the
// first kana of the reading.
class ReadingTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit ReadingTabBar(QWidget* parent = nullptr);

    QString currentReadingTab() const;
    // Back to "全", as a full load does; told like a click when it was elsewhere.
    void reset();
    bool isAll() const { return currentIndex() <= 0; }
    // Whether a reading falls under the current tab.
    bool matches(const QString& reading) const;
    // A dataset filter keeping the rows whose `readingField` falls under the
    // current tab, for lists narrowed in memory.
    std::function<bool(const RowView&)> rowFilter(const QString& readingField) const;

signals:
    void readingTabChanged(const QString& tab);
};

}  // namespace molvik
