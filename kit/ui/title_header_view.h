#pragma once

#include "kit/ui/title_painting.h"

#include <QHeaderView>

namespace molvik {

// Column titles of a grid drawn in the title colours, with multi-level
// titles ("数量;見積") on lines of their own. Tall enough for the title with
// the most lines.
class TitleHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit TitleHeaderView(const TitleColors& colors, QWidget* parent = nullptr);

    void setColors(const TitleColors& colors);
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    QStringList lines(int logicalIndex) const;

    TitleColors colors_;
};

}  // namespace molvik
