/*
 * Runs the print preview window. The constructor builds the toolbar actions and the zoom list and
 * sets the hooks (installedPrinters, defaultPrinter, execDialog, choosePrinterDialog) to Qt's
 * printer info and modal dialogs. The setup that depends on the hooks and the store waits for the
 * first showEvent: the remembered zoom item, the printer and page 1. goTo, applyZoomItem and
 * setZoom all end in render, which derives scale_ from zoom_ and the viewport and draws the
 * current page into a QImage. print and savePdf run their dialogs through execDialog, and the
 * destructor writes the zoom item back to the store. showReportFailure is also defined here.
 */
#include "report/ui/tf_preview_vb.h"

#include "common/error.h"
#include "common/prompter.h"
#include "kit/ui/wait_cursor.h"
#include "report/pages/renderer.h"
#include "report/ui/tf_print_progress.h"
#include "report/ui/tf_printout.h"
#include "settings/settings_record.h"
#include "settings/settings_store.h"

#include <QAction>
#include <QDialog>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>

namespace molvik {
namespace {

// The zoom of each item of CB_HI: fit width, whole page, percentages.
constexpr int kZooms[] = {-2, -1, 50, 75, 100, 150, 200};
// Bounds for the percent zoom that 拡大 and 縮小 reach through setZoom.
constexpr int kMinimumZoom = 10;
constexpr int kMaximumZoom = 400;
// Taken off the viewport on every side before fitting the page.
constexpr int kPageMargin = 8;   // pixels around the page

// Creates an action owned by the window with an object name for lookup, and adds it to the window
// itself so that its shortcut is active while the window has focus, not only on the toolbar.
QAction* action(QWidget* owner, const char* name, const char* text, const QKeySequence& key = {})
{
    auto* a = new QAction(QString::fromUtf8(text), owner);
    a->setObjectName(QLatin1String(name));
    if (!key.isEmpty())
        a->setShortcut(key);
    owner->addAction(a);
    return a;
}

}  // namespace

// The error code kNothingToPrint is shown as information; any other code as an error, both with
// the error's own message.
void showReportFailure(Prompter& prompter, const Error& error)
{
    prompter.message(error.code() == pages::kNothingToPrint ? MessageKind::Information : MessageKind::Error,
                     error.message());
}

// The actions are built by the helper in the initializer list, each owned by this window, before
// any widget exists.
TF_preview_vb::TF_preview_vb(const WindowContext& context, std::vector<pages::Page> pages, QString title, QString note,
                             QString pdfFileName, QWidget* mainWindow, QWidget* parent)
    : QMainWindow(parent, Qt::Window),
      A_FIRST(action(this, "A_FIRST", "先頭")),
      A_PRIOR(action(this, "A_PRIOR", "前へ")),
      A_NEXT(action(this, "A_NEXT", "次へ")),
      A_LAST(action(this, "A_LAST", "最後")),
      A_ZOOM_IN(action(this, "A_ZOOM_IN", "拡大")),
      A_ZOOM_OUT(action(this, "A_ZOOM_OUT", "縮小")),
      A_PRINTER(action(this, "A_PRINTER", "プリンタ")),
      A_PRINT(action(this, "A_PRINT", "印刷 ［F11］", Qt::Key_F11)),
      A_PDF(action(this, "A_PDF", "PDF保存")),
      A_CLOSE(action(this, "A_CLOSE", "閉じる ［F12］", Qt::Key_F12)),
      CB_HI(new QComboBox),
      context_(context),
      pages_(std::move(pages)),
      title_(std::move(title)),
      note_(std::move(note)),
      pdfFileName_(std::move(pdfFileName)),
      mainWindow_(mainWindow),
      scroll_(new QScrollArea),
      view_(new QLabel),
      pagePanel_(new QLabel),
      titlePanel_(new QLabel),
      notePanel_(new QLabel)
{
    // Closing deletes the window, and the destructor then saves the zoom item.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("プレビュー"));
    setMinimumSize(800, 640);
    // Takes the main window's place and size when there is one.
    if (mainWindow_)
        setGeometry(mainWindow_->geometry());

    // Default hooks that use the system; tests replace them before the first show.
    installedPrinters = [] { return QPrinterInfo::availablePrinterNames(); };
    defaultPrinter = [] { return QPrinterInfo::defaultPrinterName(); };
    execDialog = [](QDialog& dialog) { return dialog.exec(); };
    // Runs QPrintDialog through execDialog so that it can be answered like the other dialogs. With
    // no options the dialog only chooses the printer; on cancel it returns an empty name, which
    // pickPrinter treats as no change.
    choosePrinterDialog = [this](const QString& current) {
        QPrinter printer;
        if (!current.isEmpty())
            printer.setPrinterName(current);
        QPrintDialog dialog(&printer, this);
        dialog.setOptions(QAbstractPrintDialog::PrintDialogOptions());
        return execDialog(dialog) == QDialog::Accepted ? printer.printerName() : QString();
    };

    CB_HI->setObjectName(QStringLiteral("CB_HI"));
    // The order of the items must match kZooms entry by entry, since applyZoomItem indexes kZooms
    // with the item's index.
    CB_HI->addItems({QStringLiteral("横幅"), QStringLiteral("全体"), QStringLiteral("50%"), QStringLiteral("75%"),
                     QStringLiteral("100%"), QStringLiteral("150%"), QStringLiteral("200%")});
    auto* bar = addToolBar(QStringLiteral("プレビュー"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addActions({A_FIRST, A_PRIOR, A_NEXT, A_LAST});
    bar->addSeparator();
    bar->addWidget(CB_HI);
    bar->addActions({A_ZOOM_IN, A_ZOOM_OUT});
    bar->addSeparator();
    bar->addActions({A_PRINTER, A_PRINT, A_PDF});
    bar->addSeparator();
    bar->addAction(A_CLOSE);

    view_->setAlignment(Qt::AlignCenter);
    scroll_->setWidget(view_);
    // With a resizable widget and centered alignment, a page smaller than the viewport stays in
    // the middle.
    scroll_->setWidgetResizable(true);
    scroll_->setAlignment(Qt::AlignCenter);
    scroll_->setBackgroundRole(QPalette::Dark);
    setCentralWidget(scroll_);
    statusBar()->addWidget(pagePanel_);
    // The title and the note share the remaining width of the status bar equally.
    statusBar()->addWidget(titlePanel_, 1);
    statusBar()->addWidget(notePanel_, 1);
    pagePanel_->setMinimumWidth(90);

    connect(A_FIRST, &QAction::triggered, this, [this] { goTo(1); });
    // A_PRIOR and A_NEXT may ask for page 0 or count + 1; goTo clamps the number.
    connect(A_PRIOR, &QAction::triggered, this, [this] { goTo(current_ - 1); });
    connect(A_NEXT, &QAction::triggered, this, [this] { goTo(current_ + 1); });
    connect(A_LAST, &QAction::triggered, this, [this] { goTo(pageCount()); });
    // activated fires only on a user's choice, not on setCurrentIndex, so showEvent and setZoom
    // can set the index without coming back here.
    connect(CB_HI, &QComboBox::activated, this, [this](int index) { applyZoomItem(index); });
    // Turns the current scale back into a percent at 72 points per inch and steps by 10; this
    // works from the fit modes too, for example a fit-width scale of 1.6 at 96 dpi gives 1.6 ×
    // 7200 / 96 = 120, so the next zoom is 130%.
    connect(A_ZOOM_IN, &QAction::triggered, this, [this] { setZoom(int(std::lround(scale_ * 7200 / logicalDpiX())) + 10); });
    connect(A_ZOOM_OUT, &QAction::triggered, this, [this] { setZoom(int(std::lround(scale_ * 7200 / logicalDpiX())) - 10); });
    connect(A_PRINTER, &QAction::triggered, this, &TF_preview_vb::pickPrinter);
    connect(A_PRINT, &QAction::triggered, this, &TF_preview_vb::print);
    connect(A_PDF, &QAction::triggered, this, &TF_preview_vb::savePdf);
    // close() leads to deletion through WA_DeleteOnClose.
    connect(A_CLOSE, &QAction::triggered, this, &QWidget::close);
}

// When the dialog finishes, the preview is reparented to the main window. setParent hides a
// widget, so the geometry and visibility are taken first and restored after, and the window flags
// are passed on so that the preview stays a top-level window.
void TF_preview_vb::passToMainWindowWhenClosed(QDialog* owner)
{
    connect(owner, &QDialog::finished, this, [this] {
        const QRect place = geometry();
        const bool visible = isVisible();
        setParent(mainWindow_, windowFlags());
        setGeometry(place);
        setVisible(visible);
    });
}

// The index is -1 after 拡大 or 縮小; showEvent then falls back to item 0. A failed write is swallowed
// because an exception must not leave a destructor.
TF_preview_vb::~TF_preview_vb()
{
    try {
        context_.store.writePreviewSize(CB_HI->currentIndex());
    } catch (const Error&) {
    }
}

// The setup runs on the first show only; later shows, such as the one after reparenting, keep the
// page, the zoom and the printer.
void TF_preview_vb::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    const int remembered = context_.store.PreviewSize();
    // Any stored index outside the list, including -1, gives item 0, fit width.
    const int item = remembered >= 0 && remembered < CB_HI->count() ? remembered : 0;
    CB_HI->setCurrentIndex(item);
    // The item is set directly, since setCurrentIndex does not emit activated.
    zoom_ = kZooms[item];
    titlePanel_->setText(title_);
    notePanel_->setText(note_);
    // Read at the first show, so hooks replaced after construction are the ones used.
    selectPrinter();
    goTo(1);
}

// Only the fit modes depend on the viewport size. Before the first show the zoom and the page are
// not yet set up, so nothing is drawn.
void TF_preview_vb::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (shown_ && zoom_ < 0)
        render();
}

// The printer of the setting PR_NAME, else the system's default.
void TF_preview_vb::selectPrinter()
{
    // 印刷 is on only with a printer and at least one page.
    printer_ = pages::choosePrinter(context_.settings.PR_NAME, installedPrinters(), defaultPrinter());
    A_PRINT->setEnabled(!printer_.isEmpty() && pageCount() > 0);
}

void TF_preview_vb::goTo(int page)
{
    // The upper bound is at least 1, which keeps the clamp's bounds ordered for a report with no
    // pages.
    current_ = std::clamp(page, 1, std::max(1, pageCount()));
    // With one page or none, all four moves are off.
    const bool more = pageCount() > 1;
    A_FIRST->setEnabled(more && current_ > 1);
    A_PRIOR->setEnabled(more && current_ > 1);
    A_NEXT->setEnabled(more && current_ < pageCount());
    A_LAST->setEnabled(more && current_ < pageCount());
    // Shows the page as, for example, "2 / 3".
    pagePanel_->setText(QStringLiteral("%1 / %2").arg(current_).arg(pageCount()));
    render();
}

void TF_preview_vb::applyZoomItem(int index)
{
    // Indexes outside the list are ignored.
    if (index < 0 || index >= int(std::size(kZooms)))
        return;
    zoom_ = kZooms[index];
    render();
}

void TF_preview_vb::setZoom(int zoom)
{
    // Clamped to 10–400%. Index -1 shows no list item and marks a free zoom, which the destructor
    // saves as -1.
    zoom_ = std::clamp(zoom, kMinimumZoom, kMaximumZoom);
    CB_HI->setCurrentIndex(-1);
    render();
}

void TF_preview_vb::render()
{
    // Without pages there is nothing to draw, and current_ - 1 would index an empty vector.
    if (pages_.empty()) {
        view_->clear();
        return;
    }
    // current_ counts from 1.
    const pages::Page& page = pages_[size_t(current_ - 1)];
    const QSize room = scroll_->viewport()->size() - QSize(2 * kPageMargin, 2 * kPageMargin);
    // The floor of 0.05 keeps the scale positive when the viewport is tiny or not yet laid out.
    const double fitWidth = std::max(0.05, room.width() / page.size.width());
    if (zoom_ == -2)
        scale_ = fitWidth;
    else if (zoom_ == -1)
        scale_ = std::max(0.05, std::min(fitWidth, room.height() / page.size.height()));
    else
        scale_ = zoom_ / 100.0 * logicalDpiX() / 72.0;
    // Every side is at least one pixel, so the image is never empty.
    const int w = std::max(1, int(page.size.width() * scale_)), h = std::max(1, int(page.size.height() * scale_));
    image_ = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    // The renderer draws straight into the image's pixel bytes, using its row stride.
    pages::drawPageInto(image_.bits(), w, h, int(image_.bytesPerLine()), page, scale_);
    view_->setPixmap(QPixmap::fromImage(image_));
}

void TF_preview_vb::pickPrinter()
{
    // An empty answer means cancelled, and the current printer is kept.
    const QString chosen = choosePrinterDialog(printer_);
    if (chosen.isEmpty())
        return;
    printer_ = chosen;
    A_PRINT->setEnabled(pageCount() > 0);
}

void TF_preview_vb::print()
{
    // Also refuses a direct call when there is no printer or no page.
    if (!A_PRINT->isEnabled())
        return;
    TF_printout dialog(context_.prompter, this);
    // The dialog needs the page count for its range and the page shown for 表示しているページ.
    dialog.setPages(pageCount(), current_);
    // The exec result is not read; chosen() tells whether a valid choice was made.
    execDialog(dialog);
    if (!dialog.chosen())
        return;
    // Both windows are disabled for the run so that neither can start another print or close
    // meanwhile.
    setEnabled(false);
    if (mainWindow_)
        mainWindow_->setEnabled(false);
    // The progress window is parented to the main window when there is one, otherwise to the
    // preview.
    TF_print_progress progress(mainWindow_ ? mainWindow_ : this);
    progress.setMaximum(pageCount());
    progress.show();
    try {
        // Each step's answer from the progress window is passed back to the print run, so キャンセル
        // can stop it.
        pages::printPages(pages_, printer_, title_, dialog.firstPage(), dialog.lastPage(), dialog.copies(),
                          [&progress](int, int) { return progress.advance(); }, submit);
    } catch (const Error&) {
        // An Error that follows a cancel by the user is not reported.
        if (!progress.cancelled())
            context_.prompter.message(MessageKind::Error, QStringLiteral("印刷エラーが発生しました。"));
    }
    // Runs after success or a caught Error alike, so both windows are usable again.
    progress.close();
    if (mainWindow_)
        mainWindow_->setEnabled(true);
    setEnabled(true);
}

void TF_preview_vb::savePdf()
{
    // Starts in the documents folder.
    QFileDialog dialog(this, QStringLiteral("PDFファイルの保存"), SettingsStore::documentsFolder());
    // A Qt dialog rather than the native one, so execDialog can run it and a test can read and set
    // its selection.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QStringLiteral("PDF (*.pdf)")});
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    // Preselects the file name given to the constructor.
    dialog.selectFile(pdfFileName_);
    // Cancel, or no file selected, writes nothing.
    if (execDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    try {
        // The wait cursor lasts for the scope of the write and is also restored when the write
        // throws.
        const WaitCursor wait;
        pages::writePdf(pages_, dialog.selectedFiles().constFirst(), title_);
    } catch (const Error& e) {
        context_.prompter.message(MessageKind::Error, e.message());
    }
}

}  // namespace molvik
