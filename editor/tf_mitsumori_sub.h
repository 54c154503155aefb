#pragma once

#include "editor/mitsumori_sub_context.h"
#include "estimate/model/mitsumori_editing.h"

#include <QDialog>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>

class QLabel;
class QMenu;
class QStackedWidget;
class QStatusBar;

namespace molvik {

class BreakdownPage;
class BreakdownView;
class CoverPage;
class ExcelCommand;
class PrintCommand;
class TextFileCommands;
class TotalsFooter;

// The estimate editor "見積書" (form F_mitsumori_sub): the cover page and
// the breakdown page over the one estimate working set, with saving,
// cancelling, line-wise undo, auto-save, the text export and import, and
// the closing dialogue. The caller sets the properties, calls
// openEstimate() (or just shows it), shows it modally and then reads
// SavedFlg() and EditM_ID.
class TF_mitsumori_sub : public QDialog {
    Q_OBJECT
public:
    explicit TF_mitsumori_sub(const MitsumoriSubContext& context, QWidget* parent = nullptr);
    ~TF_mitsumori_sub() override;

    // ---- set by the caller before showing
    QString EditM_ID;
    bool CopyFlg = false;
    QString CopySourceM_ID;
    QString LocateM_SUB_ID;
    // The mode panel: "新規" (green) or "修正" (red).
    void setMode(OpenMode mode);
    // Started straight into the editor from the command line: the window
    // settings are then left as they were.
    bool startedFromCommandLine = false;

    // Opens the estimate (also done on first show); false, after the
    // message, when it cannot be opened.
    bool openEstimate();
    bool isOpen() const { return opened_; }

    // ---- read by the caller afterwards
    bool SavedFlg() const { return editing_.SavedFlg; }

    // ---- commands (also the actions A_SAVE, A_COMMIT, ...)
    void save();
    void saveAndClose();
    void cancelEditing();
    void undo();
    void setAutoSave(bool on);
    bool autoSaveOn() const { return autoSave_; }
    void changePage();
    void showCover();
    void showBreakdown();
    void exportText();
    void importText();
    void excelOutput();
    void printOutput();
    // An output from the working set as it stands: typing and the header
    // posted first, the focus given back afterwards.
    void runOutput(const std::function<void()>& output);
    // 住所(&A): the address window "住所入力".
    void editAddress();

    // ---- parts, for the caller and the tests
    QAction* action(const QString& name) const;
    QLabel* modePanel() const { return modePanel_; }
    // Status panels 1 to 6.
    QLabel* statusPanel(int number) const { return panels_.at(size_t(number - 1)); }
    bool coverShown() const;
    CoverPage* coverPage() const { return cover_; }
    TotalsFooter* footer() const { return footer_; }
    BreakdownPage* breakdownPage() const { return page_; }
    MitsumoriEditing& editing() { return editing_; }
    ExcelCommand& excelCommand() { return *excelCommand_; }
    PrintCommand& printCommand() { return *printCommand_; }
    // M_SUB_ID of the focused line; empty when there is none.
    QString focusedLineId() const;
    QTimer& autoSaveTimer() { return T_AUTO_SAVE; }

    static const QString kForm;   // "F_mitsumori_sub"

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Esc closes through the closing dialogue.
    void reject() override;

private:
    void createActions();
    void createMenus(QMenu* file, QMenu* edit, QMenu* move, QMenu* view, QMenu* help);
    void connectBreakdownPage();
    QWidget* createToolBar();
    void readWindowSettings();
    void writeWindowSettings();
    void updateCaption();
    void updateEnabling();
    void firstActivation();
    void afterAutoSaveChoice();
    void warnAboutTaxRate();
    void autoSaveTick();
    void waitWhileSaving();
    void saveFailed();
    void commitTyping();
    bool postHeader();
    void commitForClosing();
    void discardForClosing();
    void finishClosing();
    void refreshAfterRebuild();
    void coverMenu(const QPoint& position);

    MitsumoriSubContext context_;
    MitsumoriEditing editing_;
    std::unique_ptr<TextFileCommands> textCommands_;
    std::unique_ptr<ExcelCommand> excelCommand_;
    std::unique_ptr<PrintCommand> printCommand_;
    OpenMode mode_ = OpenMode::Modify;

    QLabel* modePanel_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    CoverPage* cover_ = nullptr;
    BreakdownPage* page_ = nullptr;
    BreakdownView* breakdown_ = nullptr;
    TotalsFooter* footer_ = nullptr;
    QStatusBar* statusBar_ = nullptr;
    std::array<QLabel*, 6> panels_{};
    QTimer T_AUTO_SAVE;

    bool opened_ = false;
    bool openAttempted_ = false;
    bool firstActivation_ = true;
    bool autoSave_ = false;
    bool closeDecided_ = false;
    bool finished_ = false;
};

}  // namespace molvik
