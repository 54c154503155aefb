/*
 * Writes the rows a dataset shows to a CSV file: a header record, then one record per visible row,
 * each chosen field turned into the text it would be typed as. CSV_EXPORT takes every grid column
 * in grid order with the column titles as headers. CSV_EXPORT3 takes a marked field list with its
 * own labels. Both go through writeCsv, which walks the dataset by moving its current row with
 * controls disabled. Views therefore hear nothing per row, and once controls are enabled again
 * they get a single reset.
 */
#include "db/csv_export.h"

#include "common/csv_writer.h"
#include "common/cp932.h"
#include "common/money.h"
#include "db/dataset.h"
#include "db/dataset_model.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTime>

namespace molvik {

namespace {

QString withoutLineBreaks(QString text)
{
    return text.remove(u'\r').remove(u'\n');
}

// The value as the field's own text, the way it would be typed back.
QString plainText(const QVariant& value, FieldType type)
{
    if (!value.isValid())
        return {};
    switch (type) {
    case FieldType::Money:
        // Money is written as its own four-place text, with no grouping; a null Money gives an
        // empty field.
        return value.value<Money>().toString();
    case FieldType::Date:
        return value.toDate().toString(QStringLiteral("yyyy/MM/dd"));
    case FieldType::Timestamp:
        return value.toDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"));
    case FieldType::Time:
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    case FieldType::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Bytes:
        // Byte fields are decoded as cp932.
        return cp932::decode(value.toByteArray());
    default:
        return value.toString();
    }
}

class ControlsSuspended {
public:
    explicit ControlsSuspended(ClientDataset& dataset) : dataset_(dataset) { dataset_.disableControls(); }
    ~ControlsSuspended() { dataset_.enableControls(); }
    ControlsSuspended(const ControlsSuspended&) = delete;
    ControlsSuspended& operator=(const ControlsSuspended&) = delete;

private:
    ClientDataset& dataset_;
};

// The file is opened before the dataset is touched, so a file held by another program fails with
// an Error and no row moved. Moving the current row posts a pending edit, as setCurrentRow does,
// and leaves the cursor on the last row.
bool writeCsv(const QString& path, ClientDataset& dataset, const QStringList& headers, const std::vector<int>& fields)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Error(QDir::toNativeSeparators(path) + QStringLiteral("は他のアプリケーションで使用されているので書き込めません。"));
    ControlsSuspended suspended(dataset);
    CsvWriter writer(file);
    writer.writeRecord(headers);
    for (int row = 0; row < dataset.rowCount(); ++row) {
        dataset.setCurrentRow(row);
        QStringList values;
        for (const int field : fields)
            values << withoutLineBreaks(plainText(dataset.value(field), dataset.fields()[field].type));
        writer.writeRecord(values);
    }
    // A failed flush is the only write failure reported here; QFile closes the file as it goes out
    // of scope.
    if (!file.flush())
        throw Error(QStringLiteral("書込みに失敗しました。"));
    return true;
}

}  // namespace

bool CSV_EXPORT(const QString& path, ClientDataset& dataset, const std::vector<GridColumn>& columns)
{
    if (!dataset.isActive())
        return false;
    QStringList headers;
    std::vector<int> fields;
    // Every column of the grid, hidden ones included, in the grid's order.
    for (const GridColumn& column : columns) {
        // Semicolons and line breaks are taken out of grid titles. An unknown column field makes
        // dataset.field throw before the file is opened.
        headers << withoutLineBreaks(QString(column.title).remove(u';'));
        fields.push_back(dataset.field(column.field));
    }
    return writeCsv(path, dataset, headers, fields);
}

bool CSV_EXPORT3(const QString& path, ClientDataset& dataset, const std::vector<CsvField>& marked)
{
    if (!dataset.isActive())
        return false;
    QStringList headers;
    std::vector<int> fields;
    // Labels are written as given, with nothing removed.
    for (const CsvField& field : marked) {
        headers << field.label;
        fields.push_back(dataset.field(field.field));
    }
    return writeCsv(path, dataset, headers, fields);
}

}  // namespace molvik
