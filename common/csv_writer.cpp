/*
 * Quotes every value, doubles the quotes inside it, joins the values with commas, ends the line
 * with CR LF and writes it as CP932.
 */
#include "common/csv_writer.h"

#include "common/cp932.h"
#include "common/error.h"

#include <QIODevice>

namespace molvik {

void CsvWriter::writeRecord(const QStringList& values)
{
    QString line;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            line += u',';
        line += u'"' + QString(values[i]).replace(u'"', QStringLiteral("\"\"")) + u'"';
    }
    line += QStringLiteral("\r\n");
    // Encoding first means an unencodable character throws before any of the line is written.
    const QByteArray bytes = cp932::encode(line);
    if (device_.write(bytes) != bytes.size())
        throw Error(QStringLiteral("書込みに失敗しました。"));
}

}  // namespace molvik
