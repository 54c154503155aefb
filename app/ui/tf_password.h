#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace molvik {

class Prompter;
class Session;
class StartPassword;

// "パスワードの入力": asks for the start password until it is entered right
// or the user cancels. Only a matching entry closes it as accepted.
class TF_password : public QDialog {
    Q_OBJECT
public:
    TF_password(Session& session, StartPassword& password, Prompter& prompter, QWidget* parent);

private:
    void showTyped(bool shown);
    void okClicked();

    Session& session_;
    StartPassword& password_;
    Prompter& prompter_;
    QLineEdit* E_password;
    QCheckBox* CB_VISIBLE;
    QPushButton* BB_OK;
    QPushButton* BB_CANCEL;
};

// Shows TF_password modally over `parent`; true when the right password
// was entered.
bool AskStartPassword(Session& session, Prompter& prompter, QWidget* parent);

}  // namespace molvik
