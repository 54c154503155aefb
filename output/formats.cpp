/*
 * Reads and changes the output formats stored in T_FORMAT: FormatList holds every format in sort
 * order for the list window, FormatRecord holds the one format the editor works on, and free
 * functions read the worksheet column table and mark the selected format. Each list change
 * (select, reorder, delete, relocate) is written to the database at once. On success the list is
 * read again or re-sorted locally, and the same format is made current again by its FORMAT_ID,
 * since row indexes shift. FormatRecord fills a new record with defaults or a copy, checks its
 * save rules in a fixed order, and builds the number-format drop-downs from fixed strings plus
 * values already stored.
 */
#include "output/formats.h"

#include "common/error.h"
#include "db/firebird.h"
#include "db/list_writes.h"

#include <QDir>
#include <QFileInfo>

namespace molvik {
namespace {

const QString kFormatId = QStringLiteral("FORMAT_ID");
const QString kSortId = QStringLiteral("SORT_ID");
const QString kFormatName = QStringLiteral("FORMAT_NAME");
const QString kXlsPath = QStringLiteral("XLS_PATH");
const QString kSelectFlg = QStringLiteral("SELECT_FLG");
const QString kCoverFlg = QStringLiteral("DTL_ON_HYOSHI_FLG");
const QString kHideChildPrintFlg = QStringLiteral("HIDE_CHILD_PRINT_FLG");
// Flag columns hold "○" when set; HIDE_CHILD_PRINT_FLG can also hold "●", which printedLevels
// reads as HiddenOnly.
const QString kOn = QStringLiteral("○");
const QString kHiddenOnly = QStringLiteral("●");

// A NULL column counts as 0, the same value currentFormatId reports when there is no row.
int intValue(const QVariant& value) { return value.isNull() ? 0 : value.toInt(); }

// An empty path is never a template, and a directory does not count as one.
bool fileExists(const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

// The predefined strings of each number-format drop-down, in list order.
QStringList predefinedNumberFormats(NumberFormatField field)
{
    // Builds a positive section and a red negative section, each followed by `count` quoted
    // spaces: blanks("#,###", 1) gives #,###" ";[赤]-#,###" ".
    const auto blanks = [](const QString& base, int count) {
        const QString quoted = QLatin1Char('"') + QString(count, QLatin1Char(' ')) + QLatin1Char('"');
        return base + quoted + QStringLiteral(";[赤]-") + base + quoted;
    };
    // Expects a string with a semicolon, as every entry of `plain` has, and adds one quoted space
    // to each of its two sections: #,##0.00;[赤]-#,##0.00 becomes #,##0.00" ";[赤]-#,##0.00" ".
    const auto withBlank = [](const QString& plain) {
        const QStringList sections = plain.split(QLatin1Char(';'));
        return sections[0] + QStringLiteral("\" \";") + sections[1] + QStringLiteral("\" \"");
    };
    const QString integer = QStringLiteral("#,###");
    switch (field) {
    case NumberFormatField::TankaFormat:
        return {QStringLiteral("#,###;[赤]-#,###"), blanks(integer, 1), blanks(integer, 3), blanks(integer, 4)};
    case NumberFormatField::SuFormat:
        return {QStringLiteral("#,###;[赤]-#,###"), blanks(integer, 1), blanks(integer, 5), blanks(integer, 6)};
    case NumberFormatField::TankaDecimalFormat:
    case NumberFormatField::SuDecimalFormat: {
        // Quantities get four decimal places and unit prices two.
        const int count = field == NumberFormatField::SuDecimalFormat ? 4 : 2;
        QStringList plain;
        for (const QChar digit : {QLatin1Char('#'), QLatin1Char('?'), QLatin1Char('0')}) {
            const QString number = QStringLiteral("#,##0.") + QString(count, digit);
            plain << number + QStringLiteral(";[赤]-") + number;
        }
        QStringList all = plain;
        for (const QString& p : plain)
            all << withBlank(p);
        return all;
    }
    }
    // Reached only for a value outside the enum; the drop-down then has no predefined entries.
    return {};
}

}  // namespace

// The order of this table matches the landscape defaults in presetNew, index by index.
const std::array<FormatItem, 13> kFormatItems{{
    {"NO", "No"},
    {"KOMOKU", "項目"},
    {"SHIYO", "規格・摘要"},
    {"M_SU", "見積数量"},
    {"NET_SU1", "実行数量"},
    {"TANI", "単位"},
    {"M_TANKA", "見積単価"},
    {"NET_TANKA1", "実行単価"},
    {"M_KEI", "見積金額"},
    {"NET_KEI1", "実行金額"},
    {"RIEKI_RITSU1", "利益率"},
    {"RIEKI1", "粗利益"},
    {"TEKIYO", "備考"},
}};

QString format_text::deleteQuestion(const QString& formatName)
{
    return formatName + QStringLiteral(" を削除してよろしいですか？");
}

QString format_text::relocatedMessage(int count)
{
    return QString::number(count) + QStringLiteral(" 件更新しました。");
}

// Column letters are trimmed, and the list keeps COL_I order.
std::vector<XlsColumn> xlsColumns(Connection& connection)
{
    Transaction transaction(connection);
    Statement rows(transaction, QStringLiteral("SELECT COL_I, COL_A FROM T_XLS_COL ORDER BY COL_I"));
    rows.open();
    std::vector<XlsColumn> columns;
    while (rows.fetch())
        columns.push_back({rows.value(0).toInt(), rows.value(1).toString().trimmed()});
    return columns;
}

// Clears SELECT_FLG on every row before setting it on one, all in one transaction, so at most one
// format ends up marked. An unknown formatId still commits and leaves no format selected.
bool FORMAT_SELECT(Connection& connection, int formatId)
{
    try {
        Transaction transaction(connection);
        Statement(transaction, QStringLiteral("UPDATE T_FORMAT SET SELECT_FLG = NULL")).execute();
        Statement(transaction, QStringLiteral("UPDATE T_FORMAT SET SELECT_FLG = ? WHERE FORMAT_ID = ?"))
            .execute({kOn, formatId});
        transaction.commit();
        return true;
    } catch (const Error&) {
        return false;  // the transaction rolls back as it goes
    }
}

// ------------------------------------------------------------ FormatList

FormatList::FormatList(Connection& connection) : connection_(connection) {}

// Rows are matched by FORMAT_ID alone, unlike FormatRecord, which also compares the values that
// were read.
ApplyTarget FormatList::applyTarget() { return {QStringLiteral("T_FORMAT"), {kFormatId}, ApplyMode::KeyOnly}; }

void FormatList::load()
{
    Transaction transaction(connection_);
    dataset_.open(transaction, QStringLiteral("SELECT * FROM T_FORMAT ORDER BY SORT_ID, FORMAT_ID"));
    transaction.commit();
    // With no row marked "○", the first row becomes current; an empty list has no current row.
    if (!dataset_.locate(kSelectFlg, kOn) && dataset_.rowCount() > 0)
        dataset_.setCurrentRow(0);
}

bool FormatList::moveToFormat(int formatId)
{
    return dataset_.isActive() && dataset_.locate(kFormatId, formatId);
}

int FormatList::currentFormatId() const
{
    return dataset_.isActive() && dataset_.currentRow() >= 0 ? intValue(dataset_.value(kFormatId)) : 0;
}

QString FormatList::currentName() const
{
    return dataset_.isActive() && dataset_.currentRow() >= 0 ? dataset_.value(kFormatName).toString() : QString();
}

QString FormatList::currentTemplatePath() const
{
    return dataset_.isActive() && dataset_.currentRow() >= 0 ? dataset_.value(kXlsPath).toString().trimmed()
                                                             : QString();
}

// Id 0 (no row) counts as a missing template, and nothing is written to the database in that case.
FormatList::ChooseOutcome FormatList::chooseCurrent()
{
    const int id = currentFormatId();
    if (id == 0 || !fileExists(currentTemplatePath()))
        return ChooseOutcome::TemplateMissing;
    if (!FORMAT_SELECT(connection_, id))
        return ChooseOutcome::Failed;
    load();
    moveToFormat(id);
    return ChooseOutcome::Chosen;
}

FormatList::MoveOutcome FormatList::move(Direction direction)
{
    if (!dataset_.isActive())
        return MoveOutcome::Refused;
    const int row = dataset_.currentRow();
    const int neighbour = direction == Direction::Up ? row - 1 : row + 1;
    // A row of -1 means there is no current row; the neighbour has to lie inside the list.
    if (row < 0 || neighbour < 0 || neighbour >= dataset_.rowCount())
        return MoveOutcome::Refused;

    const int idField = dataset_.field(kFormatId);
    const int sortField = dataset_.field(kSortId);
    const int moved = intValue(dataset_.valueAt(row, idField));
    const int other = intValue(dataset_.valueAt(neighbour, idField));
    const QVariant movedSort = dataset_.valueAt(row, sortField);
    QVariant otherSort = dataset_.valueAt(neighbour, sortField);
    // Rows that share a sort value are told apart by FORMAT_ID only; a
    // plain exchange would change nothing, so the moved row steps past.
    if (intValue(movedSort) == intValue(otherSort))
        otherSort = intValue(otherSort) + (direction == Direction::Up ? -1 : 1);
    // Example: moving up a row with SORT_ID 5 past one with 3 writes 3 to the moved row and 5 to
    // the other. With both at 4, the moved row gets 3 and the other keeps 4.
    if (!writeSortSteps(dataset_, connection_, applyTarget(), kFormatId, sortField,
                        {{moved, otherSort}, {other, movedSort}})) {
        moveToFormat(moved);
        return MoveOutcome::Failed;
    }
    // Sorts locally by the same keys as the query instead of reading again, then finds the moved
    // format by id, since its row index has changed.
    dataset_.sort({{sortField}, {idField}});
    moveToFormat(moved);
    return MoveOutcome::Moved;
}

bool FormatList::deleteCurrent()
{
    return deleteCurrentRow(dataset_, connection_, applyTarget());
}

FormatList::Relocation FormatList::relocateTemplates(const QString& folder)
{
    Relocation result;
    if (!dataset_.isActive())
        return result;
    const int current = currentFormatId();
    const int idField = dataset_.field(kFormatId);
    const int pathField = dataset_.field(kXlsPath);
    // The ids are gathered first because moveToFormat changes the current row while the loop
    // edits.
    std::vector<int> ids;
    for (int row = 0; row < dataset_.rowCount(); ++row)
        ids.push_back(intValue(dataset_.valueAt(row, idField)));
    for (int id : ids) {
        if (!moveToFormat(id))
            continue;
        // Only the file name of the stored path is kept. A format with no path, or whose file is
        // not in `folder`, is skipped and left as it is.
        const QString fileName = QFileInfo(dataset_.value(pathField).toString().trimmed()).fileName();
        const QString candidate = QDir(folder).filePath(fileName);
        if (fileName.isEmpty() || !fileExists(candidate))
            continue;
        dataset_.edit();
        dataset_.setValue(pathField, QDir::toNativeSeparators(candidate));
        dataset_.post();
        // Each row is saved on its own. When a save is refused, that row's pending change is
        // cancelled and the loop stops; rows saved before it stay saved and are counted in
        // `updated`.
        if (!dataset_.applyUpdates(connection_, applyTarget()).ok()) {
            dataset_.cancelUpdates();
            result.failed = true;
            break;
        }
        dataset_.mergeChangeLog();
        ++result.updated;
    }
    moveToFormat(current);
    return result;
}

// ------------------------------------------------------------ FormatRecord

FormatRecord::FormatRecord(Connection& connection) : connection_(connection)
{
    // Each appended row draws its id from STR_GET_FORMAT_ID in a transaction of its own that is
    // committed at once, and uses the same value as its SORT_ID.
    dataset_.newRecord = [this](ClientDataset& record) {
        Transaction transaction(connection_);
        Statement procedure(transaction, QStringLiteral("EXECUTE PROCEDURE STR_GET_FORMAT_ID"));
        procedure.execute();
        const QVariant id = procedure.value(QStringLiteral("NEW_ID"));
        transaction.commit();
        record.setValue(kFormatId, id);
        record.setValue(kSortId, id);
    };
}

ApplyTarget FormatRecord::applyTarget()
{
    return {QStringLiteral("T_FORMAT"), {kFormatId}, ApplyMode::KeyAndOriginal};
}

void FormatRecord::open(int formatId)
{
    Transaction transaction(connection_);
    dataset_.open(transaction, QStringLiteral("SELECT * FROM T_FORMAT WHERE FORMAT_ID = ?"), {formatId});
    transaction.commit();
}

void FormatRecord::presetNew()
{
    // Twelve flags are set; NET_SU1, NET_TANKA1, NET_KEI1, RIEKI_RITSU1 and RIEKI1 get no flag
    // here.
    for (const char* flag : {"KOJI_NAME_FLG", "FUNC_FLG", "SHEET_NAME_NO", "TAX_FLG", "NO_FLG", "KOMOKU_FLG",
                             "SHIYO_FLG", "M_SU_FLG", "TANI_FLG", "M_TANKA_FLG", "M_KEI_FLG", "TEKIYO_FLG"})
        dataset_.setValue(QLatin1String(flag), kOn);
    dataset_.setValue(QStringLiteral("FILE_NAME_KUBUN"), QStringLiteral("見積No"));
    // The landscape column set on both layouts.
    static constexpr int landscape[13] = {1, 2, 3, 4, 9, 5, 6, 10, 7, 11, 12, 13, 8};
    // landscape[i] is the column of kFormatItems[i]: NO goes to 1, NET_SU1 to 9, TEKIYO to 8.
    for (std::size_t i = 0; i < kFormatItems.size(); ++i) {
        const QString item = QLatin1String(kFormatItems[i].name);
        dataset_.setValue(item + QStringLiteral("_COL1"), landscape[i]);
        dataset_.setValue(item + QStringLiteral("_COL2"), landscape[i]);
    }
    // DTL_START_ROW1 is left unset. refusal asks for it only when DTL_ON_HYOSHI_FLG is "○", and
    // that flag is not preset.
    dataset_.setValue(QStringLiteral("UCHIWAKE_ROW_COUNT1"), 20);
    dataset_.setValue(QStringLiteral("DTL_START_ROW2"), 1);
    dataset_.setValue(QStringLiteral("UCHIWAKE_ROW_COUNT2"), 30);
}

void FormatRecord::copyFrom(const ClientDataset& source, int row)
{
    // Computed fields and the two keys are skipped, so the FORMAT_ID and SORT_ID given by
    // newRecord are kept. Fields the target lacks are ignored.
    for (const FieldDef& field : source.fields()) {
        if (field.computed || field.name == kFormatId || field.name == kSortId)
            continue;
        const int target = dataset_.fieldIndex(field.name);
        if (target >= 0)
            dataset_.setValue(target, source.valueAt(row, source.field(field.name)));
    }
    dataset_.setValue(kFormatName,
                      QStringLiteral("（コピー） ") + source.valueAt(row, source.field(kFormatName)).toString());
}

void FormatRecord::copyCoverColumnsToSheet()
{
    for (const FormatItem& item : kFormatItems) {
        const QString name = QLatin1String(item.name);
        dataset_.setValue(name + QStringLiteral("_COL2"), dataset_.value(name + QStringLiteral("_COL1")));
    }
}

PrintedLevels FormatRecord::printedLevels() const
{
    const QString value = dataset_.value(kHideChildPrintFlg).toString();
    // Any other value, NULL included, means AllButHidden.
    return value == kOn ? PrintedLevels::All : value == kHiddenOnly ? PrintedLevels::HiddenOnly
                                                                     : PrintedLevels::AllButHidden;
}

std::optional<FormatRefusal> FormatRecord::refusal() const
{
    // The checks run in this order: name, template file, cover rows (only with DTL_ON_HYOSHI_FLG
    // "○"), then sheet rows. A NULL row count is refused like 0, because intValue maps NULL to 0.
    const auto number = [this](const char* field) { return intValue(dataset_.value(QLatin1String(field))); };
    if (dataset_.value(kFormatName).toString().trimmed().isEmpty())
        return FormatRefusal{QStringLiteral("書式名を入力して下さい。"), kFormatName};
    if (!fileExists(dataset_.value(kXlsPath).toString().trimmed()))
        return FormatRefusal{QStringLiteral("テンプレートファイルが見つかりません。"), kXlsPath};
    const QString headingRows = QStringLiteral("見出し行数を入力してください。");
    const QString pageRows = QStringLiteral("1ページの行数を入力してください。");
    if (dataset_.value(kCoverFlg).toString() == kOn) {
        if (number("DTL_START_ROW1") <= 0)
            return FormatRefusal{headingRows, QStringLiteral("DTL_START_ROW1")};
        if (number("UCHIWAKE_ROW_COUNT1") <= 0)
            return FormatRefusal{pageRows, QStringLiteral("UCHIWAKE_ROW_COUNT1")};
    }
    if (number("DTL_START_ROW2") <= 0)
        return FormatRefusal{headingRows, QStringLiteral("DTL_START_ROW2")};
    if (number("UCHIWAKE_ROW_COUNT2") <= 0)
        return FormatRefusal{pageRows, QStringLiteral("UCHIWAKE_ROW_COUNT2")};
    return std::nullopt;
}

QString FormatRecord::columnName(NumberFormatField field)
{
    switch (field) {
    case NumberFormatField::SuFormat: return QStringLiteral("SU_FORMAT");
    case NumberFormatField::SuDecimalFormat: return QStringLiteral("SU_DECIMAL_FORMAT");
    case NumberFormatField::TankaFormat: return QStringLiteral("TANKA_FORMAT");
    case NumberFormatField::TankaDecimalFormat: return QStringLiteral("TANKA_DECIMAL_FORMAT");
    }
    return {};
}

QStringList FormatRecord::numberFormatChoices(Connection& connection, NumberFormatField field)
{
    // The fixed strings come first in their set order, followed by the stored values in query
    // order, each added once.
    QStringList choices = predefinedNumberFormats(field);
    const QString column = columnName(field);
    Transaction transaction(connection);
    // The column name is put into the SQL text rather than bound, so it has to come from
    // columnName.
    Statement stored(transaction, QStringLiteral("SELECT DISTINCT %1 FROM T_FORMAT WHERE %1 IS NOT NULL AND %1 <> ''")
                                      .arg(column));
    stored.open();
    while (stored.fetch()) {
        const QString value = stored.value(0).toString();
        if (!value.isEmpty() && !choices.contains(value))
            choices << value;
    }
    return choices;
}

}  // namespace molvik
