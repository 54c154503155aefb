#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace molvik::test {

// One entry of the postal service's nationwide postal-code file.
struct ZipLine {
    QString code;         // seven digits
    QString prefecture;
    QString city;
    QString town;
};

// A line as the nationwide file writes it: 15 comma-separated fields, text
// in double quotes, CP932, ending in CR LF.
QByteArray nationwideLine(const ZipLine& line);
QByteArray nationwideFile(const std::vector<ZipLine>& lines);

// `count` entries spread over the prefectures, with ascending codes; every
// tenth code continues its town name on a second line with the same code,
// as long town names do in the real file.
std::vector<ZipLine> generatedZipLines(int count);

// Writes bytes to a file, replacing it; false when it cannot.
bool writeBytes(const QString& path, const QByteArray& bytes);

}  // namespace molvik::test
