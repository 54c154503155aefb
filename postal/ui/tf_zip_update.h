#pragma once

#include "kit/ui/window_context.h"

#include <QWidget>

#include <functional>

class QLineEdit;
class QPushButton;
class QUrl;

namespace molvik {

class Connection;
class TF_progress;

// The postal-code dictionary update "郵便番号辞書更新" (form F_zip_update):
// four steps (download the postal service's nationwide file, unpack it,
// choose the CSV file, load it) and the load itself through ZipUpdate,
// with the progress window and its "中止". Not modal; the main window keeps
// at most one and it is freed when closed. Minimising it minimises the
// main window too.
class TF_zip_update : public QWidget {
    Q_OBJECT
public:
    TF_zip_update(const WindowContext& context, Connection& zip, QWidget* mainWindow);
    ~TF_zip_update() override;

    // "URL保存(&S)", "ダウンロードページを開く(&U)", the file button and
    // "郵便番号データの更新を実行する(&E)".
    void saveUrl();
    void openPage();
    void chooseFile();
    void runUpdate();

    // How the download page is opened; the system's browser by default.
    std::function<bool(const QUrl&)> openUrl;
    // The progress window of the running load; null otherwise.
    TF_progress* progress() const { return progress_; }

    QLineEdit* const E_URL;
    QLineEdit* const E_FILE;
    QPushButton* const B_URL_SAVE;
    QPushButton* const B_OPEN_PAGE;
    QPushButton* const B_FILE;
    QPushButton* const B_EXECUTE;

protected:
    void changeEvent(QEvent* event) override;

private:
    WindowContext context_;
    Connection& zip_;
    QWidget* mainWindow_;
    TF_progress* progress_ = nullptr;
};

}  // namespace molvik
