/*
 * Lets the user pick a CSV or text file, pair each of its columns with a target column, and import
 * its rows for the kind given at construction. readFile() reads the file into table_ and fills the
 * in-memory dataset CDS_IMPORT_COLUMN with one row per file column. mapCurrent() and
 * unmapCurrent() set or clear the target fields of the current row, and mapping() turns those rows
 * into an ImportMapping indexed by file column. runImport() checks the mapping, runs the import
 * under a progress window and accepts only when rows went in. File name, folder, first-line
 * choice, window size and grid layout are kept in the settings store between uses.
 */
#include "masters/ui/tf_import.h"

#include "common/error.h"
#include "common/prompter.h"
#include "db/firebird.h"
#include "kit/ui/data_grid.h"
#include "kit/ui/tf_progress.h"
#include "kit/ui/windows_color.h"
#include "masters/ui/tf_column_list.h"
#include "settings/settings_record.h"
#include "settings/settings_store.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace molvik {
namespace {

// Key of this dialog's values in the settings store.
const QString kForm = QStringLiteral("F_import");

// A dataset field whose column name equals its field name, text unless a type is given.
FieldDef field(const char* name, FieldType type = FieldType::Text)
{
    FieldDef def;
    def.name = QString::fromLatin1(name);
    def.column = def.name;
    def.type = type;
    return def;
}

}  // namespace

TF_import::TF_import(const WindowContext& context, Connection& connection, ImportKind kind, const QString& categoryId,
                     QWidget* parent)
    : QDialog(parent),
      context_(context),
      connection_(connection),
      kind_(kind),
      categoryId_(categoryId),
      layout_(context.settings, kForm)
{
    setObjectName(kForm);
    setWindowTitle(QStringLiteral("インポート"));
    setMinimumSize(407, 400);

    E_FILE = new QLineEdit(this);
    E_FILE->setObjectName(QStringLiteral("E_FILE"));
    E_FILE->setToolTip(QStringLiteral("読み込むテキストファイルを選択します。"));
    E_FILE->installEventFilter(this);
    auto* browseButton = new QToolButton(this);
    browseButton->setText(QStringLiteral("..."));
    browseButton->setFocusPolicy(Qt::NoFocus);
    connect(browseButton, &QToolButton::clicked, this, &TF_import::browse);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(E_FILE, 1);
    fileRow->addWidget(browseButton);

    auto* firstLine = new QGroupBox(QStringLiteral(" テキストファイルの先頭行 "), this);
    RB_TITLE = new QRadioButton(QStringLiteral("タイトル(&T)"), firstLine);
    RB_TITLE->setToolTip(QStringLiteral("テキストファイルの先頭行がタイトルの場合選択します。"));
    RB_DATA = new QRadioButton(QStringLiteral("データ(&V)"), firstLine);
    RB_DATA->setToolTip(QStringLiteral("テキストファイルの先頭行がデータの場合選択します。"));
    auto* choice = new QHBoxLayout(firstLine);
    choice->addWidget(RB_TITLE);
    choice->addWidget(RB_DATA);
    choice->addStretch();
    // Anything but a stored "DATA", including nothing stored, selects タイトル.
    if (context.store.windowValue(kForm, QStringLiteral("TITLE")).toString() == QLatin1String("DATA"))
        RB_DATA->setChecked(true);
    else
        RB_TITLE->setChecked(true);
    // Only RB_TITLE is connected: switching between the two exclusive buttons toggles it exactly
    // once, so each change rereads the file once.
    connect(RB_TITLE, &QRadioButton::toggled, this, [this] { readFile(); });

    L_COUNT = new QLabel(this);
    L_COUNT->setObjectName(QStringLiteral("L_COUNT"));
    auto* countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel(QStringLiteral("データ数："), this));
    countRow->addWidget(L_COUNT, 1);

    // TMP_ID is the file column's position, CSV_STR its heading, and the four COL_ fields the
    // chosen target, empty while the column is unmapped.
    CDS_IMPORT_COLUMN.createDataset({field("TMP_ID", FieldType::Integer), field("CSV_STR"),
                                     field("COL_ID", FieldType::Integer), field("COL_NAME"), field("COL_CAPTION"),
                                     field("COL_KUBUN")});
    grid_ = new DataGrid(context.settings, RowColouring::Plain, this);
    grid_->setToolTip(QStringLiteral("DELキーで関連付けを解除します。右クリックでメニューを表示します。"));
    GridColumn file;
    file.field = QStringLiteral("CSV_STR");
    file.title = QStringLiteral("テキストファイルの項目");
    file.width = 180;
    GridColumn target;
    target.field = QStringLiteral("COL_CAPTION");
    target.title = QStringLiteral("Tarvekの項目");
    target.width = 180;
    grid_->showDataset(CDS_IMPORT_COLUMN, layout_.columns({file, target}));
    // Rows with an empty COL_CAPTION get the grid colour from the settings; mapped rows get an
    // invalid QColor. The column is looked up by field because the saved layout can move it.
    grid_->rowDelegate().rowColor = [this, unmapped = fromWindowsColor(context.settings.GridColor)](
                                        const QModelIndex& index) {
        for (int column = 0; column < index.model()->columnCount(); ++column) {
            if (grid_->fieldOf(column) == QLatin1String("COL_CAPTION"))
                return index.siblingAtColumn(column).data().toString().isEmpty() ? unmapped : QColor();
        }
        return QColor();
    };
    grid_->installEventFilter(this);
    auto* mapAction = new QAction(QStringLiteral("関連付け(&R)"), grid_);
    auto* unmapAction = new QAction(QStringLiteral("解除(&C)"), grid_);
    grid_->setContextMenuPolicy(Qt::ActionsContextMenu);
    grid_->addActions({mapAction, unmapAction});
    connect(mapAction, &QAction::triggered, this, &TF_import::mapCurrent);
    connect(unmapAction, &QAction::triggered, this, &TF_import::unmapCurrent);
    // Activating a row opens the column list just as 関連付け does.
    connect(grid_, &DataGrid::rowActivated, this, &TF_import::mapCurrent);

    B_OK = new QPushButton(QStringLiteral("OK"), this);
    // With auto-default off, Enter reaches keyPressEvent() and moves the focus instead of pressing
    // OK.
    B_OK->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    cancel->setAutoDefault(false);
    cancel->setShortcut(Qt::Key_F12);
    connect(B_OK, &QPushButton::clicked, this, &TF_import::runImport);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(B_OK);
    buttons->addWidget(cancel);

    auto* column = new QVBoxLayout(this);
    column->addWidget(new QLabel(QStringLiteral("テキストファイル(&F)："), this));
    column->addLayout(fileRow);
    column->addWidget(firstLine);
    column->addLayout(countRow);
    column->addWidget(new QLabel(QStringLiteral("項目の関連付け(&I)："), this));
    column->addWidget(grid_, 1);
    column->addLayout(buttons);

    // The size is restored only when both values were stored; the default of zero means none.
    const int width = context.store.windowInt(kForm, QStringLiteral("Width"), 0);
    const int height = context.store.windowInt(kForm, QStringLiteral("Height"), 0);
    if (width > 0 && height > 0)
        resize(width, height);
}

TF_import::~TF_import()
{
    try {
        // Written on destruction; a failing store is ignored.
        context_.store.writeWindowValue(kForm, QStringLiteral("Top"), y());
        context_.store.writeWindowValue(kForm, QStringLiteral("Left"), x());
        context_.store.writeWindowValue(kForm, QStringLiteral("Width"), width());
        context_.store.writeWindowValue(kForm, QStringLiteral("Height"), height());
    } catch (const Error&) {
        // The placement is a convenience.
    }
}

void TF_import::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Reset on each showing, so the result reflects only this run.
    imported_ = false;
    // Without a saved layout the target column takes the remaining width.
    if (!layout_.restored())
        grid_->fitColumn(QStringLiteral("COL_CAPTION"), 1);
    E_FILE->setFocus();
}

void TF_import::done(int result)
{
    // Saved on every close, whether accepted, rejected or cancelled with F12.
    layout_.save(*grid_);
    QDialog::done(result);
}

void TF_import::browse()
{
    // The file dialog opens on the last file inside the remembered folder, or on the documents
    // folder when none is stored.
    const QString last = context_.store.windowValue(kForm, QStringLiteral("FileName")).toString();
    QString folder = context_.store.windowValue(kForm, QStringLiteral("InitialDir")).toString();
    if (folder.isEmpty())
        folder = SettingsStore::documentsFolder();
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("インポート"), last.isEmpty() ? folder : QDir(folder).filePath(last),
        QStringLiteral("テキストファイル (*.csv *.txt);;すべてのファイル (*)"));
    if (!path.isEmpty())
        chooseFile(path);
}

void TF_import::chooseFile(const QString& path)
{
    E_FILE->setText(path);
    readFile();
}

void TF_import::readFile()
{
    L_COUNT->clear();
    const QString path = E_FILE->text();
    // An empty path or one that is not a file clears the count and leaves the mapping rows as they
    // are.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    const std::vector<FieldDef> fields = CDS_IMPORT_COLUMN.fields();
    CDS_IMPORT_COLUMN.disableControls();
    // Recreating with the same fields empties the dataset; controls stay disabled while it is
    // rebuilt and are enabled again on both paths.
    CDS_IMPORT_COLUMN.createDataset(fields);
    // False until the read finishes, so a failed read leaves OK refusing.
    fileRead_ = false;
    try {
        // RB_TITLE tells the reader that the first line holds headings. Each file column becomes
        // one row, numbered from zero: three columns give TMP_ID 0, 1 and 2.
        table_ = readImportTable(path, RB_TITLE->isChecked());
        for (int column = 0; column < table_.columnCount(); ++column) {
            CDS_IMPORT_COLUMN.append();
            CDS_IMPORT_COLUMN.setValue(QStringLiteral("TMP_ID"), column);
            CDS_IMPORT_COLUMN.setValue(QStringLiteral("CSV_STR"), table_.heads[column]);
            CDS_IMPORT_COLUMN.post();
        }
        CDS_IMPORT_COLUMN.setCurrentRow(CDS_IMPORT_COLUMN.rowCount() > 0 ? 0 : -1);
        fileRead_ = true;
    } catch (const Error& error) {
        // Emptied again, dropping rows appended before the error.
        CDS_IMPORT_COLUMN.createDataset(fields);
        CDS_IMPORT_COLUMN.enableControls();
        context_.prompter.message(MessageKind::Error, error.message());
        return;
    }
    CDS_IMPORT_COLUMN.mergeChangeLog();
    CDS_IMPORT_COLUMN.enableControls();
    // The count is of data rows, grouped the Japanese way: 1234 shows as 1,234.
    L_COUNT->setText(QLocale(QLocale::Japanese, QLocale::Japan).toString(qlonglong(table_.rows.size())));
}

void TF_import::mapCurrent()
{
    if (CDS_IMPORT_COLUMN.currentRow() < 0)
        return;
    TF_column_list list(context_, connection_, kind_, this);
    // The target is set only when the column list is accepted with a choice.
    if (list.exec() == QDialog::Accepted && list.chosen())
        mapCurrentTo(list.chosenColumn());
}

void TF_import::mapCurrentTo(const ImportColumn& column)
{
    if (CDS_IMPORT_COLUMN.currentRow() < 0)
        return;
    // Overwrites any earlier target of the row; nothing here stops one target going to two file
    // columns, which mappingProblem() judges over the whole map.
    CDS_IMPORT_COLUMN.edit();
    CDS_IMPORT_COLUMN.setValue(QStringLiteral("COL_ID"), column.COL_ID);
    CDS_IMPORT_COLUMN.setValue(QStringLiteral("COL_NAME"), column.COL_NAME);
    CDS_IMPORT_COLUMN.setValue(QStringLiteral("COL_CAPTION"), column.COL_CAPTION);
    CDS_IMPORT_COLUMN.setValue(QStringLiteral("COL_KUBUN"), column.COL_KUBUN);
    CDS_IMPORT_COLUMN.post();
    CDS_IMPORT_COLUMN.mergeChangeLog();
}

void TF_import::unmapCurrent()
{
    if (CDS_IMPORT_COLUMN.currentRow() < 0)
        return;
    CDS_IMPORT_COLUMN.edit();
    for (const char* name : {"COL_ID", "COL_NAME", "COL_CAPTION", "COL_KUBUN"})
        CDS_IMPORT_COLUMN.setValue(QString::fromLatin1(name), QVariant());
    CDS_IMPORT_COLUMN.post();
    CDS_IMPORT_COLUMN.mergeChangeLog();
}

ImportMapping TF_import::mapping() const
{
    // One slot per file column; unmapped columns keep a default-constructed slot.
    ImportMapping result(size_t(table_.columnCount()));
    const int position = CDS_IMPORT_COLUMN.field(QStringLiteral("TMP_ID"));
    const int name = CDS_IMPORT_COLUMN.field(QStringLiteral("COL_NAME"));
    for (int row = 0; row < CDS_IMPORT_COLUMN.rowCount(); ++row) {
        const QString target = CDS_IMPORT_COLUMN.valueAt(row, name).toString();
        const int column = CDS_IMPORT_COLUMN.valueAt(row, position).toInt();
        // Rows without a target name, or whose TMP_ID lies outside the file's columns, are
        // skipped.
        if (target.isEmpty() || column < 0 || column >= int(result.size()))
            continue;
        result[size_t(column)] = ImportColumn{CDS_IMPORT_COLUMN.valueAt(row, CDS_IMPORT_COLUMN.field(QStringLiteral("COL_ID"))).toInt(),
                                              target,
                                              CDS_IMPORT_COLUMN.valueAt(row, CDS_IMPORT_COLUMN.field(QStringLiteral("COL_CAPTION"))).toString(),
                                              CDS_IMPORT_COLUMN.valueAt(row, CDS_IMPORT_COLUMN.field(QStringLiteral("COL_KUBUN"))).toString()};
    }
    return result;
}

void TF_import::runImport()
{
    if (!fileRead_) {
        context_.prompter.message(MessageKind::Warning, QStringLiteral("読み込むテキストファイルを選択してください。"));
        E_FILE->setFocus();
        return;
    }
    // A file without columns gives nothing to import and no message.
    if (CDS_IMPORT_COLUMN.rowCount() == 0)
        return;
    const ImportMapping map = mapping();
    const QString problem = mappingProblem(kind_, map);
    if (!problem.isEmpty()) {
        context_.prompter.message(MessageKind::Warning, problem);
        grid_->setFocus();
        return;
    }

    // The dialog is disabled while importing so OK cannot start a second run; the progress window
    // sits on the parent's window when there is one.
    setEnabled(false);
    TF_progress progress(parentWidget() ? parentWidget()->window() : this);
    progress.setWindowTitle(QStringLiteral("インポート中"));
    progress.setMaximum(int(table_.rows.size()));
    progress.show();
    // Lets a caller reach the progress window once it is shown.
    if (progressShown)
        progressShown(progress);
    ImportResult result;
    try {
        // Each callback passes on the answer of progress.advance() to the import.
        result = molvik::runImport(connection_, kind_, table_, map, categoryId_,
                                   [&progress](int) { return progress.advance(); });
    } catch (const Error& error) {
        // An Error sets only the message; the status stays as ImportResult starts.
        result.message = error.message();
    }
    progress.close();
    setEnabled(true);
    // Only Imported saves the settings and closes the dialog; after Cancelled or Failed the dialog
    // stays open with its mapping.
    switch (result.status) {
    case ImportResult::Status::Imported:
        imported_ = true;
        importedRows_ = result.rows;
        saveSettings();
        accept();
        return;
    case ImportResult::Status::Cancelled:
        return;
    case ImportResult::Status::Failed:
        context_.prompter.message(MessageKind::Error, result.message);
        return;
    }
}

void TF_import::saveSettings()
{
    const QFileInfo file(E_FILE->text());
    try {
        // Name and folder are stored apart, as browse() reads them back.
        context_.store.writeWindowValue(kForm, QStringLiteral("FileName"), file.fileName());
        context_.store.writeWindowValue(kForm, QStringLiteral("InitialDir"), file.absolutePath());
        context_.store.writeWindowValue(kForm, QStringLiteral("TITLE"),
                                        RB_TITLE->isChecked() ? QStringLiteral("TITLE") : QStringLiteral("DATA"));
    } catch (const Error&) {
        // Remembering the file is a convenience; the rows are in.
    }
}

void TF_import::keyPressEvent(QKeyEvent* event)
{
    // Keys the focused control leaves unhandled: Enter and Down move to the next control, Up to
    // the previous one.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Down) {
        focusNextChild();
        return;
    }
    if (event->key() == Qt::Key_Up) {
        focusPreviousChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TF_import::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // F4 on the file line browses, and Delete with no modifier on the grid clears the current
        // row's mapping; neither key goes further.
        if (watched == E_FILE && key->key() == Qt::Key_F4) {
            browse();
            return true;
        }
        if (watched == grid_ && key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            unmapCurrent();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace molvik
