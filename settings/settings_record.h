#pragma once

#include <QString>
#include <QStringList>

namespace molvik {

// The program's copy of the settings, one field per stored value and named
// like it. Text values stay as stored ("True"/"False" included). The member
// initialisers are the fixed defaults; the path defaults depend on the
// machine and are filled in by SettingsStore::ReadSettings().
struct SettingsRecord {
    // "Path"
    QString DBPath;
    QString ZIPPath;
    QString BACKUPPath;
    QString GRIDPass;
    QString SV_IP1 = QStringLiteral("127");
    QString SV_IP2 = QStringLiteral("0");
    QString SV_IP3 = QStringLiteral("0");
    QString SV_IP4 = QStringLiteral("1");
    QString SV_NAME = QStringLiteral("localhost");
    QString SV_CONNECT = QStringLiteral("IP");
    QString SV_PROTOCOL = QStringLiteral("TCP");
    QString OS_BIT = QStringLiteral("32bit");

    // "Kankyo"
    // The default database here is the embedded file opened by its plain
    // path; there is no local server to go through as there was on Windows.
    QString Server = QStringLiteral("True");
    QString ShowHint = QStringLiteral("True");
    QString GridSave = QStringLiteral("True");
    QString AutoBackUp = QStringLiteral("True");
    QString AutoBackUpDisplay = QStringLiteral("最小化");
    int BackUpCountMax = 50;
    QString AutoRefresh = QStringLiteral("True");
    QString EnterKeyCopyFlg = QStringLiteral("True");
    QString ExcelPreviewFlg = QStringLiteral("True");
    QString SortOrder = QStringLiteral("登録順");
    QString KingakuKubun = QStringLiteral("税込み");
    QString BuzaiList = QStringLiteral("True");
    QString AutoSaveFlg = QStringLiteral("しない");
    int AUTO_SAVE_INTERVAL = 10;
    QString PR_NAME;

    // Colours are Windows colour integers (0x00BBGGRR).
    int TitleFromColor = 0x808080;
    int TitleColor = 0x4D4D4D;
    int TitleFontColor = 0xFFFFFF;
    int ReadOnlyColor = 0xDFDFDF;
    int GridColor = 0xE4FEE0;
    int EnterColor = 0xB5FDF8;
    int InsRecColor = 0xD8F0FE;
    int RecSumColor = 0xFDE3E1;
    int SuColor = 0xE0E1FC;
    int SelectGridColor = 0xFFE8D1;
    int SelectGridBorderColor = 0xE8A766;
    int LINK_COLOR = 12;  // spreadsheet palette index: 12 blue, 8 black

    // "PColor": the colour picker's sixteen custom colours, "ColorA" to
    // "ColorP", as the picker's "ColorA=E0E1FC" lines.
    QStringList customColors = {
        QStringLiteral("ColorA=E0E1FC"), QStringLiteral("ColorB=FDE3E1"), QStringLiteral("ColorC=EEEEEE"),
        QStringLiteral("ColorD=E1FFE2"), QStringLiteral("ColorE=B5FDF8"), QStringLiteral("ColorF=DFDFDF"),
        QStringLiteral("ColorG=E4FEE0"), QStringLiteral("ColorH=D8E7FE"), QStringLiteral("ColorI=FFFFFF"),
        QStringLiteral("ColorJ=FFFFFF"), QStringLiteral("ColorK=FFFFFF"), QStringLiteral("ColorL=FFFFFF"),
        QStringLiteral("ColorM=FFFFFF"), QStringLiteral("ColorN=FFFFFF"), QStringLiteral("ColorO=FFFFFF"),
        QStringLiteral("ColorP=FFFFFF"),
    };

    // "Database": the login of this installation's databases.
    QString DBUser = QStringLiteral("SYSDBA");
    QString DBPassword = QStringLiteral("plumcrate");
};

// Only the exact text "True" counts as true.
inline bool isTrue(const QString& value) {
    return value == QLatin1String("True");
}

}  // namespace molvik
