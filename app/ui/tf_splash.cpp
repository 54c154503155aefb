/*
 * A fixed-size, frameless splash window on a white background showing the program icon, the
 * product name in large bold type and the version in the bottom-right corner; showNow() centres it
 * on the primary screen and paints it before start-up goes on.
 */
#include "app/ui/tf_splash.h"

#include "app/program_info.h"
#include "app/ui/program_icon.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace molvik {

TF_splash::TF_splash() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("F_splash"));
    setFixedSize(307, 216);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    auto* icon = new QLabel(this);
    icon->setPixmap(programIcon().pixmap(96));
    icon->setAlignment(Qt::AlignCenter);
    auto* picture = new QLabel(productName(), this);
    QFont large = picture->font();
    large.setPointSize(28);
    large.setBold(true);
    picture->setFont(large);
    picture->setAlignment(Qt::AlignCenter);

    auto* version = new QLabel(QStringLiteral("version.") + GetProductVersion(), this);
    version->setObjectName(QStringLiteral("L_VERSION"));
    version->setAlignment(Qt::AlignRight | Qt::AlignBottom);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(icon, 1);
    layout->addWidget(picture);
    layout->addWidget(version);
}

void TF_splash::showNow()
{
    // With no primary screen the window keeps its default position.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect own(QPoint(), size());
        own.moveCenter(screen->geometry().center());
        move(own.topLeft());
    }
    show();
    repaint();
    // Pending paint and other non-input events are handled now; clicks and keys wait for the event
    // loop.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace molvik
