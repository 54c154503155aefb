#pragma once

#include "backup/ui/wait_panel.h"
#include "db/firebird.h"
#include "kit/ui/window_context.h"

#include <QDialog>

#include <functional>

class QPushButton;

namespace molvik {

// "データの復元": replaces the main database with a backup. Creating it
// locates gbak, disconnects `mainConnection` and asks the server how many
// attachments the database has; it is ready only when gbak is there and
// nobody else is attached. The connection stays disconnected: whoever opened
// the dialog connects it again afterwards.
class TF_restore : public QDialog {
    Q_OBJECT
public:
    TF_restore(const WindowContext& context, Connection& mainConnection, ConnectParams database, WaitPanel wait,
               QWidget* parent);

    bool ready() const { return ready_; }
    bool restored() const { return restored_; }
    void RESTORE_EXE();

    // Runs after a successful restore, before its closing message: connect
    // again, upgrade, load the masters, check the templates.
    std::function<void()> afterRestore;

    QPushButton* B_RESTORE = nullptr;

private:
    bool nobodyElseAttached();

    WindowContext context_;
    ConnectParams database_;
    WaitPanel wait_;
    QString gbakPath_;
    bool ready_ = false;
    bool restored_ = false;
};

}  // namespace molvik
