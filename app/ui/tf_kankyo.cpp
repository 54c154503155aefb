/*
 * Settings dialog with six tabs, covering display, auto-save, colours, printer, backup and server.
 * The constructor builds every page, fills the printer list and then shows the session's settings
 * record through showSettings. OK runs valid(), copies the record, overwrites the shown fields
 * through takeSettings, stores the copy in the session and writes it to the store, and accepts
 * only if that write succeeds. Two buttons act at once: one deletes the saved grid files, the
 * other resets only the swatches. F1 reveals the hidden server controls while the server tab is
 * current.
 */
#include "app/ui/tf_kankyo.h"

#include "settings/kankyo_settings.h"
#include "common/prompter.h"
#include "common/error.h"
#include "app/session.h"
#include "app/ui/color_swatch.h"
#include "kit/ui/field_keys.h"
#include "kit/ui/windows_color.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QVBoxLayout>

namespace molvik {
namespace {

// Items of CB_SERVER. Server "True" shows as kLocal, and kLocal is written back as "True".
const QString kLocal = QStringLiteral("ローカル接続");
const QString kNetwork = QStringLiteral("ネットワーク接続");
// Items of CB_CONNECT. They are stored as "NAME" and "IP".
const QString kByName = QStringLiteral("コンピュータ名");
const QString kByAddress = QStringLiteral("IPアドレス");
const QString kBlue = QStringLiteral("青");
const QString kBlack = QStringLiteral("黒");
// CB_LINK_COLOR maps between these indices and its two items. A stored LINK_COLOR other than
// kBlueIndex shows as black and is saved as kBlackIndex on OK.
constexpr int kBlueIndex = 12;
constexpr int kBlackIndex = 8;

QComboBox* list(QWidget* parent, const char* name, const QStringList& items, const char* hint)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->addItems(items);
    // An empty hint gives the combo box no tool tip.
    combo->setToolTip(QString::fromUtf8(hint));
    return combo;
}

QCheckBox* check(QWidget* parent, const char* name, const char* caption, const char* hint)
{
    auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
    box->setObjectName(QLatin1String(name));
    box->setToolTip(QString::fromUtf8(hint));
    return box;
}

// Only the digits 0 to 9 can be typed.
QLineEdit* digits(QWidget* parent, const char* name, const char* hint)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setToolTip(QString::fromUtf8(hint));
    // The pattern also accepts an empty text, so an empty field gets past typing and is caught by
    // valid() where it matters.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    // With input methods off, only direct key presses type into the field.
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    return edit;
}

QLabel* label(const char* text, QWidget* buddy)
{
    // The label shares the control's parent. Its buddy makes the label's &-mnemonic move the focus
    // to the control.
    auto* l = new QLabel(QString::fromUtf8(text), buddy->parentWidget());
    l->setBuddy(buddy);
    return l;
}

// A row of a control with a unit after it ("秒ごと", "個").
QHBoxLayout* withUnit(QWidget* control, const char* unit)
{
    auto* row = new QHBoxLayout;
    row->addWidget(control);
    row->addWidget(new QLabel(QString::fromUtf8(unit), control->parentWidget()));
    row->addStretch();
    return row;
}

// The item equal to `value`, else `otherwise`.
void select(QComboBox* combo, const QString& value, const QString& otherwise)
{
    const int index = combo->findText(value);
    // If neither text is an item, the index is -1 and nothing is selected.
    combo->setCurrentIndex(index >= 0 ? index : combo->findText(otherwise));
}

QString flag(const QCheckBox* box)
{
    // Written as "True" or "False", the texts showSettings reads back through isTrue.
    return box->isChecked() ? QStringLiteral("True") : QStringLiteral("False");
}

bool isPositiveInteger(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    // "5" passes, while "0", "" and non-numeric text fail.
    return ok && value != 0;
}

bool isInteger(const QString& text)
{
    bool ok = false;
    text.toInt(&ok);
    // Any text that parses as an integer passes. An empty part fails.
    return ok;
}

}  // namespace

// The order of these nine entries fixes each swatch's grid cell and object name. Through the
// member pointer it also fixes the record field that showSettings, takeSettings and resetColors
// read or write for swatch i.
const TF_kankyo::SwatchSetting TF_kankyo::kSwatches[9] = {
    {"タイトル（上端）", "TitleFromColor", &SettingsRecord::TitleFromColor},
    {"タイトル（下端）", "TitleColor", &SettingsRecord::TitleColor},
    {"タイトル（文字）", "TitleFontColor", &SettingsRecord::TitleFontColor},
    {"グリッド", "GridColor", &SettingsRecord::GridColor},
    {"見出し行", "InsRecColor", &SettingsRecord::InsRecColor},
    {"小計・合計", "RecSumColor", &SettingsRecord::RecSumColor},
    {"入力欄", "EnterColor", &SettingsRecord::EnterColor},
    {"編集不可欄", "ReadOnlyColor", &SettingsRecord::ReadOnlyColor},
    {"数量差異", "SuColor", &SettingsRecord::SuColor},
};

QStringList TF_kankyo::installedPrinters()
{
    // The constructor takes the printer list as a parameter, so a caller can pass this list or one
    // of its own.
    return QPrinterInfo::availablePrinterNames();
}

TF_kankyo::TF_kankyo(Session& session, Prompter& prompter, QWidget* parent, QStringList printers)
    : QDialog(parent), session_(session), prompter_(prompter)
{
    setObjectName(QStringLiteral("F_kankyo"));
    setWindowTitle(QStringLiteral("環境設定"));

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("PageControl1"));
    // The page builders create the member controls, so every later step needs them to have run
    // first.
    tabs_->addTab(viewPage(), QStringLiteral("表示(&V)"));
    tabs_->addTab(autoSavePage(), QStringLiteral("自動保存(&J)"));
    tabs_->addTab(colorPage(), QStringLiteral("色(&C)"));
    tabs_->addTab(printPage(), QStringLiteral("印刷(&P)"));
    tabs_->addTab(backupPage(), QStringLiteral("バックアップ(&B)"));
    tabs_->addTab(serverPage(), QStringLiteral("サーバ(&S)"));
    // The printers are added after printPage created CB_PRINTER and before showSettings, so
    // findText can match the stored PR_NAME.
    CB_PRINTER->addItems(printers);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("BB_OK"));
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    cancel->setObjectName(QStringLiteral("BB_CANCEL"));
    connect(ok, &QPushButton::clicked, this, &TF_kankyo::okClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addLayout(buttons);
    // The dialog is fixed to its layout's size, so a page that changes does not resize it by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    // F1 reveals the server controls hidden in serverPage().
    connect(f1, &QShortcut::activated, this, &TF_kankyo::showHiddenServerControls);

    const SettingsRecord& settings = session_.settings();
    // The picker's slots are loaded before any swatch can open the picker. takeSettings reads them
    // back on OK.
    setPickerCustomColors(settings.customColors);
    showSettings(settings);

    // Created after every page is built, so all controls exist when watchAllControls runs. Focused
    // fields are painted in the stored EnterColor.
    auto* keys = new FieldKeys(this, fromWindowsColor(settings.EnterColor));
    keys->watchAllControls();
}

QWidget* TF_kankyo::viewPage()
{
    // The page has no parent until addTab reparents it to the tab widget.
    auto* page = new QWidget;
    auto* view = new QGroupBox(QStringLiteral(" 表示 "), page);
    CB_HINT = check(view, "CB_HINT", "ヒントを表示する(&H)", "各画面でのヒントの表示を切り替えます。");
    CB_GRID = check(view, "CB_GRID", "グリッドの状態を保存する(&G)", "グリッドの各列の位置や幅を保存します。");
    Button4 = new QPushButton(QStringLiteral("グリッドの初期化(&V)"), view);
    Button4->setObjectName(QStringLiteral("Button4"));
    Button4->setToolTip(QStringLiteral("グリッドの表示を初期化します。"));
    connect(Button4, &QPushButton::clicked, this, &TF_kankyo::resetGrids);
    CB_ENTER_COPY = check(view, "CB_ENTER_COPY", "Enterキーで直前の項目を複写する(&E)", "Enterキーで直前の項目を複写します。");
    CB_PREVIEW_FLG = check(view, "CB_PREVIEW_FLG", "Excelファイル作成後、印刷プレビューを表示する(&F)",
                           "Excelファイル作成後、印刷プレビューを実行します。");
    CB_BUZAI_LIST_INI_FLG = check(view, "CB_BUZAI_LIST_INI_FLG", "部材リストを表示するたびに初期化する(&L)", "");
    auto* grid = new QHBoxLayout;
    grid->addWidget(CB_GRID);
    grid->addWidget(Button4);
    grid->addStretch();
    auto* viewLayout = new QVBoxLayout(view);
    viewLayout->addWidget(CB_HINT);
    viewLayout->addLayout(grid);
    viewLayout->addWidget(CB_ENTER_COPY);
    viewLayout->addWidget(CB_PREVIEW_FLG);
    viewLayout->addWidget(CB_BUZAI_LIST_INI_FLG);

    auto* estimates = new QGroupBox(QStringLiteral(" 見積一覧画面 "), page);
    CB_ORDER = list(estimates, "CB_ORDER", {QStringLiteral("登録順"), QStringLiteral("No順")},
                    "見積書の表示順を選択します。");
    CB_M_ICHIRAN_KIN_KUBUN = list(estimates, "CB_M_ICHIRAN_KIN_KUBUN", {QStringLiteral("税抜き"), QStringLiteral("税込み")},
                                  "見積金額を税込か税抜きか選択します。");
    auto* estimatesLayout = new QFormLayout(estimates);
    estimatesLayout->addRow(label("並び順(&O)", CB_ORDER), CB_ORDER);
    estimatesLayout->addRow(label("金額の表示(&K)", CB_M_ICHIRAN_KIN_KUBUN), CB_M_ICHIRAN_KIN_KUBUN);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(view);
    layout->addWidget(estimates);
    layout->addStretch();
    return page;
}

QWidget* TF_kankyo::autoSavePage()
{
    auto* page = new QWidget;
    auto* group = new QGroupBox(QStringLiteral(" 自動保存 "), page);
    // These texts are the stored AutoSaveFlg values, and they equal TF_auto_save_select's kYes,
    // kNo and kAsk.
    CB_AUTO_SAVE = list(group, "CB_AUTO_SAVE", {QStringLiteral("する"), QStringLiteral("しない"), QStringLiteral("毎回確認")},
                        "見積書の自動保存モードを選択します。");
    E_AUTO_SAVE_INTERVAL = new QSpinBox(group);
    E_AUTO_SAVE_INTERVAL->setObjectName(QStringLiteral("E_AUTO_SAVE_INTERVAL"));
    E_AUTO_SAVE_INTERVAL->setRange(1, 3600);
    E_AUTO_SAVE_INTERVAL->setToolTip(QStringLiteral("自動保存の間隔（秒）を入力します。"));
    auto* form = new QFormLayout(group);
    form->addRow(label("見積書の自動保存(&A)", CB_AUTO_SAVE), CB_AUTO_SAVE);
    form->addRow(label("自動保存の間隔(&I)", E_AUTO_SAVE_INTERVAL), withUnit(E_AUTO_SAVE_INTERVAL, "秒ごと"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(group);
    layout->addStretch();
    return page;
}

QWidget* TF_kankyo::colorPage()
{
    auto* page = new QWidget;
    auto* group = new QGroupBox(QStringLiteral(" 色 "), page);
    auto* grid = new QGridLayout;
    for (int i = 0; i < 9; ++i) {
        swatches_[i] = new ColorSwatch(group);
        swatches_[i]->setObjectName(QLatin1String(kSwatches[i].name));
        auto* caption = new QLabel(QString::fromUtf8(kSwatches[i].caption), group);
        // Three pairs per row. For i = 4, for example, the row is 1, the caption goes in column 2
        // and the swatch in column 3.
        grid->addWidget(caption, i / 3, (i % 3) * 2);
        grid->addWidget(swatches_[i], i / 3, (i % 3) * 2 + 1);
    }
    CB_LINK_COLOR = list(group, "CB_LINK_COLOR", {kBlue, kBlack}, "エクセルファイルのセルの文字色を選択します。");
    Button3 = new QPushButton(QStringLiteral("色の初期化(&I)"), group);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setToolTip(QStringLiteral("設定した色を初期化します。"));
    // Only the nine swatches are reset, and nothing is stored until OK.
    connect(Button3, &QPushButton::clicked, this, &TF_kankyo::resetColors);
    auto* link = new QHBoxLayout;
    link->addWidget(label("計算式のあるExcelセルの文字色(&E)", CB_LINK_COLOR));
    link->addWidget(CB_LINK_COLOR);
    link->addStretch();
    link->addWidget(Button3);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addLayout(grid);
    groupLayout->addLayout(link);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(group);
    layout->addStretch();
    return page;
}

QWidget* TF_kankyo::printPage()
{
    auto* page = new QWidget;
    auto* group = new QGroupBox(QStringLiteral(" プリンタ "), page);
    // Left empty here. The constructor adds the printer names.
    CB_PRINTER = list(group, "CB_PRINTER", {}, "通常使うプリンタを選択します。");
    CB_PRINTER->setMinimumWidth(240);
    auto* form = new QFormLayout(group);
    form->addRow(label("通常使うプリンタ(&D)", CB_PRINTER), CB_PRINTER);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(group);
    layout->addStretch();
    return page;
}

QWidget* TF_kankyo::backupPage()
{
    // Kept so that valid() can bring this tab forward when refusing.
    backupPage_ = new QWidget;
    auto* group = new QGroupBox(QStringLiteral(" バックアップ "), backupPage_);
    CB_BACKUP = check(group, "CB_BACKUP", "システム終了時に自動バックアップを行う(&A)", "");
    VNE_MAX_SU = digits(group, "VNE_MAX_SU", "自動バックアップで作成するバックアップ数を入力します。");
    VNE_MAX_SU->setMaximumWidth(80);
    E_BACKUP_PASS = new QLineEdit(group);
    E_BACKUP_PASS->setObjectName(QStringLiteral("E_BACKUP_PASS"));
    E_BACKUP_PASS->setToolTip(QStringLiteral("バックアップファイルの保存先フォルダを選択します。"));
    E_BACKUP_PASS->setMinimumWidth(280);
    auto* browse = new QPushButton(QStringLiteral("..."), group);
    browse->setObjectName(QStringLiteral("BB_BACKUP_PASS"));
    browse->setToolTip(E_BACKUP_PASS->toolTip());
    connect(browse, &QPushButton::clicked, this, &TF_kankyo::chooseBackupFolder);
    CB_AUTOBACKUPDISPLAY = list(group, "CB_AUTOBACKUPDISPLAY",
                                {QStringLiteral("表示"), QStringLiteral("最小化"), QStringLiteral("非表示")},
                                "バックアップ画面の表示・非表示を選択します。");
    auto* folder = new QHBoxLayout;
    folder->addWidget(E_BACKUP_PASS, 1);
    folder->addWidget(browse);
    auto* form = new QFormLayout;
    form->addRow(label("作成数(&R)", VNE_MAX_SU), withUnit(VNE_MAX_SU, "個"));
    form->addRow(label("保存先(&F)", E_BACKUP_PASS), folder);
    form->addRow(label("画面(&D)", CB_AUTOBACKUPDISPLAY), CB_AUTOBACKUPDISPLAY);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(CB_BACKUP);
    groupLayout->addLayout(form);
    auto* layout = new QVBoxLayout(backupPage_);
    layout->addWidget(group);
    layout->addStretch();
    return backupPage_;
}

QWidget* TF_kankyo::serverPage()
{
    // Kept for refuse() and for the F1 check in showHiddenServerControls.
    serverPage_ = new QWidget;
    auto* group = new QGroupBox(QStringLiteral(" サーバ "), serverPage_);
    CB_CONNECT = list(group, "CB_CONNECT", {kByName, kByAddress}, "サーバの指定方法を選択します。");
    CB_SV_NAME = list(group, "CB_SV_NAME", {QStringLiteral("localhost")}, "サーバのコンピュータ名を入力します。");
    CB_SV_NAME->setEditable(true);
    // Typed names are not added as items. currentText() still returns what was typed, and
    // takeSettings saves that.
    CB_SV_NAME->setInsertPolicy(QComboBox::NoInsert);
    CB_SV_NAME->setMinimumWidth(200);
    auto* address = new QHBoxLayout;
    const char* const names[4] = {"VNE_IP1", "VNE_IP2", "VNE_IP3", "VNE_IP4"};
    for (int i = 0; i < 4; ++i) {
        VNE_IP[i] = digits(group, names[i], "サーバのIPアドレスを入力します。");
        VNE_IP[i]->setMaximumWidth(50);
        if (i > 0)
            address->addWidget(new QLabel(QStringLiteral("．"), group));
        address->addWidget(VNE_IP[i]);
    }
    address->addStretch();
    CB_OS = list(group, "CB_OS", {QStringLiteral("32bit"), QStringLiteral("64bit")}, "OSを選択します。");
    CB_SERVER = list(group, "CB_SERVER", {kLocal, kNetwork}, "サーバへの接続方法を選択します。");
    CB_PROTOCOL = list(group, "CB_PROTOCOL", {QStringLiteral("TCP"), QStringLiteral("NamedPipe")},
                       "接続プロトコルを選択します。");
    L_SERVER = label("接続(&L)", CB_SERVER);
    L_SERVER->setObjectName(QStringLiteral("L_SERVER"));
    L_PROTOCOL = label("プロトコル(&P)", CB_PROTOCOL);
    L_PROTOCOL->setObjectName(QStringLiteral("L_PROTOCOL"));
    // Kept out of sight: few users should change how the server is reached.
    for (QWidget* hidden : {static_cast<QWidget*>(CB_SERVER), static_cast<QWidget*>(CB_PROTOCOL),
                            static_cast<QWidget*>(L_SERVER), static_cast<QWidget*>(L_PROTOCOL)})
        hidden->setVisible(false);

    auto* form = new QFormLayout(group);
    form->addRow(label("指定(&M)", CB_CONNECT), CB_CONNECT);
    form->addRow(label("コンピュータ名(&N)", CB_SV_NAME), CB_SV_NAME);
    auto* addressLabel = new QLabel(QStringLiteral("IPアドレス(&A)"), group);
    addressLabel->setBuddy(VNE_IP[0]);
    form->addRow(addressLabel, address);
    form->addRow(label("OS(&O)", CB_OS), CB_OS);
    form->addRow(L_SERVER, CB_SERVER);
    form->addRow(L_PROTOCOL, CB_PROTOCOL);
    auto* layout = new QVBoxLayout(serverPage_);
    layout->addWidget(group);
    layout->addStretch();
    return serverPage_;
}

// Shows a settings record in the controls. A stored text that is not an item falls back to the
// fixed default passed to select().
void TF_kankyo::showSettings(const SettingsRecord& s)
{
    CB_HINT->setChecked(isTrue(s.ShowHint));
    CB_GRID->setChecked(isTrue(s.GridSave));
    CB_ENTER_COPY->setChecked(isTrue(s.EnterKeyCopyFlg));
    CB_PREVIEW_FLG->setChecked(isTrue(s.ExcelPreviewFlg));
    CB_BUZAI_LIST_INI_FLG->setChecked(isTrue(s.BuzaiList));
    select(CB_ORDER, s.SortOrder, QStringLiteral("No順"));
    select(CB_M_ICHIRAN_KIN_KUBUN, s.KingakuKubun, QStringLiteral("税込み"));

    select(CB_AUTO_SAVE, s.AutoSaveFlg, QStringLiteral("毎回確認"));
    E_AUTO_SAVE_INTERVAL->setValue(s.AUTO_SAVE_INTERVAL);

    for (int i = 0; i < 9; ++i)
        swatches_[i]->setColor(fromWindowsColor(s.*kSwatches[i].field));
    CB_LINK_COLOR->setCurrentText(s.LINK_COLOR == kBlueIndex ? kBlue : kBlack);

    // A stored printer that is not in the list gives index -1, which leaves no printer selected.
    CB_PRINTER->setCurrentIndex(CB_PRINTER->findText(s.PR_NAME));

    CB_BACKUP->setChecked(isTrue(s.AutoBackUp));
    VNE_MAX_SU->setText(QString::number(s.BackUpCountMax));
    E_BACKUP_PASS->setText(s.BACKUPPath);
    select(CB_AUTOBACKUPDISPLAY, s.AutoBackUpDisplay, QStringLiteral("非表示"));

    // Any SV_CONNECT other than "NAME" shows as by IP address.
    CB_CONNECT->setCurrentText(s.SV_CONNECT == QLatin1String("NAME") ? kByName : kByAddress);
    CB_SV_NAME->setEditText(s.SV_NAME);
    const QString ip[4] = {s.SV_IP1, s.SV_IP2, s.SV_IP3, s.SV_IP4};
    for (int i = 0; i < 4; ++i)
        VNE_IP[i]->setText(ip[i]);
    select(CB_OS, s.OS_BIT, QStringLiteral("64bit"));
    CB_SERVER->setCurrentText(isTrue(s.Server) ? kLocal : kNetwork);
    select(CB_PROTOCOL, s.SV_PROTOCOL, QStringLiteral("NamedPipe"));
}

// Writes only the fields this dialog shows into `s`. The caller's other fields stay as they were
// read.
void TF_kankyo::takeSettings(SettingsRecord& s) const
{
    s.ShowHint = flag(CB_HINT);
    s.GridSave = flag(CB_GRID);
    s.EnterKeyCopyFlg = flag(CB_ENTER_COPY);
    s.ExcelPreviewFlg = flag(CB_PREVIEW_FLG);
    s.BuzaiList = flag(CB_BUZAI_LIST_INI_FLG);
    s.SortOrder = CB_ORDER->currentText();
    s.KingakuKubun = CB_M_ICHIRAN_KIN_KUBUN->currentText();

    s.AutoSaveFlg = CB_AUTO_SAVE->currentText();
    s.AUTO_SAVE_INTERVAL = E_AUTO_SAVE_INTERVAL->value();

    for (int i = 0; i < 9; ++i)
        s.*kSwatches[i].field = toWindowsColor(swatches_[i]->color());
    s.LINK_COLOR = CB_LINK_COLOR->currentText() == kBlue ? kBlueIndex : kBlackIndex;
    // The line names come from the previous lines and the values from the picker, which may have
    // changed while a swatch's picker was open.
    s.customColors = pickerCustomColors(s.customColors);

    s.PR_NAME = CB_PRINTER->currentText();

    s.AutoBackUp = flag(CB_BACKUP);
    // valid() has already checked that this text is a nonzero integer.
    s.BackUpCountMax = VNE_MAX_SU->text().toInt();
    s.BACKUPPath = E_BACKUP_PASS->text();
    s.AutoBackUpDisplay = CB_AUTOBACKUPDISPLAY->currentText();

    // Stored as "NAME" or "IP", the values that showSettings reads back.
    s.SV_CONNECT = CB_CONNECT->currentText() == kByName ? QStringLiteral("NAME") : QStringLiteral("IP");
    s.SV_NAME = CB_SV_NAME->currentText();
    s.SV_IP1 = VNE_IP[0]->text();
    s.SV_IP2 = VNE_IP[1]->text();
    s.SV_IP3 = VNE_IP[2]->text();
    s.SV_IP4 = VNE_IP[3]->text();
    s.OS_BIT = CB_OS->currentText();
    s.Server = CB_SERVER->currentText() == kLocal ? QStringLiteral("True") : QStringLiteral("False");
    s.SV_PROTOCOL = CB_PROTOCOL->currentText();
}

void TF_kankyo::refuse(QWidget* page, QWidget* control, const QString& message)
{
    // The tab switches first so that the control to be focused is on the visible page. A null
    // control leaves the focus where it is.
    tabs_->setCurrentWidget(page);
    if (control)
        control->setFocus();
    prompter_.message(MessageKind::Warning, message);
}

bool TF_kankyo::valid()
{
    // Checks run in this order, and only the first failure is reported. The backup folder must be
    // given and must exist even when automatic backup is off.
    const QString folder = E_BACKUP_PASS->text();
    if (folder.isEmpty()) {
        refuse(backupPage_, E_BACKUP_PASS, QStringLiteral("自動バックアップファイルの保存先フォルダを入力してください。"));
        return false;
    }
    if (!QFileInfo(folder).isDir()) {
        refuse(backupPage_, E_BACKUP_PASS, QStringLiteral("自動バックアップファイルの保存先フォルダが存在しません。"));
        return false;
    }
    if (!isPositiveInteger(VNE_MAX_SU->text())) {
        refuse(backupPage_, VNE_MAX_SU, QStringLiteral("自動バックアップファイルの作成数を入力してください。"));
        return false;
    }
    // The address parts are checked only when the server is chosen by address, and the name only
    // when it is chosen by name.
    if (CB_CONNECT->currentText() == kByAddress) {
        for (const QLineEdit* part : VNE_IP) {
            if (!isInteger(part->text())) {
                refuse(serverPage_, nullptr, QStringLiteral("IPアドレスが不正です。"));
                return false;
            }
        }
    }
    if (CB_CONNECT->currentText() == kByName && CB_SV_NAME->currentText().isEmpty()) {
        refuse(serverPage_, CB_SV_NAME, QStringLiteral("コンピュータ名を入力してください。"));
        return false;
    }
    return true;
}

void TF_kankyo::okClicked()
{
    if (!valid())
        return;
    // Starts from the session's record, so fields this dialog does not show survive.
    SettingsRecord settings = session_.settings();
    takeSettings(settings);
    // The main window and every open window read the record from here on.
    session_.setSettings(settings);
    // The session already holds the new record when this write runs. On failure the error is shown
    // and the dialog stays open.
    try {
        writeKankyoSettings(session_.store(), settings);
    } catch (const Error& e) {
        prompter_.message(MessageKind::Error, e.message());
        return;
    }
    accept();
}

void TF_kankyo::resetGrids()
{
    if (!prompter_.confirm(QStringLiteral("グリッドの設定を初期化してよろしいですか？")))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QDir folder(session_.settings().GRIDPass);
    // Every file in GRIDPass is removed, hidden and system files included. Subfolders are left
    // alone, and this happens at once, whether OK or Cancel follows.
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        folder.remove(name);
    QApplication::restoreOverrideCursor();
}

void TF_kankyo::resetColors()
{
    // A default-constructed record supplies the default colours. CB_LINK_COLOR is not touched.
    const SettingsRecord defaults;
    for (int i = 0; i < 9; ++i)
        swatches_[i]->setColor(fromWindowsColor(defaults.*kSwatches[i].field));
}

void TF_kankyo::chooseBackupFolder()
{
    const QString chosen = QFileDialog::getExistingDirectory(
        this, QStringLiteral("フォルダの選択"), QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    // Cancelling the folder dialog gives an empty path, which leaves the field unchanged.
    if (!chosen.isEmpty())
        E_BACKUP_PASS->setText(chosen);
}

void TF_kankyo::showHiddenServerControls()
{
    // F1 on any other tab does nothing. Once shown, the controls stay visible for the rest of this
    // dialog's life.
    if (tabs_->currentWidget() != serverPage_)
        return;
    for (QWidget* hidden : {static_cast<QWidget*>(CB_SERVER), static_cast<QWidget*>(CB_PROTOCOL),
                            static_cast<QWidget*>(L_SERVER), static_cast<QWidget*>(L_PROTOCOL)})
        hidden->setVisible(true);
}

}  // namespace molvik
