/*
 * Builds the "データのバックアップ" dialog, locates gbak at construction, and enables B_BACKUP only when
 * gbak was found. MANUAL_BACKUP_EXE asks for a file name in the BACKUPPath folder and runs
 * backupDatabase behind the lent wait panel. It hides the panel before reporting the result and
 * closes the dialog whether the backup worked or not. AUTO_BACKUP_EXE hands the backup folder,
 * BackUpCountMax and the store to startAutoBackup, and reports either a non-empty returned message
 * or a thrown Error as an error.
 */
#include "backup/ui/tf_backup.h"

#include "backup/backup_files.h"
#include "backup/database_backup.h"
#include "backup/ui/gbak_chooser.h"
#include "common/error.h"
#include "common/prompter.h"
#include "settings/settings_store.h"

#include <QDate>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace molvik {

TF_backup::TF_backup(const WindowContext& context, ConnectParams database, QString version, WaitPanel wait,
                     QWidget* parent)
    : QDialog(parent),
      context_(context),
      database_(std::move(database)),
      version_(std::move(version)),
      wait_(std::move(wait))
{
    setObjectName(QStringLiteral("F_backup"));
    setWindowTitle(QStringLiteral("データのバックアップ"));
    auto* group = new QGroupBox(QStringLiteral(" バックアップ "), this);
    auto* texts = new QVBoxLayout(group);
    // The empty string gives an empty label, which serves as a blank line between the two
    // paragraphs.
    for (const char* line : {"すべてのデータを別のファイルとして保存します。",
                             "バックアップを実行する場合は下のボタンを押してください。", "",
                             "※他メディアにバックアップする場合は一度ハードディスクに",
                             "に保存し、そのファイルをメディアに書き込んでください。"})
        texts->addWidget(new QLabel(QString::fromUtf8(line), group));
    B_BACKUP = new QPushButton(QStringLiteral("データのバックアップを実行する(&E)"), group);
    B_BACKUP->setObjectName(QStringLiteral("B_BACKUP"));
    B_BACKUP->setToolTip(QStringLiteral("データのバックアップを実行します。"));
    texts->addSpacing(8);
    texts->addWidget(B_BACKUP, 0, Qt::AlignHCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(B_BACKUP, &QPushButton::clicked, this, &TF_backup::MANUAL_BACKUP_EXE);

    // The dialog's `parent` is passed here, not `this`, because the dialog is not shown yet.
    gbakPath_ = locateGbak(context_.store, context_.prompter, parent, QStringLiteral("バックアップ"),
                           QStringLiteral("バックアップできません。"));
    B_BACKUP->setEnabled(ready());
}

void TF_backup::MANUAL_BACKUP_EXE()
{
    // Both operations can be called without the button, so each one checks readiness itself.
    if (!ready())
        return;
    QFileDialog chooser(this, QStringLiteral("バックアップ"), context_.settings.BACKUPPath);
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    chooser.setNameFilter(QStringLiteral("バックアップファイル (*.GBK)"));
    // A name typed without an extension gets ".GBK" added.
    chooser.setDefaultSuffix(QStringLiteral("GBK"));
    chooser.selectFile(suggestedBackupName(version_, QDate::currentDate()));
    if (execFileDialog(chooser) != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return;
    const QString file = chooser.selectedFiles().constFirst();

    // Disabled for the run so the button cannot start a second backup.
    setEnabled(false);
    wait_.show(QStringLiteral("データベースバックアップ中．．．"));
    try {
        backupDatabase(Gbak(gbakPath_), database_, file);
        // The panel is hidden in both branches before the message, so it is never left up behind
        // the prompt.
        wait_.hide();
        context_.prompter.message(MessageKind::Information, QStringLiteral("データベースのバックアップが完了しました。"));
    } catch (const Error& e) {
        wait_.hide();
        context_.prompter.message(MessageKind::Error, e.message());
    }
    setEnabled(true);
    // Closes the dialog on success and on failure alike.
    accept();
}

void TF_backup::AUTO_BACKUP_EXE()
{
    if (!ready())
        return;
    try {
        const QString message = startAutoBackup(Gbak(gbakPath_), database_, context_.settings.BACKUPPath,
                                                 context_.settings.BackUpCountMax, context_.store);
        // An empty message means there is nothing to report.
        if (!message.isEmpty())
            context_.prompter.message(MessageKind::Error, message);
    } catch (const Error& e) {
        context_.prompter.message(MessageKind::Error, e.message());
    }
}

}  // namespace molvik
