/*
 * Reads and writes the program's settings through QSettings in the platform's native format. Every
 * call opens a fresh QSettings and commits its writes at once. Tables of pointers to
 * SettingsRecord members drive ReadSettings, where a stored value replaces the record's default
 * only when it is non-empty text or parses as an integer. commit() syncs, throws Error on failure
 * and narrows the file to its owner. open() checks the file's permissions too and leaves a notice
 * when it cannot narrow them.
 */
#include "settings/settings_store.h"

#include "common/error.h"
#include "common/program_layout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace molvik {

namespace {

const QString kPath = QStringLiteral("Path");
const QString kKankyo = QStringLiteral("Kankyo");
const QString kPColor = QStringLiteral("PColor");
const QString kFmain = QStringLiteral("Fmain");
const QString kDatabase = QStringLiteral("Database");

const QString kZipUrlDefault = QStringLiteral("https://www.post.japanpost.jp/zipcode/download.html");

// Entries hold references to the subkey constants above, which are defined earlier in this file
// and so are initialised before these tables.
struct TextValue {
    const QString& subkey;
    const char* name;
    // Member pointer, applied as record.*field, to the field the value is read into.
    QString SettingsRecord::*field;
};

struct IntValue {
    const QString& subkey;
    const char* name;
    int SettingsRecord::*field;
};

// DBPath, ZIPPath and OS_BIT have defaults of their own and are read apart.
const TextValue kTextValues[] = {
    {kPath, "BACKUPPath", &SettingsRecord::BACKUPPath},
    {kPath, "GRIDPass", &SettingsRecord::GRIDPass},
    {kPath, "SV_IP1", &SettingsRecord::SV_IP1},
    {kPath, "SV_IP2", &SettingsRecord::SV_IP2},
    {kPath, "SV_IP3", &SettingsRecord::SV_IP3},
    {kPath, "SV_IP4", &SettingsRecord::SV_IP4},
    {kPath, "SV_NAME", &SettingsRecord::SV_NAME},
    {kPath, "SV_CONNECT", &SettingsRecord::SV_CONNECT},
    {kPath, "SV_PROTOCOL", &SettingsRecord::SV_PROTOCOL},
    {kKankyo, "Server", &SettingsRecord::Server},
    {kKankyo, "ShowHint", &SettingsRecord::ShowHint},
    {kKankyo, "GridSave", &SettingsRecord::GridSave},
    {kKankyo, "AutoBackUp", &SettingsRecord::AutoBackUp},
    {kKankyo, "AutoBackUpDisplay", &SettingsRecord::AutoBackUpDisplay},
    {kKankyo, "AutoRefresh", &SettingsRecord::AutoRefresh},
    {kKankyo, "EnterKeyCopyFlg", &SettingsRecord::EnterKeyCopyFlg},
    {kKankyo, "ExcelPreviewFlg", &SettingsRecord::ExcelPreviewFlg},
    {kKankyo, "SortOrder", &SettingsRecord::SortOrder},
    {kKankyo, "KingakuKubun", &SettingsRecord::KingakuKubun},
    {kKankyo, "BuzaiList", &SettingsRecord::BuzaiList},
    {kKankyo, "AutoSaveFlg", &SettingsRecord::AutoSaveFlg},
    {kKankyo, "PR_NAME", &SettingsRecord::PR_NAME},
    {kDatabase, "User", &SettingsRecord::DBUser},
    {kDatabase, "Password", &SettingsRecord::DBPassword},
};

// The colours that the settings dialog edits come first.
const IntValue kDialogColors[] = {
    {kKankyo, "TitleFromColor", &SettingsRecord::TitleFromColor},
    {kKankyo, "TitleColor", &SettingsRecord::TitleColor},
    {kKankyo, "TitleFontColor", &SettingsRecord::TitleFontColor},
    {kKankyo, "GridColor", &SettingsRecord::GridColor},
    {kKankyo, "InsRecColor", &SettingsRecord::InsRecColor},
    {kKankyo, "RecSumColor", &SettingsRecord::RecSumColor},
    {kKankyo, "EnterColor", &SettingsRecord::EnterColor},
    {kKankyo, "ReadOnlyColor", &SettingsRecord::ReadOnlyColor},
    {kKankyo, "SuColor", &SettingsRecord::SuColor},
    {kKankyo, "LINK_COLOR", &SettingsRecord::LINK_COLOR},
};

// Read after the dialog colours; writeColors does not write these.
const IntValue kOtherIntValues[] = {
    {kKankyo, "BackUpCountMax", &SettingsRecord::BackUpCountMax},
    {kKankyo, "AUTO_SAVE_INTERVAL", &SettingsRecord::AUTO_SAVE_INTERVAL},
    {kKankyo, "SelectGridColor", &SettingsRecord::SelectGridColor},
    {kKankyo, "SelectGridBorderColor", &SettingsRecord::SelectGridBorderColor},
};

// QSettings treats '/' as a group separator, so "Path/DBPath" is DBPath inside group "Path".
QString key(const QString& subkey, const QString& name) {
    return subkey + QLatin1Char('/') + name;
}

// A hand-edited value with an unquoted comma reads back as a list, which
// gives "" here and so counts as missing.
QString storedText(const QSettings& settings, const QString& subkey, const QString& name) {
    return settings.value(key(subkey, name)).toString();
}

// Empty stored text and a missing key both give the fallback, so a value stored empty reads back
// as the default.
QString textOr(const QSettings& settings, const QString& subkey, const QString& name, const QString& fallback) {
    const QString value = storedText(settings, subkey, name);
    return value.isEmpty() ? fallback : value;
}

// toInt parses base 10: "12" gives 12, while "", "abc" or "0x0C" give the fallback.
int intOr(const QSettings& settings, const QString& subkey, const QString& name, int fallback) {
    bool ok = false;
    const int value = storedText(settings, subkey, name).toInt(&ok);
    return ok ? value : fallback;
}

// "ColorA=E0E1FC" -> "ColorA", "E0E1FC".
std::pair<QString, QString> splitColorLine(const QString& line) {
    // Only the first '=' splits the line; anything after it stays in the value.
    return {line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1)};
}

}  // namespace

SettingsStore::SettingsStore(QString programFolder) : programFolder_(std::move(programFolder)) {}

QString SettingsStore::defaultProgramFolder() {
    return ProgramLayout::current().dataFolder();
}

QString SettingsStore::documentsFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// Every opening runs the permission check, so a plain read can also set or clear
// permissionNotice_.
std::unique_ptr<QSettings> SettingsStore::open() const {
    auto settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                QStringLiteral("ORVANE"), QStringLiteral("MOLVIK_PKG"));
    keepPrivate(settings->fileName());
    return settings;
}

// The notice is cleared first, so it reflects only the latest opening. A missing file, or one with
// no group or other bits, is left alone. Otherwise the file is set to owner read/write, and only a
// failed change leaves the notice.
void SettingsStore::keepPrivate(const QString& file) const {
    constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                               | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                               | QFileDevice::WriteOther | QFileDevice::ExeOther;
    permissionNotice_.clear();
    if (!QFileInfo::exists(file) || !(QFile::permissions(file) & kOthers))
        return;
    if (!QFile::setPermissions(file, kOwnerOnly))
        permissionNotice_ = QStringLiteral("設定ファイル（%1）は他のユーザーも読める状態です。\n"
                                           "データベースのパスワードを含むため、所有者だけが読み書きできるように"
                                           "権限を変更してください。")
                                .arg(file);
}

// The status is checked after sync(), so a failed write surfaces as Error rather than being
// dropped. Permissions are narrowed after every successful sync, and failing that also throws.
void SettingsStore::commit(QSettings& settings) const {
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw Error(QStringLiteral("設定を保存できません（%1）。").arg(settings.fileName()));
    if (!QFile::setPermissions(settings.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw Error(QStringLiteral("設定ファイルの権限を変更できません（%1）。").arg(settings.fileName()));
}

QString SettingsStore::fileName() const {
    return open()->fileName();
}

// Order matters. DBPath is settled first because the OS_BIT default is derived from it. The
// documents-based defaults are set before the table loop, so that loop keeps them when nothing is
// stored.
SettingsRecord SettingsStore::ReadSettings() {
    SettingsRecord record;
    const auto settings = open();

    bool wroteBack = false;
    // Returns the stored path, or stores and returns the fallback. The flag lets one commit cover
    // both paths.
    const auto pathWrittenBack = [&](const char* name, const QString& fallback) {
        const QString value = storedText(*settings, kPath, QLatin1String(name));
        if (!value.isEmpty()) return value;
        settings->setValue(key(kPath, QLatin1String(name)), fallback);
        wroteBack = true;
        return fallback;
    };
    record.DBPath = pathWrittenBack("DBPath", programFolder_ + QStringLiteral("/data/DATA.FDB"));
    record.ZIPPath = pathWrittenBack("ZIPPath", programFolder_ + QStringLiteral("/data/ZIP/ZIP.FDB"));
    // commit can throw, so a settings file that cannot be written makes ReadSettings throw as
    // well.
    if (wroteBack) commit(*settings);

    const QString documents = documentsFolder();
    record.BACKUPPath = documents + QStringLiteral("/Tarvek/backup");
    record.GRIDPass = documents + QStringLiteral("/Tarvek/grids");
    // A DBPath under "Program Files (x86)" gives "64bit" only as the default; a stored OS_BIT wins
    // on the next line.
    record.OS_BIT = record.DBPath.contains(QLatin1String("Program Files (x86)")) ? QStringLiteral("64bit")
                                                                                 : QStringLiteral("32bit");
    record.OS_BIT = textOr(*settings, kPath, QStringLiteral("OS_BIT"), record.OS_BIT);

    // Each loop passes the record's current value as the fallback, so member initialisers and the
    // defaults set above survive a missing or invalid entry.
    for (const TextValue& v : kTextValues)
        record.*v.field = textOr(*settings, v.subkey, QLatin1String(v.name), record.*v.field);
    for (const IntValue& v : kDialogColors)
        record.*v.field = intOr(*settings, v.subkey, QLatin1String(v.name), record.*v.field);
    for (const IntValue& v : kOtherIntValues)
        record.*v.field = intOr(*settings, v.subkey, QLatin1String(v.name), record.*v.field);
    // Each line is rebuilt in place. A missing or empty stored value keeps the default hex text
    // after the '='.
    for (QString& line : record.customColors) {
        const auto [name, fallback] = splitColorLine(line);
        line = name + QLatin1Char('=') + textOr(*settings, kPColor, name, fallback);
    }
    // The settings dialog refuses a backup folder that does not exist, so
    // the default one is made while it is in use; a folder the user chose
    // is never created behind the user's back. A failure shows in that
    // dialog's refusal.
    if (storedText(*settings, kPath, QStringLiteral("BACKUPPath")).isEmpty())
        QDir().mkpath(record.BACKUPPath);
    return record;
}

QString SettingsStore::text(const QString& subkey, const QString& name, const QString& fallback) const {
    return textOr(*open(), subkey, name, fallback);
}

int SettingsStore::integer(const QString& subkey, const QString& name, int fallback) const {
    return intOr(*open(), subkey, name, fallback);
}

// A missing or empty value gives "True", so a fresh installation counts as a first start.
QString SettingsStore::FirstTime() const {
    return text(kKankyo, QStringLiteral("FirstTime"), QStringLiteral("True"));
}

void SettingsStore::writeFirstTime(const QString& value) {
    write(kKankyo, QStringLiteral("FirstTime"), value);
}

// A missing or non-numeric count gives 1.
int SettingsStore::BackUpCount() const {
    return integer(kKankyo, QStringLiteral("BackUpCount"), 1);
}

void SettingsStore::writeBackUpCount(int value) {
    write(kKankyo, QStringLiteral("BackUpCount"), value);
}

QString SettingsStore::GBAKPath() const {
    return text(kPath, QStringLiteral("GBAKPath"), QString());
}

void SettingsStore::writeGBAKPath(const QString& value) {
    write(kPath, QStringLiteral("GBAKPath"), value);
}

int SettingsStore::PreviewSize() const {
    return integer(kKankyo, QStringLiteral("PreviewSize"), 0);
}

void SettingsStore::writePreviewSize(int value) {
    write(kKankyo, QStringLiteral("PreviewSize"), value);
}

QString SettingsStore::ZIPURL() const {
    return text(kKankyo, QStringLiteral("ZIPURL"), kZipUrlDefault);
}

void SettingsStore::writeZIPURL(const QString& value) {
    write(kKankyo, QStringLiteral("ZIPURL"), value);
}

MainPlacement SettingsStore::mainPlacement() const {
    const auto settings = open();
    MainPlacement placement;
    // Any State other than the exact text "wsMaximized", including a missing one, means not
    // maximised.
    placement.maximized = storedText(*settings, kFmain, QStringLiteral("State")) == QLatin1String("wsMaximized");
    int values[4];
    const char* names[4] = {"Top", "Left", "Width", "Height"};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = storedText(*settings, kFmain, QLatin1String(names[i])).toInt(&ok);
        // Returns with geometry empty at the first bad value; maximized is already set by then.
        if (!ok) return placement;
    }
    // Values are stored as Top, Left, Width, Height, and QRect takes left first. So Top 30, Left
    // 40 gives QRect(40, 30, width, height).
    placement.geometry = QRect(values[1], values[0], values[2], values[3]);
    return placement;
}

void SettingsStore::writeMainPlacement(const QRect& normalGeometry, bool maximized) {
    const auto settings = open();
    settings->beginGroup(kFmain);
    // Only State is rewritten here, so the last normal geometry stays stored.
    if (maximized) {
        settings->setValue(QStringLiteral("State"), QStringLiteral("wsMaximized"));
    } else {
        settings->setValue(QStringLiteral("Top"), normalGeometry.top());
        settings->setValue(QStringLiteral("Left"), normalGeometry.left());
        settings->setValue(QStringLiteral("Width"), normalGeometry.width());
        settings->setValue(QStringLiteral("Height"), normalGeometry.height());
        settings->setValue(QStringLiteral("State"), QStringLiteral("wsNormal"));
    }
    settings->endGroup();
    commit(*settings);
}

QVariant SettingsStore::windowValue(const QString& form, const QString& name) const {
    return open()->value(key(form, name));
}

int SettingsStore::windowInt(const QString& form, const QString& name, int fallback) const {
    return integer(form, name, fallback);
}

void SettingsStore::writeWindowValue(const QString& form, const QString& name, const QVariant& value) {
    write(form, name, value);
}

void SettingsStore::writeColors(const SettingsRecord& record) {
    const auto settings = open();
    // The dialog colours are written as ints, the custom colours as the text after '='. One commit
    // covers them all.
    for (const IntValue& v : kDialogColors) settings->setValue(key(v.subkey, QLatin1String(v.name)), record.*v.field);
    for (const QString& line : record.customColors) {
        const auto [name, value] = splitColorLine(line);
        settings->setValue(key(kPColor, name), value);
    }
    commit(*settings);
}

void SettingsStore::write(const QString& subkey, const QString& name, const QVariant& value) {
    const auto settings = open();
    settings->setValue(key(subkey, name), value);
    commit(*settings);
}

// Names are relative to subkey. An empty vector still opens and commits, which also narrows the
// file's permissions.
void SettingsStore::write(const QString& subkey, const std::vector<std::pair<QString, QVariant>>& values) {
    const auto settings = open();
    for (const auto& [name, value] : values) settings->setValue(key(subkey, name), value);
    commit(*settings);
}

// There is no fallback: a missing value, an empty one, or one read back as a list all give empty.
QString SettingsStore::readText(const QString& subkey, const QString& name) const {
    return storedText(*open(), subkey, name);
}

}  // namespace molvik
