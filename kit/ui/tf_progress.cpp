#include "kit/ui/tf_progress.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

namespace molvik {

namespace {

constexpr qint64 kEventInterval = 50;   // ms

}  // namespace

TF_progress::TF_progress(QWidget* mainWindow)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      mainWindow_(mainWindow)
{
    setObjectName(QStringLiteral("F_progress"));
    setWindowTitle(QStringLiteral("集計中..."));
    setWindowModality(Qt::ApplicationModal);
    bar_ = new QProgressBar(this);
    bar_->setMinimumWidth(300);
    bar_->setTextVisible(false);
    cancelButton_ = new QPushButton(QStringLiteral("中止"), this);
    cancelButton_->setDefault(true);
    auto* column = new QVBoxLayout(this);
    column->addWidget(bar_);
    column->addWidget(cancelButton_, 0, Qt::AlignHCenter);
    connect(cancelButton_, &QPushButton::clicked, this, [this] { cancelled_ = true; });
}

TF_progress::~TF_progress() = default;

void TF_progress::setMaximum(int maximum)
{
    bar_->setRange(0, maximum);
}

bool TF_progress::advance()
{
    bar_->setValue(++position_);
    processEvents();
    return !cancelled_;
}

bool TF_progress::advanceThrottled()
{
    ++position_;
    if (!sinceEvents_.isValid() || sinceEvents_.elapsed() >= kEventInterval) {
        bar_->setValue(position_);
        processEvents();
    }
    return !cancelled_;
}

void TF_progress::processEvents()
{
    QCoreApplication::processEvents();
    sinceEvents_.start();
}

void TF_progress::reject()
{
    // Esc: only "中止" stops the work, and the caller closes the dialog.
}

void TF_progress::showEvent(QShowEvent* event)
{
    cancelled_ = false;
    position_ = 0;
    sinceEvents_.invalidate();
    bar_->setValue(0);
    if (mainWindow_) {
        adjustSize();
        QRect placed(QPoint(), frameGeometry().size());
        placed.moveCenter(mainWindow_->window()->frameGeometry().center());
        move(placed.topLeft());
        // Kept in front of the main window by the window manager, as a child would be.
        if (QWindow* own = windowHandle(); own && mainWindow_->window()->windowHandle())
            own->setTransientParent(mainWindow_->window()->windowHandle());
    }
    QDialog::showEvent(event);
    cancelButton_->setFocus();
}

void TF_progress::closeEvent(QCloseEvent* event)
{
    // The window manager's close asks to stop; the caller's close() closes.
    // (QDialog's own handling would route both through reject().)
    if (event->spontaneous()) {
        cancelled_ = true;
        event->ignore();
    } else {
        event->accept();
    }
}

}  // namespace molvik
