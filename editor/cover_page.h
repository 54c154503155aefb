#pragma once

#include "editor/mitsumori_sub_context.h"

#include <QMap>
#include <QWidget>

class QLabel;
class QLineEdit;

namespace molvik {

class ClientDataset;

// The cover page (表紙): the estimate header's fields with their captions
// and hints, the own company's block and tax note, and the total. Typing
// goes into the header row at once (it is posted by the frame); whatever
// changes the row is shown again.
class CoverPage : public QWidget {
    Q_OBJECT
public:
    CoverPage(const MitsumoriSubContext& context, QWidget* parent = nullptr);

    // Fills every field from the header row.
    void showHeader();
    // The company block and captions from the company record, and which
    // total shows: with tax (note hidden) or before tax (note shown).
    void showCompany(bool totalWithTax);
    // Cursor at the end of the customer name.
    void focusCustomerName();

    // The input control of a header field ("CUST_NAME", "M_DATE", ...).
    QWidget* field(const QString& name) const { return fields_.value(name); }
    // The button beside a field (M_DATE, CUST_NAME, TANTO_ID, ADDRESS).
    QWidget* button(const QString& name) const { return buttons_.value(name); }
    QLabel* totalLabel() const { return totalCaption_; }
    QLabel* taxNote() const { return taxNote_; }
    QLineEdit* totalField() const { return total_; }

    // F4 on the date field: the calendar "見積日".
    void chooseDate();
    // The fields that take their value when left (date, employee code)
    // take what is typed in them now.
    void commitTyping();
    // F4 on the customer name (or its button): the customer list; the
    // chosen customer's name, honorific, address, TEL and FAX are copied.
    void chooseCustomer();
    // F4 on the person in charge (or its button): the employee list.
    void chooseEmployee();

signals:
    // KOJI_NAME changed: the frame rewrites its caption.
    void constructionNameChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* text(const QString& name, const QString& hint);
    void write(const QString& name, const QVariant& value);
    void dateEntered();
    void employeeCodeEntered();
    void focusNextField(const QString& name);

    MitsumoriSubContext context_;
    ClientDataset& header_;
    QMap<QString, QWidget*> fields_;
    QMap<QString, QWidget*> buttons_;
    QMap<QString, QLabel*> captions_;
    QLabel* totalCaption_ = nullptr;
    QLineEdit* total_ = nullptr;
    QLabel* taxNote_ = nullptr;
    QMap<QString, QLabel*> company_;
    bool totalWithTax_ = true;
    bool filling_ = false;
};

}  // namespace molvik
