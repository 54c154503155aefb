#pragma once

#include <QString>

namespace molvik {

struct SettingsRecord;
class SettingsStore;

// A database path moved between the program folders of a 64-bit Windows:
// "64bit" turns every "\Program Files\" into "\Program Files (x86)\",
// "32bit" the other way round. Either separator counts, since a path may
// name a file on a Windows server.
QString pathForOsBit(QString path, const QString& osBit);

// Writes what the settings dialog edits, subkey by subkey: "Path" (with the
// stored database paths moved to suit "OS_BIT"), "Kankyo" and the sixteen
// custom colours of "PColor". Failures throw Error.
void writeKankyoSettings(SettingsStore& store, const SettingsRecord& record);

}  // namespace molvik
