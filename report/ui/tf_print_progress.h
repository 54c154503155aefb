#pragma once

#include "kit/ui/tf_progress.h"

namespace molvik {

// The progress window of printing: a bar and "キャンセル" (also Enter),
// captioned "印刷中"; cancelling only sets the flag the print run reads.
class TF_print_progress : public TF_progress {
    Q_OBJECT
public:
    explicit TF_print_progress(QWidget* mainWindow);
};

}  // namespace molvik
