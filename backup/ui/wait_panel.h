#pragma once

#include <QString>

#include <functional>

namespace molvik {

// The main window's wait panel, lent to a dialog while a tool runs.
struct WaitPanel {
    std::function<void(const QString& firstLine)> show;
    std::function<void()> hide;
};

}  // namespace molvik
