#pragma once

#include "kit/ui/pick_list_frame.h"
#include "masters/gyosya.h"
#include "postal/zip_dictionary.h"

class QAction;
class QRadioButton;

namespace molvik {

class ReadingTabBar;
enum class EditMode;

// The vendor pick list "業者リスト" (form F_gyosya_list): the vendors offered
// in lists, of one cost category, three to a row by code. The grid selects
// single cells; Enter or a double-click chooses the vendor of the focused
// cell. 新規 (F1) and 編集 (F2) open the vendor edit dialog.
//
// Caller protocol: create it, setCategory() from the line's cost account,
// load(), optionally moveToVendor(), exec(), then if chosen() read
// chosenId().
class TF_gyosya_list : public PickListFrame {
    Q_OBJECT
public:
    TF_gyosya_list(const WindowContext& context, Connection& connection, ZipDatabase zip,
                   std::function<void()> refreshLookup, QWidget* parent = nullptr);
    ~TF_gyosya_list() override;

    void setCategory(CostCategory category);
    // Reads the vendors; false after the error.
    bool load(const QString& codePrefix = QString());
    bool moveToVendor(const QString& id);
    QString chosenId() const { return chosenId_; }
    // The vendors listed now (the status bar counts them, not the rows).
    int vendorCount() const { return vendors_.vendorCount(); }
    ClientDataset& table() { return vendors_.table(); }
    ReadingTabBar* readingTabs() const { return tabs_; }
    QRadioButton* categoryButton(CostCategory category) const;

    QAction* const A_INSERT;
    QAction* const A_EDIT;

protected:
    void choose() override;

private:
    CostCategory category() const;
    QString focusedId() const;
    void updateVendorCount();
    void openEditor(const QString& id, EditMode mode);

    Connection& connection_;
    ZipDatabase zip_;
    std::function<void()> refreshLookup_;
    VendorPickList vendors_;
    ReadingTabBar* tabs_ = nullptr;
    QRadioButton* RB_Z = nullptr;
    QRadioButton* RB_G = nullptr;
    QRadioButton* RB_K = nullptr;
    QString prefix_;
    QString chosenId_;
};

}  // namespace molvik
