#pragma once

#include "editor/mitsumori_sub_context.h"
#include "output/estimate_format.h"

#include <QString>

#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace molvik {

// The editor's Excel出力 (F9): the format list, then the save dialog in the
// folder of the workbook last written from an editor ("Mitsumori_XlsPath"
// of F_mitsumori_sub) offering the chosen format's file name, then the
// workbook written from the working set as it stands, unsaved changes
// included, and opened in the desktop's spreadsheet program; where the
// desktop has none, the user is told where the workbook was written. With
// ExcelPreviewFlg on, the same report then opens in the print preview.
// The format list shown modally through `exec`; the format chosen, if any.
// The format dataset is read again either way, since the list may have
// changed formats.
std::optional<EstimateFormat> chooseEstimateFormat(const MitsumoriSubContext& context, QWidget* window,
                          const std::function<int(QDialog&)>& exec);

class ExcelCommand {
public:
    ExcelCommand(const MitsumoriSubContext& context, QWidget* window);

    // True when the workbook was written. The format list may have changed
    // the selected format whatever the outcome.
    bool run();

    // How the format list and the save dialog run, and how the finished
    // workbook is opened (false: no program took it); tests answer without
    // a modal loop or a desktop.
    std::function<int(QDialog&)> execDialog;
    std::function<bool(const QString& path)> openWorkbook;
    // With the setting ExcelPreviewFlg on, the report just written is shown
    // in the program's print preview as well, through this (the editor's
    // print command).
    std::function<void(const EstimateFormat& format)> preview;

private:
    QString chooseOutputPath(const QString& defaultName);

    MitsumoriSubContext context_;
    QWidget* window_;
};

}  // namespace molvik
