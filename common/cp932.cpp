#include "common/cp932.h"

#include "common/error.h"

#include <QSysInfo>

#include <array>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <vector>

namespace molvik::cp932 {

namespace {

constexpr const char* kUtf16 = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE";

// glibc maps U+203E OVERLINE to 0x7E, which reads back as '~'. Measured over
// every code point, it is the one lossy mapping left after mapJisLookalikes(),
// so it is refused rather than altered.
constexpr char16_t kOverline = 0x203E;

// An iconv_t carries conversion state and must not be shared between threads,
// so each thread keeps its own pair, opened on first use.
class IconvHandle {
public:
    IconvHandle(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
    ~IconvHandle() {
        if (isOpen()) iconv_close(handle_);
    }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;

    iconv_t get() const {
        if (!isOpen()) throw Error(QStringLiteral("文字コード変換（CP932）を準備できません。"));
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
        return handle_;
    }

private:
    bool isOpen() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t handle_;
};

IconvHandle& encoder() {
    thread_local IconvHandle handle("CP932", kUtf16);
    return handle;
}

IconvHandle& decoder() {
    thread_local IconvHandle handle(kUtf16, "CP932");
    return handle;
}

struct Conversion {
    QByteArray output;
    qsizetype failedAtByte = -1;  // offset into the input where conversion stopped
    bool incomplete = false;      // stopped at a character cut off by the end
};

// `capacity` must be enough for the whole output: both directions here have a
// known bound, so running out of room is a fault, not a reason to retry.
Conversion convert(const IconvHandle& handle, const char* input, size_t length, size_t capacity) {
    Conversion result;
    result.output.resize(static_cast<qsizetype>(capacity));
    char* in = const_cast<char*>(input);
    size_t inLeft = length;
    char* out = result.output.data();
    size_t outLeft = capacity;
    if (iconv(handle.get(), &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1)) {
        if (errno != EILSEQ && errno != EINVAL)
            throw Error(QStringLiteral("文字コード変換（CP932）に失敗しました。"), errno);
        result.failedAtByte = static_cast<qsizetype>(in - input);
        result.incomplete = errno == EINVAL;
    }
    result.output.truncate(static_cast<qsizetype>(capacity - outLeft));
    return result;
}

QString characterAt(const QString& text, qsizetype index) {
    const bool pair = text.at(index).isHighSurrogate() && index + 1 < text.size() &&
                      text.at(index + 1).isLowSurrogate();
    return text.mid(index, pair ? 2 : 1);
}

// Returns the UTF-16 index of the first character CP932 cannot hold, or -1.
qsizetype encodeMapped(const QString& mapped, QByteArray* out) {
    const qsizetype overline = mapped.indexOf(QChar(kOverline));
    const qsizetype units = overline < 0 ? mapped.size() : overline;
    // One UTF-16 unit never needs more than two CP932 bytes.
    Conversion result = convert(encoder(), reinterpret_cast<const char*>(mapped.utf16()),
                                static_cast<size_t>(units) * 2, static_cast<size_t>(units) * 2);
    if (result.failedAtByte >= 0) return result.failedAtByte / 2;
    if (overline >= 0) return overline;
    if (out) *out = std::move(result.output);
    return -1;
}

// Decoding value by value through iconv costs more than the value itself
// when a list of 100,000 rows is read, so the mapping is read off iconv once
// into a table: CP932 has no state, so a character decodes alone exactly as
// it does within a text.
struct DecodeTable {
    static constexpr char16_t kInvalid = 0xFFFF;  // U+FFFF is no character, so no byte gives it
    static constexpr char16_t kLead = 0xFFFE;     // likewise: the first byte of a pair
    std::array<char16_t, 256> single{};
    std::vector<char16_t> pairs;  // by (lead - 0x80) * 256 + trail
};

char16_t decodeOne(const char* bytes, size_t length, bool* incomplete) {
    const Conversion result = convert(decoder(), bytes, length, 4);
    *incomplete = result.incomplete;
    if (result.failedAtByte >= 0 || result.output.size() != 2) return DecodeTable::kInvalid;
    char16_t unit;
    std::memcpy(&unit, result.output.constData(), 2);
    return unit;
}

const DecodeTable& decodeTable() {
    static const DecodeTable table = [] {
        DecodeTable t;
        t.pairs.assign(128 * 256, DecodeTable::kInvalid);
        for (int lead = 0; lead < 256; ++lead) {
            const char one = char(lead);
            bool incomplete = false;
            t.single[size_t(lead)] = decodeOne(&one, 1, &incomplete);
            if (!incomplete || lead < 0x80) continue;
            t.single[size_t(lead)] = DecodeTable::kLead;
            for (int trail = 0; trail < 256; ++trail) {
                const char two[] = {char(lead), char(trail)};
                t.pairs[size_t(lead - 0x80) * 256 + size_t(trail)] = decodeOne(two, 2, &incomplete);
            }
        }
        return t;
    }();
    return table;
}

// The whole text through iconv, for the message naming the bad bytes.
QString decodeRefusing(const char* data, qsizetype size) {
    const Conversion result = convert(decoder(), data, static_cast<size_t>(size), static_cast<size_t>(size) * 2);
    if (result.failedAtByte >= 0) {
        const QByteArray bad = QByteArray(data, size).mid(result.failedAtByte, 2);
        throw Error(QStringLiteral("シフトJISとして読めないバイト列があります（%1バイト目: %2）。")
                        .arg(result.failedAtByte + 1)
                        .arg(QString::fromLatin1(bad.toHex(' ').toUpper())));
    }
    return QString(reinterpret_cast<const QChar*>(result.output.constData()), result.output.size() / 2);
}

}  // namespace

QString mapJisLookalikes(const QString& text) {
    QString mapped = text;
    for (QChar& c : mapped) {
        switch (c.unicode()) {
        case 0x301C: c = QChar(0xFF5E); break;  // 〜 -> ～
        case 0x2212: c = QChar(0xFF0D); break;  // − -> －
        case 0x2016: c = QChar(0x2225); break;  // ‖ -> ∥
        case 0x00AC: c = QChar(0xFFE2); break;  // ¬ -> ￢
        case 0x00A2: c = QChar(0xFFE0); break;  // ¢ -> ￠
        case 0x00A3: c = QChar(0xFFE1); break;  // £ -> ￡
        case 0x2014: c = QChar(0x2015); break;  // — -> ―
        case 0x00A5: c = QChar(0xFFE5); break;  // ¥ -> ￥ (glibc would write 0x5C, read back as '\')
        default: break;
        }
    }
    return mapped;
}

QByteArray encode(const QString& text) {
    const QString mapped = mapJisLookalikes(text);
    QByteArray bytes;
    const qsizetype bad = encodeMapped(mapped, &bytes);
    if (bad >= 0)
        throw Error(QStringLiteral("文字「%1」はシフトJISで保存できません。").arg(characterAt(mapped, bad)));
    return bytes;
}

bool canEncode(const QString& text) {
    return encodeMapped(mapJisLookalikes(text), nullptr) < 0;
}

QString decode(const QByteArray& bytes) {
    return decode(bytes.constData(), bytes.size());
}

QString decode(const char* data, qsizetype size) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    qsizetype ascii = 0;
    while (ascii < size && bytes[ascii] < 0x80) ++ascii;
    if (ascii == size) return QString::fromLatin1(data, size);

    // One or two CP932 bytes always give one UTF-16 unit.
    const DecodeTable& table = decodeTable();
    QString text(size, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    qsizetype units = 0;
    for (qsizetype i = 0; i < size;) {
        const unsigned char lead = bytes[i];
        char16_t unit = table.single[lead];
        if (unit == DecodeTable::kLead && i + 1 < size) {
            unit = table.pairs[size_t(lead - 0x80) * 256 + bytes[i + 1]];
            ++i;
        }
        if (unit == DecodeTable::kInvalid || unit == DecodeTable::kLead) return decodeRefusing(data, size);
        out[units++] = unit;
        ++i;
    }
    text.truncate(units);
    return text;
}

}  // namespace molvik::cp932
