/*
 * Splits a byte stream into CSV records one byte at a time, reading the device in 64 KiB chunks.
 * peekByte refills the buffer once it is used up, and nextByte consumes a byte while counting
 * lines. readRecord drives both, gathers each field as raw bytes and decodes it from CP932 only
 * when the field ends. readCsv runs the reader over a whole text held in memory.
 */
#include "common/csv_reader.h"

#include "common/cp932.h"
#include "common/error.h"

#include <QBuffer>
#include <QIODevice>

namespace molvik {

namespace {

constexpr qint64 kChunk = 64 * 1024;

}  // namespace

CsvReader::CsvReader(QIODevice& device) : device_(device) {}

bool CsvReader::peekByte(char& c)
{
    if (pos_ == buffer_.size()) {
        buffer_ = device_.read(kChunk);
        pos_ = 0;
        if (buffer_.isEmpty())
            return false;
    }
    c = buffer_[pos_];
    return true;
}

bool CsvReader::nextByte(char& c)
{
    if (!peekByte(c))
        return false;
    ++pos_;
    char next = 0;
    // A CR counts as a line end only when no LF follows it; otherwise the LF counts, so CR LF adds
    // one line.
    if (c == '\n' || (c == '\r' && !(peekByte(next) && next == '\n')))
        ++line_;
    return true;
}

// Works on bytes: in CP932 no second byte of a character is a quote, comma,
// CR or LF, so the structure can be found before the fields are decoded.
bool CsvReader::readRecord(QStringList& fields)
{
    fields.clear();
    char c = 0;
    // Empty lines hold no record.
    while (peekByte(c) && (c == '\r' || c == '\n'))
        nextByte(c);
    // Taken after the blank lines are skipped, so it is the first line that holds text.
    recordLine_ = line_;
    if (!peekByte(c))
        return false;

    QByteArray field;
    bool inQuotes = false;
    bool wasQuoted = false;
    bool lineEnded = false;
    char last = 0;
    const auto endField = [&] {
        try {
            // Decoding per field lets the message name the record's line rather than iconv's byte
            // offset.
            fields << cp932::decode(field);
        } catch (const Error&) {
            throw Error(QStringLiteral("%1行目にシフトJISとして読めない文字があります。").arg(recordLine_));
        }
        field.clear();
        wasQuoted = false;
    };
    while (nextByte(c)) {
        last = c;
        char next = 0;
        if (inQuotes) {
            if (c != '"') {
                field += c;
            } else if (peekByte(next) && next == '"') {
                nextByte(next);
                field += '"';
            } else {
                inQuotes = false;
            }
        } else if (c == '"' && field.isEmpty() && !wasQuoted) {
            inQuotes = wasQuoted = true;
        } else if (c == ',') {
            endField();
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && peekByte(next) && next == '\n')
                nextByte(next);
            lineEnded = true;
            break;
        } else {
            field += c;
        }
    }
    // Closes the final field even when it is empty, so "a," gives two fields.
    endField();
    // With no line end, a last byte of ',' means the text stopped right after a comma, as in a
    // file ending "a,b,".
    recordCutOff_ = inQuotes || (!lineEnded && last == ',');
    return true;
}

std::vector<QStringList> readCsv(const QByteArray& text)
{
    QBuffer buffer;
    buffer.setData(text);
    buffer.open(QIODevice::ReadOnly);
    CsvReader reader(buffer);
    std::vector<QStringList> records;
    QStringList fields;
    while (reader.readRecord(fields))
        records.push_back(fields);
    return records;
}

}  // namespace molvik
