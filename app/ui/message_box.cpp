/*
 * Implements the Prompter messages as modal QMessageBox dialogs titled with productName(). Every
 * kind of question goes through question(), which differs only in its buttons and its preselected
 * answer.
 */
#include "app/ui/message_box.h"

#include "app/program_info.h"

#include <QMessageBox>

namespace molvik {

QWidget* MessageBoxPrompter::parentWidget() const
{
    // The owner becomes the parent only while it is visible. A deleted owner reads as null through
    // the QPointer, so the box then has no parent.
    return owner_ && owner_->isVisible() ? owner_.data() : nullptr;
}

void MessageBoxPrompter::message(MessageKind kind, const QString& text)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (kind) {
    // Plain messages show no icon.
    case MessageKind::Plain:
        break;
    case MessageKind::Information:
        icon = QMessageBox::Information;
        break;
    case MessageKind::Warning:
        icon = QMessageBox::Warning;
        break;
    case MessageKind::Error:
        icon = QMessageBox::Critical;
        break;
    }
    QMessageBox box(icon, productName(), text, QMessageBox::Ok, parentWidget());
    box.exec();
}

int MessageBoxPrompter::question(const QString& text, int buttons, int preselected) const
{
    QMessageBox box(QMessageBox::Question, productName(), text, QMessageBox::StandardButtons(buttons), parentWidget());
    box.setDefaultButton(QMessageBox::StandardButton(preselected));
    // exec() returns the StandardButton value of the button that was pressed. The callers compare
    // it with QMessageBox::Yes and the other buttons.
    return box.exec();
}

bool MessageBoxPrompter::confirm(const QString& text)
{
    return question(text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

bool MessageBoxPrompter::confirmNoDefault(const QString& text)
{
    // Same as confirm, except that Enter answers No.
    return question(text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

Answer MessageBoxPrompter::ask(const QString& text)
{
    switch (question(text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes)) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    // Anything other than Yes or No, including Cancel and closing the box, counts as Cancel.
    default:
        return Answer::Cancel;
    }
}

}  // namespace molvik
