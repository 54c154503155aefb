#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

namespace molvik {

class ClientDataset;
class Connection;

// Makes a main database the way the program makes a new one: base tables,
// shipped rows, then the schema upgrade, its formats naming templates in
// `templatesFolder`.
void prepareMainDatabase(Connection& connection, const QString& templatesFolder = QString());

// The shape of a sample estimate: shape[d] = {lines, headings}: each level
// at depth d has `lines` ordinary lines, the first `headings` of which have a
// level below them.
struct LevelShape {
    int lines;
    int headings;
};

// An estimate of a given shape written straight into the tables, as an
// import leaves it: typed values only, every computed amount empty. With
// `kinds`, every level also holds a subtotal, an expense line of each range
// and, below the top, a closing total. Values come from `seed`. Returns the
// estimate's id. For the tests and the benchmarks, which need estimates of
// any size without typing them.
QString writeSampleEstimate(Connection& connection, const std::vector<LevelShape>& shape, bool kinds, unsigned seed);

// A row's stored (not computed) values but the `skipped` columns, as
// "NAME=value" texts with null as "null": what the tests compare of whole
// rows, and show when they differ. `valueOf(field)` reads the row.
QStringList storedTexts(const ClientDataset& dataset, const std::function<QVariant(int field)>& valueOf,
                        const QStringList& skipped = {});

}  // namespace molvik
