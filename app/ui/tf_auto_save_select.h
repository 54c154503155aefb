#pragma once

#include <QDialog>

class QRadioButton;
class QSpinBox;

namespace molvik {

class Prompter;
class Session;

// "自動保存の初期設定": asks once how the estimate editor saves by itself.
// OK stores "AutoSaveFlg" and "AUTO_SAVE_INTERVAL" in the settings record
// and in "Kankyo"; closing it otherwise changes nothing.
class TF_auto_save_select : public QDialog {
    Q_OBJECT
public:
    TF_auto_save_select(Session& session, Prompter& prompter, QWidget* parent);

private:
    void okClicked();

    Session& session_;
    Prompter& prompter_;
    QRadioButton* RB_NO;
    QRadioButton* RB_YES;
    QRadioButton* RB_SELECT;
    QSpinBox* E_AUTO_SAVE_INTERVAL;
};

}  // namespace molvik
