/*
 * Replaces T_ZIP from the nationwide postal file. open() reads the whole file into memory and
 * estimates its line count for the progress bar. run() then parses that buffer as CSV and, in one
 * transaction, deletes the table and inserts the rows in EXECUTE BLOCK batches. A process-wide set
 * of connections, marked for as long as run() lasts, makes open() and a second run() on the same
 * connection throw. Errors raised by the load are thrown again with kFailed on a first line.
 */
#include "postal/zip_update.h"

#include "common/csv_reader.h"
#include "common/error.h"
#include "db/firebird.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace molvik {

namespace {

const QString kFailed = QStringLiteral("エラーが発生しました。");

// The connections with a load running: a second load on one of them would
// find its transaction taken.
QSet<const Connection*>& loading()
{
    // A function-local static, created on first use; it is keyed by address, so only the same
    // Connection object counts as loading.
    static QSet<const Connection*> connections;
    return connections;
}

class LoadingMark {
public:
    // The destructor removes the mark on every way out of run(): a normal return, a return of
    // false after cancelling, or a throw.
    explicit LoadingMark(const Connection& zip) : zip_(zip) { loading().insert(&zip_); }
    ~LoadingMark() { loading().remove(&zip_); }
    LoadingMark(const LoadingMark&) = delete;
    LoadingMark& operator=(const LoadingMark&) = delete;

private:
    const Connection& zip_;
};

void refuseWhenLoading(const Connection& zip)
{
    if (loading().contains(&zip))
        throw Error(QStringLiteral("トランザクションエラーが発生しました。"));
}

// A file in UTF-8 decodes as CP932 often enough to load garbage quietly;
// real CP932 text with Japanese in it is practically never valid UTF-8.
bool isUtf8Text(const QByteArray& content)
{
    bool multiByte = false;
    const auto* p = reinterpret_cast<const unsigned char*>(content.constData());
    const auto* end = p + content.size();
    while (p < end) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        // Length from the lead byte: 110xxxxx gives 2, 1110xxxx gives 3, 11110xxx gives 4.
        // Anything else, such as a lone continuation byte 10xxxxxx, gives 0 and means the content
        // is not UTF-8.
        const int length = (*p & 0xE0) == 0xC0 ? 2 : (*p & 0xF0) == 0xE0 ? 3 : (*p & 0xF8) == 0xF0 ? 4 : 0;
        if (length == 0 || end - p < length)
            return false;
        for (int i = 1; i < length; ++i)
            if ((p[i] & 0xC0) != 0x80)
                return false;
        multiByte = true;
        p += length;
    }
    // A file of ASCII bytes only gives false: it reads the same in either encoding.
    return multiByte;
}

// The insert of `rows` dictionary rows in one execute.
QString insertBlock(int rows)
{
    QStringList declarations;
    QStringList inserts;
    for (int i = 0; i < rows; ++i) {
        // Row i declares four parameters with suffix i, so 2 rows need 8 values bound positionally
        // as Z0, P0, C0, T0, Z1, … , the same order in which run() fills `pending`.
        declarations << QStringLiteral("Z%1 VARCHAR(8) = ?, P%1 VARCHAR(8) = ?, C%1 VARCHAR(20) = ?, T%1 VARCHAR(40) = ?")
                            .arg(i);
        inserts << QStringLiteral("INSERT INTO T_ZIP (ZIPCODE, TODOUHUKEN, SIKUTYOUSON, TYOUIKI) "
                                  "VALUES (:Z%1, :P%1, :C%1, :T%1);")
                       .arg(i);
    }
    return QStringLiteral("EXECUTE BLOCK (%1) AS BEGIN %2 END").arg(declarations.join(QStringLiteral(", ")),
                                                                  inserts.join(QLatin1Char(' ')));
}

bool isSevenDigits(const QString& code)
{
    // Accepts exactly seven ASCII digits; full-width digits and hyphens are refused.
    return code.size() == 7 && std::all_of(code.begin(), code.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

QString zipCodeOf(const QString& sevenDigits)
{
    // mid(3, 7) takes whatever follows the third character, which is the last four of a
    // seven-digit code.
    return sevenDigits.left(3) + QLatin1Char('-') + sevenDigits.mid(3, 7);
}

ZipUpdate::ZipUpdate(Connection& zip) : zip_(zip) {}

ZipUpdate::~ZipUpdate() = default;

void ZipUpdate::open(const QString& path)
{
    refuseWhenLoading(zip_);
    if (!QFileInfo(path).isFile())
        throw Error(QStringLiteral("CSVファイルを読込むことができません。"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(path + QStringLiteral("を読み込めません。"));
    content_ = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Error(path + QStringLiteral("を読み込めません。"));
    // Only carriage returns are counted, so a file whose lines end with LF alone estimates 1; the
    // +1 covers a last line with no line end.
    estimatedLines_ = int(content_.count('\r')) + 1;
}

bool ZipUpdate::run(const Progress& progress)
{
    refuseWhenLoading(zip_);
    const LoadingMark mark(zip_);
    // Checked before the transaction and outside the try, so a UTF-8 file deletes nothing and its
    // message already starts with kFailed.
    if (isUtf8Text(content_))
        throw Error(kFailed + QStringLiteral("\nファイルがシフトJIS（CP932）ではありません（UTF-8 のファイルです）。"));
    QBuffer buffer(&content_);
    buffer.open(QIODevice::ReadOnly);
    CsvReader reader(buffer);
    int rows = 0;
    try {
        Transaction transaction(zip_);
        // The delete shares the transaction with the inserts, so readers keep the old rows until
        // the commit.
        Statement(transaction, QStringLiteral("DELETE FROM T_ZIP")).execute();
        Statement block(transaction, insertBlock(kBlockRows));
        Params pending;
        pending.reserve(kBlockRows * 4);
        QStringList fields;
        int linesRead = 0;
        while (reader.readRecord(fields)) {
            if (fields.size() < 9)
                throw Error(QStringLiteral("%1行目の項目が9個に足りません。").arg(reader.recordLine()));
            if (!isSevenDigits(fields.at(2)))
                throw Error(QStringLiteral("%1行目の郵便番号「%2」が7桁の数字ではありません。")
                                .arg(reader.recordLine())
                                .arg(fields.at(2)));
            // Fields 3, 7, 8 and 9 of the line: code, prefecture, city and town.
            pending << zipCodeOf(fields.at(2)) << fields.at(6) << fields.at(7) << fields.at(8);
            // A full block holds kBlockRows × 4 = 400 values.
            if (pending.size() == kBlockRows * 4) {
                block.execute(pending);
                pending.clear();
            }
            ++rows;
            // Returning here skips the commit, and rowsLoaded_ keeps the count of the previous
            // committed run.
            if (progress && !progress(++linesRead))
                return false;
        }
        if (!pending.isEmpty())
            Statement(transaction, insertBlock(int(pending.size() / 4))).execute(pending);
        transaction.commit();
    } catch (const Error& e) {
        // Keeps the error code and puts kFailed before the message; exceptions that are not Error
        // pass through unchanged.
        throw Error(kFailed + QLatin1Char('\n') + e.message(), e.code());
    }
    rowsLoaded_ = rows;
    return true;
}

}  // namespace molvik
