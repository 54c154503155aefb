#pragma once

#include "editor/mitsumori_sub_context.h"

#include <QString>

class QWidget;

namespace molvik {

// The editor's エクスポート and インポート: the file dialogs starting in the
// folder of the file last written or read ("ExportPath", "ImportPath" of
// F_mitsumori_sub), the question before an import, and the messages.
class TextFileCommands {
public:
    TextFileCommands(const MitsumoriSubContext& context, QWidget* window);

    // True when the file was written.
    bool exportEstimate();
    // True when a file was chosen and read into the estimate; the import
    // leaves the estimate as it was when the file cannot be read.
    bool importEstimate();

    static const QString kForm;   // "F_mitsumori_sub"

private:
    QString startFolder(const QString& remembered) const;
    void remember(const QString& name, const QString& path);

    MitsumoriSubContext context_;
    QWidget* window_;
};

}  // namespace molvik
