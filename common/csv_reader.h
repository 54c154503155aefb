#pragma once

#include <QByteArray>
#include <QStringList>

#include <vector>

class QIODevice;

namespace molvik {

// Reads comma-separated text in CP932, one record at a time: fields are
// separated by ",", a field in double quotes may hold commas, line breaks
// and doubled quotes (""), records end with CR LF, LF or CR. It forgives
// what spreadsheets write carelessly: a quote inside an unquoted field is
// kept as it is, text after a closing quote is added to the field, and a
// quote left open runs to the end of the file. Empty lines are skipped.
class CsvReader {
public:
    explicit CsvReader(QIODevice& device);

    // The next record's fields; false at the end of the text. Throws Error
    // when a field holds bytes that are not CP932.
    bool readRecord(QStringList& fields);
    // The line on which the last record read began, counting from 1.
    int recordLine() const { return recordLine_; }
    // True when the end of the text cut the last record read off: inside a
    // quoted field, or right after a comma.
    bool recordCutOff() const { return recordCutOff_; }

private:
    bool nextByte(char& c);
    bool peekByte(char& c);

    QIODevice& device_;
    QByteArray buffer_;
    qsizetype pos_ = 0;
    int line_ = 1;
    int recordLine_ = 0;
    bool recordCutOff_ = false;
};

// Every record of a CP932 text.
std::vector<QStringList> readCsv(const QByteArray& text);

}  // namespace molvik
