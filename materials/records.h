#pragma once

#include "db/dataset.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace molvik {

class Connection;

// The fields a material and an estimate line share, which the catalogue
// writes into a line and takes from one.
const QStringList& materialLineFields();
// Those fields of the current row of `dataset`.
QVariantMap materialValuesOf(const ClientDataset& dataset);

// One material as its dialog edits it (CDS_BUZAI).
class MaterialRecord {
public:
    explicit MaterialRecord(Connection& connection);

    ClientDataset& dataset() { return CDS_BUZAI; }
    // The material's row; none for an id no material has ("0000000000").
    void open(const QString& buzaiId);
    // Defaults of a new material, being inserted: its id taken at once,
    // the category, and the line values of `copyFrom` when given (never
    // the code).
    void fillNew(const QString& categoryId, const QVariantMap& copyFrom);
    QString id() const;
    bool itemIsBlank() const;
    // Code and item are saved trimmed; the record is being edited.
    void trimForSave();
    // Automatic numbering over every other material's code. Throws Error
    // with the warning when one is not purely numeric.
    QString nextCode();
    static ApplyTarget applyTarget();

private:
    Connection& connection_;
    ClientDataset CDS_BUZAI;
};

// One category as its dialog edits it (CDS_B_KUBUN).
class CategoryRecord {
public:
    explicit CategoryRecord(Connection& connection);

    ClientDataset& dataset() { return CDS_B_KUBUN; }
    void open(const QString& kubunId);
    // A new category, being inserted: its id (also its sort key, so it
    // comes after its siblings) and link id taken at once, its parent and
    // level as given.
    void fillNew(const QString& parentLinkId, int level);
    QString id() const;
    bool nameIsBlank() const;
    void trimForSave();
    static ApplyTarget applyTarget();

private:
    Connection& connection_;
    ClientDataset CDS_B_KUBUN;
};

}  // namespace molvik
