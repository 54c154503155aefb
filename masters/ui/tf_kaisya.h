#pragma once

#include "kit/ui/edit_dialog_frame.h"

#include <functional>
#include <memory>

class QLineEdit;

namespace molvik {

class CompanyRecord;

// "自社情報": the own-company record (sender texts, tax rate and rounding,
// invoice registration number, the captions and default texts of a new
// estimate's cover page). It shows the record as stored when it opens.
//
// The "パスワード" field never shows the stored start password; only when it
// has been typed into is its text handed to `setStartPassword` after the
// record is saved (an emptied field removes the password). After every save
// the shared company lookup `companyLookup` (CDS_T_KAISYA) is read again.
class TF_kaisya : public EditDialogFrame {
    Q_OBJECT
public:
    TF_kaisya(const WindowContext& context, Connection& connection, ClientDataset& companyLookup,
              std::function<void(const QString&)> setStartPassword, QWidget* parent = nullptr);
    ~TF_kaisya() override;

    using EditDialogFrame::editorOf;
    QLineEdit* passwordEdit() const { return E_PASSWORD; }

    void done(int result) override;

protected:
    bool validate() override;
    void fillGeneratedValues() override;
    QString applyFailedMessage(const ApplyResult& result) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TF_kaisya(std::unique_ptr<CompanyRecord> company, const WindowContext& context, Connection& connection,
              ClientDataset& companyLookup, std::function<void(const QString&)> setStartPassword,
              QWidget* parent);
    void layOut();
    void limitLengths();
    // After the record has been written: the password, then the lookup.
    // False when the dialog has to stay open.
    bool finishSaving();

    std::unique_ptr<CompanyRecord> company_;
    Connection& connection_;
    ClientDataset& companyLookup_;
    std::function<void(const QString&)> setStartPassword_;
    QLineEdit* E_PASSWORD = nullptr;
    bool passwordEdited_ = false;
};

}  // namespace molvik
