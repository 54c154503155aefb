#pragma once

#include "masters/ui/master_edit_dialog.h"

namespace molvik {

class CustomerRecord;

// The customer edit dialog "顧客登録" (form F_custmor_sub). Given the
// customer's id (empty for a new one) and the mode; afterwards the caller
// asks saved() and reads savedId(). F4 on the code proposes the next
// number, F4 on 〒 searches the address.
class TF_custmor_sub : public MasterEditDialog {
    Q_OBJECT
public:
    TF_custmor_sub(const WindowContext& context, Connection& connection, ZipDatabase zip, const QString& id,
                   EditMode mode, QWidget* parent = nullptr);
    ~TF_custmor_sub() override;

    // A customer edit dialog is open now.
    static bool isOpen();

protected:
    void initNewRecord() override;
    bool validate() override;
    void fillGeneratedValues() override;

private:
    CustomerRecord& customer() const;
};

}  // namespace molvik
