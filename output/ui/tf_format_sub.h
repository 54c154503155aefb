#pragma once

#include "kit/ui/edit_dialog_frame.h"
#include "output/formats.h"

#include <functional>
#include <map>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace molvik {

// "書式の登録": the editor of one format. Check boxes write "○" or NULL,
// the radio buttons FILE_NAME_KUBUN and HIDE_CHILD_PRINT_FLG, the column
// pickers the zero-based index of the letters chosen from T_XLS_COL, and the
// number-format drop-downs any text. Controls that do not apply are
// disabled: the cover's values while the cover carries no detail, a picker
// while its item is off, 見出し while groups break pages.
//
// Given the format to edit (0 for a new one) and, for コピー, the list row to
// copy from; after a save formatId() is the saved format.
class TF_format_sub : public EditDialogFrame {
    Q_OBJECT
public:
    struct Source {
        const ClientDataset* dataset = nullptr;
        int row = -1;
    };

    TF_format_sub(const WindowContext& context, Connection& connection, int formatId, EditMode mode,
                  Source source, QString templatesFolder, QWidget* parent = nullptr);
    ~TF_format_sub() override;

    int formatId() const;
    const FormatRecord& format() const { return *record_; }

    // An editor is open now: only one at a time.
    static bool isOpen();

    QLineEdit* nameEdit() const { return E_FORMAT_NAME; }
    QLineEdit* templateEdit() const { return E_XLS_PATH; }
    QCheckBox* flagBox(const QString& field) const;
    QComboBox* columnPicker(const QString& field) const;   // "NO_COL1" ...
    QComboBox* numberFormatBox(NumberFormatField field) const;
    QRadioButton* levelButton(PrintedLevels levels) const;
    QPushButton* headingButton() const { return B_MIDASHI; }
    QPushButton* copyColumnsButton() const { return B_COPY_COLUMNS; }

    // Where the template file dialog and the heading dialog come from; tests
    // answer without a modal loop.
    std::function<QString(const QString& startPath)> pickTemplateFile;
    std::function<int(QDialog&)> execDialog;

protected:
    void initNewRecord() override;
    bool validate() override;
    void fillGeneratedValues() override;

private:
    TF_format_sub(std::unique_ptr<FormatRecord> record, const WindowContext& context, Connection& connection,
                  int formatId, EditMode mode, Source source, QString templatesFolder, QWidget* parent);

    void buildFields(Connection& connection);
    QWidget* hiddenField(const QString& field, FieldKind kind = FieldKind::Text);
    void addFlag(QWidget* parent, const QString& field, const QString& caption);
    void writeField(const QString& field, const QString& text);
    void showControls();
    void updateStates();
    void chooseTemplate();
    void openTemplate();
    void copyColumns();
    void editHeading();

    std::unique_ptr<FormatRecord> record_;
    Source source_;
    QString templatesFolder_;
    QLineEdit* E_FORMAT_NAME = nullptr;
    QLineEdit* E_XLS_PATH = nullptr;
    std::map<QString, QCheckBox*> flags_;
    std::map<QString, QComboBox*> pickers_;
    std::map<NumberFormatField, QComboBox*> numberFormats_;
    std::map<QString, QLineEdit*> rowEdits_;
    QRadioButton* RB_KOJI = nullptr;
    QRadioButton* RB_M_NO = nullptr;
    std::map<PrintedLevels, QRadioButton*> levels_;
    QPushButton* B_MIDASHI = nullptr;
    QPushButton* B_COPY_COLUMNS = nullptr;
    bool showingControls_ = false;
};

}  // namespace molvik
