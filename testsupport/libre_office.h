#pragma once

#include <QStringList>

namespace molvik::test {

bool libreOfficeInstalled();

// soffice converting `files` into `folder` as `target` ("xlsx", "pdf", a CSV
// filter) in one run with a private profile, recalculating every formula on
// loading as Excel does. False when it did not finish.
bool convertWithLibreOffice(const QStringList& files, const QString& target, const QString& folder);

}  // namespace molvik::test
