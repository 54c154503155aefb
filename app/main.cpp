#include "app/settings_store.h"
#include "common/error.h"
#include "db/connection_string.h"
#include "db/firebird.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QStatusBar>

using namespace molvik;

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvek"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tarvek"));
    window.resize(1024, 736);
    auto* status = new QLabel(&window);
    window.statusBar()->addWidget(status);

    try {
        const SettingsRecord settings = SettingsStore().ReadSettings();
        status->setText(connectionString(settings, settings.DBPath));
    } catch (const Error& e) {
        QMessageBox::critical(&window, QStringLiteral("Tarvek"), e.message());
    }
    window.show();
    return app.exec();
}
