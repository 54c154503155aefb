#pragma once

#include <QString>

class QWidget;

namespace molvik {

// The save dialog of the list windows' CSV exports: titled "ファイルの保存",
// opening in `folder` and offering "<baseName>.csv" among CSV and text files;
// a name typed without an extension gets ".csv". Empty when cancelled.
QString chooseCsvFile(QWidget* parent, const QString& folder, const QString& baseName);

}  // namespace molvik
