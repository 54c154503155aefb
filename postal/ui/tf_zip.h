#pragma once

#include "db/dataset.h"
#include "kit/ui/pick_list_frame.h"
#include "postal/zip_dictionary.h"

class QLineEdit;
class QPushButton;

namespace molvik {

// The address search "住所検索" (form F_zip): finds dictionary rows by four
// "contains" conditions and returns the chosen row. Made by its caller for
// one use and shown modally; afterwards the caller asks chosen() and reads
// chosenCode() (`ZIPCODE` of the current row of CDS_Q_ZIP) or chosenRow().
//
// One matching row is chosen at once; several are listed to choose from
// with Enter or a double-click. The window is 467 pixels wide, never
// resized in width, and at least 250 high.
class TF_zip : public PickListFrame {
    Q_OBJECT
public:
    TF_zip(const WindowContext& context, ZipDatabase zip, QWidget* parent = nullptr);
    ~TF_zip() override;

    QString chosenCode() const;
    // The whole chosen row.
    ZipRow chosenRow() const;

    // "検索(&E)" and "条件クリア(&C)".
    void search();
    void clearConditions();

    ClientDataset CDS_Q_ZIP;
    QLineEdit* const E_ZIPCODE;
    QLineEdit* const E_TODOUHUKEN;
    QLineEdit* const E_SIKUTYOUSON;
    QLineEdit* const E_TYOUIKI;
    QPushButton* const B_SEARCH;
    QPushButton* const B_CLEAR;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void openSearch(const ZipSearchQuery& query, const ZipConditions& conditions);

    ZipDatabase zip_;
};

}  // namespace molvik
