#include "app/program_info.h"
#include "app/session.h"
#include "app/termination_signals.h"
#include "app/ui/message_box.h"
#include "app/ui/tf_main.h"
#include "app/ui/tf_splash.h"
#include "kit/ui/japanese_qt.h"

#include <QApplication>

#include <memory>

using namespace molvik;

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(productName());
    // The desktop matches the windows to the menu entry that started them.
    QGuiApplication::setDesktopFileName(QStringLiteral("tarvek"));
    useJapaneseQt(app);
    // Dates are shown with kShortDateFormat ("yyyy/MM/dd") everywhere; the
    // regional settings never change them while the program runs.
    const QStringList arguments = QApplication::arguments().mid(1);

    // Only a plain start shows the splash; single-estimate mode does not.
    std::unique_ptr<TF_splash> splash;
    if (arguments.isEmpty()) {
        splash = std::make_unique<TF_splash>();
        splash->showNow();
    }

    Session session;
    MessageBoxPrompter prompter;
    TF_main window(session, prompter, arguments);
    prompter.setOwner(&window);
    splash.reset();
    if (session.endRequested())
        return 0;

    QObject::connect(&window, &TF_main::applicationEnded, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &window, &QWidget::close);
    window.show();
    return app.exec();
}
