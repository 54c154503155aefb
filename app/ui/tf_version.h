#pragma once

#include <QDialog>

class QLabel;

namespace molvik {

class Session;

// "バージョン情報": the product, its version and the database server's
// version and on-disk structure, asked when the dialog is shown.
class TF_version : public QDialog {
    Q_OBJECT
public:
    TF_version(Session& session, QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Session& session_;
    QLabel* L_FB_VERSION;
    QLabel* L_ODS_VERSION;
};

}  // namespace molvik
