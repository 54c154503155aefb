/*
 * Builds the "データの復元" dialog. The constructor locates gbak, then closes the main connection and
 * asks how many attachments the database has. RESTORE_EXE lets the user pick a backup in
 * BACKUPPath, checks the attachments again, and runs restoreDatabase behind the wait panel. On
 * success it hides the panel, calls afterRestore, and only then shows the restart message. On
 * failure it shows the Error's message. Either way the dialog is closed.
 */
#include "backup/ui/tf_restore.h"

#include "backup/database_backup.h"
#include "backup/ui/gbak_chooser.h"
#include "common/error.h"
#include "common/prompter.h"
#include "settings/settings_record.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace molvik {

TF_restore::TF_restore(const WindowContext& context, Connection& mainConnection, ConnectParams database,
                       WaitPanel wait, QWidget* parent)
    : QDialog(parent), context_(context), database_(std::move(database)), wait_(std::move(wait))
{
    setObjectName(QStringLiteral("F_restore"));
    setWindowTitle(QStringLiteral("データの復元"));
    auto* group = new QGroupBox(QStringLiteral(" リストア（復元） "), this);
    auto* texts = new QVBoxLayout(group);
    for (const char* line : {"すべてのデータを以前にバックアップしたデータに戻します。",
                             "※この処理を実行すると、現在のデータは消去されます。", "",
                             "※他メディアからリストアする場合は一度ハードディスクに",
                             "バックアップファイルをコピーし、そのファイルからリストアを", "実行してください。"})
        texts->addWidget(new QLabel(QString::fromUtf8(line), group));
    B_RESTORE = new QPushButton(QStringLiteral("データのリストアを実行する(&E)"), group);
    B_RESTORE->setObjectName(QStringLiteral("B_RESTORE"));
    // The button stays disabled until gbak is found and no other client is attached.
    B_RESTORE->setEnabled(false);
    texts->addSpacing(8);
    texts->addWidget(B_RESTORE, 0, Qt::AlignHCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(B_RESTORE, &QPushButton::clicked, this, &TF_restore::RESTORE_EXE);

    gbakPath_ = locateGbak(context_.store, context_.prompter, parent, QStringLiteral("復元"),
                           QStringLiteral("リストアできません。"));
    // Without gbak, the main connection is left open and ready_ stays false.
    if (gbakPath_.isEmpty())
        return;
    try {
        mainConnection.close();
    } catch (const Error&) {
        // A connection that cannot say goodbye is gone all the same.
    }
    // Checked once here so the dialog can start disabled. RESTORE_EXE checks again before running.
    ready_ = nobodyElseAttached();
    B_RESTORE->setEnabled(ready_);
}

bool TF_restore::nobodyElseAttached()
{
    // With the main connection closed, the server is expected to report 1, so only a count of 2 or
    // more counts as another client.
    if (attachedCount(database_) < 2)
        return true;
    context_.prompter.message(MessageKind::Warning, QStringLiteral("他にデータベース接続者がいるのでリストアできません。"));
    return false;
}

void TF_restore::RESTORE_EXE()
{
    if (!ready_)
        return;
    QFileDialog chooser(this, QStringLiteral("データベースの復元"), context_.settings.BACKUPPath);
    chooser.setAcceptMode(QFileDialog::AcceptOpen);
    chooser.setFileMode(QFileDialog::ExistingFile);
    // Both letter cases of the extension are offered.
    chooser.setNameFilter(QStringLiteral("バックアップファイル (*.GBK *.gbk)"));
    if (execFileDialog(chooser) != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return;
    const QString file = chooser.selectedFiles().constFirst();
    // Someone may have connected while the chooser was open; a program left
    // on the replaced file would go on writing where nobody reads.
    if (!nobodyElseAttached())
        return;

    setEnabled(false);
    wait_.show(QStringLiteral("データベース復元中．．．"));
    try {
        restoreDatabase(Gbak(gbakPath_), database_, file);
        // Set only when restoreDatabase returns without throwing.
        restored_ = true;
    } catch (const Error& e) {
        wait_.hide();
        context_.prompter.message(MessageKind::Error, e.message());
    }
    // These steps sit outside the try, so an Error thrown from afterRestore is not reported as a
    // failed restore.
    if (restored_) {
        wait_.hide();
        // afterRestore may be left empty, in which case nothing runs before the message.
        if (afterRestore)
            afterRestore();
        context_.prompter.message(MessageKind::Information,
                                  QStringLiteral("データベースを復元しました。\nアプリケーションを再起動してください。"));
    }
    setEnabled(true);
    // Closes the dialog whether the restore succeeded or failed.
    accept();
}

}  // namespace molvik
