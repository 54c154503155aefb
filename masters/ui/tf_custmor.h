#pragma once

#include "masters/customer.h"
#include "masters/ui/master_list_window.h"

#include <functional>

class QDialog;

namespace molvik {

// The customer list window "顧客" (form F_custmor): every customer, read-only,
// narrowed by the reading tabs and sorted by title clicks (names by their
// reading, the address by postal code). New and changed customers go
// through the customer edit dialog; deleting a customer leaves the
// estimates that name it as they are; インポート reads customers from a CSV
// file; once the list is loaded, Excel出力 writes the list workbook, 一覧表
// prints the list and 宛名ラベル the address labels.
class TF_custmor : public MasterListWindow {
    Q_OBJECT
public:
    explicit TF_custmor(const MasterWindowContext& context, QWidget* parent = nullptr);
    ~TF_custmor() override;

    QString currentId() const override;
    QString sortClause() const { return sortField_ + sortDirection_; }

    QAction* const A_EXCEL;
    QAction* const A_P_ICHIRAN;
    QAction* const A_P_LABEL;
    QAction* const A_IMPORT;
    // How the label sheet dialog runs; tests answer without a modal loop.
    std::function<int(QDialog&)> execLabelDialog;

    static const QString kForm;   // "F_custmor"

protected:
    void query(const QString& tab) override;
    bool moveToId(const QString& id) override;
    QString runEditor(const QString& id, EditMode mode) override;
    bool deleteCurrent() override;
    void refreshLookup() override;
    void writeCsv(const QString& path) override;
    QString sortColumnFor(const QString& field) const override;
    bool refreshesOnActivation() const override { return false; }

private:
    CustomerList customers_;
};

}  // namespace molvik
