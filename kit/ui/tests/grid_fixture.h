#pragma once

#include "db/dataset.h"
#include "db/dataset_model.h"

#include <QStringList>

namespace molvik::test {

inline GridColumn gridColumn(const QString& field, const QString& title, int width)
{
    GridColumn column;
    column.field = field;
    column.title = title;
    column.width = width;
    return column;
}

// An in-memory list of codes and names, one row per code, named "Name" + code.
inline void fillCodes(ClientDataset& dataset, const QStringList& codes)
{
    FieldDef code;
    code.name = QStringLiteral("CODE");
    FieldDef name;
    name.name = QStringLiteral("NAME");
    dataset.createDataset({code, name});
    for (const QString& value : codes) {
        dataset.append();
        dataset.setValue(QStringLiteral("CODE"), value);
        dataset.setValue(QStringLiteral("NAME"), QStringLiteral("Name") + value);
        dataset.post();
    }
}

}  // namespace molvik::test
