/*
 * A format editor dialog built on EditDialogFrame over a FormatRecord's dataset. Text and number
 * fields are bound directly. Check boxes, radio buttons and column pickers each write through a
 * hidden bound line edit, so their changes take the frame's usual typing path. showControls pushes
 * the record into those controls with showingControls_ set so that their signals do not write
 * back, and updateStates then enables controls from the cover, level, item and paging choices.
 * validate defers to FormatRecord::refusal, fillGeneratedValues turns empty texts into null, and a
 * file-level counter lets the list keep to one editor.
 */
#include "output/ui/tf_format_sub.h"

#include "common/prompter.h"
#include "output/ui/tf_format_sub_midashi.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <QVBoxLayout>

namespace molvik {
namespace {

// Counts the editors alive now: the constructor raises it last and the destructor lowers it.
// isOpen reads it.
int openEditors = 0;

const QString kOn = QStringLiteral("○");
const QString kCoverFlg = QStringLiteral("DTL_ON_HYOSHI_FLG");
const QString kPagingFlg = QStringLiteral("DTL_NOT_KAIPAGE_FLG");
const QString kFileNameKubun = QStringLiteral("FILE_NAME_KUBUN");
const QString kHideChildPrintFlg = QStringLiteral("HIDE_CHILD_PRINT_FLG");

// Builds field names from an item's name. The item named NO gives NO_FLG, and itemColumn(item, 2)
// gives NO_COL2.
QString itemFlag(const FormatItem& item) { return QLatin1String(item.name) + QStringLiteral("_FLG"); }
QString itemColumn(const FormatItem& item, int layout)
{
    return QLatin1String(item.name) + QStringLiteral("_COL") + QString::number(layout);
}

}  // namespace

TF_format_sub::TF_format_sub(const WindowContext& context, Connection& connection, int formatId, EditMode mode,
                             Source source, QString templatesFolder, QWidget* parent)
    : TF_format_sub(std::make_unique<FormatRecord>(connection), context, connection, formatId, mode, source,
                    std::move(templatesFolder), parent)
{
}

// The record is made before the frame, which edits it, and outlives it.
TF_format_sub::TF_format_sub(std::unique_ptr<FormatRecord> record, const WindowContext& context,
                             Connection& connection, int formatId, EditMode mode, Source source,
                             QString templatesFolder, QWidget* parent)
    : EditDialogFrame(context, record->dataset(), connection, FormatRecord::applyTarget(), parent),
      record_(std::move(record)),
      source_(source),
      templatesFolder_(std::move(templatesFolder))
{
    // buildFields must run before open so that every binding exists when the record is loaded.
    // start(mode) runs before showControls, so a new format's controls show its preset or copied
    // values; the list test sees KOMOKU_COL2 as "C".
    setObjectName(QStringLiteral("TF_format_sub"));
    setWindowTitle(QStringLiteral("書式の登録"));
    pickTemplateFile = [this](const QString& startPath) {
        return QFileDialog::getOpenFileName(this, QString(), startPath,
                                            QStringLiteral("Excel ブック (*.xlsx);;Excel 97-2003 ブック (*.xls)"));
    };
    execDialog = [](QDialog& dialog) { return dialog.exec(); };
    buildFields(connection);
    record_->open(mode == EditMode::New ? 0 : formatId);
    start(mode);
    showControls();
    // The counter is raised only once nothing else can throw. A constructor that throws never runs
    // the destructor, so the count stays balanced.
    ++openEditors;
}

TF_format_sub::~TF_format_sub()
{
    --openEditors;
}

bool TF_format_sub::isOpen()
{
    return openEditors > 0;
}

int TF_format_sub::formatId() const
{
    return record_->dataset().value(QStringLiteral("FORMAT_ID")).toInt();
}

// Gives nullptr for a field that has no check box, and likewise for a picker.
QCheckBox* TF_format_sub::flagBox(const QString& field) const
{
    const auto it = flags_.find(field);
    return it == flags_.end() ? nullptr : it->second;
}

QComboBox* TF_format_sub::columnPicker(const QString& field) const
{
    const auto it = pickers_.find(field);
    return it == pickers_.end() ? nullptr : it->second;
}

QComboBox* TF_format_sub::numberFormatBox(NumberFormatField field) const
{
    return numberFormats_.at(field);
}

QRadioButton* TF_format_sub::levelButton(PrintedLevels levels) const
{
    return levels_.at(levels);
}

// Values the controls show but the frame cannot type into (check boxes,
// radio buttons, pickers) go through a hidden bound field, so that they are
// written as typing would and count as changes.
QWidget* TF_format_sub::hiddenField(const QString& field, FieldKind kind)
{
    auto* edit = new QLineEdit(fieldArea());
    edit->setObjectName(QStringLiteral("HIDDEN_") + field);
    edit->hide();
    bindField(edit, field, kind);
    return edit;
}

// While showControls sets the controls from the record, their signals would write the same values
// back and count as edits. This guard drops those writes.
void TF_format_sub::writeField(const QString& field, const QString& text)
{
    if (showingControls_)
        return;
    setFieldText(field, text);
}

// The box writes "○" when checked and an empty text when not; fillGeneratedValues later turns the
// empty text into null. Every toggle runs updateStates so the controls that depend on the flag
// follow it.
void TF_format_sub::addFlag(QWidget* parent, const QString& field, const QString& caption)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QStringLiteral("CB_") + field);
    flags_[field] = box;
    hiddenField(field);
    connect(box, &QCheckBox::toggled, this, [this, field](bool on) {
        writeField(field, on ? kOn : QString());
        updateStates();
    });
}

void TF_format_sub::buildFields(Connection& connection)
{
    auto* page = new QVBoxLayout(fieldArea());
    page->setContentsMargins(0, 0, 0, 0);

    auto* top = new QGridLayout;
    E_FORMAT_NAME = new QLineEdit(fieldArea());
    E_FORMAT_NAME->setObjectName(QStringLiteral("DBE_FORMAT_NAME"));
    E_FORMAT_NAME->setMaxLength(50);
    E_XLS_PATH = new QLineEdit(fieldArea());
    E_XLS_PATH->setObjectName(QStringLiteral("DBE_XLS_PATH"));
    auto* browse = new QPushButton(QStringLiteral("…"), fieldArea());
    auto* open = new QPushButton(QStringLiteral("編集(&E)"), fieldArea());
    open->setToolTip(QStringLiteral("エクセルのテンプレートファイルを編集します。"));
    connect(browse, &QPushButton::clicked, this, &TF_format_sub::chooseTemplate);
    connect(open, &QPushButton::clicked, this, &TF_format_sub::openTemplate);
    top->addWidget(new QLabel(QStringLiteral("書式名"), fieldArea()), 0, 0);
    top->addWidget(E_FORMAT_NAME, 0, 1, 1, 3);
    top->addWidget(new QLabel(QStringLiteral("テンプレート"), fieldArea()), 1, 0);
    top->addWidget(E_XLS_PATH, 1, 1);
    top->addWidget(browse, 1, 2);
    top->addWidget(open, 1, 3);
    page->addLayout(top);
    bindField(E_FORMAT_NAME, QStringLiteral("FORMAT_NAME"));
    bindField(E_XLS_PATH, QStringLiteral("XLS_PATH"), FieldKind::Text, [this] { chooseTemplate(); });

    auto* options = new QGroupBox(QStringLiteral("印刷の設定"), fieldArea());
    auto* optionRows = new QVBoxLayout(options);
    const std::pair<const char*, const char*> switches[] = {
        {"KOJI_NAME_FLG", "内訳の見出しに工事名を追加する"},
        {"FUNC_FLG", "セルに数式を埋め込む"},
        {"TANKA_FLG", "数量が 1 の単価も印刷する"},
        {"TAX_FLG", "消費税額を印刷する"},
        {"NET_FLG", "実行予算のみの行も印刷する"},
        {"DTL_ON_HYOSHI_FLG", "表紙シートにも内訳を印刷する"},
    };
    // addFlag stores each box in flags_, and the layout takes it from there.
    for (const auto& [field, caption] : switches) {
        addFlag(options, QLatin1String(field), QString::fromUtf8(caption));
        optionRows->addWidget(flags_[QLatin1String(field)]);
    }
    auto* pagingRow = new QHBoxLayout;
    // The paging flag shares a row with 見出し, which updateStates enables only while paging is
    // checked.
    addFlag(options, kPagingFlg, QStringLiteral("内訳を改ページせずに続けて印刷する"));
    B_MIDASHI = new QPushButton(QStringLiteral("見出し(&T)"), options);
    connect(B_MIDASHI, &QPushButton::clicked, this, &TF_format_sub::editHeading);
    pagingRow->addWidget(flags_[kPagingFlg]);
    pagingRow->addWidget(B_MIDASHI);
    optionRows->addLayout(pagingRow);

    // Written by the heading dialog.
    for (const char* field : {"MIDASHI_B_FLG", "MIDASHI_I_FLG", "MIDASHI_U_FLG", "MIDASHI_FONT"})
        hiddenField(QLatin1String(field));

    auto* fileName = new QGroupBox(QStringLiteral("ファイル名"), fieldArea());
    auto* fileNameRow = new QHBoxLayout(fileName);
    RB_KOJI = new QRadioButton(QStringLiteral("工事名"), fileName);
    RB_M_NO = new QRadioButton(QStringLiteral("見積No"), fileName);
    fileNameRow->addWidget(RB_KOJI);
    fileNameRow->addWidget(RB_M_NO);
    hiddenField(kFileNameKubun);
    // Only the button that turns on writes, so a switch writes once. The stored value is the
    // caption text itself.
    connect(RB_KOJI, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            writeField(kFileNameKubun, QStringLiteral("工事名"));
    });
    connect(RB_M_NO, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            writeField(kFileNameKubun, QStringLiteral("見積No"));
    });

    auto* sheetName = new QGroupBox(QStringLiteral("Excelシート名"), fieldArea());
    auto* sheetNameRow = new QHBoxLayout(sheetName);
    for (const auto& [field, caption] : {std::pair{"SHEET_NAME_NO", "No"}, std::pair{"SHEET_NAME_KOMOKU", "項目"},
                                         std::pair{"SHEET_NAME_KIKAKU", "規格・摘要"}}) {
        addFlag(sheetName, QLatin1String(field), QString::fromUtf8(caption));
        sheetNameRow->addWidget(flags_[QLatin1String(field)]);
    }

    auto* levels = new QGroupBox(QStringLiteral("印刷する階層"), fieldArea());
    auto* levelRow = new QHBoxLayout(levels);
    hiddenField(kHideChildPrintFlg);
    // Each level stores a different HIDE_CHILD_PRINT_FLG value: AllButHidden null, All "○",
    // HiddenOnly "●".
    const std::tuple<PrintedLevels, const char*, QString> levelChoices[] = {
        {PrintedLevels::AllButHidden, "隠し階層以外", QString()},
        {PrintedLevels::All, "すべて", kOn},
        {PrintedLevels::HiddenOnly, "隠し階層のみ", QStringLiteral("●")},
    };
    for (const auto& [level, caption, value] : levelChoices) {
        auto* button = new QRadioButton(QString::fromUtf8(caption), levels);
        levels_[level] = button;
        levelRow->addWidget(button);
        connect(button, &QRadioButton::toggled, this, [this, level, value](bool on) {
            if (!on)
                return;
            writeField(kHideChildPrintFlg, value);
            // Only hidden levels: the top level, and so the cover's detail,
            // is never printed.
            if (level == PrintedLevels::HiddenOnly && !showingControls_)
                flags_[kCoverFlg]->setChecked(false);
            updateStates();
        });
    }

    auto* rows = new QGroupBox(QStringLiteral("行"), fieldArea());
    auto* rowGrid = new QGridLayout(rows);
    rowGrid->addWidget(new QLabel(QStringLiteral("見出しの行数"), rows), 0, 1);
    rowGrid->addWidget(new QLabel(QStringLiteral("１ページの行数"), rows), 0, 2);
    rowGrid->addWidget(new QLabel(QStringLiteral("表紙"), rows), 1, 0);
    rowGrid->addWidget(new QLabel(QStringLiteral("内訳"), rows), 2, 0);
    // Indexed as [layout][kind]: layout 0 is the 表紙 row and 1 the 内訳 row; kind 0 is the heading
    // rows and 1 the rows per page.
    const char* rowFields[2][2] = {{"DTL_START_ROW1", "UCHIWAKE_ROW_COUNT1"}, {"DTL_START_ROW2", "UCHIWAKE_ROW_COUNT2"}};
    for (int layout = 0; layout < 2; ++layout) {
        for (int kind = 0; kind < 2; ++kind) {
            const QString field = QLatin1String(rowFields[layout][kind]);
            auto* edit = new QLineEdit(rows);
            edit->setObjectName(QStringLiteral("DBE_") + field);
            rowEdits_[field] = edit;
            rowGrid->addWidget(edit, layout + 1, kind + 1);
            bindField(edit, field, FieldKind::Number);
        }
    }

    auto* items = new QGroupBox(QStringLiteral("印刷する項目と列"), fieldArea());
    auto* itemGrid = new QGridLayout(items);
    itemGrid->addWidget(new QLabel(QStringLiteral("表紙"), items), 0, 1);
    itemGrid->addWidget(new QLabel(QStringLiteral("内訳"), items), 0, 2);
    const std::vector<XlsColumn> columns = xlsColumns(connection);
    int gridRow = 1;
    for (const FormatItem& item : kFormatItems) {
        const QString flag = itemFlag(item);
        addFlag(items, flag, QString::fromUtf8(item.caption));
        itemGrid->addWidget(flags_[flag], gridRow, 0);
        for (int layout = 1; layout <= 2; ++layout) {
            const QString field = itemColumn(item, layout);
            auto* picker = new QComboBox(items);
            picker->setObjectName(QStringLiteral("CB_") + field);
            // The first entry has null data, so a null column shows blank, and choosing it writes
            // an empty text.
            picker->addItem(QString(), QVariant());
            for (const XlsColumn& column : columns)
                picker->addItem(column.letters, column.index);
            pickers_[field] = picker;
            hiddenField(field, FieldKind::Number);
            // The picker's data is the column index, written as text; "K" writes "10".
            connect(picker, &QComboBox::currentIndexChanged, this, [this, field, picker](int index) {
                const QVariant value = picker->itemData(index);
                writeField(field, value.isNull() ? QString() : QString::number(value.toInt()));
            });
            itemGrid->addWidget(picker, gridRow, layout);
        }
        ++gridRow;
    }
    B_COPY_COLUMNS = new QPushButton(QStringLiteral("複写(&C)"), items);
    connect(B_COPY_COLUMNS, &QPushButton::clicked, this, &TF_format_sub::copyColumns);
    itemGrid->addWidget(B_COPY_COLUMNS, gridRow, 1, 1, 2);

    auto* numbers = new QGroupBox(QStringLiteral("数値の書式"), fieldArea());
    auto* numberGrid = new QGridLayout(numbers);
    const std::pair<NumberFormatField, const char*> numberFields[] = {
        {NumberFormatField::SuFormat, "数量（整数）"},
        {NumberFormatField::SuDecimalFormat, "数量（小数）"},
        {NumberFormatField::TankaFormat, "単価（整数）"},
        {NumberFormatField::TankaDecimalFormat, "単価（小数）"},
    };
    int numberRow = 0;
    for (const auto& [field, caption] : numberFields) {
        // Editable, so a format that is not in the list can be typed; the choices are the
        // predefined ones followed by other stored values.
        auto* box = new QComboBox(numbers);
        box->setEditable(true);
        box->setObjectName(QStringLiteral("CB_") + FormatRecord::columnName(field));
        box->addItems(FormatRecord::numberFormatChoices(connection, field));
        numberFormats_[field] = box;
        numberGrid->addWidget(new QLabel(QString::fromUtf8(caption), numbers), numberRow, 0);
        numberGrid->addWidget(box, numberRow++, 1);
        // Bound directly, unlike the pickers, since an editable combo box carries its own text.
        bindField(box, FormatRecord::columnName(field));
    }

    auto* left = new QVBoxLayout;
    left->addWidget(options);
    left->addWidget(fileName);
    left->addWidget(sheetName);
    left->addWidget(levels);
    left->addWidget(rows);
    left->addWidget(numbers);
    left->addStretch(1);
    auto* body = new QHBoxLayout;
    body->addLayout(left);
    body->addWidget(items);
    page->addLayout(body);
}

// A copy is made only when the source names both a dataset and a row; otherwise the record gets
// presetNew's defaults.
void TF_format_sub::initNewRecord()
{
    if (source_.dataset && source_.row >= 0)
        record_->copyFrom(*source_.dataset, source_.row);
    else
        record_->presetNew();
}

// The controls the frame does not fill show the record.
void TF_format_sub::showControls()
{
    showingControls_ = true;
    const ClientDataset& record = record_->dataset();
    for (const auto& [field, box] : flags_)
        box->setChecked(record.value(field).toString() == kOn);
    const QString kubun = record.value(kFileNameKubun).toString();
    (kubun == QStringLiteral("見積No") ? RB_M_NO : RB_KOJI)->setChecked(true);
    levels_[record_->printedLevels()]->setChecked(true);
    for (const auto& [field, picker] : pickers_) {
        const QVariant value = record.value(field);
        // A stored index that no picker entry holds makes findData give -1, which max turns into
        // the blank entry.
        picker->setCurrentIndex(value.isNull() ? 0 : std::max(0, picker->findData(value.toInt())));
    }
    // Toggles during the loop have already called updateStates with half-set controls; this last
    // call settles the states from the full record.
    showingControls_ = false;
    updateStates();
}

// HiddenOnly disables the cover flag. The cover rows and every layout-1 picker need the cover
// flag, and a layout-2 picker needs only its item's flag. With NO on and the cover off, NO_COL1 is
// disabled and NO_COL2 is enabled. Disabling a control leaves its stored value as it is.
void TF_format_sub::updateStates()
{
    const bool hiddenOnly = levels_[PrintedLevels::HiddenOnly]->isChecked();
    QCheckBox* cover = flags_[kCoverFlg];
    cover->setEnabled(!hiddenOnly);
    const bool coverOn = cover->isChecked();
    rowEdits_[QStringLiteral("DTL_START_ROW1")]->setEnabled(coverOn);
    rowEdits_[QStringLiteral("UCHIWAKE_ROW_COUNT1")]->setEnabled(coverOn);
    for (const FormatItem& item : kFormatItems) {
        const bool on = flags_[itemFlag(item)]->isChecked();
        pickers_[itemColumn(item, 1)]->setEnabled(on && coverOn);
        pickers_[itemColumn(item, 2)]->setEnabled(on);
    }
    B_MIDASHI->setEnabled(flags_[kPagingFlg]->isChecked());
}

void TF_format_sub::chooseTemplate()
{
    const QString current = E_XLS_PATH->text().trimmed();
    // The dialog opens at the current path when that file exists, otherwise in the templates
    // folder.
    const QString start = QFileInfo::exists(current) ? current : templatesFolder_;
    const QString chosen = pickTemplateFile(start);
    // A cancelled dialog gives an empty name and leaves the field as it was; a chosen path is
    // stored with native separators.
    if (!chosen.isEmpty())
        setFieldText(QStringLiteral("XLS_PATH"), QDir::toNativeSeparators(chosen));
}

void TF_format_sub::openTemplate()
{
    const QString path = E_XLS_PATH->text().trimmed();
    // Only an existing regular file is handed to the desktop's associated application; anything
    // else gets a warning.
    if (!QFileInfo(path).isFile()) {
        context().prompter.message(MessageKind::Warning, format_text::fileMissing);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void TF_format_sub::copyColumns()
{
    // Every layout-2 picker takes the index of the cover picker in the same row, after a
    // confirmation.
    if (!context().prompter.confirm(format_text::copyColumnsQuestion))
        return;
    for (const FormatItem& item : kFormatItems) {
        QComboBox* cover = pickers_[itemColumn(item, 1)];
        pickers_[itemColumn(item, 2)]->setCurrentIndex(cover->currentIndex());
        // A picker already showing the index writes nothing; the record
        // must still hold the cover's value.
        writeField(itemColumn(item, 2), record_->dataset().value(itemColumn(item, 1)).toString());
    }
}

void TF_format_sub::editHeading()
{
    const ClientDataset& record = record_->dataset();
    // The dialog starts from the four hidden fields, each flag read as on only when it is "○".
    TF_format_sub_midashi dialog({record.value(QStringLiteral("MIDASHI_B_FLG")).toString() == kOn,
                                  record.value(QStringLiteral("MIDASHI_I_FLG")).toString() == kOn,
                                  record.value(QStringLiteral("MIDASHI_U_FLG")).toString() == kOn,
                                  record.value(QStringLiteral("MIDASHI_FONT")).toString()},
                                 this);
    // Any result other than Accepted leaves the four fields unchanged.
    if (execDialog(dialog) != QDialog::Accepted)
        return;
    const TF_format_sub_midashi::Decoration chosen = dialog.decoration();
    for (const auto& [field, on] : {std::pair{"MIDASHI_B_FLG", chosen.bold}, std::pair{"MIDASHI_I_FLG", chosen.italic},
                                    std::pair{"MIDASHI_U_FLG", chosen.underline}})
        setFieldText(QLatin1String(field), on ? kOn : QString());
    setFieldText(QStringLiteral("MIDASHI_FONT"), chosen.font);
}

bool TF_format_sub::validate()
{
    const std::optional<FormatRefusal> refusal = record_->refusal();
    // No refusal lets the save go on. Otherwise the result is what refuse returns when given the
    // message and the field to focus.
    return !refusal || refuse(refusal->message, refusal->field);
}

// Flags are "○" or NULL, never an empty text.
void TF_format_sub::fillGeneratedValues()
{
    ClientDataset& record = record_->dataset();
    // Every text field is handled, not only the flags. An unchecked box's empty text becomes null,
    // which is why the list test finds TANKA_FLG null after saving.
    for (const FieldDef& field : record.fields()) {
        const QVariant value = record.value(field.name);
        if (field.type == FieldType::Text && !value.isNull() && value.toString().isEmpty())
            record.setValue(field.name, QVariant());
    }
}

}  // namespace molvik
