/*
 * Dialog that chooses the estimate editor's auto-save mode and interval. The constructor shows the
 * values held in the session's settings record. OK writes the chosen values back to the session
 * and to the "Kankyo" settings group, and accepts only if that write succeeds.
 */
#include "app/ui/tf_auto_save_select.h"

#include "common/prompter.h"
#include "common/error.h"
#include "app/session.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace molvik {
namespace {

// The stored texts of the three modes. They equal the items of CB_AUTO_SAVE in the settings
// dialog, so either dialog reads what the other writes.
const QString kYes = QStringLiteral("する");
const QString kNo = QStringLiteral("しない");
const QString kAsk = QStringLiteral("毎回確認");

QRadioButton* option(QWidget* parent, const char* name, const char* caption)
{
    auto* button = new QRadioButton(QString::fromUtf8(caption), parent);
    // The object name lets the button be found by name.
    button->setObjectName(QLatin1String(name));
    return button;
}

}  // namespace

TF_auto_save_select::TF_auto_save_select(Session& session, Prompter& prompter, QWidget* parent)
    : QDialog(parent), session_(session), prompter_(prompter)
{
    setObjectName(QStringLiteral("F_auto_save_select"));
    setWindowTitle(QStringLiteral("自動保存の初期設定"));

    RB_NO = option(this, "RB_NO", "自動保存はしない　（保存ボタンを押した時だけ保存） (&A)");
    RB_YES = option(this, "RB_YES", "自動保存する(&B)");
    RB_SELECT = option(this, "RB_SELECT", "見積書表示時に毎回確認する(&C)");
    E_AUTO_SAVE_INTERVAL = new QSpinBox(this);
    E_AUTO_SAVE_INTERVAL->setObjectName(QStringLiteral("E_AUTO_SAVE_INTERVAL"));
    // A stored interval outside 1–3600 is clamped by the spin box when shown, and saved clamped on
    // OK.
    E_AUTO_SAVE_INTERVAL->setRange(1, 3600);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("BB_OK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &TF_auto_save_select::okClicked);

    auto* interval = new QHBoxLayout;
    interval->addWidget(new QLabel(QStringLiteral("自動保存の間隔："), this));
    interval->addWidget(E_AUTO_SAVE_INTERVAL);
    interval->addWidget(new QLabel(QStringLiteral("秒ごと"), this));
    interval->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("見積書を編集中に自動保存するか選択してください。"), this));
    layout->addWidget(RB_NO);
    layout->addWidget(RB_YES);
    layout->addWidget(RB_SELECT);
    layout->addLayout(interval);
    layout->addWidget(new QLabel(QStringLiteral("※ 見積書編集中に「ファイル」から「自動保存」をクリックすると"), this));
    layout->addWidget(new QLabel(QStringLiteral("動作を変更することができます。"), this));
    layout->addWidget(new QLabel(QStringLiteral("※ この設定はメインメニューの「環境設定」で変更可能です。"), this));
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    // The dialog is fixed to its layout's size.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    const SettingsRecord& settings = session_.settings();
    // Any stored mode other than the "no" or "yes" texts, including an empty one, shows as "ask
    // every time".
    if (settings.AutoSaveFlg == kNo)
        RB_NO->setChecked(true);
    else if (settings.AutoSaveFlg == kYes)
        RB_YES->setChecked(true);
    else
        RB_SELECT->setChecked(true);
    E_AUTO_SAVE_INTERVAL->setValue(settings.AUTO_SAVE_INTERVAL);
}

void TF_auto_save_select::okClicked()
{
    SettingsRecord settings = session_.settings();
    // Exactly one button can be checked. If neither the "no" nor the "yes" button is checked, the
    // mode is kAsk.
    settings.AutoSaveFlg = RB_NO->isChecked() ? kNo : RB_YES->isChecked() ? kYes : kAsk;
    settings.AUTO_SAVE_INTERVAL = E_AUTO_SAVE_INTERVAL->value();
    // The session record is updated before the write. A failed write therefore still leaves the
    // new values in the session while the dialog stays open.
    session_.setSettings(settings);
    try {
        session_.store().write(QStringLiteral("Kankyo"), {{QStringLiteral("AutoSaveFlg"), settings.AutoSaveFlg},
                                                          {QStringLiteral("AUTO_SAVE_INTERVAL"), settings.AUTO_SAVE_INTERVAL}});
    } catch (const Error& e) {
        prompter_.message(MessageKind::Error, e.message());
        return;
    }
    // Reached only when the write succeeded.
    accept();
}

}  // namespace molvik
