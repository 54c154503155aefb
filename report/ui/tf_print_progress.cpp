/*
 * Captions the printing progress window and makes キャンセル its default button, so Enter cancels.
 */
#include "report/ui/tf_print_progress.h"

#include <QPushButton>

namespace molvik {

TF_print_progress::TF_print_progress(QWidget* mainWindow) : TF_progress(mainWindow)
{
    setWindowTitle(QStringLiteral("印刷中"));
    cancelButton()->setText(QStringLiteral("キャンセル"));
    cancelButton()->setDefault(true);
}

}  // namespace molvik
