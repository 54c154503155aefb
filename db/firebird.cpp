/*
 * Wraps the Firebird client interfaces in Connection, Transaction and Statement. A Connection owns
 * one attachment, a Transaction starts on an open Connection and is rolled back on destruction
 * unless committed, and a Statement is prepared in a Transaction, binds QVariant parameters into a
 * message shaped by their kinds and reads result rows into QVariants by the output metadata's
 * offsets. Every Firebird call goes through call(), which turns FbException into DbError with its
 * gds code, SQL code and OS error. Text travels as SJIS_0208 bytes through cp932, and a cursor's
 * rows can be read ahead on a BackgroundFetch thread while the caller converts them.
 */
#include "db/firebird.h"

#include "common/cp932.h"
#include "common/money.h"
#include "db/firebird_root.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QTime>

#include <firebird/Interface.h>
#include <ibase.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace molvik {
namespace {

using Firebird::FbException;
using Firebird::ThrowStatusWrapper;

// Character-set ids compared with what the metadata reports: kOctets marks binary text, read and
// sent as QByteArray, and kSjis0208 is the set whose CHAR columns readField trims to half their
// byte length.
constexpr unsigned kOctets = 1;
constexpr unsigned kSjis0208 = 5;
constexpr unsigned kDialect = 3;
constexpr int kJulianDayOfIscEpoch = 2400001;   // 1858-11-17, day 0 of ISC_DATE

// Counters reported by serverCalls(); atomic because a BackgroundFetch thread increments
// fetchCount while the caller's thread counts executions.
std::atomic<qint64> executionCount = 0;
std::atomic<qint64> fetchCount = 0;
const char* const kCharset = "SJIS_0208";

// Created on first use: useForThisProcess runs before the first fb_get_master_interface call, and
// the static's initialisation runs only once even when two threads arrive together.
Firebird::IMaster* master()
{
    static Firebird::IMaster* instance = [] {
        FirebirdRoot::useForThisProcess();
        return Firebird::fb_get_master_interface();
    }();
    return instance;
}

// One status wrapper serves every call: each call clears it first, and all
// database work runs on one thread.
ThrowStatusWrapper& status()
{
    static ThrowStatusWrapper wrapper(master()->getStatus());
    return wrapper;
}

// cp932::decode reports bytes it cannot read by throwing Error; the same bytes are then decoded
// with the locale's 8-bit encoding, so a message or column value still comes through.
QString decodeLenient(const char* data, qsizetype size)
{
    try {
        return cp932::decode(data, size);
    } catch (const Error&) {
        return QString::fromLocal8Bit(data, size);
    }
}

QString decodeLenient(const QByteArray& bytes)
{
    return decodeLenient(bytes.constData(), bytes.size());
}

// Builds one DbError from a Firebird status: the formatted message, the first gds code when the
// vector starts with isc_arg_gds (0 otherwise), the SQL code derived from the vector, and any OS
// error number or OS text found in it.
[[noreturn]] void rethrow(const FbException& e)
{
    Firebird::IStatus* st = e.getStatus();
    char buffer[4096];
    master()->getUtilInterface()->formatStatus(buffer, sizeof buffer, st);
    const intptr_t* errors = st->getErrors();
    const long gdsCode = (errors && errors[0] == isc_arg_gds) ? long(errors[1]) : 0;
    const int sqlCode = errors ? int(isc_sqlcode(errors)) : 0;
    int osError = 0;
    QString osReason;
    // Entries are a tag and one value, except isc_arg_cstring, whose tag is followed by a length
    // and a pointer, so the walk steps 3 there and 2 elsewhere until isc_arg_end.
    for (const intptr_t* p = errors; p && *p != isc_arg_end; p += (*p == isc_arg_cstring ? 3 : 2))
    {
        // Embedded, the engine gives the number; a server sends its own
        // words for it instead.
        if (*p == isc_arg_unix || *p == isc_arg_win32)
            osError = int(p[1]);
        else if (*p == isc_arg_interpreted)
            osReason = QString::fromLocal8Bit(reinterpret_cast<const char*>(p[1]));
    }
    throw DbError(decodeLenient(QByteArray(buffer)).trimmed(), gdsCode, sqlCode, {osError, osReason});
}

// Runs a Firebird call and turns its exception into DbError.
template <typename F>
auto call(F&& f) -> decltype(f(status()))
{
    // Returns whatever f returns; rethrow never returns, so the catch path needs no value, and
    // exceptions other than FbException pass through unchanged.
    try {
        return f(status());
    } catch (const FbException& e) {
        rethrow(e);
    }
}

// Owns one parameter-block builder: the constructor makes it of the kind given (DPB or TPB here),
// the chained calls add entries, and data() and length() give the encoded block while the Xpb
// lives; copying is deleted so the one builder is disposed only by its owner.
class Xpb {
public:
    explicit Xpb(unsigned kind)
    {
        builder_ = call([&](ThrowStatusWrapper& st) {
            return master()->getUtilInterface()->getXpbBuilder(&st, kind, nullptr, 0);
        });
    }
    ~Xpb() { builder_->dispose(); }
    Xpb(const Xpb&) = delete;
    Xpb& operator=(const Xpb&) = delete;

    Xpb& tag(unsigned char t)
    {
        call([&](ThrowStatusWrapper& st) { builder_->insertTag(&st, t); });
        return *this;
    }
    Xpb& text(unsigned char t, const QByteArray& value)
    {
        call([&](ThrowStatusWrapper& st) { builder_->insertString(&st, t, value.constData()); });
        return *this;
    }
    Xpb& number(unsigned char t, int value)
    {
        call([&](ThrowStatusWrapper& st) { builder_->insertInt(&st, t, value); });
        return *this;
    }
    const unsigned char* data() const
    {
        return call([&](ThrowStatusWrapper& st) { return builder_->getBuffer(&st); });
    }
    unsigned length() const
    {
        return call([&](ThrowStatusWrapper& st) { return builder_->getBufferLength(&st); });
    }

private:
    Firebird::IXpbBuilder* builder_;
};

// The user name is always sent, even when empty; password and role only when set. lc_ctype fixes
// the connection's character set to kCharset, matching the cp932 encoding Statement uses for SQL
// and text parameters.
void addLogin(Xpb& dpb, const ConnectParams& params)
{
    dpb.text(isc_dpb_user_name, params.user.toUtf8());
    if (!params.password.isEmpty())
        dpb.text(isc_dpb_password, params.password.toUtf8());
    if (!params.role.isEmpty())
        dpb.text(isc_dpb_sql_role_name, params.role.toUtf8());
    dpb.text(isc_dpb_lc_ctype, kCharset);
}

// The client library takes over SIGINT and SIGTERM on the first attach and
// then no longer lets the process end on them. Attachments are opened
// through this so the program keeps the dispositions it had.
template <typename F>
Firebird::IAttachment* keepingSignalHandlers(F&& open)
{
    // The current dispositions are read before the open and written back afterwards, on success
    // and on failure alike.
    struct sigaction interrupt{};
    struct sigaction terminate{};
    sigaction(SIGINT, nullptr, &interrupt);
    sigaction(SIGTERM, nullptr, &terminate);
    auto restore = [&] {
        sigaction(SIGINT, &interrupt, nullptr);
        sigaction(SIGTERM, &terminate, nullptr);
    };
    try {
        Firebird::IAttachment* attachment = call(open);
        restore();
        return attachment;
    } catch (...) {
        restore();
        throw;
    }
}

// Reads a little-endian integer of `length` bytes, as info replies carry them: bytes 0x10 0x01
// give 272.
int littleEndian(const unsigned char* p, int length)
{
    return int(isc_portable_integer(p, short(length)));
}

}  // namespace

// ---------------------------------------------------------------- Connection

Connection::~Connection()
{
    try {
        close();
    } catch (const Error&) {
        // The attachment is released anyway; nothing to report from a destructor.
    }
}

// The moved-from Connection holds no attachment, so only one of the two ever detaches it.
Connection::Connection(Connection&& other) noexcept : attachment_(other.attachment_)
{
    other.attachment_ = nullptr;
}

// The attachment held before is closed first, its errors dropped; assigning an object to itself
// changes nothing.
Connection& Connection::operator=(Connection&& other) noexcept
{
    if (this != &other) {
        try {
            close();
        } catch (const Error&) {
        }
        attachment_ = other.attachment_;
        other.attachment_ = nullptr;
    }
    return *this;
}

Connection Connection::attach(const ConnectParams& params)
{
    Xpb dpb(Firebird::IXpbBuilder::DPB);
    addLogin(dpb, params);
    // The database string goes out in the local 8-bit encoding; the DPB carries only the login and
    // character set.
    return Connection(keepingSignalHandlers([&](ThrowStatusWrapper& st) {
        return master()->getDispatcher()->attachDatabase(&st, params.database.toLocal8Bit().constData(),
                                                         dpb.length(), dpb.data());
    }));
}

Connection Connection::create(const ConnectParams& params)
{
    Xpb dpb(Firebird::IXpbBuilder::DPB);
    addLogin(dpb, params);
    // Besides the login, a new database gets 16384-byte pages, dialect 3 and SJIS_0208 as its
    // default character set.
    dpb.number(isc_dpb_page_size, 16384).number(isc_dpb_sql_dialect, int(kDialect)).text(isc_dpb_set_db_charset, kCharset);
    return Connection(keepingSignalHandlers([&](ThrowStatusWrapper& st) {
        return master()->getDispatcher()->createDatabase(&st, params.database.toLocal8Bit().constData(),
                                                         dpb.length(), dpb.data());
    }));
}

void Connection::close()
{
    // Closing an empty Connection does nothing, so close() may be called again after it has run.
    if (!attachment_)
        return;
    // The member is cleared before detaching, so the Connection is empty afterwards even when
    // detach fails; the failed attachment's interface is then released and the error passed on.
    Firebird::IAttachment* attachment = attachment_;
    attachment_ = nullptr;
    try {
        call([&](ThrowStatusWrapper& st) { attachment->detach(&st); });
    } catch (const Error&) {
        attachment->release();
        throw;
    }
}

void Connection::drop()
{
    if (!attachment_)
        return;
    // Same order as close(): the Connection is empty afterwards whether the drop succeeds or not.
    Firebird::IAttachment* attachment = attachment_;
    attachment_ = nullptr;
    try {
        call([&](ThrowStatusWrapper& st) { attachment->dropDatabase(&st); });
    } catch (const Error&) {
        attachment->release();
        throw;
    }
}

DatabaseInfo Connection::info()
{
    const unsigned char items[] = {isc_info_firebird_version, isc_info_ods_version, isc_info_ods_minor_version,
                                   isc_info_end};
    // The remote protocol refuses info buffers past 32 KB.
    std::vector<unsigned char> buffer(16 * 1024);
    call([&](ThrowStatusWrapper& st) {
        attachment_->getInfo(&st, sizeof items, items, unsigned(buffer.size()), buffer.data());
    });

    DatabaseInfo info;
    int odsMajor = 0;
    int odsMinor = 0;
    const unsigned char* p = buffer.data();
    const unsigned char* end = p + buffer.size();
    // Each reply item is a tag byte, a 2-byte little-endian length and that many data bytes;
    // parsing stops at isc_info_end, at isc_info_truncated, or when an item would run past the
    // buffer.
    while (p + 3 <= end && *p != isc_info_end && *p != isc_info_truncated) {
        const unsigned char item = *p;
        const int length = littleEndian(p + 1, 2);
        const unsigned char* data = p + 3;
        if (data + length > end)
            break;
        switch (item) {
        case isc_info_firebird_version: {
            // The version item holds a count byte, then that many strings, each preceded by its
            // own length byte: {2, 3,'a','b','c', 1,'d'} gives the lines abc and d.
            const unsigned char* q = data + 1;
            for (int i = 0; i < data[0] && q < data + length; ++i) {
                const int textLength = *q++;
                info.versionLines << QString::fromLatin1(reinterpret_cast<const char*>(q), textLength);
                q += textLength;
            }
            break;
        }
        case isc_info_ods_version:
            odsMajor = littleEndian(data, length);
            break;
        case isc_info_ods_minor_version:
            odsMinor = littleEndian(data, length);
            break;
        default:
            break;
        }
        p = data + length;
    }
    if (!info.versionLines.isEmpty())
        info.serverVersion = info.versionLines.first();
    // An ODS item that never arrived leaves 0; major 13 and minor 1 give 13.1.
    info.odsVersion = QStringLiteral("%1.%2").arg(odsMajor).arg(odsMinor);

    // The info call lists only this process's attachments under SuperClassic;
    // the monitoring table sees every process.
    Transaction transaction(*this);
    // The transaction is never committed; its destructor rolls it back when info() returns. Names
    // are trimmed of spaces and listed in attachment order, system attachments left out.
    Statement users(transaction, QStringLiteral("SELECT TRIM(MON$USER) FROM MON$ATTACHMENTS"
                                                " WHERE MON$SYSTEM_FLAG = 0 ORDER BY MON$ATTACHMENT_ID"));
    users.open();
    while (users.fetch())
        info.attachedUsers << users.value(0).toString();
    return info;
}

// --------------------------------------------------------------- Transaction

Transaction::Transaction(Connection& connection) : Transaction(connection, QStringList()) {}

// Throws before starting anything when the connection is closed. Every transaction is read
// committed, record-version, waiting on locks and writable; each table in `tables` is also
// reserved for protected write, its name sent as Latin-1.
Transaction::Transaction(Connection& connection, const QStringList& tables) : connection_(connection)
{
    if (!connection.isOpen())
        throw Error(QStringLiteral("データベースに接続されていません。"));
    Xpb tpb(Firebird::IXpbBuilder::TPB);
    tpb.tag(isc_tpb_read_committed).tag(isc_tpb_rec_version).tag(isc_tpb_wait).tag(isc_tpb_write);
    for (const QString& table : tables)
        tpb.text(isc_tpb_lock_write, table.toLatin1()).tag(isc_tpb_protected);
    transaction_ = call([&](ThrowStatusWrapper& st) {
        return connection.handle()->startTransaction(&st, tpb.length(), tpb.data());
    });
}

// After commit() or rollback() the handle is null and this rollback returns at once.
Transaction::~Transaction()
{
    try {
        rollback();
    } catch (const Error&) {
        // Already released by rollback(); the server drops the work with the attachment.
    }
}

// Any use of a finished transaction, by commit or by a Statement, throws here instead of reaching
// the client library.
Firebird::ITransaction* Transaction::handle() const
{
    if (!transaction_)
        throw Error(QStringLiteral("トランザクションは終了しています。"));
    return transaction_;
}

void Transaction::commit()
{
    Firebird::ITransaction* transaction = handle();
    call([&](ThrowStatusWrapper& st) { transaction->commit(&st); });
    // The handle is cleared only after the commit succeeds, so a failed commit leaves it set and
    // the destructor then rolls the work back.
    transaction_ = nullptr;
}

void Transaction::rollback()
{
    // Unlike commit, the handle is cleared before the call, so a failed rollback is not tried
    // again; its interface is released and the error passed on.
    if (!transaction_)
        return;
    Firebird::ITransaction* transaction = transaction_;
    transaction_ = nullptr;
    try {
        call([&](ThrowStatusWrapper& st) { transaction->rollback(&st); });
    } catch (const Error&) {
        transaction->release();
        throw;
    }
}

// ----------------------------------------------------------------- Statement

namespace {

// Where one column or parameter sits in a message buffer, from the metadata: its data at offset
// and its 2-byte null indicator at nullOffset.
struct FieldLayout {
    unsigned type = 0;       // SQL type without the nullable bit
    int scale = 0;
    unsigned length = 0;
    unsigned charset = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
};

std::vector<FieldLayout> layoutOf(Firebird::IMessageMetadata* meta)
{
    std::vector<FieldLayout> fields;
    // A statement without parameters or without output may give no metadata; that yields an empty
    // layout.
    if (!meta)
        return fields;
    call([&](ThrowStatusWrapper& st) {
        const unsigned count = meta->getCount(&st);
        fields.resize(count);
        for (unsigned i = 0; i < count; ++i) {
            FieldLayout& f = fields[i];
            f.type = meta->getType(&st, i) & ~1u;
            f.scale = meta->getScale(&st, i);
            f.length = meta->getLength(&st, i);
            f.charset = meta->getCharSet(&st, i);
            f.offset = meta->getOffset(&st, i);
            f.nullOffset = meta->getNullOffset(&st, i);
        }
    });
    return fields;
}

// Integers with a nonzero scale and all floating types are Money, SQL_NULL counts as Text, and any
// other type, a blob for one, makes the Statement constructor throw.
FieldType fieldTypeOf(const FieldLayout& f)
{
    switch (f.type) {
    case SQL_TEXT:
    case SQL_VARYING:
        return f.charset == kOctets ? FieldType::Bytes : FieldType::Text;
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        return f.scale == 0 ? FieldType::Integer : FieldType::Money;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return FieldType::Money;
    case SQL_TYPE_DATE:
        return FieldType::Date;
    case SQL_TIMESTAMP:
        return FieldType::Timestamp;
    case SQL_TYPE_TIME:
        return FieldType::Time;
    case SQL_BOOLEAN:
        return FieldType::Boolean;
    case SQL_NULL:
        return FieldType::Text;
    default:
        throw Error(QStringLiteral("この種類の列は読み込めません（型 %1）。").arg(f.type));
    }
}

// A scaled numeric holds value x 10^scale; Money counts ten-thousandths.
Money scaledToMoney(qint64 value, int scale)
{
    // Example: scale -2 and stored 12345 (123.45) is multiplied by 10 twice, giving 1234500
    // ten-thousandths; scale 0 multiplies by 10000.
    if (scale >= -4) {
        qint64 units = value;
        for (int i = 0; i < 4 + scale; ++i)
            units *= 10;
        return Money::fromUnits(units);
    }
    // Past four decimals the units would need dividing, so the value goes through double: scale -6
    // and 1234567 give 1.234567 before Money::fromDouble.
    double d = double(value);
    for (int i = scale; i < 0; ++i)
        d /= 10.0;
    return Money::fromDouble(d);
}

// Message offsets come from the metadata and need not suit T's alignment, so values are copied
// byte-wise here and in writeAt instead of read through a cast pointer.
template <typename T>
T readAt(const unsigned char* p)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

template <typename T>
void writeAt(unsigned char* p, T value)
{
    std::memcpy(p, &value, sizeof value);
}

QVariant readField(const FieldLayout& f, const unsigned char* buffer)
{
    // A nonzero null indicator gives an invalid QVariant.
    if (readAt<short>(buffer + f.nullOffset))
        return {};
    const unsigned char* p = buffer + f.offset;
    switch (f.type) {
    case SQL_TEXT: {
        const auto* bytes = reinterpret_cast<const char*>(p);
        if (f.charset == kOctets)
            return QByteArray(bytes, f.length);
        // CHAR(n) arrives padded to its byte length (2n in SJIS_0208); keep
        // the padding up to n characters, as the column defines it.
        QString text = decodeLenient(bytes, f.length);
        // Example: CHAR(5) in SJIS_0208 is 10 bytes; AB decodes with 8 trailing spaces, which are
        // chopped back to 5 characters, AB plus 3. Other sets count one byte per character.
        const qsizetype characters = f.charset == kSjis0208 ? f.length / 2 : f.length;
        while (text.size() > characters && text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        return text;
    }
    case SQL_VARYING: {
        const auto* bytes = reinterpret_cast<const char*>(p + 2);
        // A VARCHAR message holds a 2-byte length, then the bytes; only that many are decoded.
        const qsizetype length = readAt<unsigned short>(p);
        return f.charset == kOctets ? QVariant(QByteArray(bytes, length)) : QVariant(decodeLenient(bytes, length));
    }
    case SQL_SHORT:
        // A scaled integer becomes Money, an unscaled one qlonglong, whatever its width.
        return f.scale ? QVariant::fromValue(scaledToMoney(readAt<short>(p), f.scale)) : QVariant(qlonglong(readAt<short>(p)));
    case SQL_LONG:
        return f.scale ? QVariant::fromValue(scaledToMoney(readAt<int>(p), f.scale)) : QVariant(qlonglong(readAt<int>(p)));
    case SQL_INT64:
        return f.scale ? QVariant::fromValue(scaledToMoney(readAt<qint64>(p), f.scale)) : QVariant(qlonglong(readAt<qint64>(p)));
    case SQL_FLOAT:
        return QVariant::fromValue(Money::fromDouble(readAt<float>(p)));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return QVariant::fromValue(Money::fromDouble(readAt<double>(p)));
    case SQL_TYPE_DATE:
        // ISC_DATE 0 maps to Julian day 2400001.
        return QDate::fromJulianDay(readAt<ISC_DATE>(p) + kJulianDayOfIscEpoch);
    case SQL_TYPE_TIME:
        // ISC_TIME counts ten-thousandths of a second, so dividing by 10 gives milliseconds:
        // 36000000 becomes 3600000 ms, 01:00:00, and the last digit is dropped.
        return QTime::fromMSecsSinceStartOfDay(int(readAt<ISC_TIME>(p) / 10));
    case SQL_TIMESTAMP:
        // A timestamp's message is an ISC_DATE followed directly by an ISC_TIME, each converted as
        // above.
        return QDateTime(QDate::fromJulianDay(readAt<ISC_DATE>(p) + kJulianDayOfIscEpoch),
                         QTime::fromMSecsSinceStartOfDay(int(readAt<ISC_TIME>(p + sizeof(ISC_DATE)) / 10)));
    case SQL_BOOLEAN:
        return bool(*p);
    default:
        return {};
    }
}

// How one parameter value is sent: its SQL type, byte length and character
// set. The statement's own metadata is reused while the kinds stay the same.
struct ParamShape {
    unsigned type = 0;
    unsigned length = 0;
    unsigned charset = 0;
    int scale = 0;
    // Compared as a whole in bind(): a difference in any field of any parameter forces new
    // metadata.
    bool operator==(const ParamShape&) const = default;
};

bool isMoney(const QVariant& v)
{
    return v.metaType() == QMetaType::fromType<Money>();
}

bool isNullValue(const QVariant& v)
{
    // A Money in its null state is sent as SQL NULL, like an invalid or null QVariant.
    return !v.isValid() || v.isNull() || (isMoney(v) && v.value<Money>().isNull());
}

QByteArray textBytes(const QVariant& v)
{
    // A QByteArray is sent unchanged; any other value is turned into a string and encoded as
    // cp932.
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : cp932::encode(v.toString());
}

}  // namespace

namespace {

// Reads a cursor's rows on a thread of its own, a block at a time, while
// the caller works on the rows already read: for a long list the engine's
// work and the caller's conversion of the values then overlap.
class BackgroundFetch {
public:
    // The thread starts in the member initialiser and begins fetching at once; rowLength is the
    // output message length, the size of one row in a block.
    BackgroundFetch(Firebird::IResultSet* cursor, size_t rowLength)
        : cursor_(cursor), rowLength_(rowLength), thread_([this] { run(); })
    {
    }

    // stop_ is set under the mutex so the reader cannot test its wait condition, miss the change
    // and sleep; join then waits for it to leave run(), which closeCursor needs before closing the
    // cursor.
    ~BackgroundFetch()
    {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    BackgroundFetch(const BackgroundFetch&) = delete;
    BackgroundFetch& operator=(const BackgroundFetch&) = delete;

    // The next row's message, or nullptr after the last one; throws the
    // error that ended the reading once the rows before it are taken.
    const unsigned char* next()
    {
        // Rows of the current block are handed out without locking, since only the caller's thread
        // touches current_ and currentRow_.
        if (currentRow_ + 1 < current_.rows)
            return current_.bytes.data() + ++currentRow_ * rowLength_;
        std::unique_lock lock(mutex_);
        for (;;) {
            // A block whose rows are all taken goes to spare_, so the reader refills its buffer
            // instead of allocating a new one.
            if (!current_.bytes.empty())
                spare_.push_back(std::move(current_));
            current_ = Block();
            changed_.notify_all();
            // Waits until the reader has queued a block or finished.
            changed_.wait(lock, [this] { return !ready_.empty() || finished_; });
            // Nothing queued and the reader done: the end of the rows, or its error, which
            // therefore comes only after every row read before it has been taken.
            if (ready_.empty()) {
                if (error_)
                    std::rethrow_exception(error_);
                return nullptr;
            }
            current_ = std::move(ready_.front());
            ready_.pop_front();
            currentRow_ = 0;
            // A block holds no rows when the cursor ended right at its start; it is skipped and
            // the loop waits again.
            if (current_.rows > 0)
                return current_.bytes.data();
        }
    }

private:
    // Blocks hold 256 rows and the reader pauses while 16 wait unread, so at most 4096 rows sit
    // ahead of the caller besides the block being filled.
    static constexpr size_t kBlockRows = 256;
    static constexpr size_t kBlocksAhead = 16;

    struct Block {
        std::vector<unsigned char> bytes;
        size_t rows = 0;
    };

    void run()
    {
        // The reading thread makes a status of its own instead of using the shared status(), which
        // the caller's thread keeps using meanwhile.
        Firebird::IStatus* statusOfThread = master()->getStatus();
        ThrowStatusWrapper st(statusOfThread);
        std::exception_ptr error;
        bool done = false;
        while (!done) {
            Block block;
            {
                std::unique_lock lock(mutex_);
                // Waits for room in the queue; a stop request ends the loop without reading more.
                changed_.wait(lock, [this] { return stop_ || ready_.size() < kBlocksAhead; });
                if (stop_)
                    break;
                if (!spare_.empty()) {
                    block = std::move(spare_.back());
                    spare_.pop_back();
                }
            }
            block.bytes.resize(rowLength_ * kBlockRows);
            block.rows = 0;
            try {
                // stop_ is checked between rows too, so the destructor does not wait for a whole
                // block.
                while (block.rows < kBlockRows && !stop_) {
                    ++fetchCount;
                    // Any result other than RESULT_OK means no more rows; the partly filled block
                    // is still queued below.
                    if (cursor_->fetchNext(&st, block.bytes.data() + block.rows * rowLength_)
                        != Firebird::IStatus::RESULT_OK) {
                        done = true;
                        break;
                    }
                    ++block.rows;
                }
            } catch (const FbException& e) {
                done = true;
                // rethrow turns the Firebird exception into DbError; catching it again captures
                // that DbError for next() to throw on the caller's thread.
                try {
                    rethrow(e);
                } catch (...) {
                    error = std::current_exception();
                }
            } catch (...) {
                done = true;
                error = std::current_exception();
            }
            // The rows read before an error still reach the caller, then the error.
            std::lock_guard lock(mutex_);
            ready_.push_back(std::move(block));
            changed_.notify_all();
        }
        statusOfThread->dispose();
        // error_ and finished_ are set together under the lock after the last block is queued, so
        // next() reaches the end or the error only after that block.
        std::lock_guard lock(mutex_);
        error_ = error;
        finished_ = true;
        changed_.notify_all();
    }

    Firebird::IResultSet* cursor_;
    size_t rowLength_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Block> ready_;
    std::vector<Block> spare_;
    Block current_;            // the caller's block
    size_t currentRow_ = 0;
    bool finished_ = false;
    std::atomic<bool> stop_ = false;
    std::exception_ptr error_;
    std::thread thread_;       // last: starts once everything above is set
};

}  // namespace

// State of one prepared statement: its metadata and layouts, the message buffers parameters and
// rows pass through, the open cursor, and the column names for lookup by name.
struct Statement::Impl {
    Transaction& transaction;
    Firebird::IStatement* statement = nullptr;
    Firebird::IMessageMetadata* inMeta = nullptr;
    Firebird::IMessageMetadata* outMeta = nullptr;
    Firebird::IMessageMetadata* boundMeta = nullptr;   // inMeta adjusted to the values' kinds
    Firebird::IResultSet* cursor = nullptr;
    std::vector<FieldLayout> inFields;
    std::vector<FieldLayout> boundFields;
    std::vector<ParamShape> boundShapes;
    std::vector<FieldLayout> outFields;
    std::vector<unsigned char> inBuffer;
    std::vector<unsigned char> outBuffer;
    std::vector<Column> columns;
    QHash<QString, int> columnByName;
    std::vector<QByteArray> encoded;   // text parameters, encoded once per execution
    std::unique_ptr<BackgroundFetch> background;
    const unsigned char* row = nullptr;  // the current row's message, while there is one

    explicit Impl(Transaction& t) : transaction(t) {}

    ~Impl()
    {
        // The cursor and any reading thread go first, then the three metadata objects, then the
        // statement; a statement that fails to free is released instead.
        closeCursor();
        for (Firebird::IReferenceCounted* p : std::initializer_list<Firebird::IReferenceCounted*>{
                 boundMeta, inMeta, outMeta})
            if (p)
                p->release();
        if (statement) {
            try {
                call([&](ThrowStatusWrapper& st) { statement->free(&st); });
            } catch (const Error&) {
                statement->release();
            }
        }
    }

    void closeCursor()
    {
        row = nullptr;
        // The reading thread stops before the cursor goes.
        background.reset();
        if (!cursor)
            return;
        Firebird::IResultSet* c = cursor;
        cursor = nullptr;
        // Cleared before closing, so a failing close leaves no cursor behind; its interface is
        // released and the error dropped.
        try {
            call([&](ThrowStatusWrapper& st) { c->close(&st); });
        } catch (const Error&) {
            c->release();
        }
    }

    ParamShape shapeFor(unsigned i, const QVariant& v)
    {
        const FieldLayout& declared = inFields[i];
        ParamShape shape{declared.type, declared.length, declared.charset, declared.scale};
        // A null is sent in the declared shape, scale included, with only its indicator set.
        if (isNullValue(v))
            return shape;
        // A non-null value is sent in its own type with scale 0, whatever the parameter declares.
        shape.scale = 0;
        const bool declaredText = declared.type == SQL_TEXT || declared.type == SQL_VARYING;
        switch (v.typeId()) {
        case QMetaType::QString:
        case QMetaType::QByteArray: {
            const unsigned bytes = unsigned(encoded[i].size());
            // Example: for a 40-byte VARCHAR parameter, a 6-byte text is sent with length 40 and a
            // 50-byte one with 50; for a non-text parameter the length is the text's own, at least
            // 1.
            shape.type = SQL_VARYING;
            // Keep the declared length while the text fits, so the metadata
            // can be reused; a longer text is sent whole and the server
            // reports the truncation in its own words.
            shape.length = declaredText ? std::max(declared.length, bytes) : std::max(bytes, 1u);
            // Bytes go as OCTETS; a string keeps the parameter's text character set, or SJIS_0208
            // when the parameter is not text or is binary.
            if (v.typeId() == QMetaType::QByteArray)
                shape.charset = kOctets;
            else
                shape.charset = declaredText && declared.charset != kOctets ? declared.charset : kSjis0208;
            return shape;
        }
        // Every integer kind goes as a 64-bit integer and every floating kind as a double,
        // whatever the declared type.
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::Short:
            return {SQL_INT64, sizeof(qint64), 0, 0};
        case QMetaType::Double:
        case QMetaType::Float:
            return {SQL_DOUBLE, sizeof(double), 0, 0};
        case QMetaType::QDate:
            return {SQL_TYPE_DATE, sizeof(ISC_DATE), 0, 0};
        case QMetaType::QTime:
            return {SQL_TYPE_TIME, sizeof(ISC_TIME), 0, 0};
        case QMetaType::QDateTime:
            return {SQL_TIMESTAMP, sizeof(ISC_TIMESTAMP), 0, 0};
        case QMetaType::Bool:
            return {SQL_BOOLEAN, 1, 0, 0};
        default:
            // Money goes as a double; any other kind of value throws before anything is sent.
            if (isMoney(v))
                return {SQL_DOUBLE, sizeof(double), 0, 0};
            throw Error(QStringLiteral("この種類の値はパラメータにできません（%1）。").arg(QString::fromLatin1(v.typeName())));
        }
    }

    void bind(const Params& params)
    {
        const unsigned count = unsigned(inFields.size());
        // The count must match exactly; with no parameters nothing is bound, and paramMeta() and
        // paramBuffer() give null.
        if (unsigned(params.size()) != count)
            throw Error(QStringLiteral("パラメータの数が合いません（必要 %1、指定 %2）。").arg(count).arg(params.size()));
        if (count == 0)
            return;
        // Text is encoded once here; shapeFor takes byte lengths from encoded and writeParam
        // copies the same bytes, so this must run before both.
        encoded.assign(count, QByteArray());
        for (unsigned i = 0; i < count; ++i) {
            const QVariant& v = params[int(i)];
            const int id = v.typeId();
            if (!isNullValue(v) && (id == QMetaType::QString || id == QMetaType::QByteArray))
                encoded[i] = textBytes(v);
        }
        std::vector<ParamShape> shapes(count);
        for (unsigned i = 0; i < count; ++i)
            shapes[i] = shapeFor(i, params[int(i)]);
        // Metadata is rebuilt on the first bind and whenever any shape changes; values giving the
        // same shapes as last time reuse it and its buffer.
        if (!boundMeta || shapes != boundShapes)
            rebuildBoundMeta(shapes);

        // Each execution starts from a zeroed message, so nothing of the previous values stays in
        // the buffer.
        std::fill(inBuffer.begin(), inBuffer.end(), 0);
        for (unsigned i = 0; i < count; ++i)
            writeParam(boundFields[i], params[int(i)], encoded[i]);
    }

    void rebuildBoundMeta(const std::vector<ParamShape>& shapes)
    {
        Firebird::IMessageMetadata* meta = call([&](ThrowStatusWrapper& st) {
            Firebird::IMetadataBuilder* builder = inMeta->getBuilder(&st);
            try {
                for (unsigned i = 0; i < shapes.size(); ++i) {
                    // The nullable bit is set on every parameter so any of them can carry a null
                    // indicator.
                    builder->setType(&st, i, shapes[i].type | 1u);
                    builder->setLength(&st, i, shapes[i].length);
                    builder->setCharSet(&st, i, shapes[i].charset);
                    builder->setScale(&st, i, shapes[i].scale);
                }
                Firebird::IMessageMetadata* built = builder->getMetadata(&st);
                // The builder is released on success and on failure alike.
                builder->release();
                return built;
            } catch (...) {
                builder->release();
                throw;
            }
        });
        // The old metadata goes only once the new one is built; the shapes, layout and buffer then
        // all follow the new one.
        if (boundMeta)
            boundMeta->release();
        boundMeta = meta;
        boundShapes = shapes;
        boundFields = layoutOf(boundMeta);
        const unsigned length = call([&](ThrowStatusWrapper& st) { return boundMeta->getMessageLength(&st); });
        inBuffer.assign(length, 0);
    }

    void writeParam(const FieldLayout& f, const QVariant& v, const QByteArray& text)
    {
        unsigned char* p = inBuffer.data() + f.offset;
        if (isNullValue(v)) {
            // A null sets the indicator to -1 and leaves the value bytes zeroed.
            writeAt<short>(inBuffer.data() + f.nullOffset, -1);
            return;
        }
        writeAt<short>(inBuffer.data() + f.nullOffset, 0);
        // For a non-null value f.type is one chosen by shapeFor, so only those types are written
        // here.
        switch (f.type) {
        case SQL_VARYING:
            // The bytes fit: shapeFor made the field at least as long as the encoded text.
            writeAt<unsigned short>(p, static_cast<unsigned short>(text.size()));
            std::memcpy(p + 2, text.constData(), size_t(text.size()));
            break;
        case SQL_INT64:
            writeAt<qint64>(p, v.toLongLong());
            break;
        case SQL_DOUBLE:
            writeAt<double>(p, isMoney(v) ? v.value<Money>().toDouble() : v.toDouble());
            break;
        case SQL_TYPE_DATE:
            writeAt<ISC_DATE>(p, ISC_DATE(v.toDate().toJulianDay() - kJulianDayOfIscEpoch));
            break;
        case SQL_TYPE_TIME:
            // Milliseconds times 10 give ISC_TIME's ten-thousandths: 01:00:00 is 3600000 ms,
            // written as 36000000.
            writeAt<ISC_TIME>(p, ISC_TIME(v.toTime().msecsSinceStartOfDay()) * 10);
            break;
        case SQL_TIMESTAMP: {
            const QDateTime dt = v.toDateTime();
            writeAt<ISC_DATE>(p, ISC_DATE(dt.date().toJulianDay() - kJulianDayOfIscEpoch));
            writeAt<ISC_TIME>(p + sizeof(ISC_DATE), ISC_TIME(dt.time().msecsSinceStartOfDay()) * 10);
            break;
        }
        case SQL_BOOLEAN:
            *p = v.toBool() ? 1 : 0;
            break;
        default:
            break;
        }
    }

    Firebird::IMessageMetadata* paramMeta() const { return inFields.empty() ? nullptr : boundMeta; }
    unsigned char* paramBuffer() { return inFields.empty() ? nullptr : inBuffer.data(); }
};

Statement::Statement(Transaction& transaction, const QString& sql) : impl_(std::make_unique<Impl>(transaction))
{
    // The SQL is encoded as cp932 and prepared with dialect 3 in the given transaction, its
    // metadata fetched at once.
    const QByteArray text = cp932::encode(sql);
    Impl& d = *impl_;
    call([&](ThrowStatusWrapper& st) {
        d.statement = transaction.connection().handle()->prepare(&st, transaction.handle(), unsigned(text.size()),
                                                                 text.constData(), kDialect,
                                                                 Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        d.inMeta = d.statement->getInputMetadata(&st);
        d.outMeta = d.statement->getOutputMetadata(&st);
    });
    d.inFields = layoutOf(d.inMeta);
    d.outFields = layoutOf(d.outMeta);
    // A statement without output gets no row buffer.
    if (!d.outFields.empty()) {
        const unsigned length = call([&](ThrowStatusWrapper& st) { return d.outMeta->getMessageLength(&st); });
        d.outBuffer.assign(length, 0);
    }
    call([&](ThrowStatusWrapper& st) {
        for (unsigned i = 0; i < d.outFields.size(); ++i) {
            Column c;
            c.name = QString::fromUtf8(d.outMeta->getAlias(&st, i));
            c.field = QString::fromUtf8(d.outMeta->getField(&st, i));
            c.relation = QString::fromUtf8(d.outMeta->getRelation(&st, i));
            // fieldTypeOf throws for a column type it cannot read, so such a statement fails here;
            // impl_ is already built and frees what was prepared.
            c.type = fieldTypeOf(d.outFields[i]);
            c.byteLength = int(d.outFields[i].length);
            // Keyed by alias; when two columns share an alias the later one wins, as QHash::insert
            // replaces.
            d.columnByName.insert(c.name, int(i));
            d.columns.push_back(std::move(c));
        }
    });
}

Statement::~Statement() = default;

const std::vector<Column>& Statement::columns() const
{
    return impl_->columns;
}

int Statement::columnIndex(const QString& name) const
{
    // -1 for an unknown name, which value() turns into an invalid QVariant.
    return impl_->columnByName.value(name, -1);
}

int Statement::parameterCount() const
{
    return int(impl_->inFields.size());
}

void Statement::execute(const Params& params)
{
    Impl& d = *impl_;
    // Any open cursor, with its reading thread, is closed before the parameters are bound again.
    d.closeCursor();
    d.bind(params);
    // A statement with output, such as a singleton select, gets its one row into outBuffer; row
    // then points there, set only after execute returns, so value() reads it without fetch().
    const bool withOutput = !d.outFields.empty();
    ++executionCount;
    call([&](ThrowStatusWrapper& st) {
        d.statement->execute(&st, d.transaction.handle(), d.paramMeta(), d.paramBuffer(),
                             withOutput ? d.outMeta : nullptr, withOutput ? d.outBuffer.data() : nullptr);
        d.row = withOutput ? d.outBuffer.data() : nullptr;
    });
}

qint64 Statement::affectedRows()
{
    // Asking the server for the count is counted as an execution too.
    ++executionCount;
    return call([&](ThrowStatusWrapper& st) { return qint64(impl_->statement->getAffectedRecords(&st)); });
}

ServerCalls serverCalls()
{
    return {executionCount.load(), fetchCount.load()};
}

void Statement::open(const Params& params, Fetching fetching)
{
    Impl& d = *impl_;
    d.closeCursor();
    d.bind(params);
    ++executionCount;
    d.cursor = call([&](ThrowStatusWrapper& st) {
        return d.statement->openCursor(&st, d.transaction.handle(), d.paramMeta(), d.paramBuffer(), d.outMeta, 0);
    });
    // In the background mode each block row is one output message, so the row length is
    // outBuffer's size.
    if (fetching == Fetching::Background)
        d.background = std::make_unique<BackgroundFetch>(d.cursor, d.outBuffer.size());
}

bool Statement::fetch()
{
    Impl& d = *impl_;
    // Without a cursor (never opened, closed, or read to the end) fetch reports no row.
    if (!d.cursor)
        return false;
    if (d.background) {
        d.row = d.background->next();
    } else {
        ++fetchCount;
        const int result = call([&](ThrowStatusWrapper& st) { return d.cursor->fetchNext(&st, d.outBuffer.data()); });
        d.row = result == Firebird::IStatus::RESULT_OK ? d.outBuffer.data() : nullptr;
    }
    // After the last row the cursor is closed, so later fetch() calls return false and value()
    // gives an invalid QVariant.
    if (!d.row)
        d.closeCursor();
    return d.row != nullptr;
}

void Statement::close()
{
    impl_->closeCursor();
}

QVariant Statement::value(int column) const
{
    const Impl& d = *impl_;
    // No current row or a column out of range gives an invalid QVariant.
    if (!d.row || column < 0 || column >= int(d.outFields.size()))
        return {};
    return readField(d.outFields[size_t(column)], d.row);
}

QVariant Statement::value(const QString& column) const
{
    return value(columnIndex(column));
}

QVariant queryValue(Transaction& transaction, const QString& sql, const Params& params)
{
    Statement statement(transaction, sql);
    statement.open(params);
    // The first column of the first row, or an invalid QVariant when there is none; the caller's
    // transaction is neither committed nor ended.
    return statement.fetch() ? statement.value(0) : QVariant();
}

bool DbError::isMissingFile() const noexcept
{
    // Only an I/O error can mean a missing file; a server sends the OS's text rather than its
    // number, so those three messages are matched after trimming.
    if (code() != isc_io_error)
        return false;
    // ENOENT on Linux and ERROR_FILE_NOT_FOUND on Windows are both 2, as is
    // ERROR_PATH_NOT_FOUND's neighbour 3 for a missing folder there.
    if (os_.error == ENOENT || os_.error == 3)
        return true;
    static const QStringList kNotFound{QStringLiteral("No such file or directory"),
                                       QStringLiteral("The system cannot find the file specified."),
                                       QStringLiteral("The system cannot find the path specified.")};
    return kNotFound.contains(os_.reason.trimmed());
}

bool DbError::isLoginRefused() const noexcept
{
    return code() == isc_login;
}

bool isConcurrencyConflict(long code)
{
    // Deadlock, update conflict and lock conflict all arise from concurrent transactions touching
    // the same data.
    return code == isc_deadlock || code == isc_update_conflict || code == isc_lock_conflict;
}

void executeInOwnTransaction(Connection& connection, const QString& sql, const Params& params)
{
    // Committed only when the statement succeeds; otherwise the transaction's destructor rolls it
    // back.
    Transaction transaction(connection);
    Statement(transaction, sql).execute(params);
    transaction.commit();
}

}  // namespace molvik
