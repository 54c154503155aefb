#pragma once

#include "settings/settings_record.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace molvik {

class ColorSwatch;
class Prompter;
class Session;

// "環境設定": the user's settings on six pages. OK checks the entries,
// hands them to the settings record and writes them; "キャンセル" leaves
// everything as it was.
class TF_kankyo : public QDialog {
    Q_OBJECT
public:
    // `printers` fills the printer list: by default the installed printers.
    TF_kankyo(Session& session, Prompter& prompter, QWidget* parent, QStringList printers = installedPrinters());

    static QStringList installedPrinters();

private:
    // A colour of the colour page; the swatch is named after its setting.
    struct SwatchSetting {
        const char* caption;
        const char* name;
        int SettingsRecord::*field;
    };
    static const SwatchSetting kSwatches[9];

    QWidget* viewPage();
    QWidget* autoSavePage();
    QWidget* colorPage();
    QWidget* printPage();
    QWidget* backupPage();
    QWidget* serverPage();

    void showSettings(const SettingsRecord& settings);
    void takeSettings(SettingsRecord& settings) const;
    bool valid();
    void refuse(QWidget* page, QWidget* control, const QString& message);
    void okClicked();
    void resetGrids();
    void resetColors();
    void chooseBackupFolder();
    void showHiddenServerControls();

    Session& session_;
    Prompter& prompter_;
    QTabWidget* tabs_;

    QCheckBox* CB_HINT;
    QCheckBox* CB_GRID;
    QPushButton* Button4;
    QCheckBox* CB_ENTER_COPY;
    QCheckBox* CB_PREVIEW_FLG;
    QCheckBox* CB_BUZAI_LIST_INI_FLG;
    QComboBox* CB_ORDER;
    QComboBox* CB_M_ICHIRAN_KIN_KUBUN;

    QComboBox* CB_AUTO_SAVE;
    QSpinBox* E_AUTO_SAVE_INTERVAL;

    ColorSwatch* swatches_[9];
    QComboBox* CB_LINK_COLOR;
    QPushButton* Button3;

    QComboBox* CB_PRINTER;

    QWidget* backupPage_;
    QCheckBox* CB_BACKUP;
    QLineEdit* VNE_MAX_SU;
    QLineEdit* E_BACKUP_PASS;
    QComboBox* CB_AUTOBACKUPDISPLAY;

    QWidget* serverPage_;
    QComboBox* CB_CONNECT;
    QComboBox* CB_SV_NAME;
    QLineEdit* VNE_IP[4];
    QComboBox* CB_OS;
    QLabel* L_SERVER;
    QComboBox* CB_SERVER;
    QLabel* L_PROTOCOL;
    QComboBox* CB_PROTOCOL;
};

}  // namespace molvik
