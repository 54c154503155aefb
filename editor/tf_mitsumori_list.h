#pragma once

#include "db/dataset.h"
#include "kit/ui/pick_list_frame.h"
#include "postal/zip_dictionary.h"

class QLineEdit;

namespace molvik {

class Connection;
class TDM_db_lookup;

// The estimate pick list "見積書リスト" (form F_mitsumori_list), from which
// the read window chooses the estimate to take lines from. The estimate
// being edited is never listed. Filters: estimate date from and to, and a
// customer name the customer must contain; they stay between showings.
// A title click reloads sorted by that column, the direction toggling
// between ascending and descending on every click.
class TF_mitsumori_list : public PickListFrame {
    Q_OBJECT
public:
    TF_mitsumori_list(const WindowContext& context, Connection& connection, ZipDatabase zip, TDM_db_lookup& lookup,
                      QWidget* parent = nullptr);
    ~TF_mitsumori_list() override;

    // Set before each showing: the estimate never listed, and the one to stand on.
    QString excludedMId;
    QString standOnMId;

    ClientDataset CDS_MITSUMORI_LIST;
    // The chosen row (read once chosen()).
    QString chosenValue(const QString& field) const;

    // Loads for the filters and the sort; a date box that is not a date
    // leaves the list empty.
    void load();
    QString sortClause() const { return sortColumn_ + (descending_ ? QStringLiteral(" DESC") : QString()); }

    QLineEdit* E_S_DATE = nullptr;
    QLineEdit* E_E_DATE = nullptr;
    QLineEdit* E_CUST_NAME = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void sortBy(const QString& clickedField) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chooseDate(QLineEdit* box, const QString& caption);
    void chooseCustomer();

    Connection& connection_;
    TDM_db_lookup& lookup_;
    ZipDatabase zip_;
    QString sortColumn_ = QStringLiteral("M.M_ID");
    bool descending_ = false;
};

}  // namespace molvik
