#pragma once

#include "masters/gyosya.h"
#include "masters/ui/code_pick_list.h"
#include "postal/zip_dictionary.h"

namespace molvik {

// The employee pick list "社員リスト" (form F_syain_list): employees by code
// with their names, retired ones included. The estimate cover page and the
// estimate search take the chosen employee's id as person in charge.
class TF_syain_list : public CodePickList {
    Q_OBJECT
public:
    // `refreshLookup` re-reads the shared employee list after a change.
    TF_syain_list(const WindowContext& context, Connection& connection, ZipDatabase zip,
                  std::function<void()> refreshLookup, QWidget* parent = nullptr);
    ~TF_syain_list() override;

    bool moveToId(const QString& id) override;
    ClientDataset& dataset() { return employees_.dataset(); }

protected:
    void reload() override;
    void narrow(const QString& prefix, const QString& tab) override;
    QString currentId() const override;
    QString readingField() const override { return QStringLiteral("GYOSYA_NAME_KANA"); }
    Saved runEditor(const QString& id, bool isNew) override;
    bool editorOpen() const override;
    bool deleteCurrent() override;

private:
    Connection& connection_;
    ZipDatabase zip_;
    EmployeePickList employees_;
};

}  // namespace molvik
