/*
 * A modal dialog for the start password: OK passes the typed text to StartPassword::check, keeps
 * the dialog open with a message when the check throws or fails, and otherwise saves the
 * show-typed preference and accepts. That preference is stored under the window name F_password
 * and key VISIBLE as "True" or "False", and is restored when the dialog is built. AskStartPassword
 * wraps the whole exchange and reports only whether it ended accepted.
 */
#include "app/ui/tf_password.h"

#include "common/prompter.h"
#include "common/error.h"
#include "app/session.h"
#include "masters/start_password.h"
#include "kit/ui/field_keys.h"
#include "kit/ui/title_label.h"
#include "kit/ui/windows_color.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace molvik {
namespace {

const QString kForm = QStringLiteral("F_password");
const QString kVisible = QStringLiteral("VISIBLE");

}  // namespace

TF_password::TF_password(Session& session, StartPassword& password, Prompter& prompter, QWidget* parent)
    : QDialog(parent), session_(session), password_(password), prompter_(prompter)
{
    setObjectName(kForm);
    setWindowTitle(QStringLiteral("パスワードの入力"));
    const SettingsRecord& settings = session_.settings();

    E_password = new QLineEdit(this);
    E_password->setObjectName(QStringLiteral("E_password"));
    E_password->setToolTip(QStringLiteral("起動パスワードを入力します。"));
    // With input methods off, key presses go straight into the field instead of through a
    // composition window.
    E_password->setAttribute(Qt::WA_InputMethodEnabled, false);
    E_password->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    E_password->setMinimumWidth(220);
    CB_VISIBLE = new QCheckBox(QStringLiteral("表示(&V)"), this);
    CB_VISIBLE->setObjectName(QStringLiteral("CB_VISIBLE"));
    BB_OK = new QPushButton(QStringLiteral("OK"), this);
    BB_OK->setObjectName(QStringLiteral("BB_OK"));
    BB_OK->setDefault(true);
    BB_CANCEL = new QPushButton(QStringLiteral("キャンセル"), this);
    BB_CANCEL->setObjectName(QStringLiteral("BB_CANCEL"));

    auto* entry = new QHBoxLayout;
    entry->addWidget(E_password, 1);
    entry->addWidget(CB_VISIBLE);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BB_OK);
    buttons->addWidget(BB_CANCEL);
    // The caption is bold and left-aligned, unlike the field captions.
    auto* title = new TitleLabel(QStringLiteral("パスワード"), TitleColors::of(settings), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    title->setContentsMargins(10, 6, 10, 6);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(entry);
    layout->addLayout(buttons);
    // A fixed size constraint sizes the dialog to its layout and keeps the user from resizing it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(CB_VISIBLE, &QCheckBox::toggled, this, &TF_password::showTyped);
    connect(BB_OK, &QPushButton::clicked, this, &TF_password::okClicked);
    connect(BB_CANCEL, &QPushButton::clicked, this, &QDialog::reject);

    // The stored text goes through isTrue; okClicked writes it back as "True" or "False".
    CB_VISIBLE->setChecked(isTrue(session_.store().windowValue(kForm, kVisible).toString()));
    // Called directly because setChecked emits toggled only on a change, so an unchecked start
    // would otherwise leave the typed text visible.
    showTyped(CB_VISIBLE->isChecked());

    auto* keys = new FieldKeys(this, fromWindowsColor(settings.EnterColor));
    keys->watchAllControls();
    E_password->setFocus();
}

void TF_password::showTyped(bool shown)
{
    E_password->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
}

void TF_password::okClicked()
{
    bool right = false;
    try {
        right = password_.check(E_password->text());
    } catch (const Error& e) {
        prompter_.message(MessageKind::Error, e.message());
        return;
    }
    if (!right) {
        prompter_.message(MessageKind::Error, QStringLiteral("パスワードが違います！"));
        // The wrong entry is selected so the next keystroke replaces it.
        E_password->setFocus();
        E_password->selectAll();
        return;
    }
    // The password was right: a preference that cannot be saved must not
    // keep the program locked.
    try {
        session_.store().writeWindowValue(kForm, kVisible,
                                          CB_VISIBLE->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
    } catch (const Error& e) {
        prompter_.message(MessageKind::Error, e.message());
    }
    // Reached even when saving failed, so a right password always closes the dialog as accepted.
    accept();
}

bool AskStartPassword(Session& session, Prompter& prompter, QWidget* parent)
{
    // The password object lives on the stack for as long as the dialog that holds a reference to
    // it; cancelling or closing the window makes exec() return something other than Accepted,
    // hence false.
    StartPassword password = session.startPassword();
    TF_password dialog(session, password, prompter, parent);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace molvik
