/*
 * Writes a dataset's rows to a CSV file through CsvWriter. CSV_EXPORT takes its columns from a
 * grid through exportColumns, and CSV_EXPORT3 takes them from a list of named fields. Both hand
 * the titles and the field index and type pairs to writeCsv. writeCsv walks the rows with
 * forEachRow, so the cursor moves and the controls are suspended meanwhile. Each value is written
 * as plainText with CR and LF removed.
 */
#include "kit/csv_export.h"

#include "common/csv_writer.h"
#include "common/error.h"
#include "db/dataset.h"
#include "kit/export_rows.h"

#include <QDir>
#include <QFile>

namespace molvik {

namespace {

QString withoutLineBreaks(QString text)
{
    return text.remove(u'\r').remove(u'\n');
}

struct CsvColumn {
    int field;
    FieldType type;
};

bool writeCsv(const QString& path, ClientDataset& dataset, const QStringList& headers,
              const std::vector<CsvColumn>& columns)
{
    QFile file(path);
    // Truncate replaces an existing file. Any failure to open, such as a missing folder, becomes
    // the Error shown to the user, naming the path with native separators.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Error(QDir::toNativeSeparators(path) + QStringLiteral("は他のアプリケーションで使用されているので書き込めません。"));
    CsvWriter writer(file);
    writer.writeRecord(headers);
    forEachRow(dataset, [&] {
        QStringList values;
        for (const CsvColumn& column : columns)
            values << withoutLineBreaks(plainText(dataset.value(column.field), column.type));
        writer.writeRecord(values);
    });
    if (!file.flush())
        throw Error(QStringLiteral("書込みに失敗しました。"));
    return true;
}

}  // namespace

bool CSV_EXPORT(const QString& path, ClientDataset& dataset, const std::vector<GridColumn>& columns)
{
    // This is checked before the file is opened, so a closed dataset leaves no file behind.
    if (!dataset.isActive())
        return false;
    QStringList headers;
    std::vector<CsvColumn> fields;
    for (const ExportColumn& column : exportColumns(dataset, columns)) {
        headers << column.title;
        fields.push_back({column.field, column.type});
    }
    return writeCsv(path, dataset, headers, fields);
}

bool CSV_EXPORT3(const QString& path, ClientDataset& dataset, const std::vector<CsvField>& marked)
{
    if (!dataset.isActive())
        return false;
    QStringList headers;
    std::vector<CsvColumn> fields;
    for (const CsvField& field : marked) {
        headers << field.label;
        // Fields are looked up by name, so the columns come out in the order of `marked`, not the
        // dataset's order.
        const int index = dataset.field(field.field);
        fields.push_back({index, dataset.fields()[index].type});
    }
    return writeCsv(path, dataset, headers, fields);
}

}  // namespace molvik
