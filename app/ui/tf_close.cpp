/*
 * Frameless white wait panel that floats over the main window. It centres itself on that window,
 * or on the primary screen before the window is shown, and paints at once because the caller's
 * work blocks the event loop.
 */
#include "app/ui/tf_close.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace molvik {

TF_close::TF_close(QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Tool | Qt::FramelessWindowHint), mainWindow_(mainWindow)
{
    setObjectName(QStringLiteral("F_close"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setFixedSize(320, 100);

    L_MSG1 = new QLabel(this);
    // Written as the program has always shown it.
    L_MSG2 = new QLabel(QStringLiteral("しはらくお待ちください"), this);
    auto* layout = new QVBoxLayout(this);
    for (QLabel* label : {L_MSG1, L_MSG2}) {
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }
}

void TF_close::showWith(const QString& firstLine)
{
    setFirstLine(firstLine);
    // The panel is centred before it is shown, so it never appears at a stale position.
    centre();
    show();
    raise();
    repaint();
    // Lets the window system put the panel on screen while leaving clicks and key presses queued.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TF_close::setFirstLine(const QString& firstLine)
{
    L_MSG1->setText(firstLine);
    // An immediate repaint is needed only when the panel is on screen. A hidden panel picks up the
    // text when showWith shows it.
    if (isVisible())
        repaint();
}

QString TF_close::firstLine() const
{
    return L_MSG1->text();
}

QString TF_close::secondLine() const
{
    return L_MSG2->text();
}

void TF_close::centre()
{
    // Before the main window is on screen (start-up) the screen is the frame.
    QRect frame = mainWindow_ && mainWindow_->isVisible() ? mainWindow_->frameGeometry() : QRect();
    if (frame.isEmpty() && QGuiApplication::primaryScreen())
        frame = QGuiApplication::primaryScreen()->availableGeometry();
    QRect own(QPoint(), size());
    // For example, a frame at (0,0) of 1000×800 has its centre at (499,399). The 320×100 panel is
    // then placed with its top-left at (340,350).
    own.moveCenter(frame.center());
    move(own.topLeft());
}

}  // namespace molvik
