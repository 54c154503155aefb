#pragma once

#include "db/firebird.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

namespace molvik {

class ClientDataset;
struct GridColumn;

// The walk the list exports share: a grid's columns resolved to the
// dataset's fields, and the dataset's rows visited one by one.

// One exported column of a grid.
struct ExportColumn {
    QString title;           // the title with its levels (";" or a line break) joined
    int field = -1;          // index of the dataset field it shows
    FieldType type = FieldType::Text;
    QString displayFormat;   // the grid's format for the field
};

// Every column of the grid, hidden ones included, in the grid's order.
// Throws Error when the dataset lacks a column's field.
std::vector<ExportColumn> exportColumns(const ClientDataset& dataset, const std::vector<GridColumn>& columns);

// The value as the field's own text, the way it would be typed back (not
// its display format); empty for null.
QString plainText(const QVariant& value, FieldType type);

// Calls `visit` once per row in the dataset's current order (filtered and
// sorted as shown) with the cursor on that row. The dataset's views are not
// told meanwhile; the cursor stays on the last row.
void forEachRow(ClientDataset& dataset, const std::function<void()>& visit);

}  // namespace molvik
