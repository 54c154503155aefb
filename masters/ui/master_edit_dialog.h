#pragma once

#include "kit/ui/edit_dialog_frame.h"
#include "masters/coded_master.h"
#include "postal/zip_dictionary.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QPlainTextEdit;

namespace molvik {

// The frame shared by the customer, employee and vendor edit dialogs: a
// column of captioned fields over one coded record, automatic numbering
// on the code, the address fields with the postal-code dictionary behind
// 〒, and a save that checks the code again inside its transaction (the
// duplicate warning then focuses the code).
class MasterEditDialog : public EditDialogFrame {
    Q_OBJECT
public:
    ~MasterEditDialog() override;

    // The saved record's id (CUST_ID, GYOSYA_ID).
    QString savedId() const { return master_->id(); }
    QString savedCode() const { return master_->code(); }
    // The editor of a field, for callers and tests.
    QWidget* fieldEditor(const QString& field) const { return editorOf(field); }

protected:
    MasterEditDialog(std::unique_ptr<CodedRecord> record, const WindowContext& context, Connection& connection,
                     ZipDatabase zip, QWidget* parent);

    CodedRecord& master() const { return *master_; }
    // Opens the record (empty id for a new one) and starts editing it;
    // remembers the code before editing.
    void openAndStart(const QString& id, EditMode mode);
    const QString& previousCode() const { return previousCode_; }

    QLineEdit* addLine(const QString& caption, const QString& field, FieldKind kind = FieldKind::Text,
                       const QString& hint = QString(), std::function<void()> inputAid = {});
    QComboBox* addCombo(const QString& caption, const QString& field, const QStringList& items, bool editable);
    QPlainTextEdit* addMemo(const QString& caption, const QString& field);
    // A check box storing `onValue` in `field` when ticked, null when not.
    QCheckBox* addFlag(const QString& text, const QString& field, const QString& onValue, const QString& hint = {});
    // Writes a value the dialog's own controls make into the record.
    void writeValue(const QString& field, const QVariant& value);
    // A control that is not a bound field, in its own captioned row.
    void addRow(const QString& caption, QWidget* control);
    // What a row chosen in the address search writes: its code, whose fill
    // takes the code's first row, or also that row's own three parts.
    enum class ChosenAddress { Code, CodeAndParts };
    // 〒, 都道府県, 市区町村, 町域, 番地, ビル名等, TEL, FAX and E-mail. A 〒
    // typed and left fills 都道府県, 市区町村 and 町域 from the dictionary;
    // F4 there (or the button beside it) searches it, and the focus then
    // goes to 番地.
    void addAddressRows(const QString& postalHint, ChosenAddress chosen);
    // F4 on the code: the next free number, after asking.
    void proposeCode();
    // Refuses with `refusal` when there is one; true when there is none.
    bool passes(const std::optional<MasterRefusal>& refusal);

    void finishTyping() override;
    bool applyRecord() override;
    // The field a refusal met while saving focuses: the code by default.
    virtual QString refusalField(const QString& refusal) const;

private:
    QLineEdit* makeLine(const QString& field, FieldKind kind, const QString& hint, std::function<void()> inputAid);
    void limitLengths();
    void searchAddress();
    void fillAddressFromCode();

    std::unique_ptr<CodedRecord> master_;
    ZipDatabase zip_;
    QLineEdit* postal_ = nullptr;
    ChosenAddress chosenAddress_ = ChosenAddress::Code;
    bool postalTyped_ = false;   // 〒 typed since the last fill
    QGridLayout* grid_ = nullptr;
    int row_ = 0;
    QString previousCode_;
    std::vector<std::pair<QWidget*, QString>> lengthLimited_;
    struct Flag {
        QCheckBox* box;
        QString field;
        QString onValue;
    };
    std::vector<Flag> flags_;
};

}  // namespace molvik
