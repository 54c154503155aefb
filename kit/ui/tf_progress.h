#pragma once

#include <QDialog>
#include <QElapsedTimer>

class QProgressBar;
class QPushButton;

namespace molvik {

// The progress dialog of long operations (CSV import, postal-code update):
// a progress bar and "中止", centred on the main window, on top of it and
// without title-bar buttons. It blocks input to every other window while
// shown, yet the caller's loop keeps running:
//
//     TF_progress progress(mainWindow);
//     progress.setWindowTitle(QStringLiteral("インポート中"));
//     progress.setMaximum(lines);
//     progress.show();
//     for (...) { ...one row...; if (!progress.advance()) break; }
//     progress.close();
//
// The caller disables its windows meanwhile; the dialog has no parent so
// that disabling them leaves "中止" usable. Showing it clears the cancel
// flag and the counter and focuses "中止". Esc does nothing; closing it from
// the window manager counts as "中止".
class TF_progress : public QDialog {
    Q_OBJECT
public:
    // The caption is "集計中..." until the caller sets another.
    explicit TF_progress(QWidget* mainWindow);
    ~TF_progress() override;

    void setMaximum(int maximum);
    // One work item done: the bar moves on and pending window events are
    // processed, so that it repaints and "中止" can be pressed. False once
    // "中止" has been pressed.
    bool advance();
    // advance() for loops of many quick items: the cancel flag is read every
    // time, but the bar is set and window events are processed at most every
    // 50 ms, so that repainting does not dominate the work.
    bool advanceThrottled();
    // Processes pending window events without moving the bar.
    void processEvents();

    bool cancelled() const { return cancelled_; }
    int position() const { return position_; }
    QPushButton* cancelButton() const { return cancelButton_; }

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* mainWindow_;
    QProgressBar* bar_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    bool cancelled_ = false;
    int position_ = 0;
    QElapsedTimer sinceEvents_;
};

}  // namespace molvik
