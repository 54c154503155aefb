#pragma once

#include <QDialog>

class QRadioButton;
class QSpinBox;
class QPushButton;

namespace molvik {

class Prompter;

// The print dialog "印刷": the range "印刷範囲" (all pages, the page shown,
// or from–to) and the copies "印刷部数". OK checks the fields (a warning and
// the focus on the field that is wrong) and clamps the range to the pages;
// the caller reads the result after exec().
class TF_printout : public QDialog {
    Q_OBJECT
public:
    TF_printout(Prompter& prompter, QWidget* parent = nullptr);

    // Before exec(): the report's page count and the page shown.
    void setPages(int pageCount, int currentPage);

    bool chosen() const { return chosen_; }
    int firstPage() const { return first_; }
    int lastPage() const { return last_; }
    int copies() const { return copies_; }

    QRadioButton* const RB_ALL;
    QRadioButton* const RB_CURRENT;
    QRadioButton* const RB_RANGE;
    QSpinBox* const SE_START;
    QSpinBox* const SE_END;
    QSpinBox* const SE_COPIES;
    QPushButton* const B_OK;
    QPushButton* const B_CANCEL;

private:
    void accept() override;
    void reject() override;
    void updateRange();

    Prompter& prompter_;
    int pageCount_ = 1, currentPage_ = 1;
    bool chosen_ = false;
    int first_ = 1, last_ = 1, copies_ = 1;
};

}  // namespace molvik
