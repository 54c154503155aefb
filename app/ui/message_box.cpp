#include "app/ui/message_box.h"

#include "app/program_info.h"

#include <QMessageBox>

namespace molvik {

QWidget* MessageBoxPrompter::parentWidget() const
{
    return owner_ && owner_->isVisible() ? owner_.data() : nullptr;
}

void MessageBoxPrompter::message(MessageKind kind, const QString& text)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (kind) {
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

bool MessageBoxPrompter::confirm(const QString& text)
{
    QMessageBox box(QMessageBox::Question, productName(), text, QMessageBox::Yes | QMessageBox::No, parentWidget());
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

}  // namespace molvik
