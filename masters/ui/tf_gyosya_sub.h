#pragma once

#include "masters/gyosya.h"
#include "masters/ui/master_edit_dialog.h"

class QLineEdit;

namespace molvik {

// The employee edit dialog "社員登録" (TF_syain_sub, form F_syain_sub) and
// the vendor edit dialog "業者登録" (TF_gyosya_sub, form F_gyosya_sub), one
// record of T_GYOSYA each. Given the id (empty for a new one) and the
// mode; afterwards the caller asks saved() and reads savedId().
//
// Employees: the code is typed (F4 proposes the next number over employees
// and vendors alike), the birth date typed or picked from a calendar (F4),
// 退職 ticked for those who have left. Vendors: the code is the id's
// number and is never typed; the short name is what lists show and is
// unique; the cost categories 材料費, 外注費 and 経費 decide in which vendor
// pick lists the vendor appears; an address chosen in the search (F4 on
// 〒) is written as chosen, not as the code's first dictionary row.
class TF_gyosya_base : public MasterEditDialog {
    Q_OBJECT
public:
    ~TF_gyosya_base() override;

    GyosyaKind kind() const { return kind_; }
    QLineEdit* birthEdit() const { return E_BIRTH; }

    // An edit dialog of the kind is open now.
    static bool isOpen(GyosyaKind kind);

protected:
    TF_gyosya_base(GyosyaKind kind, const WindowContext& context, Connection& connection, ZipDatabase zip,
                   const QString& id, EditMode mode, QWidget* parent);

    void initNewRecord() override;
    bool validate() override;
    void fillGeneratedValues() override;
    QString refusalField(const QString& refusal) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    GyosyaRecord& gyosya() const;
    void layOutEmployee();
    void layOutVendor();
    void showBirth();
    // The typed birth date into the record; false (after the message) when
    // it is not a date.
    bool takeBirth();
    void chooseBirth();

    GyosyaKind kind_;
    QLineEdit* E_BIRTH = nullptr;
};

class TF_syain_sub : public TF_gyosya_base {
    Q_OBJECT
public:
    TF_syain_sub(const WindowContext& context, Connection& connection, ZipDatabase zip, const QString& id,
                 EditMode mode, QWidget* parent = nullptr)
        : TF_gyosya_base(GyosyaKind::Employee, context, connection, std::move(zip), id, mode, parent)
    {
    }
};

class TF_gyosya_sub : public TF_gyosya_base {
    Q_OBJECT
public:
    TF_gyosya_sub(const WindowContext& context, Connection& connection, ZipDatabase zip, const QString& id,
                  EditMode mode, QWidget* parent = nullptr)
        : TF_gyosya_base(GyosyaKind::Vendor, context, connection, std::move(zip), id, mode, parent)
    {
    }
};

// 削除 of an employee or vendor, from its list window or pick list: refused
// while in use, else asked, then deleted by id in its own transaction.
// True when it was deleted.
bool confirmAndDeleteGyosya(GyosyaKind kind, const WindowContext& context, Connection& connection,
                            const QString& id);

}  // namespace molvik
