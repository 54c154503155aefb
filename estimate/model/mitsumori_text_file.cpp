/*
 * Writes the open estimate to a text file and reads one back in its place. An export writes a
 * cover mark line, a row of header names and a row of header values. It then writes a lines mark,
 * the line column names and one row per line, and commits through QSaveFile. An import rejects
 * UTF-8 and UTF-16 files, and FileReader parses and checks the whole file into FileContent. New
 * ids are taken next, and only then are the header and lines replaced, with calculation, undo
 * points, view updates and hooks paused. Savepoints on both tables let any Error put the estimate
 * back as it was before the error is thrown again.
 */
#include "estimate/model/mitsumori_text_file.h"

#include "common/cp932.h"
#include "common/csv_reader.h"
#include "common/csv_writer.h"
#include "estimate/model/calculator.h"
#include "estimate/model/computed_values.h"
#include "estimate/model/flag_guard.h"
#include "estimate/model/hooks_paused.h"
#include "estimate/model/ids.h"
#include "estimate/model/text_file_values.h"
#include "estimate/model/working_set.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSaveFile>

#include <optional>
#include <utility>
#include <vector>

namespace molvik {
namespace {

// The header's stored columns and then its computed values; TANTO_ID is
// written as the employee code under the name SYAIN_CD.
const QStringList kHeaderColumns = {
    QStringLiteral("M_ID"), QStringLiteral("INSERT_DATE"), QStringLiteral("UPDATE_DATE"), QStringLiteral("M_NO"),
    QStringLiteral("CUST_ID"), QStringLiteral("CUST_NAME"), QStringLiteral("M_SAKI"), QStringLiteral("KEISYO"),
    QStringLiteral("KOJI_NAME"), QStringLiteral("M_DATE"), QStringLiteral("M_SYOKEI"), QStringLiteral("M_BE_NEBIKI"),
    QStringLiteral("M_KEI"), QStringLiteral("M_TAX"), QStringLiteral("M_AF_NEBIKI"), QStringLiteral("M_KEI_KOMI"),
    QStringLiteral("NET_KEI1"), QStringLiteral("NET_TAX1"), QStringLiteral("NET_KEI_KOMI1"),
    QStringLiteral("NET_KEI2"), QStringLiteral("NET_TAX2"), QStringLiteral("NET_KEI_KOMI2"),
    QStringLiteral("NET_KEI3"), QStringLiteral("NET_TAX3"), QStringLiteral("NET_KEI_KOMI3"),
    QStringLiteral("YUKOKIGEN"), QStringLiteral("NONYU_BASYO"), QStringLiteral("NONYU_KIJITSU"),
    QStringLiteral("PAY_JOKEN"), QStringLiteral("M_TITLE"), QStringLiteral("M_BE_NEBIKI_TEKIYO"),
    QStringLiteral("M_AF_NEBIKI_TEKIYO"), QStringLiteral("JYOKYO_FLG"), QStringLiteral("TANTO_ID"),
    QStringLiteral("M_BIKOU1"), QStringLiteral("M_BIKOU2"), QStringLiteral("M_BIKOU3"), QStringLiteral("M_BIKOU4"),
    QStringLiteral("M_BIKOU5"), QStringLiteral("M_BIKOU6"), QStringLiteral("M_BIKOU"), QStringLiteral("TAX_RITSU"),
    QStringLiteral("TAX_KUBUN"), QStringLiteral("YUBIN"), QStringLiteral("ADDRESS1"), QStringLiteral("ADDRESS2"),
    QStringLiteral("ADDRESS3"), QStringLiteral("ADDRESS4"), QStringLiteral("ADDRESS5"), QStringLiteral("TEL"),
    QStringLiteral("FAX"), QStringLiteral("ADDRESS"), QStringLiteral("KEI_RIEKI1"), QStringLiteral("KEI_RIEKI_RITSU1"),
    QStringLiteral("KEI_KOMI_RIEKI1"), QStringLiteral("KEI_KOMI_RIEKI_RITSU1"),
};

// Export writes the line columns in this order. Import matches columns by name, so a file may
// order them differently.
const QStringList kLineColumns = {
    QStringLiteral("M_ID"), QStringLiteral("M_SUB_ID"), QStringLiteral("M_LINK_ID"), QStringLiteral("P_M_LINK_ID"),
    QStringLiteral("NODE_LEVEL"), QStringLiteral("CHILD_COUNT"), QStringLiteral("PAGE_KUBUN"),
    QStringLiteral("KUBUN_FLG"), QStringLiteral("KOMOKU_NO"), QStringLiteral("KOMOKU_NAME"), QStringLiteral("SHIYO"),
    QStringLiteral("M_SU"), QStringLiteral("NET_SU1"), QStringLiteral("TANI"), QStringLiteral("M_TANKA"),
    QStringLiteral("M_KEI"), QStringLiteral("NET_RITSU1"), QStringLiteral("NET_TANKA1"), QStringLiteral("NET_KEI1"),
    QStringLiteral("M_SU_SYOKEI"), QStringLiteral("M_SYOKEI"), QStringLiteral("NET_SYOKEI1"), QStringLiteral("TEKIYO"),
    QStringLiteral("M_PRINT_FLG"), QStringLiteral("KEIHI_RITSU"), QStringLiteral("KEIHI_RIEKI_RITSU"),
    QStringLiteral("TENKI_KUBUN"), QStringLiteral("HIDE_CHILD_FLG"), QStringLiteral("KEIHI_MARUME"),
    QStringLiteral("KEIHI_HASU_SYORI"), QStringLiteral("RIEKI1"), QStringLiteral("RIEKI_RITSU1"),
    QStringLiteral("SYOKEI_RIEKI1"), QStringLiteral("SYOKEI_RIEKI_RITSU1"),
};

const QString kTantoId = QStringLiteral("TANTO_ID");
const QString kEmployeeCode = QStringLiteral("SYAIN_CD");
const QString kEmployeeId = QStringLiteral("SYAIN_ID");
// Header cells stand this literal text in place of line breaks, so a multi-line value stays on one
// record. Line cells drop their breaks instead.
const QString kHeaderLineBreak = QStringLiteral("#13#10");

// The estimate in the editor keeps its own identity and creation date.
const QStringList kHeaderKept = {QStringLiteral("M_ID"), QStringLiteral("INSERT_DATE"), QStringLiteral("UPDATE_DATE"),
                                 QStringLiteral("M_NO")};

// Column names of the older layout.
const QHash<QString, QString> kOlderHeaderNames = {
    {QStringLiteral("S_DATE"), QStringLiteral("M_DATE")},
    {QStringLiteral("S_SAKI"), QStringLiteral("M_SAKI")},
    {QStringLiteral("S_BE_NEBIKI"), QStringLiteral("M_BE_NEBIKI")},
    {QStringLiteral("S_AF_NEBIKI"), QStringLiteral("M_AF_NEBIKI")},
    {QStringLiteral("S_BIKOU"), QStringLiteral("M_BIKOU")},
};
// lineColumns maps these older names to the current columns before looking them up.
const QHash<QString, QString> kOlderLineNames = {
    {QStringLiteral("S_LINK_ID"), QStringLiteral("M_LINK_ID")},
    {QStringLiteral("P_S_LINK_ID"), QStringLiteral("P_M_LINK_ID")},
    {QStringLiteral("S_SU"), QStringLiteral("M_SU")},
    {QStringLiteral("S_TANKA"), QStringLiteral("M_TANKA")},
    {QStringLiteral("S_KEI"), QStringLiteral("M_KEI")},
    {QStringLiteral("S_SYOKEI"), QStringLiteral("M_SYOKEI")},
    {QStringLiteral("Y_SU"), QStringLiteral("NET_SU1")},
    {QStringLiteral("Y_TANKA"), QStringLiteral("NET_TANKA1")},
    {QStringLiteral("Y_KEI"), QStringLiteral("NET_KEI1")},
    {QStringLiteral("Y_SYOKEI"), QStringLiteral("NET_SYOKEI1")},
};

Error notOpen()
{
    return Error(QStringLiteral("見積データが開かれていません。"));
}

Error unreadable(int line, const QString& column)
{
    return Error(QStringLiteral("%1行　%2　のデータを読込めません。").arg(line).arg(column));
}

// The same message with the reason after it.
Error unreadable(int line, const QString& column, const QString& reason)
{
    // The reason goes on a new line after the standard message.
    return Error(unreadable(line, column).message() + QLatin1Char('\n') + reason);
}

Error rowUnreadable(int line, const QString& reason)
{
    return Error(QStringLiteral("%1行　のデータを読込めません。\n").arg(line) + reason);
}

// The name of the encoding a file evidently has when it is not Shift-JIS:
// by its byte-order mark, or by the cover mark written in it. Empty when
// nothing says so.
QString otherEncodingOf(const QByteArray& start)
{
    const QString mark = MitsumoriTextFile::kCoverMark;
    // Builds the cover mark as 16-bit code units in the given byte order, for files without a
    // byte-order mark that start with the mark itself.
    const auto utf16 = [&mark](bool littleEndian) {
        QByteArray bytes;
        for (const QChar c : mark) {
            const char high = char(c.unicode() >> 8);
            const char low = char(c.unicode() & 0xff);
            bytes.append(littleEndian ? low : high);
            bytes.append(littleEndian ? high : low);
        }
        return bytes;
    };
    // A UTF-8 byte-order mark, or the cover mark in UTF-8 bytes, means the file is UTF-8.
    if (start.startsWith("\xEF\xBB\xBF") || start.startsWith(mark.toUtf8()))
        return QStringLiteral("UTF-8");
    if (start.startsWith("\xFF\xFE") || start.startsWith("\xFE\xFF") || start.startsWith(utf16(true))
        || start.startsWith(utf16(false)))
        return QStringLiteral("UTF-16");
    return {};
}

Error cutShort(int line)
{
    return Error(QStringLiteral("%1行　でファイルが途切れています。\nファイルの終わりが欠けているため読込めません。").arg(line));
}

QString headerCell(const QVariant& value)
{
    QString text = fileValueText(value);
    // CR LF is replaced first so it becomes one marker, not two. Example: "a\r\nb" is written as
    // "a#13#10b".
    text.replace(QLatin1String("\r\n"), kHeaderLineBreak);
    text.replace(QLatin1Char('\r'), kHeaderLineBreak);
    text.replace(QLatin1Char('\n'), kHeaderLineBreak);
    return text;
}

QString lineCell(const QVariant& value)
{
    QString text = fileValueText(value);
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}

// The mark goes straight to the device as cp932 bytes with CR LF. A short write throws.
void writeMark(QIODevice& device, const QString& mark)
{
    const QByteArray bytes = cp932::encode(mark + QStringLiteral("\r\n"));
    if (device.write(bytes) != bytes.size())
        throw Error(QStringLiteral("書込みに失敗しました。"));
}

bool isMark(const QStringList& record, const QString& mark)
{
    // A mark is a record with a single cell whose trimmed text equals the mark.
    return record.size() == 1 && record.front().trimmed() == mark;
}

using FieldValues = std::vector<std::pair<int, QVariant>>;

// One line of the file with its values read, before it gets its new ids.
struct FileLine {
    int line = 0;       // where the file has it, counted from 1
    QString linkId;     // the node id the file gave it, empty when none
    QString parentId;   // its parent's node id in the file
    FieldValues values;
};

struct FileContent {
    FieldValues header;
    std::vector<FileLine> lines;
};

// What a position of the line rows holds.
struct LineColumn {
    // Ignored covers unknown columns, the columns import assigns itself (M_ID and M_SUB_ID) and
    // computed columns.
    enum Role { Ignored, LinkId, ParentId, Value } role = Ignored;
    int field = -1;
    QString name;   // as the file names it, for messages
};

// Reads a whole estimate file against the working set's columns, so that
// every value is known to fit before anything in the estimate changes.
class FileReader {
public:
    FileReader(QIODevice& device, const MitsumoriWorkingSet& ws, const ClientDataset& employees)
        : reader_(device), ws_(ws), employees_(employees)
    {
    }

    // Throws Error at the first problem found, so a file that returns has passed every check.
    FileContent read()
    {
        FileContent content;
        QStringList record;
        bool estimateFile = false;
        // A first record that fails to decode is treated like a file without the cover mark.
        try {
            estimateFile = reader_.readRecord(record) && isMark(record, MitsumoriTextFile::kCoverMark);
        } catch (const Error&) {
            // Bytes that are no Shift-JIS text: not a file of ours either.
        }
        if (!estimateFile)
            throw Error(QStringLiteral("選択したファイルはTarvekデータではありません。"));

        QStringList names;
        // Both the header names and the header values must be present.
        if (!nextRecord(names) || !nextRecord(record))
            throw cutShort(reader_.recordLine());
        checkCellCount(record, names.size());
        content.header = headerValues(names, record, reader_.recordLine());

        std::vector<LineColumn> columns;
        bool linesMarked = false;
        // A later lines mark reads new column names, and the rows after it use those names.
        while (nextRecord(record)) {
            if (isMark(record, MitsumoriTextFile::kLinesMark)) {
                if (!nextRecord(names))
                    throw cutShort(reader_.recordLine());
                columns = lineColumns(names);
                linesMarked = true;
                continue;
            }
            // A data row that comes before any lines mark is an error.
            if (!linesMarked)
                throw rowUnreadable(reader_.recordLine(),
                                    QStringLiteral("「%1」の行がありません。").arg(MitsumoriTextFile::kLinesMark));
            checkCellCount(record, qsizetype(columns.size()));
            content.lines.push_back(fileLine(columns, record, reader_.recordLine()));
        }
        // A file with no lines mark at all is reported as cut short at its last record.
        if (!linesMarked)
            throw cutShort(reader_.recordLine());
        // The tree is checked only after every line has been read, because a parent may appear
        // after its child.
        checkTree(content.lines);
        return content;
    }

private:
    // The next record; one the end of the file cut off means the file was
    // cut there.
    bool nextRecord(QStringList& record)
    {
        if (!reader_.readRecord(record))
            return false;
        // A record the reader reports as cut off by the end of the file stops the read, even
        // though it was returned.
        if (reader_.recordCutOff())
            throw cutShort(reader_.recordLine());
        return true;
    }

    void checkCellCount(const QStringList& record, qsizetype expected) const
    {
        if (record.size() != expected)
            throw rowUnreadable(reader_.recordLine(), QStringLiteral("値の数（%1）が見出しの列の数（%2）と合いません。")
                                                          .arg(record.size())
                                                          .arg(expected));
    }

    // The lines must form a tree: node ids once each, every parent named
    // present, no line its own ancestor, and a level (where the file gives
    // one) one below its parent's, 0 at the top. Otherwise lines would be
    // stored that the tree and the totals never show.
    void checkTree(const std::vector<FileLine>& lines) const
    {
        // Lines without an id are not indexed, so no line can name them as its parent.
        QHash<QString, const FileLine*> byId;
        for (const FileLine& line : lines) {
            if (line.linkId.isEmpty())
                continue;
            if (const FileLine* first = byId.value(line.linkId))
                throw unreadable(line.line, QStringLiteral("M_LINK_ID"),
                                 QStringLiteral("同じ値が%1行にもあります。").arg(first->line));
            byId.insert(line.linkId, &line);
        }
        const int levelField = ws_.lineFields().NODE_LEVEL;
        // Reads the first NODE_LEVEL value the line carries. A line without one skips the level
        // check.
        const auto levelOf = [levelField](const FileLine& line) -> std::optional<qlonglong> {
            for (const auto& [field, value] : line.values)
                if (field == levelField)
                    return value.toLongLong();
            return std::nullopt;
        };
        for (const FileLine& line : lines) {
            qlonglong depth = 0;
            // Counts the steps from the line up to a line without a parent, which becomes its
            // depth.
            for (const FileLine* at = &line; !at->parentId.isEmpty(); ++depth) {
                const FileLine* parent = byId.value(at->parentId);
                if (!parent)
                    throw unreadable(at->line, QStringLiteral("P_M_LINK_ID"),
                                     QStringLiteral("親の行（%1）がファイルにありません。").arg(at->parentId));
                // Example: A with parent B and B with parent A. Starting from A, the walk reaches
                // B, then A again, and stops. The depth guard also stops a loop that does not pass
                // through the starting line.
                if (parent == &line || depth > qlonglong(lines.size()))
                    throw unreadable(line.line, QStringLiteral("P_M_LINK_ID"),
                                     QStringLiteral("親の行をたどると元の行に戻ります。"));
                at = parent;
            }
            const std::optional<qlonglong> level = levelOf(line);
            // Example: a line under a top-level line has depth 1, so a NODE_LEVEL of 2 there is
            // rejected.
            if (level && *level != depth)
                throw unreadable(line.line, QStringLiteral("NODE_LEVEL"),
                                 QStringLiteral("階層（%1）が親の行と合いません（%2 のはずです）。").arg(*level).arg(depth));
        }
    }

    FieldValues headerValues(const QStringList& names, const QStringList& values, int line) const
    {
        const ClientDataset& header = ws_.CDS_MITSUMORI;
        FieldValues result;
        for (qsizetype i = 0; i < qMin(names.size(), values.size()); ++i) {
            const QString name = names.at(i).trimmed();
            // An empty cell leaves the editor's current value for that column.
            if (kHeaderKept.contains(name) || values.at(i).trimmed().isEmpty())
                continue;
            // Turns the line-break marker back into CR LF before the value is converted.
            const QString value = QString(values.at(i)).replace(kHeaderLineBreak, QStringLiteral("\r\n"));
            // The employee code is turned back into TANTO_ID through employeeIdOfCode.
            if (name == kEmployeeCode) {
                result.emplace_back(header.field(kTantoId), employeeIdOfCode(employees_, value));
                continue;
            }
            // SYAIN_ID is read as TANTO_ID, and older names map to the current ones. A column the
            // header does not have is skipped silently.
            const QString column = name == kEmployeeId ? kTantoId : kOlderHeaderNames.value(name, name);
            const int field = header.fieldIndex(column);
            // Computed values are computed again from what is read.
            if (field < 0 || header.fields()[size_t(field)].computed)
                continue;
            const std::optional<QVariant> converted = fileValueFromText(value, header.fields()[size_t(field)]);
            // The error names the column as the file wrote it.
            if (!converted)
                throw unreadable(line, name);
            result.emplace_back(field, *converted);
        }
        return result;
    }

    std::vector<LineColumn> lineColumns(const QStringList& names) const
    {
        const ClientDataset& lines = ws_.CDS_MITSUMORI_SUB;
        std::vector<LineColumn> columns;
        for (const QString& fileName : names) {
            LineColumn column;
            column.name = fileName.trimmed();
            const QString name = kOlderLineNames.value(column.name, column.name);
            const int field = lines.fieldIndex(name);
            // The link and parent ids keep their own roles and are never stored as values, because
            // import replaces them with new ids.
            if (name == QLatin1String("M_LINK_ID"))
                column.role = LineColumn::LinkId;
            else if (name == QLatin1String("P_M_LINK_ID"))
                column.role = LineColumn::ParentId;
            else if (field >= 0 && name != QLatin1String("M_ID") && name != QLatin1String("M_SUB_ID")
                     && !lines.fields()[size_t(field)].computed) {
                column.role = LineColumn::Value;
                column.field = field;
            }
            columns.push_back(column);
        }
        return columns;
    }

    FileLine fileLine(const std::vector<LineColumn>& columns, const QStringList& cells, int line) const
    {
        const ClientDataset& lines = ws_.CDS_MITSUMORI_SUB;
        FileLine result;
        result.line = line;
        for (size_t i = 0; i < qMin(columns.size(), size_t(cells.size())); ++i) {
            const LineColumn& column = columns[i];
            const QString& cell = cells.at(qsizetype(i));
            switch (column.role) {
            case LineColumn::Ignored:
                break;
            case LineColumn::LinkId:
                result.linkId = cell.trimmed();
                break;
            case LineColumn::ParentId:
                result.parentId = cell.trimmed();
                break;
            case LineColumn::Value: {
                // An empty cell sets nothing, so the appended row keeps the default for that
                // field.
                if (cell.trimmed().isEmpty())
                    break;
                const std::optional<QVariant> converted = fileValueFromText(cell, lines.fields()[size_t(column.field)]);
                if (!converted)
                    throw unreadable(line, column.name);
                result.values.emplace_back(column.field, *converted);
                break;
            }
            }
        }
        return result;
    }

    CsvReader reader_;
    const MitsumoriWorkingSet& ws_;
    const ClientDataset& employees_;
};

// Views follow a bulk change once, at its end.
class ControlsDisabled {
public:
    // The destructor turns controls back on, also when an exception leaves the scope.
    explicit ControlsDisabled(ClientDataset& dataset) : dataset_(dataset) { dataset_.disableControls(); }
    ~ControlsDisabled() { dataset_.enableControls(); }
    ControlsDisabled(const ControlsDisabled&) = delete;
    ControlsDisabled& operator=(const ControlsDisabled&) = delete;

private:
    ClientDataset& dataset_;
};

}  // namespace

const QString MitsumoriTextFile::kCoverMark = QStringLiteral("【表紙】");
const QString MitsumoriTextFile::kLinesMark = QStringLiteral("【内訳】");

MitsumoriTextFile::MitsumoriTextFile(MitsumoriWorkingSet& workingSet, MitsumoriIds& ids, MitsumoriCalc& calc,
                                     const ClientDataset& employees)
    : ws_(workingSet), ids_(ids), calc_(calc), employees_(employees)
{
}

// ---------------------------------------------------------------- export

void MitsumoriTextFile::exportTo(const QString& path)
{
    if (!ws_.isOpen())
        throw notOpen();
    // QSaveFile replaces the target only on commit, so a failed export leaves any existing file as
    // it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(QDir::toNativeSeparators(path) + QStringLiteral("は他のアプリケーションで使用されているので書き込めません。"));
    CsvWriter writer(file);

    try {
        const ClientDataset& header = ws_.CDS_MITSUMORI;
        QStringList names;
        QStringList values;
        for (const QString& column : kHeaderColumns) {
            // The person in charge is written as an employee code, which is empty when the id is
            // not found.
            if (column == kTantoId) {
                names << kEmployeeCode;
                values << employeeCodeOf(header.value(column).toString());
                continue;
            }
            names << column;
            const int field = header.fieldIndex(column);
            // A column the dataset lacks is written as an empty cell, so the values still line up
            // with the names.
            values << (field < 0 ? QString() : headerCell(header.value(field)));
        }
        writeMark(file, kCoverMark);
        writer.writeRecord(names);
        writer.writeRecord(values);
    } catch (const Error& e) {
        throw Error(QStringLiteral("表紙データの書込みに失敗しました。\n") + e.message());
    }

    try {
        const ClientDataset& lines = ws_.CDS_MITSUMORI_SUB;
        std::vector<int> fields;
        for (const QString& column : kLineColumns)
            fields.push_back(lines.fieldIndex(column));
        writeMark(file, kLinesMark);
        writer.writeRecord(kLineColumns);
        QStringList values;
        // Every row in the dataset is written in rowIds order. The export applies no filter of its
        // own.
        for (const RowId row : lines.rowIds()) {
            values.clear();
            for (const int field : fields)
                values << (field < 0 ? QString() : lineCell(lines.valueOf(row, field)));
            writer.writeRecord(values);
        }
        // Nothing at the path changes until this commit succeeds.
        if (!file.commit())
            throw Error(file.errorString());
    } catch (const Error& e) {
        throw Error(QStringLiteral("内訳データの書込みに失敗しました。\n") + e.message());
    }
}

QString MitsumoriTextFile::employeeCodeOf(const QString& employeeId) const
{
    // An empty id, an inactive employee table or an id that is not found all give an empty code.
    if (employeeId.isEmpty() || !employees_.isActive())
        return {};
    const RowId row = employees_.findKey(employeeId);
    return row.isValid() ? employees_.valueOf(row, employees_.field(QStringLiteral("GYOSYA_CD"))).toString()
                         : QString();
}

// ---------------------------------------------------------------- import

TextImportResult MitsumoriTextFile::importFrom(const QString& path)
{
    if (!ws_.isOpen())
        throw notOpen();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QDir::toNativeSeparators(path) + QStringLiteral("は他のアプリケーションで使用されているので読み込めません。"));
    // peek reads the first bytes without using them up, so FileReader still starts at the first
    // byte.
    if (const QString encoding = otherEncodingOf(file.peek(64)); !encoding.isEmpty())
        throw Error(QStringLiteral("%1 は文字コードが %2 のため読込めません。\n"
                                   "シフトJISで保存したテキストファイルを選んでください。")
                        .arg(QDir::toNativeSeparators(path), encoding));
    // Any error in reading or checking the file is thrown here, before the estimate changes.
    const FileContent content = FileReader(file, ws_, employees_).read();
    file.close();

    // The only other step that can fail: done before the estimate changes.
    const int count = int(content.lines.size());
    // Both id lists have one entry per file line, indexed like content.lines.
    const QStringList subIds = ids_.newMSubIds(count);
    const QStringList linkIds = ids_.newMLinkIds(count);

    ClientDataset& header = ws_.CDS_MITSUMORI;
    ClientDataset& lines = ws_.CDS_MITSUMORI_SUB;
    const LineFields& f = ws_.lineFields();
    // The calculation can still fail (an amount too large): then the
    // estimate goes back to what it was.
    if (lines.state() != DatasetState::Browse)
        lines.cancel();
    const int headerPoint = header.savePoint();
    const int linesPoint = lines.savePoint();
    try {
        {
            // Calculation stays off while rows are deleted and inserted, and runs once after this
            // scope ends.
            FlagGuard noCalculation(ws_.CalcStopFlg, true);
            FlagGuard noUndoPoints(ws_.SvPointFlg, false);
            ControlsDisabled quiet(lines);

            // The tree is cleared before its rows are deleted.
            ws_.tree.clear();
            // The filter is cleared so that every line is deleted, not only the visible ones.
            lines.clearFilter();
            // Rows are deleted from the last one back.
            for (int row = lines.rowCount() - 1; row >= 0; --row) {
                lines.setCurrentRow(row);
                lines.deleteRow();
            }

            // Only the header fields the file gave are set. Any other field keeps its value.
            header.edit();
            for (const auto& [field, value] : content.header)
                header.setValue(field, value);
            header.post();

            // Maps each id from the file to the new id of its line. checkTree has already rejected
            // duplicates.
            QHash<QString, QString> newLinkId;
            for (int i = 0; i < count; ++i)
                if (const QString& old = content.lines[size_t(i)].linkId; !old.isEmpty() && !newLinkId.contains(old))
                    newLinkId.insert(old, linkIds.at(i));
            const QString mId = ws_.mId();
            const QString pageKind = ws_.newLinePageKind();
            // Hooks stay paused while the lines are added, so the print-mark rule is applied by
            // hand below.
            HooksPaused paused(lines);
            for (int i = 0; i < count; ++i) {
                const FileLine& line = content.lines[size_t(i)];
                lines.append();
                lines.setValue(f.M_ID, mId);
                lines.setValue(f.M_SUB_ID, subIds.at(i));
                lines.setValue(f.PAGE_KUBUN, pageKind);
                // CHILD_COUNT is set before the file's values, so a value read from the file
                // replaces it.
                lines.setValue(f.CHILD_COUNT, integerValue(0));
                for (const auto& [field, value] : line.values)
                    lines.setValue(field, value);
                lines.setValue(f.M_LINK_ID, linkIds.at(i));
                // A line without a parent, or whose parent id was not in the file, is stored with
                // a null parent and becomes a top-level line.
                const QString parent = newLinkId.value(line.parentId);
                lines.setValue(f.P_M_LINK_ID, parent.isEmpty() ? QVariant() : QVariant(parent));
                // What the before-post rules would do to a line with an amount.
                const Money amount = moneyOf(lines.value(f.M_KEI));
                // A line with a quoted amount has its not-printed mark cleared.
                if (!amount.orZero().isZero())
                    lines.setValue(f.M_PRINT_FLG, QVariant());
                lines.post();
            }
            // The order an estimate is loaded in, so that every heading comes
            // before the lines below it whatever order the file had.
            lines.sort({{f.NODE_LEVEL}, {f.P_M_LINK_ID}, {f.M_SUB_ID}});
            ws_.buildTree();
            ws_.AutoPostFlg = true;
        }
        // The recalculation runs after the guards have restored CalcStopFlg. An Error from it
        // still reaches the rollback below.
        calc_.recalculateAll();
    } catch (const Error&) {
        FlagGuard noCalculation(ws_.CalcStopFlg, true);
        FlagGuard noUndoPoints(ws_.SvPointFlg, false);
        // Open edits are cancelled before rolling back, so the rollback starts from posted state.
        for (ClientDataset* dataset : {&lines, &header})
            if (dataset->state() != DatasetState::Browse)
                dataset->cancel();
        lines.rollbackTo(linesPoint);
        header.rollbackTo(headerPoint);
        // The tree is rebuilt from the restored rows before the error is thrown again.
        ws_.buildTree();
        throw;
    }

    TextImportResult result;
    // A different tax rate does not stop the import. It only adds a warning to the result.
    if (moneyOf(header.value(ws_.headerFields().TAX_RITSU)) != moneyOf(ws_.companyValue(QStringLiteral("TAX_RITSU"))))
        result.taxRateWarning = QStringLiteral("消費税率が現在の税率と異なります。\n確認してください。");
    return result;
}

}  // namespace molvik
