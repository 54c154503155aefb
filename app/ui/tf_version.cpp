/*
 * The version dialog shows the program icon and name, the product version and the Firebird server
 * and ODS versions, with a close button. The two database versions are read again from the session
 * on every show, and a key filter on each child gives the dialog the same Enter, Down and Up focus
 * movement as the input windows.
 */
#include "app/ui/tf_version.h"

#include "app/program_info.h"
#include "app/session.h"
#include "app/ui/program_icon.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace molvik {

TF_version::TF_version(Session& session, QWidget* parent) : QDialog(parent), session_(session)
{
    setObjectName(QStringLiteral("F_version"));
    setWindowTitle(QStringLiteral("バージョン情報"));

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("L_ICON"));
    icon->setPixmap(programIcon().pixmap(64));
    auto* product = new QLabel(productName(), this);
    product->setObjectName(QStringLiteral("L_PRODUCT"));
    QFont large = product->font();
    // Six points larger than the label's default font.
    large.setPointSize(large.pointSize() + 6);
    large.setBold(true);
    product->setFont(large);
    L_FB_VERSION = new QLabel(this);
    L_FB_VERSION->setObjectName(QStringLiteral("L_FB_VERSION"));
    L_ODS_VERSION = new QLabel(this);
    L_ODS_VERSION->setObjectName(QStringLiteral("L_ODS_VERSION"));

    auto* form = new QFormLayout;
    auto* version = new QLabel(GetProductVersion(), this);
    version->setObjectName(QStringLiteral("L_VERSION"));
    form->addRow(QStringLiteral("バージョン"), version);
    form->addRow(QStringLiteral("Firebird"), L_FB_VERSION);
    form->addRow(QStringLiteral("ODS"), L_ODS_VERSION);

    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    close->setObjectName(QStringLiteral("B_CLOSE"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* heading = new QHBoxLayout;
    heading->addWidget(icon);
    heading->addWidget(product, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(heading);
    layout->addLayout(form);
    layout->addWidget(close, 0, Qt::AlignRight);

    // Only the children that exist at this point are filtered; the dialog itself is not.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

void TF_version::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    try {
        session_.readFirebirdVersion();
    } catch (const Error&) {
        // Without a database there is no server version to show.
    }
    // The labels are set even after a failed read, showing whatever the session still holds.
    L_FB_VERSION->setText(session_.fbServerVersion());
    L_ODS_VERSION->setText(session_.fbOdsVersion());
}

// Enter and Down move to the next control and Up to the previous one, as in
// every input window, unless a drop-down list is open or Alt+Down opens one.
bool TF_version::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const auto* combo = qobject_cast<QComboBox*>(watched);
    // An open drop-down keeps its own arrow keys, and any Alt combination, Alt+Down included, gets
    // the default handling.
    if ((combo && combo->view()->isVisible()) || (key->modifiers() & Qt::AltModifier))
        return QDialog::eventFilter(watched, event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        focusNextChild();
        // Consuming the key keeps it from the focused control, so Enter on the close button moves
        // focus instead of pressing it.
        return true;
    case Qt::Key_Up:
        focusPreviousChild();
        return true;
    default:
        return QDialog::eventFilter(watched, event);
    }
}

}  // namespace molvik
