/*
 * Gives the product name, the build's version from the MOLVIK_VERSION macro, and the Documents
 * folder SettingsStore reports.
 */
#include "app/program_info.h"

#include "settings/settings_store.h"

namespace molvik {

QString productName()
{
    return QStringLiteral("Tarvek");
}

QString GetProductVersion()
{
    return QStringLiteral(MOLVIK_VERSION);
}

QString GetMyDocFolderPath()
{
    return SettingsStore::documentsFolder();
}

}  // namespace molvik
