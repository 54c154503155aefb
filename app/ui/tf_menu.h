#pragma once

#include <QWidget>

class QLabel;

namespace molvik {

class Session;
class TF_main;

// "メインメニュー": a child window of buttons bound to the main window's
// actions, today's date and the own company's name.
class TF_menu : public QWidget {
    Q_OBJECT
public:
    TF_menu(Session& session, const TF_main& mainWindow);

    // Each activation re-reads the company name.
    void activated();
    QString dateText() const;
    QString companyText() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    Session& session_;
    QLabel* L_DATE;
    QLabel* SB_COMPANY;
    bool dateShown_ = false;
};

}  // namespace molvik
