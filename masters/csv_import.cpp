/*
 * Imports a CP932 comma-separated file into the materials, customer or employee table.
 * readImportTable turns the file into heads and rows, importColumns lists the target columns the
 * column map offers, and mappingProblem checks the user's file-to-column mapping. runImport then
 * plans one parameter per inserted column from the kind's traits, converts each cell (text cut to
 * a byte limit, numbers, dates), and inserts every row in one transaction that is committed only
 * after the last row. RowIds hands out ids from a generator or from the table's maximum, retrying
 * collisions for the latter.
 */
#include "masters/csv_import.h"

#include "common/cp932.h"
#include "common/csv_reader.h"
#include "common/date_text.h"
#include "common/error.h"
#include "common/money.h"
#include "db/firebird.h"
#include "db/generated_ids.h"

#include <QDateTime>
#include <QFile>

#include <array>

namespace molvik {
namespace {

// Picks which conversion runImport applies to a mapped cell.
enum class ValueType { Text, Number, Date };

// Where an inserted column's value comes from.
enum class Source {
    Mapped,      // the file column mapped to it
    Category,    // the category the materials list gave
    Fixed,       // always the same text
    ShortName,   // the mapped name, cut to the column's limit
};

// One inserted column. Its limit applies only to Text values read from the file.
struct TargetColumn {
    const char* name;
    ValueType type = ValueType::Text;
    int limit = 0;   // bytes of CP932 text
    Source source = Source::Mapped;
    const char* fixed = nullptr;   // Fixed: the text; ShortName: the mapped column it is cut from
};

// How a kind's rows get their ids: from the generator behind the id
// procedure (never colliding), or as the current maximum plus one.
enum class IdSource { Generator, Maximum };

// Everything runImport needs for one ImportKind: table, id and code columns, where ids come from,
// and the columns inserted after the id.
struct KindTraits {
    const char* name;
    const char* table;
    const char* idColumn;
    const char* codeColumn;
    IdSource idSource;
    const char* idOrigin;   // the generator, or the procedure giving the maximum
    std::vector<TargetColumn> columns;   // inserted after the id, in this order
};

// A plain text column mapped from the file and cut to `limit` bytes.
TargetColumn text(const char* name, int limit)
{
    return {name, ValueType::Text, limit};
}

TargetColumn number(const char* name)
{
    return {name, ValueType::Number};
}

// A column that always receives `value`, whatever the file holds.
TargetColumn fixed(const char* name, const char* value)
{
    return {name, ValueType::Text, 0, Source::Fixed, value};
}

// Indexed by ImportKind's value, so the entries must stay in enum order. Materials alone take the
// category column, and employees derive their short name from the GYOSYA_NAME mapping and receive
// three fixed values.
const std::array<KindTraits, 3>& kinds()
{
    static const std::array<KindTraits, 3> traits{{
        {"部材", "T_BUZAI", "BUZAI_ID", "BUZAI_CD", IdSource::Generator, "GEN_BUZAI_ID",
         {{"B_KUBUN_ID", ValueType::Text, 0, Source::Category},
          text("BUZAI_CD", 10), text("KOMOKU_NAME", 200), text("SHIYO", 200), number("M_SU"), number("NET_SU1"),
          text("TANI", 10), number("M_TANKA"), number("M_KEI"), number("NET_RITSU1"), number("NET_TANKA1"),
          number("NET_KEI1"), text("TEKIYO", 100)}},
        {"顧客", "T_CUSTMOR", "CUST_ID", "CUST_CD", IdSource::Maximum, "STR_GET_CUST_ID",
         {text("CUST_CD", 10), text("CUST_NAME", 400), text("CUST_NAME_KANA", 400), text("KEISYO", 20),
          text("TEL", 26), text("FAX", 26), text("MAIL", 100), text("YUBIN", 16), text("ADDRESS1", 16),
          text("ADDRESS2", 60), text("ADDRESS3", 80), text("ADDRESS4", 120), text("ADDRESS5", 120),
          text("CUST_BIKOU", 400)}},
        {"社員", "T_GYOSYA", "GYOSYA_ID", "GYOSYA_CD", IdSource::Maximum, "STR_GET_GYOSYA_ID",
         {text("GYOSYA_CD", 10), text("GYOSYA_NAME", 200),
          {"GYOSYA_NAME_S", ValueType::Text, 40, Source::ShortName, "GYOSYA_NAME"},
          text("GYOSYA_NAME_KANA", 200), {"BIRTH", ValueType::Date}, text("TEL", 26), text("FAX", 26),
          text("MAIL", 100), text("YUBIN", 16), text("ADDRESS1", 16), text("ADDRESS2", 60), text("ADDRESS3", 80),
          text("ADDRESS4", 120), text("ADDRESS5", 120), text("GYOSYA_BIKOU", 400), fixed("KEISYO", "様"),
          fixed("SYAIN_FLG", "1"), fixed("TAX_HASU", "四捨五入")}},
    }};
    return traits;
}

const KindTraits& traitsOf(ImportKind kind)
{
    return kinds()[size_t(kind)];
}

bool isLeadByte(char c)
{
    const auto b = static_cast<unsigned char>(c);
    // The CP932 lead-byte ranges; such a byte starts a two-byte character, and any other byte
    // stands alone.
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// A value the row cannot use: the conversion's message, or none for an
// empty code.
struct RowFault {
    QString conversion;
};

QVariant numberValue(const QString& value)
{
    QString digits = value;
    // The yen mark is the byte 0x5C in CP932, read as a backslash; the
    // full-width and Latin-1 yen signs are taken away as well.
    digits.remove(QChar(u'\\')).remove(QChar(u'¥')).remove(QChar(u'￥')).remove(QChar(u','));
    digits = digits.trimmed();
    // A cell that is blank after stripping becomes NULL rather than a fault.
    if (digits.isEmpty())
        return {};
    const std::optional<Money> money = Money::parse(digits);
    if (!money)
        throw RowFault{QStringLiteral("「%1」は数値として読めません。").arg(value)};
    return QVariant::fromValue(*money);
}

QVariant dateValue(const QString& value)
{
    const std::optional<QDate> date = parseShortDate(value);
    if (!date)
        throw RowFault{QStringLiteral("「%1」は日付として読めません。").arg(value)};
    // The date is sent as a timestamp at midnight.
    return QDateTime(*date, QTime(0, 0));
}

QVariant textValue(const QString& value, int limit)
{
    QString cut;
    try {
        // An Error from encoding is rethrown as a RowFault carrying its message, so it fails the
        // row like any other conversion.
        cut = cutToBytes(value, limit);
    } catch (const Error& error) {
        throw RowFault{error.message()};
    }
    // An empty result, even after cutting, is stored as NULL.
    return cut.isEmpty() ? QVariant() : QVariant(cut);
}

bool isUniqueViolation(const Error& error)
{
    // isc_unique_key_violation, isc_no_dup
    return error.code() == 335544665 || error.code() == 335544349;
}

// Ids for the rows of one import.
class RowIds {
public:
    RowIds(Transaction& transaction, const KindTraits& traits, int rows) : transaction_(transaction), traits_(traits)
    {
        // Generator ids are reserved for all rows in one call; maximum-based ids start one past
        // what the procedure reports.
        next_ = traits.idSource == IdSource::Generator ? reserveIds(transaction, QString::fromUtf8(traits.idOrigin), rows)
                                                       : afterMaximum();
    }

    QString current() const { return tenDigitId(next_); }
    // Called only after a successful insert, so a failed attempt keeps its id for the retry.
    void taken() { ++next_; }
    // Another client took the id meanwhile: the next free one after what it
    // wrote. Only ids counted from the maximum can collide.
    bool retry()
    {
        // retries_ counts over the whole import, so at most 1000 collisions are absorbed across
        // all rows.
        if (traits_.idSource != IdSource::Maximum || ++retries_ > kMaxRetries)
            return false;
        // Always moves forward: if id 42 collides and the maximum is now 45, the next try is 46;
        // if the maximum still reads 41, it is 43.
        next_ = std::max(next_ + 1, afterMaximum());
        return true;
    }

private:
    static constexpr int kMaxRetries = 1000;

    qint64 afterMaximum()
    {
        // The procedure name comes only from the fixed traits table, never from user input.
        Statement call(transaction_, QStringLiteral("EXECUTE PROCEDURE %1").arg(QString::fromUtf8(traits_.idOrigin)));
        call.execute();
        const QVariant maximum = call.value(0);
        // A NULL maximum, as from an empty table, starts the ids at 1.
        return maximum.isValid() ? maximum.toLongLong() + 1 : 1;
    }

    Transaction& transaction_;
    const KindTraits& traits_;
    qint64 next_ = 1;
    int retries_ = 0;
};

QString cellOf(const QStringList& row, int column)
{
    // Rows shorter than the column give an empty cell; cells are trimmed.
    return column < row.size() ? row[column].trimmed() : QString();
}

}  // namespace

QString importKindName(ImportKind kind)
{
    return QString::fromUtf8(traitsOf(kind).name);
}

std::optional<ImportKind> importKindFromName(const QString& name)
{
    // Compares against each kind's display name; any other text gives nullopt.
    for (ImportKind kind : {ImportKind::Materials, ImportKind::Customers, ImportKind::Employees})
        if (importKindName(kind) == name)
            return kind;
    return std::nullopt;
}

QString cutToBytes(const QString& text, int limit)
{
    // No CP932 character takes more than two bytes.
    if (text.size() * 2 <= limit)
        return text;
    const QByteArray bytes = cp932::encode(text);
    if (bytes.size() <= limit)
        return text;
    qsizetype end = 0;
    while (end < bytes.size()) {
        // Advances by whole characters. For "あいう" with a limit of 5, end goes 0, 2, 4 and stops,
        // because the third character would need bytes 4 and 5; the result is "あい".
        const qsizetype length = isLeadByte(bytes[end]) ? 2 : 1;
        if (end + length > limit)
            break;
        end += length;
    }
    return cp932::decode(bytes.left(end));
}

// ---------------------------------------------------------------- reading

ImportTable readImportTable(QIODevice& device, bool titleLine)
{
    CsvReader reader(device);
    ImportTable table;
    QStringList titles;
    QStringList fields;
    bool first = true;
    int width = 0;
    try {
        while (reader.readRecord(fields)) {
            // With a title line, the first record becomes the titles and not a data row.
            if (first && titleLine)
                titles = fields;
            else
                table.rows.push_back(fields);
            // The table is as wide as its longest record; rows are not padded.
            width = std::max(width, int(fields.size()));
            first = false;
        }
    } catch (const Error& error) {
        // Prefixes the reader's message with the record's line number.
        throw Error(QStringLiteral("%1行目：%2").arg(reader.recordLine()).arg(error.message()));
    }
    // Without titles, the first data row doubles as the heads but stays among the rows to import.
    const QStringList& heads = titleLine ? titles : (table.rows.empty() ? QStringList() : table.rows.front());
    for (int column = 0; column < width; ++column) {
        const QString head = column < heads.size() ? heads[column] : QString();
        // Columns past the head row's length get empty heads; every head is cut to 200 bytes.
        table.heads << cutToBytes(head, 200);
    }
    return table;
}

ImportTable readImportTable(const QString& path, bool titleLine)
{
    QFile file(path);
    // Reports the path and the system's error text when the file cannot be opened.
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("%1 を開けません。%2").arg(path, file.errorString()));
    return readImportTable(file, titleLine);
}

// ---------------------------------------------------------------- mapping

std::vector<ImportColumn> importColumns(Connection& connection, ImportKind kind)
{
    Transaction transaction(connection);
    Statement statement(transaction, QStringLiteral("SELECT COL_ID, COL_NAME, COL_CAPTION, COL_KUBUN FROM T_COLUMN"
                                                    " WHERE TABLE_NAME = ? AND IN_FLG = ? ORDER BY COL_ID"));
    // Only map rows for this kind whose IN_FLG is "●" are offered.
    statement.open({importKindName(kind), QStringLiteral("●")});
    std::vector<ImportColumn> columns;
    while (statement.fetch())
        columns.push_back({statement.value(0).toInt(), statement.value(1).toString(), statement.value(2).toString(),
                           statement.value(3).toString()});
    transaction.commit();
    return columns;
}

QString mappingProblem(ImportKind kind, const ImportMapping& mapping)
{
    bool any = false;
    bool code = false;
    for (const std::optional<ImportColumn>& target : mapping) {
        if (!target)
            continue;
        any = true;
        code = code || target->COL_NAME == QString::fromUtf8(traitsOf(kind).codeColumn);
    }
    // An empty mapping reports the first message, not the missing code.
    if (!any)
        return QStringLiteral("読込む項目の関連付けを行ってください。");
    if (!code)
        return QStringLiteral("コードNoの関連付けを行ってください。");
    return {};
}

// ---------------------------------------------------------------- import

ImportResult runImport(Connection& connection, ImportKind kind, const ImportTable& table,
                       const ImportMapping& mapping, const QString& categoryId,
                       const std::function<bool(int done)>& progress)
{
    const KindTraits& traits = traitsOf(kind);
    const QString codeColumn = QString::fromUtf8(traits.codeColumn);

    // Each inserted column's file column (the first mapped in file order)
    // and the caption its row message names.
    const auto mappedColumn = [&](const QString& name) {
        // The first file column mapped to `name` wins; -1 means unmapped.
        for (int i = 0; i < int(mapping.size()); ++i)
            if (mapping[size_t(i)] && mapping[size_t(i)]->COL_NAME == name)
                return i;
        return -1;
    };
    struct Plan {
        const TargetColumn* target;
        int fileColumn;
        QString caption;
    };
    std::vector<Plan> plan;
    // The id comes first, followed by the traits' columns in the same order as the plan, so names
    // and params line up.
    QStringList names{QString::fromUtf8(traits.idColumn)};
    for (const TargetColumn& target : traits.columns) {
        const QString name = QString::fromUtf8(target.name);
        // A ShortName column reads the cell of its source column; being Text with limit 40, it is
        // cut from that cell.
        const int column = mappedColumn(target.source == Source::ShortName ? QString::fromUtf8(target.fixed) : name);
        // Unmapped columns name themselves in error messages.
        plan.push_back({&target, column, column >= 0 ? mapping[size_t(column)]->COL_CAPTION : name});
        names << name;
    }

    ImportResult result;
    Transaction transaction(connection);
    // Ids are reserved for every row up front, even if the import stops early.
    RowIds ids(transaction, traits, int(table.rows.size()));
    Statement insert(transaction, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(QString::fromUtf8(traits.table), names.join(QStringLiteral(", ")),
                                           QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", "))));
    Params params;
    params.reserve(names.size());
    // n counts data rows from 1 for messages, result.line and progress.
    for (int n = 1; n <= int(table.rows.size()); ++n) {
        const QStringList& row = table.rows[size_t(n - 1)];
        params.clear();
        // Placeholder for the id, filled anew on each insert attempt.
        params << QString();
        for (const Plan& step : plan) {
            const TargetColumn& target = *step.target;
            if (target.source == Source::Category) {
                params << (categoryId.isEmpty() ? QVariant() : QVariant(categoryId));
                continue;
            }
            if (target.source == Source::Fixed) {
                params << QString::fromUtf8(target.fixed);
                continue;
            }
            // An unmapped column inserts NULL.
            if (step.fileColumn < 0) {
                params << QVariant();
                continue;
            }
            const QString value = cellOf(row, step.fileColumn);
            try {
                // An empty code throws a fault without a conversion message, so only the row
                // message is shown.
                if (value.isEmpty() && QString::fromUtf8(target.name) == codeColumn)
                    throw RowFault{};
                switch (target.type) {
                case ValueType::Text:
                    params << textValue(value, target.limit);
                    break;
                case ValueType::Number:
                    params << numberValue(value);
                    break;
                case ValueType::Date:
                    // An empty date becomes NULL here, because dateValue would reject it.
                    params << (value.isEmpty() ? QVariant() : dateValue(value));
                    break;
                }
            } catch (const RowFault& fault) {
                const QString rowMessage = QStringLiteral("%1行　%2のデータを読込めません。\r\n\r\nデータ：　%3")
                                               .arg(n)
                                               .arg(step.caption, value);
                // A conversion message, when present, comes before the row message.
                result.message = fault.conversion.isEmpty() ? rowMessage : fault.conversion + QStringLiteral("\r\n\r\n")
                                                                                + rowMessage;
                result.line = n;
                result.rows = 0;
                return result;   // the transaction rolls back
            }
        }
        // Repeats the same row with a new id while collisions can be retried; every other error
        // ends the import.
        for (;;) {
            params[0] = ids.current();
            try {
                insert.execute(params);
                ids.taken();
                break;
            } catch (const Error& error) {
                if (isUniqueViolation(error) && ids.retry())
                    continue;
                result.message = error.message() + QStringLiteral("\r\n\r\n%1行の読込みに失敗しました。").arg(n);
                result.line = n;
                result.rows = 0;
                // The status stays Failed and nothing is committed.
                return result;
            }
        }
        ++result.rows;
        // Progress runs only after a row is inserted; a false return leaves the transaction
        // uncommitted.
        if (progress && !progress(n)) {
            result.status = ImportResult::Status::Cancelled;
            result.rows = 0;
            return result;
        }
    }
    // Commits all rows at once; any earlier return leaves none of them.
    transaction.commit();
    result.status = ImportResult::Status::Imported;
    return result;
}

}  // namespace molvik
