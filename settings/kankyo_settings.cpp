/*
 * Saves what the settings dialog edits into the store, one subkey at a time: "Path" in three
 * writes, then "Kankyo", then "PColor". Each SettingsStore::write opens, writes and commits on its
 * own, so a failure part way leaves the earlier subkeys already saved. The database paths are the
 * one part not taken from the record. They are read back from the store and moved between the
 * program folders with pathForOsBit to match the record's OS_BIT.
 */
#include "settings/kankyo_settings.h"

#include "settings/settings_record.h"
#include "settings/settings_store.h"

#include <utility>
#include <vector>

namespace molvik {

// Both separators are tried in turn on the same string, so a path written with either one is
// moved. Example: "C:\Program Files\app\DATA.FDB" with "64bit" becomes "C:\Program Files
// (x86)\app\DATA.FDB". With "32bit", or any value other than "64bit", the x86 form turns back.
QString pathForOsBit(QString path, const QString& osBit)
{
    const bool to64 = osBit == QLatin1String("64bit");
    for (const QChar separator : {QLatin1Char('\\'), QLatin1Char('/')}) {
        const QString plain = separator + QStringLiteral("Program Files") + separator;
        const QString x86 = separator + QStringLiteral("Program Files (x86)") + separator;
        // The plain pattern ends in a separator right after "Files", so it never matches inside
        // "Program Files (x86)". A path already moved is therefore not moved twice.
        if (to64)
            path.replace(plain, x86);
        else
            path.replace(x86, plain);
    }
    return path;
}

void writeKankyoSettings(SettingsStore& store, const SettingsRecord& r)
{
    const QString path = QStringLiteral("Path");
    store.write(path, {{QStringLiteral("SV_PROTOCOL"), r.SV_PROTOCOL},
                       {QStringLiteral("SV_CONNECT"), r.SV_CONNECT},
                       {QStringLiteral("OS_BIT"), r.OS_BIT}});
    // The stored paths, not the record's: a database named on the command
    // line must not end up in the settings. A missing one keeps its default.
    std::vector<std::pair<QString, QVariant>> databases;
    // readText gives empty for a missing value. With both paths missing, the write below commits
    // an empty batch.
    for (const QString& name : {QStringLiteral("DBPath"), QStringLiteral("ZIPPath")}) {
        const QString stored = store.readText(path, name);
        if (!stored.isEmpty())
            databases.emplace_back(name, pathForOsBit(stored, r.OS_BIT));
    }
    store.write(path, databases);
    store.write(path, {{QStringLiteral("SV_NAME"), r.SV_NAME},
                       {QStringLiteral("SV_IP1"), r.SV_IP1},
                       {QStringLiteral("SV_IP2"), r.SV_IP2},
                       {QStringLiteral("SV_IP3"), r.SV_IP3},
                       {QStringLiteral("SV_IP4"), r.SV_IP4},
                       {QStringLiteral("BACKUPPath"), r.BACKUPPath}});

    // Colours, BackUpCountMax and AUTO_SAVE_INTERVAL go in as ints. The flags go in as the
    // "True"/"False" text the record holds.
    store.write(QStringLiteral("Kankyo"), {{QStringLiteral("Server"), r.Server},
                                           {QStringLiteral("AutoBackUp"), r.AutoBackUp},
                                           {QStringLiteral("BackUpCountMax"), r.BackUpCountMax},
                                           {QStringLiteral("AutoBackUpDisplay"), r.AutoBackUpDisplay},
                                           {QStringLiteral("ShowHint"), r.ShowHint},
                                           {QStringLiteral("EnterKeyCopyFlg"), r.EnterKeyCopyFlg},
                                           {QStringLiteral("ExcelPreviewFlg"), r.ExcelPreviewFlg},
                                           {QStringLiteral("BuzaiList"), r.BuzaiList},
                                           {QStringLiteral("TitleFromColor"), r.TitleFromColor},
                                           {QStringLiteral("TitleColor"), r.TitleColor},
                                           {QStringLiteral("TitleFontColor"), r.TitleFontColor},
                                           {QStringLiteral("GridColor"), r.GridColor},
                                           {QStringLiteral("InsRecColor"), r.InsRecColor},
                                           {QStringLiteral("RecSumColor"), r.RecSumColor},
                                           {QStringLiteral("EnterColor"), r.EnterColor},
                                           {QStringLiteral("ReadOnlyColor"), r.ReadOnlyColor},
                                           {QStringLiteral("SuColor"), r.SuColor},
                                           {QStringLiteral("LINK_COLOR"), r.LINK_COLOR},
                                           {QStringLiteral("GridSave"), r.GridSave},
                                           {QStringLiteral("AutoSaveFlg"), r.AutoSaveFlg},
                                           {QStringLiteral("AUTO_SAVE_INTERVAL"), r.AUTO_SAVE_INTERVAL},
                                           {QStringLiteral("SortOrder"), r.SortOrder},
                                           {QStringLiteral("PR_NAME"), r.PR_NAME},
                                           {QStringLiteral("KingakuKubun"), r.KingakuKubun}});

    // Each "ColorA=E0E1FC" line becomes "ColorA" and "E0E1FC". Only the first '=' splits the line,
    // and a line without '=' becomes its own name with an empty value.
    std::vector<std::pair<QString, QVariant>> colors;
    for (const QString& line : r.customColors)
        colors.emplace_back(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    store.write(QStringLiteral("PColor"), colors);
}

}  // namespace molvik
