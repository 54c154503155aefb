#pragma once

#include "backup/ui/wait_panel.h"
#include "db/firebird.h"
#include "kit/ui/window_context.h"

#include <QDialog>

class QPushButton;

namespace molvik {

// "データのバックアップ": the whole main database into a file the user
// names (MANUAL_BACKUP_EXE), and the automatic backup at exit
// (AUTO_BACKUP_EXE, with the dialog never shown). Creating it locates gbak;
// without one it is not ready and both operations do nothing.
class TF_backup : public QDialog {
    Q_OBJECT
public:
    // `version` goes into the suggested file name.
    TF_backup(const WindowContext& context, ConnectParams database, QString version, WaitPanel wait,
              QWidget* parent);

    bool ready() const { return !gbakPath_.isEmpty(); }
    void MANUAL_BACKUP_EXE();
    // Starts the backup and returns at once; the tool finishes on its own.
    void AUTO_BACKUP_EXE();

    QPushButton* B_BACKUP = nullptr;

private:
    WindowContext context_;
    ConnectParams database_;
    QString version_;
    WaitPanel wait_;
    QString gbakPath_;
};

}  // namespace molvik
