#pragma once

#include "settings/settings_record.h"

#include <QRect>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QSettings;

namespace molvik {

// The main window's remembered placement ("Fmain").
struct MainPlacement {
    // Empty when any of "Top", "Left", "Width", "Height" is missing or not a number.
    std::optional<QRect> geometry;
    bool maximized = false;  // "State" is "wsMaximized"
};

// The user's settings of organisation "ORVANE", application "MOLVIK_PKG",
// grouped by the subkeys "Path", "Kankyo", "PColor", "Fmain", "Database" and
// one group per window named after its form. Every call opens the settings
// afresh, so writes by one store are seen by the next read of another.
// Writes that fail throw molvik::Error. The file is kept readable by its
// owner only, because it may hold the database password: after every write,
// and whenever it is opened and found open to others.
class SettingsStore {
public:
    // `programFolder` holds the default database files.
    explicit SettingsStore(QString programFolder = defaultProgramFolder());

    // ProgramLayout's data folder of the running program.
    static QString defaultProgramFolder();
    static QString documentsFolder();
    const QString& programFolder() const { return programFolder_; }

    // Reads every value of the settings record, applying the defaults. Only
    // "DBPath" and "ZIPPath" are written back, and only when empty or missing.
    // The default backup folder is created when it applies.
    SettingsRecord ReadSettings();

    // Values that their readers read directly ("Kankyo" and "Path").
    QString FirstTime() const;
    void writeFirstTime(const QString& value);
    int BackUpCount() const;
    void writeBackUpCount(int value);
    QString GBAKPath() const;
    void writeGBAKPath(const QString& value);
    int PreviewSize() const;
    void writePreviewSize(int value);
    QString ZIPURL() const;
    void writeZIPURL(const QString& value);

    MainPlacement mainPlacement() const;
    // Maximized: only "State" is written, so the last normal geometry stays.
    void writeMainPlacement(const QRect& normalGeometry, bool maximized);

    // A window's own values, in the group named after its form (e.g. "F_password").
    QVariant windowValue(const QString& form, const QString& name) const;
    // The integer rule applies: missing or not an integer gives `fallback`.
    int windowInt(const QString& form, const QString& name, int fallback) const;
    void writeWindowValue(const QString& form, const QString& name, const QVariant& value);

    // The nine colours of the settings dialog, "LINK_COLOR" and the sixteen
    // custom colours of the picker.
    void writeColors(const SettingsRecord& record);

    void write(const QString& subkey, const QString& name, const QVariant& value);
    // Several values of one subkey in one opening, in the order given.
    void write(const QString& subkey, const std::vector<std::pair<QString, QVariant>>& values);
    // A text value as stored, empty when missing.
    QString readText(const QString& subkey, const QString& name) const;

    QString fileName() const;

    // A warning for the user when the settings file, which may hold the
    // database password, was found readable by others and could not be made
    // private; empty otherwise. Every reading checks the file again.
    QString permissionNotice() const { return permissionNotice_; }

private:
    std::unique_ptr<QSettings> open() const;
    void keepPrivate(const QString& file) const;
    void commit(QSettings& settings) const;
    QString text(const QString& subkey, const QString& name, const QString& fallback) const;
    int integer(const QString& subkey, const QString& name, int fallback) const;

    QString programFolder_;
    mutable QString permissionNotice_;
};

}  // namespace molvik
