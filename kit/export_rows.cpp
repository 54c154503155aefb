/*
 * Provides the pieces the list exports share. exportColumns maps each grid column to a dataset
 * field index, type, joined title and display format. plainText renders a value without any
 * display format. forEachRow moves the dataset's cursor across every row while the controls are
 * disabled.
 */
#include "kit/export_rows.h"

#include "common/cp932.h"
#include "common/money.h"
#include "db/dataset.h"
#include "db/dataset_model.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace molvik {

namespace {

class ControlsSuspended {
public:
    // The destructor re-enables the controls even when a visit throws, such as a write Error
    // partway through an export.
    explicit ControlsSuspended(ClientDataset& dataset) : dataset_(dataset) { dataset_.disableControls(); }
    ~ControlsSuspended() { dataset_.enableControls(); }
    ControlsSuspended(const ControlsSuspended&) = delete;
    ControlsSuspended& operator=(const ControlsSuspended&) = delete;

private:
    ClientDataset& dataset_;
};

}  // namespace

std::vector<ExportColumn> exportColumns(const ClientDataset& dataset, const std::vector<GridColumn>& columns)
{
    std::vector<ExportColumn> exported;
    exported.reserve(columns.size());
    for (const GridColumn& column : columns) {
        ExportColumn out;
        // Removing ";" and line breaks joins the title levels, so "数量;見積" becomes "数量見積".
        out.title = QString(column.title).remove(u';').remove(u'\r').remove(u'\n');
        out.field = dataset.field(column.field);
        out.type = dataset.fields()[out.field].type;
        out.displayFormat = column.displayFormat;
        exported.push_back(std::move(out));
    }
    return exported;
}

QString plainText(const QVariant& value, FieldType type)
{
    if (!value.isValid())
        return {};
    switch (type) {
    case FieldType::Money:
        return value.value<Money>().toString();
    case FieldType::Date:
        return value.toDate().toString(QStringLiteral("yyyy/MM/dd"));
    case FieldType::Timestamp:
        return value.toDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"));
    case FieldType::Time:
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    case FieldType::Boolean:
        // Booleans are written as "True" or "False", not as localized words.
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Bytes:
        return cp932::decode(value.toByteArray());
    default:
        return value.toString();
    }
}

void forEachRow(ClientDataset& dataset, const std::function<void()>& visit)
{
    ControlsSuspended suspended(dataset);
    // rowCount is read on every pass. With no rows, visit is never called and the cursor is not
    // moved.
    for (int row = 0; row < dataset.rowCount(); ++row) {
        dataset.setCurrentRow(row);
        visit();
    }
}

}  // namespace molvik
