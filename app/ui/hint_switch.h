#pragma once

#include <QObject>

#include <functional>

namespace molvik {

// Tool tips follow the "ShowHint" setting in every window of the program:
// installed on the application, this filter swallows every tool-tip and
// status-tip event while the setting is off, so no window needs code of its
// own for it, and a change in the settings dialog applies at once.
class HintSwitch : public QObject {
    Q_OBJECT
public:
    // Installs itself on the application; removed when destroyed.
    HintSwitch(std::function<bool()> hintsShown, QObject* parent);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool()> hintsShown_;
};

}  // namespace molvik
