#pragma once

#include "masters/gyosya.h"
#include "masters/ui/master_list_window.h"

namespace molvik {

// The employee list window "社員" (form F_syain) and the vendor list window
// "業者" (form F_gyosya) over T_GYOSYA.
//
// Employees: title clicks query again in the clicked order (names by their
// reading, the address by postal code); a retired employee's 退職 cell is
// red; one named as person in charge of an estimate cannot be deleted.
// Vendors: title clicks sort the loaded rows; the 表示 column shows a check
// mark for vendors offered in the vendor pick list; loads stand on the
// last row; Excel出力 opens the grid as a workbook. Employees are read from
// a CSV file by インポート; their Excel出力 and 印刷 stay disabled until
// their outputs exist.
class TF_gyosya_window : public MasterListWindow {
    Q_OBJECT
public:
    ~TF_gyosya_window() override;

    QString currentId() const override;
    GyosyaKind kind() const { return vendors_.kind(); }
    QString sortClause() const { return sortField_ + sortDirection_; }

    QAction* const A_EXCEL;
    QAction* const A_PRINT;    // employees only
    QAction* const A_IMPORT;   // employees only

protected:
    TF_gyosya_window(GyosyaKind kind, const MasterWindowContext& context, QWidget* parent);

    void query(const QString& tab) override;
    bool moveToId(const QString& id) override;
    QString runEditor(const QString& id, EditMode mode) override;
    bool deleteCurrent() override;
    void refreshLookup() override;
    void writeCsv(const QString& path) override;
    void sortBy(const QString& field, const QString& direction) override;
    QString sortColumnFor(const QString& field) const override;
    bool startsAtFirstRow(bool hadCurrentRow) const override;

private:
    bool paintListed(QPainter& painter, const QRect& rect, const QModelIndex& index) const;

    GyosyaList vendors_;
};

class TF_syain : public TF_gyosya_window {
    Q_OBJECT
public:
    explicit TF_syain(const MasterWindowContext& context, QWidget* parent = nullptr)
        : TF_gyosya_window(GyosyaKind::Employee, context, parent)
    {
    }
};

class TF_gyosya : public TF_gyosya_window {
    Q_OBJECT
public:
    explicit TF_gyosya(const MasterWindowContext& context, QWidget* parent = nullptr)
        : TF_gyosya_window(GyosyaKind::Vendor, context, parent)
    {
    }
};

}  // namespace molvik
