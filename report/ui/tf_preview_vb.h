#pragma once

#include "kit/ui/window_context.h"
#include "report/pages/page.h"
#include "report/pages/print_job.h"

#include <QImage>
#include <QMainWindow>

#include <functional>
#include <vector>

class QAction;
class QComboBox;
class QDialog;
class QLabel;
class QScrollArea;

namespace molvik {

class Error;
class Prompter;

// Tells why a report could not be made: nothing to print as information,
// any other failure as an error.
void showReportFailure(Prompter& prompter, const Error& error);

// The print preview "プレビュー": the report's pages drawn by the page
// renderer at the chosen zoom, paging, the printer (setting PR_NAME, else
// the system default), printing through the print dialog and CUPS, and
// "PDF保存". Same place and size as the main window; frees itself when
// closed and remembers the zoom (PreviewSize).
class TF_preview_vb : public QMainWindow {
    Q_OBJECT
public:
    TF_preview_vb(const WindowContext& context, std::vector<pages::Page> pages, QString title, QString note,
                  QString pdfFileName, QWidget* mainWindow, QWidget* parent = nullptr);
    ~TF_preview_vb() override;

    // A preview opened from a modal dialog is one of the dialog's windows so
    // that it takes input while the dialog is open; when the dialog closes
    // it becomes the main window's, keeping its place, and stays open.
    void passToMainWindowWhenClosed(QDialog* owner);

    const std::vector<pages::Page>& pages() const { return pages_; }
    int pageCount() const { return int(pages_.size()); }
    int currentPage() const { return current_; }
    QString printer() const { return printer_; }
    // Pixels per point of the page shown.
    double scale() const { return scale_; }
    const QImage& pageImage() const { return image_; }

    // What the system offers and how dialogs run; tests answer without a
    // modal loop, printers or CUPS.
    std::function<QStringList()> installedPrinters;
    std::function<QString()> defaultPrinter;
    std::function<int(QDialog&)> execDialog;
    // The printer dialog; returns the chosen printer, empty when cancelled.
    std::function<QString(const QString& current)> choosePrinterDialog;
    pages::Submitter submit;

    QAction* const A_FIRST;
    QAction* const A_PRIOR;
    QAction* const A_NEXT;
    QAction* const A_LAST;
    QAction* const A_ZOOM_IN;
    QAction* const A_ZOOM_OUT;
    QAction* const A_PRINTER;
    QAction* const A_PRINT;
    QAction* const A_PDF;
    QAction* const A_CLOSE;
    QComboBox* const CB_HI;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void goTo(int page);
    void applyZoomItem(int index);
    void setZoom(int zoom);
    void render();
    void print();
    void savePdf();
    void pickPrinter();
    void selectPrinter();

    WindowContext context_;
    std::vector<pages::Page> pages_;
    QString title_;
    QString note_;
    QString pdfFileName_;
    QWidget* mainWindow_;
    QScrollArea* scroll_;
    QLabel* view_;
    QLabel* pagePanel_;
    QLabel* titlePanel_;
    QLabel* notePanel_;
    QImage image_;
    int current_ = 1;
    int zoom_ = -2;   // -2 fit width, -1 whole page, else percent
    double scale_ = 1;
    QString printer_;
    bool shown_ = false;
};

}  // namespace molvik
