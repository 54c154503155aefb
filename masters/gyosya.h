#pragma once

#include "db/dataset.h"
#include "kit/csv_export.h"
#include "masters/coded_master.h"

#include <QString>

#include <optional>
#include <vector>

namespace molvik {

class Connection;

// Employees (社員) and vendors (業者) share T_GYOSYA, told apart by
// SYAIN_FLG ("1" employee, "0" vendor), and share one code space.
enum class GyosyaKind { Employee, Vendor };

// A list window's rows (CDS_Q_SYAIN, CDS_Q_GYOSYA): the kind's rows with an
// id above 0 and their composed address, narrowed to a reading tab on the
// client.
class GyosyaList {
public:
    GyosyaList(GyosyaKind kind, Connection& connection);

    GyosyaKind kind() const { return kind_; }
    ClientDataset& dataset() { return dataset_; }

    // Reads the list again ordered by `column` and `direction` ("" or
    // " DESC"). Throws Error when the database refuses.
    void load(const QString& column, const QString& direction, const QString& readingTab);
    // A title click's sort column in the employee list: the name sorts by
    // reading, the address by postal code.
    static QString sortColumnFor(const QString& clickedField);
    // The vendor list sorts the loaded rows by the clicked field, then id.
    void sortLoaded(const QString& field);
    // The fields of the employee CSV export, with their labels.
    static const std::vector<CsvField>& employeeExportFields();

    QString currentId() const;
    bool moveToId(const QString& id);

private:
    GyosyaKind kind_;
    Connection& connection_;
    ClientDataset dataset_;
};

// The employee pick list's rows (CDS_SYAIN_LIST): every employee in code
// order, narrowed on the client by a code prefix and a reading tab.
class EmployeePickList {
public:
    explicit EmployeePickList(Connection& connection);

    ClientDataset& dataset() { return CDS_SYAIN_LIST; }
    // Throws Error when the database refuses.
    void load();
    void setPrefix(const QString& prefix);
    void setReadingTab(const QString& tab);
    QString currentId() const;
    bool moveToId(const QString& id);

private:
    void applyFilter();

    Connection& connection_;
    ClientDataset CDS_SYAIN_LIST;
    QString prefix_;
    QString tab_;
};

// The cost categories a vendor may belong to (K410, K420, K450).
enum class CostCategory { Materials, Subcontracting, Expenses };

// The category a breakdown line's cost account selects: "420" 外注費,
// "450" 経費, anything else 材料費.
CostCategory costCategoryOfAccount(const QString& kamokuId);
// The T_GYOSYA column of a category ("K410", "K420", "K450").
QString costCategoryColumn(CostCategory category);

// The vendor pick list (CDS_GYOSYA_LIST shown through CDS_G_LIST): the
// listed vendors ("●" in LIST_FLG) of one category, three to a row in code
// order. Row r (from 1, its GYOSYA_ID) holds vendors 3r-2, 3r-1 and 3r in
// G_ID1..3, G_CD1..3 and G_NAME1..3.
class VendorPickList {
public:
    explicit VendorPickList(Connection& connection);

    ClientDataset& vendors() { return CDS_GYOSYA_LIST; }
    ClientDataset& table() { return CDS_G_LIST; }

    // Reads the vendors of `category` under reading tab `tab` (whose code
    // begins with `prefix`, when given) and rebuilds the table on its first
    // row. Throws Error when the database refuses.
    void load(CostCategory category, const QString& tab, const QString& prefix = QString());
    int vendorCount() const { return vendorCount_; }
    // The vendor id in column 1..3 of the table's current row; empty where
    // the row has none.
    QString idAt(int column) const;
    // Moves to the row holding `id` in any column; false when none does.
    bool moveToVendor(const QString& id);

private:
    Connection& connection_;
    ClientDataset CDS_GYOSYA_LIST;
    ClientDataset CDS_G_LIST;
    int vendorCount_ = 0;
};

// One employee or vendor as its edit dialog edits it (CDS_GYOSYA).
class GyosyaRecord : public CodedRecord {
public:
    GyosyaRecord(GyosyaKind kind, Connection& connection);

    GyosyaKind kind() const { return kind_; }
    // Defaults of a new record (being inserted).
    void initNew();
    // A new vendor takes its id, and the same number without leading zeros
    // as its code, before it is checked; vendor codes are never typed.
    void assignNewVendorId();
    // In order: code, name(s), code used by any other employee or vendor,
    // and for vendors a short name used by another row.
    std::optional<MasterRefusal> validate(const QString& previousCode);
    // At saving (the record being edited): trimmed code and names, the
    // employee's short name and honorific. New ids come with apply().
    void fillGeneratedValues();

protected:
    QString recheck(Transaction& transaction, const QString& previousCode) override;
    // A vendor's code is its id's number.
    void assignNewId(Transaction& transaction) override;

private:
    bool shortNameTaken(Transaction& transaction);

    GyosyaKind kind_;
};

// Why an employee (or vendor) cannot be deleted, empty when it can: named
// as person in charge of an estimate; for vendors also on a purchase order
// or a breakdown line, where those tables and columns exist.
QString employeeInUse(Connection& connection, const QString& id);
QString vendorInUse(Connection& connection, const QString& id);

}  // namespace molvik
