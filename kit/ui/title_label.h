#pragma once

#include "kit/ui/title_painting.h"

#include <QLabel>

namespace molvik {

// A caption panel ("【顧客】", a dialog's field captions) in the title colours,
// framed in panelBorderColor(). The text is centred unless the label's
// alignment says otherwise, inside the contents margins.
class TitleLabel : public QLabel {
    Q_OBJECT
public:
    TitleLabel(const QString& text, const TitleColors& colors, QWidget* parent = nullptr);
    void setColors(const TitleColors& colors);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TitleColors colors_;
};

}  // namespace molvik
