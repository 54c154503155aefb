/*
 * The estimate editing window, with a cover page and a breakdown page in a stacked widget, its own
 * actions, menus, toolbar and status panels. Actions are built from the kActions table and found
 * again by object name; the breakdown page adds its own actions to the same menus. On first show
 * openEstimate loads through editing_, and a failure closes the window. The first activation then
 * settles auto-save and warns about the tax rate. Save, undo, output and close all call
 * commitTyping first, and every way out passes through closeEvent and finishClosing, which runs
 * once.
 */
#include "editor/tf_mitsumori_sub.h"

#include "common/prompter.h"
#include "settings/settings_record.h"
#include "settings/settings_store.h"
#include "common/display_format.h"
#include "common/error.h"
#include "editor/breakdown_page.h"
#include "editor/cover_page.h"
#include "editor/excel_command.h"
#include "editor/print_command.h"
#include "editor/text_file_commands.h"
#include "editor/tf_mitsumori_kanri.h"
#include "editor/totals_footer.h"
#include "kit/ui/manual.h"
#include "estimate/model/mitsumori_module.h"
#include "postal/ui/tf_mitsumori_address.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QThread>
#include <QToolBar>
#include <QVBoxLayout>

namespace molvik {
namespace {

// One row per window action. The name becomes the object name that action() looks up, an empty
// hint means no tip, and kNoKey means no shortcut.
struct ActionDefinition {
    const char* name;
    const char* caption;
    const char* hint;
    QKeyCombination key;
};

// A default QKeyCombination, used to mean that an action has no shortcut.
constexpr QKeyCombination kNoKey{};

// Created in this order by createActions; each name must match the name that code passes to
// action().
const ActionDefinition kActions[] = {
    {"A_SAVE", "保存", "", Qt::CTRL | Qt::Key_S},
    {"A_COMMIT", "登録", "", kNoKey},
    {"A_CANCEL", "中止", "", kNoKey},
    {"A_CLOSE", "閉じる", "見積書の編集を終了します。", kNoKey},
    {"A_UNDO", "元に戻す(&U)", "直前の操作を行単位で元に戻します。", Qt::CTRL | Qt::Key_Z},
    {"A_AUTO_SAVE", "自動保存", "自動保存機能を有効にします。", kNoKey},
    {"A_PAGE_CHANGE", "頁切替(&P)", "", kNoKey},
    {"A_HYOSHI", "表紙へ移動(&H)", "見積書の表紙を表示します。", kNoKey},
    {"A_UCHIWAKE", "内訳へ移動(&U)", "見積書の内訳を表示します。", kNoKey},
    {"A_EXCEL", "Excel出力", "", Qt::Key_F9},
    {"A_PRINT", "印刷", "", Qt::Key_F11},
    {"A_EXPORT", "エクスポート", "データをエクスポートします。", kNoKey},
    {"A_IMPORT", "インポート", "データをインポートします。", kNoKey},
    {"A_MEMO", "プロパティ", "", kNoKey},
    {"A_MANUAL", "マニュアル", "", kNoKey},
    {"A_ADDRESS", "住所(&A)", "顧客の住所を入力します。", Qt::ALT | Qt::Key_A},
};

// The texts of status panels 4 and 5.
const QString kAutoSaveMode = QStringLiteral("自動保存モード");
const QString kSaving = QStringLiteral("保存中");

}  // namespace

const QString TF_mitsumori_sub::kForm = QStringLiteral("F_mitsumori_sub");

// The order of the steps below matters: actions come before anything that calls action(),
// modePanel_ before setMode, page_ and footer_ before connectBreakdownPage and createMenus, and
// both before readWindowSettings.
TF_mitsumori_sub::TF_mitsumori_sub(const MitsumoriSubContext& context, QWidget* parent)
    : QDialog(parent),
      context_(context),
      editing_(context.module, context.lookup),
      textCommands_(std::make_unique<TextFileCommands>(context, this)),
      excelCommand_(std::make_unique<ExcelCommand>(context, this)),
      printCommand_(std::make_unique<PrintCommand>(context, this))
{
    setObjectName(kForm);
    setWindowTitle(QStringLiteral("見積書"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    // Excel output can ask for a preview; it opens the print preview for the same format.
    excelCommand_->preview = [this](const EstimateFormat& format) { printCommand_->show(format); };
    createActions();

    modePanel_ = new QLabel(this);
    modePanel_->setObjectName(QStringLiteral("P_MODE"));
    modePanel_->setAlignment(Qt::AlignCenter);
    modePanel_->setMinimumWidth(60);
    // Starts as Modify.
    setMode(OpenMode::Modify);

    cover_ = new CoverPage(context_, this);
    cover_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The cover's address button runs the same action as the menu and Alt+A.
    connect(static_cast<QPushButton*>(cover_->button(QStringLiteral("ADDRESS"))), &QPushButton::clicked, this,
            [this] { action(QStringLiteral("A_ADDRESS"))->trigger(); });
    connect(cover_, &QWidget::customContextMenuRequested, this, &TF_mitsumori_sub::coverMenu);
    // The window title follows the construction name as it is typed on the cover.
    connect(cover_, &CoverPage::constructionNameChanged, this, &TF_mitsumori_sub::updateCaption);
    // The page keeps a reference to the window context: it is this window's.
    page_ = new BreakdownPage(context_.module, context_.lookup, context_.connection, context_.zip, context_.window, this);
    // breakdown_ is the same page as page_.
    breakdown_ = page_;
    footer_ = new TotalsFooter(context_, this);
    connectBreakdownPage();

    // The labels "内訳" and "表紙" lead to the opposite page.
    const auto pageLink = [this](const QString& text, const QString& hint, const char* target) {
        auto* link = new QLabel(QStringLiteral("<a href=\"page\">%1</a>").arg(text), this);
        link->setToolTip(hint);
        connect(link, &QLabel::linkActivated, action(QLatin1String(target)), &QAction::trigger);
        return link;
    };
    auto* coverSide = new QWidget(this);
    auto* coverLayout = new QVBoxLayout(coverSide);
    coverLayout->addWidget(pageLink(QStringLiteral("内訳"), QStringLiteral("見積書の内訳を表示します。"), "A_UCHIWAKE"),
                           0, Qt::AlignRight);
    // The cover's many fields scroll rather than make the window taller
    // than a 768-pixel screen.
    auto* coverScroll = new QScrollArea(coverSide);
    coverScroll->setFrameShape(QFrame::NoFrame);
    coverScroll->setWidgetResizable(true);
    coverScroll->setWidget(cover_);
    coverLayout->addWidget(coverScroll, 1);
    auto* breakdownSide = new QWidget(this);
    auto* breakdownLayout = new QVBoxLayout(breakdownSide);
    breakdownLayout->setContentsMargins(0, 0, 0, 0);
    breakdownLayout->addWidget(pageLink(QStringLiteral("表紙"), QStringLiteral("見積書の表紙を表示します。"), "A_HYOSHI"),
                               0, Qt::AlignRight);
    breakdownLayout->addWidget(breakdown_->widget(), 1);
    breakdownLayout->addWidget(footer_);
    pages_ = new QStackedWidget(this);
    pages_->addWidget(coverSide);
    pages_->addWidget(breakdownSide);

    statusBar_ = new QStatusBar(this);
    statusBar_->setSizeGripEnabled(false);
    // Six minimum widths, so panels_ must hold no more than six labels; statusPanel() counts them
    // from 1.
    const int widths[] = {120, 160, 60, 110, 60, 180};
    for (size_t i = 0; i < panels_.size(); ++i) {
        panels_[i] = new QLabel(this);
        panels_[i]->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        panels_[i]->setMinimumWidth(widths[i]);
        statusBar_->addWidget(panels_[i]);
    }

    // One statement each: the order of a call's arguments is unspecified,
    // and the menus must stand in this order.
    auto* menuBar = new QMenuBar(this);
    QMenu* file = menuBar->addMenu(QStringLiteral("ファイル(&F)"));
    QMenu* edit = menuBar->addMenu(QStringLiteral("編集(&E)"));
    QMenu* move = menuBar->addMenu(QStringLiteral("移動(&M)"));
    QMenu* view = menuBar->addMenu(QStringLiteral("表示(&V)"));
    QMenu* help = menuBar->addMenu(QStringLiteral("ヘルプ(&H)"));
    createMenus(file, edit, move, view, help);

    auto* top = new QHBoxLayout;
    top->addWidget(modePanel_);
    top->addWidget(createToolBar(), 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setMenuBar(menuBar);
    layout->addLayout(top);
    layout->addWidget(pages_, 1);
    layout->addWidget(statusBar_);

    // The timer runs only while auto-save is on.
    connect(&T_AUTO_SAVE, &QTimer::timeout, this, &TF_mitsumori_sub::autoSaveTick);
    readWindowSettings();
    updateEnabling();
}

// Does nothing when closeEvent has already finished closing.
TF_mitsumori_sub::~TF_mitsumori_sub()
{
    finishClosing();
}

// Direct children only, so it finds this window's own actions and none of the breakdown page's.
// Returns null for a name that is not there.
QAction* TF_mitsumori_sub::action(const QString& name) const
{
    return findChild<QAction*>(name, Qt::FindDirectChildrenOnly);
}

void TF_mitsumori_sub::createActions()
{
    // Tips are set only for actions whose hint is not empty.
    const bool hints = isTrue(context_.window.settings.ShowHint);
    for (const ActionDefinition& definition : kActions) {
        auto* a = new QAction(QString::fromUtf8(definition.caption), this);
        a->setObjectName(QLatin1String(definition.name));
        if (definition.key != kNoKey)
            a->setShortcut(QKeySequence(definition.key));
        if (hints && *definition.hint) {
            a->setToolTip(QString::fromUtf8(definition.hint));
            a->setStatusTip(QString::fromUtf8(definition.hint));
        }
        addAction(a);
    }
    // The trigger flips the check itself, and setAutoSave then sets it again from autoSave_, so
    // the tick and the flag stay in step.
    action(QStringLiteral("A_AUTO_SAVE"))->setCheckable(true);

    const auto on = [this](const char* name, auto slot) {
        connect(action(QLatin1String(name)), &QAction::triggered, this, slot);
    };
    on("A_SAVE", &TF_mitsumori_sub::save);
    on("A_COMMIT", &TF_mitsumori_sub::saveAndClose);
    on("A_CANCEL", &TF_mitsumori_sub::cancelEditing);
    on("A_CLOSE", &TF_mitsumori_sub::close);
    on("A_UNDO", &TF_mitsumori_sub::undo);
    on("A_AUTO_SAVE", [this] { setAutoSave(!autoSave_); });
    on("A_PAGE_CHANGE", &TF_mitsumori_sub::changePage);
    // Going to the page already shown does nothing.
    on("A_HYOSHI", [this] {
        if (!coverShown())
            showCover();
    });
    on("A_UCHIWAKE", [this] {
        if (coverShown())
            showBreakdown();
    });
    on("A_EXCEL", &TF_mitsumori_sub::excelOutput);
    on("A_PRINT", &TF_mitsumori_sub::printOutput);
    on("A_ADDRESS", &TF_mitsumori_sub::editAddress);
    // A modal properties window on the working set.
    on("A_MEMO", [this] {
        TF_mitsumori_kanri dialog(context_.module.workingSet, this);
        dialog.exec();
    });
    on("A_EXPORT", &TF_mitsumori_sub::exportText);
    on("A_IMPORT", &TF_mitsumori_sub::importText);
    on("A_MANUAL", [this] { openManual(context_.manualFolder, desktopOpener(), context_.window.prompter); });
}

// Mixes this window's actions with the breakdown page's public actions, so page_ must exist before
// this runs.
void TF_mitsumori_sub::createMenus(QMenu* file, QMenu* edit, QMenu* move, QMenu* view, QMenu* help)
{
    const auto a = [this](const char* name) { return action(QLatin1String(name)); };
    BreakdownPage& p = *page_;
    file->addActions({a("A_AUTO_SAVE"), a("A_SAVE")});
    file->addSeparator();
    file->addActions({a("A_IMPORT"), a("A_EXPORT")});
    file->addSeparator();
    file->addActions({a("A_EXCEL"), a("A_PRINT"), a("A_MEMO")});
    file->addSeparator();
    file->addAction(a("A_CLOSE"));

    edit->addActions({a("A_UNDO"), a("A_ADDRESS")});
    edit->addSeparator();
    edit->addActions({p.A_INSERT, p.A_APPEND, p.A_DELETE});
    edit->addSeparator();
    edit->addActions({p.A_LIST, p.A_KEI_POPUP, p.A_SYOKEIHI, p.A_SYOKEI, p.A_GOKEI, p.A_BUZAI_LIST, p.A_IKKATSU, p.A_COPY});
    edit->addSeparator();
    edit->addActions({p.A_REC_COPY, p.A_REC_PASTE, p.A_REC_COPY_INSERT, p.A_CLIPBRD_PASTE});
    edit->addSeparator();
    edit->addActions({p.A_EDIT, p.A_SYOKEIHI_LOAD, p.A_TENKI_KUBUN_EDIT, p.A_BUZAI_APPEND, p.A_CALCULATOR, p.A_SERCH});
    edit->addSeparator();
    edit->addActions({p.A_MITSUMORI_READ, p.A_RIREKI_LIST});

    move->addActions({a("A_PAGE_CHANGE"), a("A_HYOSHI"), a("A_UCHIWAKE")});
    move->addSeparator();
    move->addActions({p.A_VST_UP, p.A_VST_DOWN, p.A_UCHIWAKE_PRIOR, p.A_UCHIWAKE_NEXT, p.A_MOVE_UP, p.A_MOVE_DOWN});

    view->addActions({p.A_DEFAULT_COLOR, p.A_PRINT_COLOR});
    view->addSeparator();
    view->addActions({p.A_MODE_A, p.A_MODE_M, p.A_MODE_Y});
    view->addSeparator();
    view->addActions({p.A_TREE_VISIBLE, p.A_TOTAL_VISIBLE, p.A_FULLEXPAND, p.A_FULLCOLLAPSE, p.A_TREE_KOMOKU});

    help->addAction(a("A_MANUAL"));
}

void TF_mitsumori_sub::connectBreakdownPage()
{
    // The page asks for an undo point when it needs one; leaving a line adds one only while the
    // working set's SvPointFlg is set.
    page_->recordUndoPoint = [this] { editing_.undoPoints.record(); };
    connect(page_, &BreakdownPage::lineLeft, this, [this] {
        if (context_.module.workingSet.SvPointFlg)
            editing_.undoPoints.record();
    });
    connect(page_, &BreakdownPage::coverRequested, this, &TF_mitsumori_sub::showCover);
    connect(page_, &BreakdownPage::breakdownRequested, this, &TF_mitsumori_sub::showBreakdown);
    connect(page_, &BreakdownPage::linesChanged, footer_, &TotalsFooter::showHeader);
    // The level and row texts are shown only on the breakdown page; showCover clears them.
    connect(page_, &BreakdownPage::statusChanged, this, [this] {
        if (coverShown())
            return;
        statusPanel(1)->setText(page_->levelPanelText());
        statusPanel(2)->setText(page_->rowPanelText());
    });
    // Remembered as "True" or "False" under Total, which readWindowSettings reads back.
    connect(page_->A_TOTAL_VISIBLE, &QAction::toggled, this, [this](bool shown) {
        footer_->setVisible(shown);
        try {
            context_.window.store.writeWindowValue(kForm, QStringLiteral("Total"),
                                                   shown ? QStringLiteral("True") : QStringLiteral("False"));
        } catch (const Error&) {
            // The footer still follows the command; only the memory of it is lost.
        }
    });
}

QWidget* TF_mitsumori_sub::createToolBar()
{
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Tool buttons show the icon text, so the menus keep their captions.
    const auto add = [&](const char* name, const char* caption) {
        QAction* a = action(QLatin1String(name));
        a->setIconText(QString::fromUtf8(caption));
        bar->addAction(a);
    };
    const auto addPage = [&](QAction* a, const char* caption) {
        a->setIconText(QString::fromUtf8(caption));
        bar->addAction(a);
    };
    add("A_SAVE", "保存(&S)");
    add("A_UNDO", "元に戻す(&Z)");
    bar->addSeparator();
    addPage(page_->A_VST_UP, "上の階層(&U)");
    addPage(page_->A_VST_DOWN, "下の階層(&D)");
    bar->addSeparator();
    addPage(page_->A_INSERT, "挿入 ［F1］");
    addPage(page_->A_DELETE, "削除 ［F3］");
    addPage(page_->A_KEI_POPUP, "計 ［F5］");
    addPage(page_->A_BUZAI_LIST, "部材 ［F6］");
    addPage(page_->A_IKKATSU, "一括 ［F7］");
    bar->addSeparator();
    add("A_EXCEL", "Excel ［F9］");
    add("A_PRINT", "印刷 ［F11］");
    bar->addSeparator();
    add("A_CLOSE", "閉じる(&C)");
    return bar;
}

// Defaults to 1024 by 734. A missing Total value counts as shown, since only "False" hides the
// footer.
void TF_mitsumori_sub::readWindowSettings()
{
    const SettingsStore& store = context_.window.store;
    resize(store.windowInt(kForm, QStringLiteral("Width"), 1024), store.windowInt(kForm, QStringLiteral("Height"), 734));
    if (store.windowValue(kForm, QStringLiteral("WindowState")).toString() == QLatin1String("wsMaximized"))
        setWindowState(windowState() | Qt::WindowMaximized);
    const bool totalShown = store.windowValue(kForm, QStringLiteral("Total")).toString() != QLatin1String("False");
    // setChecked emits toggled only on a change, so the footer is also set directly.
    page_->A_TOTAL_VISIBLE->setChecked(totalShown);
    footer_->setVisible(totalShown);
}

// When the window is maximized its normal size is stored, so the next window opens at the size it
// had before maximizing.
void TF_mitsumori_sub::writeWindowSettings()
{
    const bool maximized = isMaximized();
    const QRect normal = maximized ? normalGeometry() : geometry();
    try {
        SettingsStore& store = context_.window.store;
        store.writeWindowValue(kForm, QStringLiteral("WindowState"),
                               maximized ? QStringLiteral("wsMaximized") : QStringLiteral("wsNormal"));
        store.writeWindowValue(kForm, QStringLiteral("Width"), normal.width());
        store.writeWindowValue(kForm, QStringLiteral("Height"), normal.height());
    } catch (const Error&) {
        // The window closes regardless; the next one opens in the defaults.
    }
}

// Green for new, red for modify.
void TF_mitsumori_sub::setMode(OpenMode mode)
{
    mode_ = mode;
    const bool isNew = mode == OpenMode::New;
    modePanel_->setText(isNew ? MitsumoriEditing::kModeNew : MitsumoriEditing::kModeModify);
    QPalette palette = modePanel_->palette();
    palette.setColor(QPalette::WindowText, isNew ? QColor(0, 128, 0) : QColor(Qt::red));
    modePanel_->setPalette(palette);
}

// Runs once. openAttempted_ is set before the load, so a failed open is never tried again. The
// auto-save interval setting is in seconds, for example 30 becomes 30000 ms, and zero or less
// gives 10 seconds. When LocateM_SUB_ID names a line in the tree the breakdown opens on that line;
// otherwise the cover is shown.
bool TF_mitsumori_sub::openEstimate()
{
    if (opened_)
        return true;
    openAttempted_ = true;
    const int interval = context_.window.settings.AUTO_SAVE_INTERVAL;
    T_AUTO_SAVE.setInterval(interval > 0 ? interval * 1000 : 10000);
    try {
        editing_.open(EditM_ID, mode_, CopyFlg, CopySourceM_ID);
    } catch (const Error& e) {
        context_.window.prompter.message(MessageKind::Error, e.message());
        return false;
    }
    opened_ = true;
    cover_->showCompany(editing_.coverShowsTotalWithTax());
    footer_->showHeader();
    page_->open();
    updateCaption();
    if (!LocateM_SUB_ID.isEmpty() && context_.module.workingSet.tree.findBySubId(LocateM_SUB_ID)) {
        showBreakdown();
        breakdown_->showLine(LocateM_SUB_ID);
    } else {
        showCover();
    }
    return true;
}

void TF_mitsumori_sub::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The close is posted so that it runs after the show has finished. closeDecided_ tells
    // closeEvent not to ask about saving.
    if (!opened_ && !openAttempted_ && !openEstimate()) {
        QTimer::singleShot(0, this, [this] {
            closeDecided_ = true;
            close();
        });
    }
}

// Only the first activation after a successful open, and the work is posted so that activation
// completes first.
bool TF_mitsumori_sub::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && firstActivation_ && opened_) {
        firstActivation_ = false;
        QTimer::singleShot(0, this, &TF_mitsumori_sub::firstActivation);
    }
    return QDialog::event(event);
}

// With no AUTO_SAVE_INI value stored, this is the first editor ever opened: after 200 ms
// chooseAutoSave, when set, lets the user pick a setting and the value is stored so the question
// is not asked again. Both paths continue in afterAutoSaveChoice.
void TF_mitsumori_sub::firstActivation()
{
    if (!context_.window.store.windowValue(kForm, QStringLiteral("AUTO_SAVE_INI")).isValid()) {
        QTimer::singleShot(200, this, [this] {
            if (context_.chooseAutoSave)
                context_.chooseAutoSave(this);
            try {
                context_.window.store.writeWindowValue(kForm, QStringLiteral("AUTO_SAVE_INI"), QStringLiteral("True"));
            } catch (const Error& e) {
                context_.window.prompter.message(MessageKind::Error, e.message());
            }
            afterAutoSaveChoice();
        });
        return;
    }
    afterAutoSaveChoice();
}

// "する" turns auto-save on, "毎回確認" asks each time and shows the interval, for example 10000 ms as
// "10", and any other value leaves it off. Each branch ends with the tax-rate warning.
void TF_mitsumori_sub::afterAutoSaveChoice()
{
    const SettingsRecord& settings = context_.window.settings;
    if (settings.AutoSaveFlg == QLatin1String("する")) {
        setAutoSave(true);
    } else if (settings.AutoSaveFlg == QLatin1String("毎回確認")) {
        QTimer::singleShot(200, this, [this] {
            const QString seconds = formatMoney(Money::fromInt(T_AUTO_SAVE.interval() / 1000), QStringLiteral(",0"));
            if (context_.window.prompter.confirm(QStringLiteral("自動保存を行いますか？\r\n\r\n自動保存の間隔　") + seconds
                                                + QStringLiteral(" 秒")))
                setAutoSave(true);
            warnAboutTaxRate();
        });
        return;
    }
    warnAboutTaxRate();
}

// Copies of older estimates keep the rate they were made with.
void TF_mitsumori_sub::warnAboutTaxRate()
{
    // Only estimates opened in New mode are checked.
    if (editing_.mode() == OpenMode::New && editing_.taxRateDiffers())
        context_.window.prompter.message(MessageKind::Warning,
                                         QStringLiteral("消費税率が現在の税率と異なります。\r\n確認してください。"));
}

// Shows "見積書 - [name]" once an estimate with a construction name is open, and "見積書" otherwise.
void TF_mitsumori_sub::updateCaption()
{
    const ClientDataset& header = context_.module.workingSet.CDS_MITSUMORI;
    const QString name = opened_ ? header.value(QStringLiteral("KOJI_NAME")).toString() : QString();
    setWindowTitle(name.isEmpty() ? QStringLiteral("見積書") : QStringLiteral("見積書 - [") + name + QStringLiteral("]"));
}

// Undo works only on the breakdown, and the cover link is pointless on the cover.
void TF_mitsumori_sub::updateEnabling()
{
    const bool cover = coverShown();
    action(QStringLiteral("A_UNDO"))->setEnabled(!cover);
    action(QStringLiteral("A_HYOSHI"))->setEnabled(!cover);
}

// Empty when no line has the focus.
QString TF_mitsumori_sub::focusedLineId() const
{
    const MitsumoriNode* node = context_.module.workingSet.tree.focused();
    return node ? node->data().M_SUB_ID : QString();
}

// Index 0 is the cover side added first in the constructor.
bool TF_mitsumori_sub::coverShown() const
{
    return pages_->currentIndex() == 0;
}

// Returns true when there is nothing to post. On failure it reports the error and returns false,
// and callers then stop.
bool TF_mitsumori_sub::postHeader()
{
    ClientDataset& header = context_.module.workingSet.CDS_MITSUMORI;
    if (header.state() != DatasetState::Edit && header.state() != DatasetState::Insert)
        return true;
    try {
        header.post();
        return true;
    } catch (const Error& e) {
        context_.window.prompter.message(MessageKind::Error, e.message());
        return false;
    }
}

// The address window on the header; what it changed is posted and shown on
// the cover, and saved with the estimate.
void TF_mitsumori_sub::editAddress()
{
    // The dialog edits the header dataset directly; the cover is refreshed whatever the outcome.
    TF_mitsumori_address dialog(context_.window, context_.module.workingSet.CDS_MITSUMORI, context_.zip, this);
    dialog.exec();
    cover_->showHeader();
}

// The page learns it is hidden before the switch. Panels 1 to 3 are cleared because they only
// describe the breakdown.
void TF_mitsumori_sub::showCover()
{
    page_->setCoverShown(true);
    pages_->setCurrentIndex(0);
    cover_->showHeader();
    cover_->focusCustomerName();
    for (int panel = 1; panel <= 3; ++panel)
        statusPanel(panel)->clear();
    updateEnabling();
}

void TF_mitsumori_sub::showBreakdown()
{
    // Stays on the cover when the header cannot be posted, so the error stays where it can be
    // fixed.
    if (!postHeader())
        return;
    pages_->setCurrentIndex(1);
    footer_->showHeader();
    page_->setConstructionName(context_.module.workingSet.CDS_MITSUMORI.value(QStringLiteral("KOJI_NAME")).toString());
    breakdown_->entered();
    updateEnabling();
}

void TF_mitsumori_sub::changePage()
{
    if (coverShown())
        showBreakdown();
    else
        showCover();
}

// A fixed menu of six window actions, shown at the click position.
void TF_mitsumori_sub::coverMenu(const QPoint& position)
{
    QMenu menu(this);
    for (const char* name : {"A_UCHIWAKE", "A_EXCEL", "A_PRINT", "A_IMPORT", "A_EXPORT", "A_SAVE"})
        menu.addAction(action(QLatin1String(name)));
    menu.exec(cover_->mapToGlobal(position));
}

// A save started while another runs (auto-save during a slow one) waits
// for it, letting the window paint meanwhile.
void TF_mitsumori_sub::waitWhileSaving()
{
    // Polls SavingFlg every 10 ms. processEvents may run other handlers, timers included, in the
    // meantime.
    while (editing_.SavingFlg) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
}

// What is still being typed belongs to the estimate before it is saved,
// written out or left: an open cell editor, a footer field and the cover
// fields that take their value when left.
void TF_mitsumori_sub::commitTyping()
{
    try {
        // An error from the page is reported, but the footer and cover still commit what was
        // typed.
        page_->postPending();
    } catch (const Error& e) {
        context_.window.prompter.message(MessageKind::Error, e.message());
    }
    footer_->commitTyping();
    cover_->commitTyping();
}

void TF_mitsumori_sub::save()
{
    if (!opened_)
        return;
    commitTyping();
    waitWhileSaving();
    const CommitResult result = editing_.save();
    if (!result.ok) {
        saveFailed();
        return;
    }
    setMode(OpenMode::Modify);
    statusPanel(6)->setText(QStringLiteral("保存時刻：　") + editing_.savedAt().toString(QStringLiteral("hh:mm:ss")));
}

// Offers a text export so that what was typed is not lost when the database rejects it.
void TF_mitsumori_sub::saveFailed()
{
    context_.window.prompter.message(MessageKind::Error, QStringLiteral("登録エラーが発生しました。"));
    if (context_.window.prompter.confirm(QStringLiteral("入力した内容をテキストファイルにエクスポートしますか？")))
        textCommands_->exportEstimate();
}

// closeDecided_ keeps closeEvent from asking about saving again.
void TF_mitsumori_sub::saveAndClose()
{
    if (!opened_)
        return;
    commitTyping();
    waitWhileSaving();
    if (!editing_.saveForClose().ok) {
        saveFailed();
        return;
    }
    closeDecided_ = true;
    close();
}

void TF_mitsumori_sub::cancelEditing()
{
    if (!opened_)
        return;
    // Asks only when editing_ says there is something to lose; the confirmation has no default
    // button.
    if (editing_.cancelNeedsQuestion()
        && !context_.window.prompter.confirmNoDefault(
            QStringLiteral("中止してよろしいですか？\r\n\r\n※現在編集中の内容は破棄されます。")))
        return;
    // The window closes even when the discard reports an error.
    discardForClosing();
    closeDecided_ = true;
    close();
}

void TF_mitsumori_sub::discardForClosing()
{
    if (!editing_.discard())
        context_.window.prompter.message(MessageKind::Error, QStringLiteral("削除エラーが発生しました。"));
}

// Used by closeEvent; a failed save is reported and the window still closes.
void TF_mitsumori_sub::commitForClosing()
{
    waitWhileSaving();
    if (!editing_.saveForClose().ok)
        saveFailed();
}

void TF_mitsumori_sub::undo()
{
    if (!opened_ || coverShown())
        return;
    // A typed value is a change of its own, undone first.
    commitTyping();
    // When nothing is left to undo, the call returns without a question.
    if (!editing_.undoPoints.canUndo())
        return;
    if (!context_.window.prompter.confirm(
            QStringLiteral("直前の操作を行単位で元に戻しますか？\r\n\r\n※やり直し（リドゥ）はできません。")))
        return;
    // A QPointer, because the rebuild can destroy the widget that had the focus.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    editing_.undoPoints.undo();
    refreshAfterRebuild();
    if (focused)
        focused->setFocus();
}

// After the working set is rebuilt by undo or import, every view reads it again.
void TF_mitsumori_sub::refreshAfterRebuild()
{
    breakdown_->treeRebuilt();
    cover_->showHeader();
    footer_->showHeader();
    updateCaption();
}

// The only place that switches auto-save: it updates the flag, the tick, panel 4 and the timer
// together.
void TF_mitsumori_sub::setAutoSave(bool on)
{
    autoSave_ = on;
    action(QStringLiteral("A_AUTO_SAVE"))->setChecked(on);
    statusPanel(4)->setText(on ? kAutoSaveMode : QString());
    if (on)
        T_AUTO_SAVE.start();
    else
        T_AUTO_SAVE.stop();
}

void TF_mitsumori_sub::autoSaveTick()
{
    // editing_ decides whether a save is due from whether the window is active and whether a cell
    // or footer field is being typed in.
    if (!opened_ || !editing_.autoSaveDue(isActiveWindow(), breakdown_->isCellEditing() || footer_->typedField()))
        return;
    statusPanel(5)->setText(kSaving);
    // repaint draws panel 5 at once, because the save runs before control returns to the event
    // loop.
    repaint();
    save();
    statusPanel(5)->clear();
}

// Typed values and the header are posted first so that the export includes them.
void TF_mitsumori_sub::exportText()
{
    if (!opened_)
        return;
    commitTyping();
    if (!postHeader())
        return;
    textCommands_->exportEstimate();
}

void TF_mitsumori_sub::excelOutput()
{
    runOutput([this] { excelCommand_->run(); });
}

void TF_mitsumori_sub::printOutput()
{
    runOutput([this] { printCommand_->run(); });
}

// Shared by Excel and print: it posts typed values and the header, runs the output, then refreshes
// the cover and restores the focus.
void TF_mitsumori_sub::runOutput(const std::function<void()>& output)
{
    if (!opened_)
        return;
    commitTyping();
    if (!postHeader())
        return;
    const QPointer<QWidget> focused = QApplication::focusWidget();
    output();
    // The chosen format decides whether the cover shows the total with tax.
    cover_->showCompany(editing_.coverShowsTotalWithTax());
    if (focused)
        focused->setFocus();
}

void TF_mitsumori_sub::importText()
{
    // The header is posted only once the estimate is open.
    if (!opened_ || !postHeader())
        return;
    const bool read = textCommands_->importEstimate();
    // Whatever the outcome, an import cannot be undone line by line.
    editing_.undoPoints.clear();
    editing_.undoPoints.record();
    // A failed import leaves the views as they were.
    if (!read)
        return;
    refreshAfterRebuild();
    if (coverShown())
        cover_->focusCustomerName();
}

// Esc closes through closeEvent, so unsaved changes are handled there.
void TF_mitsumori_sub::reject()
{
    close();
}

// With auto-save on, changes are saved without asking; otherwise pending changes bring a Yes, No
// or Cancel question, and Cancel keeps the window open. Closes that are already decided, or
// windows that never opened, skip all of this.
void TF_mitsumori_sub::closeEvent(QCloseEvent* event)
{
    if (opened_ && !closeDecided_) {
        commitTyping();
        if (autoSave_) {
            commitForClosing();
        } else if (editing_.hasPendingChanges()) {
            switch (context_.window.prompter.ask(QStringLiteral("変更を保存しますか？"))) {
            case Answer::Yes:
                commitForClosing();
                break;
            case Answer::No:
                discardForClosing();
                break;
            case Answer::Cancel:
                event->ignore();
                return;
            }
        }
    }
    closeDecided_ = true;
    finishClosing();
    event->accept();
    // The result is Accepted whenever SavedFlg is set, even when the last step discarded changes.
    QDialog::done(editing_.SavedFlg ? QDialog::Accepted : QDialog::Rejected);
}

// Guarded by finished_, since both closeEvent and the destructor call it. Window settings are not
// stored when startedFromCommandLine is set.
void TF_mitsumori_sub::finishClosing()
{
    if (finished_)
        return;
    finished_ = true;
    T_AUTO_SAVE.stop();
    if (opened_) {
        breakdown_->saveLayouts();
        editing_.close();
    }
    if (!startedFromCommandLine) {
        writeWindowSettings();
        try {
            page_->saveSettings();
        } catch (const Error&) {
            // As with the window's own values: the next editor opens in the defaults.
        }
    }
}

}  // namespace molvik
