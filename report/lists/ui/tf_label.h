#pragma once

#include "db/dataset.h"
#include "kit/ui/window_context.h"
#include "report/lists/label_layout.h"

#include <QDialog>
#include <QMap>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace molvik {

class Connection;

enum class LabelRange { Selected, All };

// "ラベル用紙設定": the label sheet's layout (the first row of T_LABEL) and the
// range to print, 選択している１件 (a page of the selected customer) or すべて.
// OK checks the layout (checkLabelSheet), warns at the first failure with the
// focus on its field, else stores the row and closes as chosen; キャンセル
// leaves the stored row as it was. The caller reads the range and the
// layout afterwards.
class TF_label : public QDialog {
    Q_OBJECT
public:
    // Reads the layout row; throws Error when the database refuses or holds none.
    TF_label(const WindowContext& context, Connection& connection, QWidget* parent = nullptr);
    ~TF_label() override;

    bool chosen() const { return chosen_; }
    LabelRange range() const;
    LabelSheet sheet() const { return LabelSheet::fromRow(layout_); }

    // The input of a T_LABEL column (LABEL_COL ... WRITE_TOP; FONT_SIZE is the combo box).
    QLineEdit* field(const QString& column) const { return fields_.value(column); }
    QComboBox* fontSizeBox() const { return fontSize_; }
    QRadioButton* selectedButton() const { return selected_; }
    QRadioButton* allButton() const { return all_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    void accept() override;
    void reject() override;
    void store();

    const WindowContext& context_;
    Connection& connection_;
    ClientDataset layout_;
    QMap<QString, QLineEdit*> fields_;
    QComboBox* fontSize_ = nullptr;
    QRadioButton* selected_ = nullptr;
    QRadioButton* all_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool chosen_ = false;
};

}  // namespace molvik
