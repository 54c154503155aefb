#pragma once

#include <QObject>

#include <functional>

namespace molvik {

// Tool tips follow the "ShowHint" setting: while it is off, this filter
// swallows the tool-tip events of the widgets it is installed on.
class HintSwitch : public QObject {
    Q_OBJECT
public:
    HintSwitch(std::function<bool()> hintsShown, QObject* parent);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool()> hintsShown_;
};

}  // namespace molvik
