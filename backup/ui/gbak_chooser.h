#pragma once

#include <QString>

class QFileDialog;
class QWidget;

namespace molvik {

class Prompter;
class SettingsStore;

// Finds gbak for the backup and restore dialogs: the "GBAKPath" setting,
// then the system's gbak, then the user is asked to point at it (and the
// choice is kept in "GBAKPath"). Empty when none was found nor chosen; the
// user has then been told. `purpose` is "バックアップ" or "復元", `refusal`
// "バックアップできません。" or "リストアできません。".
QString locateGbak(SettingsStore& store, Prompter& prompter, QWidget* parent, const QString& purpose,
                   const QString& refusal);

// A file chooser that the tests can answer like a user (never the
// platform's own dialog).
int execFileDialog(QFileDialog& dialog);

}  // namespace molvik
