/*
 * Walks the user through refreshing the postal-code dictionary in four steps. It stores and opens
 * the download page URL, picks the unpacked CSV file, and loads it into the zip connection through
 * ZipUpdate. While loading, this window and the main window are disabled and a progress window is
 * advanced through a callback. The wait cursor is released and the progress window closed before
 * any result message. The window deletes itself on close, and minimizing it also minimizes the
 * main window. openUrl is a replaceable function that defaults to QDesktopServices.
 */
#include "postal/ui/tf_zip_update.h"

#include "common/error.h"
#include "common/prompter.h"
#include "kit/ui/field_keys.h"
#include "kit/ui/tf_progress.h"
#include "kit/ui/wait_cursor.h"
#include "kit/ui/windows_color.h"
#include "postal/zip_update.h"
#include "settings/settings_record.h"
#include "settings/settings_store.h"

#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <optional>
#include <vector>

namespace molvik {

namespace {

// Bold caption for one numbered step.
QLabel* stepLabel(const QString& text)
{
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// Restores a window's enabled state however the load ends.
class Disabled {
public:
    // Null entries are skipped, since the main window may be absent.
    explicit Disabled(std::initializer_list<QWidget*> windows) : windows_(windows)
    {
        for (QWidget* window : windows_)
            if (window)
                window->setEnabled(false);
    }
    // Re-enables the windows when it leaves scope, whether the load returns normally or by
    // exception.
    ~Disabled()
    {
        for (QWidget* window : windows_)
            if (window)
                window->setEnabled(true);
    }
    Disabled(const Disabled&) = delete;
    Disabled& operator=(const Disabled&) = delete;

private:
    std::vector<QWidget*> windows_;
};

}  // namespace

// A separate top-level window owned by the main window rather than embedded in it.
TF_zip_update::TF_zip_update(const WindowContext& context, Connection& zip, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window),
      openUrl([](const QUrl& url) { return QDesktopServices::openUrl(url); }),
      E_URL(new QLineEdit),
      E_FILE(new QLineEdit),
      B_URL_SAVE(new QPushButton(QStringLiteral("URL保存(&S)"))),
      B_OPEN_PAGE(new QPushButton(QStringLiteral("ダウンロードページを開く(&U)"))),
      B_FILE(new QPushButton(QStringLiteral("…"))),
      B_EXECUTE(new QPushButton(QStringLiteral("郵便番号データの更新を実行する(&E)"))),
      context_(context),
      zip_(zip),
      mainWindow_(mainWindow)
{
    setObjectName(QStringLiteral("F_zip_update"));
    setWindowTitle(QStringLiteral("郵便番号辞書更新"));
    // Deleted when closed, so no pointer to it should be used after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(417, 416);

    const bool hints = isTrue(context.settings.ShowHint);
    if (hints) {
        E_URL->setToolTip(QStringLiteral("ダウンロードページのURLを入力します。"));
        B_URL_SAVE->setToolTip(QStringLiteral("入力したURLを保存します。"));
        E_FILE->setToolTip(QStringLiteral("解凍したCSVファイルを選択します。"));
    }
    E_URL->setAttribute(Qt::WA_InputMethodEnabled, false);
    // Starts from the stored download page URL.
    E_URL->setText(context.store.ZIPURL());
    B_FILE->setFixedWidth(28);

    auto* column = new QVBoxLayout(this);
    column->addWidget(stepLabel(QStringLiteral("①　郵便番号データのダウンロード")));
    column->addWidget(new QLabel(QStringLiteral("日本郵便　郵便番号データダウンロードページ：")));
    column->addWidget(E_URL);
    auto* urlButtons = new QHBoxLayout;
    urlButtons->addWidget(B_URL_SAVE);
    urlButtons->addWidget(B_OPEN_PAGE);
    urlButtons->addStretch(1);
    column->addLayout(urlButtons);
    auto* note = new QLabel(QStringLiteral("全国一括のCSVデータ（差分ではないもの）をダウンロードして下さい。"));
    note->setWordWrap(true);
    column->addWidget(note);
    column->addSpacing(12);
    column->addWidget(stepLabel(QStringLiteral("②　ダウンロードしたデータの解凍")));
    auto* unpack = new QLabel(QStringLiteral("解凍ソフトでダウンロードしたデータを解凍してください。"));
    unpack->setWordWrap(true);
    column->addWidget(unpack);
    column->addSpacing(12);
    column->addWidget(stepLabel(QStringLiteral("③　解凍したCSVデータの選択")));
    column->addWidget(new QLabel(QStringLiteral("解凍した郵便番号CSVデータ：")));
    auto* fileLine = new QHBoxLayout;
    fileLine->addWidget(E_FILE, 1);
    fileLine->addWidget(B_FILE);
    column->addLayout(fileLine);
    column->addSpacing(12);
    column->addWidget(stepLabel(QStringLiteral("④　CSVデータの読み込み")));
    column->addWidget(B_EXECUTE);
    column->addStretch(1);

    auto* keys = new FieldKeys(this, fromWindowsColor(context.settings.EnterColor));
    keys->watch(E_URL);
    keys->watch(E_FILE);

    connect(B_URL_SAVE, &QPushButton::clicked, this, &TF_zip_update::saveUrl);
    connect(B_OPEN_PAGE, &QPushButton::clicked, this, &TF_zip_update::openPage);
    connect(B_FILE, &QPushButton::clicked, this, &TF_zip_update::chooseFile);
    connect(B_EXECUTE, &QPushButton::clicked, this, &TF_zip_update::runUpdate);
}

TF_zip_update::~TF_zip_update() = default;

void TF_zip_update::saveUrl()
{
    try {
        // A failed save is reported and the confirmation is not shown.
        context_.store.writeZIPURL(E_URL->text());
    } catch (const Error& e) {
        context_.prompter.message(MessageKind::Error, e.message());
        return;
    }
    context_.prompter.message(MessageKind::Information, QStringLiteral("URLを保存しました。"));
}

void TF_zip_update::openPage()
{
    // fromUserInput adds a scheme to text that has none, and turns a local path into a file URL,
    // which the scheme check below turns away.
    const QUrl url = QUrl::fromUserInput(E_URL->text().trimmed());
    // Only web pages: the address box must not become a way to run local files.
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
        context_.prompter.message(MessageKind::Warning, QStringLiteral("ダウンロードページのURLが正しくありません。"));
        return;
    }
    // openUrl reports failure through its result, which gives the error message.
    if (!openUrl(url))
        context_.prompter.message(MessageKind::Error, QStringLiteral("ダウンロードページを開けませんでした。"));
}

void TF_zip_update::chooseFile()
{
    // Opens in the directory of the file already entered.
    QFileDialog dialog(this, QStringLiteral("ファイルを開く"), QFileInfo(E_FILE->text()).absolutePath());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("CSVファイル (*.csv *.CSV)"));
    // Cancelling leaves the path as it was.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        E_FILE->setText(QDir::toNativeSeparators(dialog.selectedFiles().first()));
}

void TF_zip_update::runUpdate()
{
    const QString path = E_FILE->text();
    if (path.isEmpty()) {
        context_.prompter.message(MessageKind::Warning, QStringLiteral("読込むCSVファイルを指定してください。"));
        return;
    }
    ZipUpdate update(zip_);
    // Held in an optional so the cursor can be released before a message box.
    std::optional<WaitCursor> wait;
    wait.emplace();
    try {
        update.open(path);
    } catch (const Error& e) {
        // The cursor is restored before the error is shown.
        wait.reset();
        context_.prompter.message(MessageKind::Error, e.message());
        return;
    }
    // Only after the file opened: a bad file leaves both windows enabled.
    const Disabled disabled{this, mainWindow_};
    // Parented to the main window when there is one, otherwise to this window.
    TF_progress progress(mainWindow_ ? mainWindow_ : this);
    progress.setWindowTitle(QStringLiteral("データ更新中..."));
    // The bar runs to the estimated line count of the file.
    progress.setMaximum(update.estimatedLines());
    progress.show();
    // Points to the stack-allocated progress window only while the load runs, and is cleared
    // before that window is destroyed.
    progress_ = &progress;
    bool completed = false;
    QString failure;
    try {
        // The callback's result tells run whether to go on; a run that ends without completing and
        // without an error shows no message.
        completed = update.run([&progress](int) { return progress.advanceThrottled(); });
    } catch (const Error& e) {
        failure = e.message();
    }
    progress_ = nullptr;
    progress.close();
    // The progress window and cursor go before any message, so the message is shown with the
    // normal cursor.
    wait.reset();
    if (!failure.isEmpty())
        context_.prompter.message(MessageKind::Error, failure);
    else if (completed)
        context_.prompter.message(MessageKind::Information, QStringLiteral("データ読み込みが完了しました。"));
}

void TF_zip_update::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // window() reaches the main window's top-level, so the whole application minimizes with this
    // window.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && mainWindow_)
        mainWindow_->window()->showMinimized();
}

}  // namespace molvik
