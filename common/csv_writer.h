#pragma once

#include <QStringList>

class QIODevice;

namespace molvik {

// Writes comma-separated text as the system's exports do: CP932, lines
// ended by CR LF, every value between double quotes, and a double quote
// inside a value doubled so that any CSV reader gets the value back.
class CsvWriter {
public:
    explicit CsvWriter(QIODevice& device) : device_(device) {}

    // Throws Error for text that CP932 cannot hold, and "書込みに失敗しました。"
    // when the device refuses the bytes.
    void writeRecord(const QStringList& values);

private:
    QIODevice& device_;
};

}  // namespace molvik
