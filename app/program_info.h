#pragma once

#include <QString>

namespace molvik {

// The product name shown on screen.
QString productName();
// "1.12.13": the version this build was made as.
QString GetProductVersion();
// The current user's Documents folder.
QString GetMyDocFolderPath();
// Dates are shown as "2024/04/01" everywhere, whatever the locale says.
inline constexpr const char* kShortDateFormat = "yyyy/MM/dd";

}  // namespace molvik
