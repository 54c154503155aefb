#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace molvik {

class Prompter;

// Hands a file or address to the desktop's application for it.
using UrlOpener = std::function<bool(const QUrl&)>;

// QDesktopServices::openUrl.
UrlOpener desktopOpener();

// The manual the build puts beside the programs: one HTML file with its
// pictures inside, so a browser opens it wherever it is copied.
inline const QString kManualFileName = QStringLiteral("マニュアル.html");

// Opens the manual of `programFolder` with `opener`; a missing manual, or an
// opener that fails, is said in a message rather than passed over.
void openManual(const QString& programFolder, const UrlOpener& opener, Prompter& prompter);

}  // namespace molvik
