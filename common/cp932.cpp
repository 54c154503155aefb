#include "common/cp932.h"

#include "common/error.h"

#include <QSysInfo>

#include <cerrno>
#include <iconv.h>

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
    // One or two CP932 bytes always give one UTF-16 unit.
    const Conversion result = convert(decoder(), bytes.constData(), static_cast<size_t>(bytes.size()),
                                      static_cast<size_t>(bytes.size()) * 2);
    if (result.failedAtByte >= 0) {
        const QByteArray bad = bytes.mid(result.failedAtByte, 2);
        throw Error(QStringLiteral("シフトJISとして読めないバイト列があります（%1バイト目: %2）。")
                        .arg(result.failedAtByte + 1)
                        .arg(QString::fromLatin1(bad.toHex(' ').toUpper())));
    }
    return QString(reinterpret_cast<const QChar*>(result.output.constData()), result.output.size() / 2);
}

}  // namespace molvik::cp932
