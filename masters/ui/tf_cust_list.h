#pragma once

#include "masters/customer.h"
#include "masters/ui/code_pick_list.h"
#include "postal/zip_dictionary.h"

namespace molvik {

// The customer pick list "顧客リスト" (form F_cust_list): customers by code
// with their names. The estimate cover page copies the chosen customer's
// name and address; the estimate search takes the name.
class TF_cust_list : public CodePickList {
    Q_OBJECT
public:
    // `refreshLookup` re-reads the shared customer list after a change.
    TF_cust_list(const WindowContext& context, Connection& connection, ZipDatabase zip,
                 std::function<void()> refreshLookup, QWidget* parent = nullptr);
    ~TF_cust_list() override;

    bool moveToId(const QString& id) override;
    // Moves to the first customer of that name; false when there is none.
    bool moveToName(const QString& name);
    // Reads the customers and stands on the first of that name, else on the
    // first row; false after the error.
    bool loadAt(const QString& name);
    ClientDataset& dataset() { return customers_.dataset(); }

protected:
    void reload() override;
    void narrow(const QString& prefix, const QString& tab) override;
    QString currentId() const override;
    QString readingField() const override { return QStringLiteral("CUST_NAME_KANA"); }
    Saved runEditor(const QString& id, bool isNew) override;
    bool editorOpen() const override;
    bool deleteCurrent() override;

private:
    Connection& connection_;
    ZipDatabase zip_;
    CustomerPickList customers_;
};

}  // namespace molvik
