#pragma once

#include "app/ui/tf_main.h"

#include <QAction>
#include <QString>

#include <vector>

namespace molvik::test {

// The main window's actions that A_ENABLED and A_DISABLED switch; they start
// disabled.
inline const char* const kTenActions[] = {"A_M_KAISYA", "A_M_SYAIN", "A_M_GYOSYA",  "A_M_CUSTMOR",  "A_MITSUMORI",
                                          "A_KANKYO",   "A_BACKUP",  "A_RESTORE",   "A_YUBIN_UTIL", "A_M_REFRESH"};

inline std::vector<QString> enabledOfTheTen(const TF_main& window)
{
    std::vector<QString> enabled;
    for (const char* name : kTenActions) {
        if (window.action(QLatin1String(name))->isEnabled())
            enabled.push_back(QLatin1String(name));
    }
    return enabled;
}

}  // namespace molvik::test
