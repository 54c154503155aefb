#pragma once

#include "db/dataset.h"
#include "masters/coded_master.h"
#include "kit/csv_export.h"

#include <QString>

#include <optional>
#include <vector>

namespace molvik {

class Connection;

// Customers (T_CUSTMOR): the firms and persons estimates are addressed to.
// Estimates keep their own copy of a customer's name and address, so
// customers change and go without touching them.

// The customer list window's rows (CDS_Q_CUSTMOR): every customer with its
// affiliation name and composed address, in the order of a sort clause,
// narrowed to a reading tab on the client.
class CustomerList {
public:
    explicit CustomerList(Connection& connection);

    ClientDataset& dataset() { return CDS_Q_CUSTMOR; }

    // Reads the list again; `column` and `direction` ("" or " DESC") make
    // the ORDER BY. Throws Error when the database refuses.
    void load(const QString& column, const QString& direction, const QString& readingTab);
    // A title click's sort column: names sort by reading, the address by
    // postal code, the affiliation by its name.
    static QString sortColumnFor(const QString& clickedField);
    // The fields of the CSV export, with their labels.
    static const std::vector<CsvField>& exportFields();

    QString currentId() const;
    bool moveToId(const QString& id);

private:
    Connection& connection_;
    ClientDataset CDS_Q_CUSTMOR;
};

// The customer pick list's rows (CDS_CUST_LIST): every customer in code
// order, narrowed on the client by a code prefix and a reading tab.
class CustomerPickList {
public:
    explicit CustomerPickList(Connection& connection);

    ClientDataset& dataset() { return CDS_CUST_LIST; }

    // Reads the customers again (the in-memory sort is dropped). Throws
    // Error when the database refuses.
    void load();
    void setPrefix(const QString& prefix);
    void setReadingTab(const QString& tab);
    const QString& prefix() const { return prefix_; }

    QString currentId() const;
    bool moveToId(const QString& id);
    // Deletes the current customer; false (the row back) when refused.
    bool deleteCurrent();

private:
    void applyFilter();

    Connection& connection_;
    ClientDataset CDS_CUST_LIST;
    QString prefix_;
    QString tab_;
};

// One customer as its edit dialog edits it (CDS_CUSTMOR).
class CustomerRecord : public CodedRecord {
public:
    explicit CustomerRecord(Connection& connection);

    // Defaults of a new customer (being inserted).
    void initNew();
    // In order: code, name, code already used by another customer.
    std::optional<MasterRefusal> validate(const QString& previousCode);
    // At saving (the record being edited): the trimmed code and name, the
    // short name copied from the name. A new customer's id comes with
    // apply().
    void fillGeneratedValues();
};

}  // namespace molvik
