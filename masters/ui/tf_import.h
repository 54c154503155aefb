#pragma once

#include "db/dataset.h"
#include "kit/ui/saved_grid_layout.h"
#include "kit/ui/window_context.h"
#include "masters/csv_import.h"

#include <QDialog>

#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace molvik {

class Connection;
class DataGrid;
class TF_progress;

// The import dialog "インポート": a comma-separated file of one kind read
// as a table, each file column mapped to a target column of the kind, then
// every data line inserted in one transaction, with the progress window
// and its "中止". A failed or cancelled import leaves the data as it was and
// the dialog open; a complete one closes it, and imported() tells.
//
// The mapping table (CDS_IMPORT_COLUMN) has a row per file column: TMP_ID,
// CSV_STR (its title, or the first line's value) and the chosen target's
// COL_ID, COL_NAME, COL_CAPTION and COL_KUBUN. Rows not mapped yet are
// painted in GridColor. The grid keeps its layout like every grid.
class TF_import : public QDialog {
    Q_OBJECT
public:
    TF_import(const WindowContext& context, Connection& connection, ImportKind kind, const QString& categoryId,
              QWidget* parent = nullptr);
    ~TF_import() override;

    bool imported() const { return imported_; }
    int importedRows() const { return importedRows_; }

    // Writes the path into the file box and reads the file, as choosing it
    // in the file dialog does.
    void chooseFile(const QString& path);
    // "関連付け(&R)" and "解除(&C)" on the current mapping row.
    void mapCurrent();
    void unmapCurrent();
    // Maps the current row to `column` (what the pick list's choice does).
    void mapCurrentTo(const ImportColumn& column);
    // "OK".
    void runImport();

    ClientDataset CDS_IMPORT_COLUMN;
    QLineEdit* fileBox() const { return E_FILE; }
    QRadioButton* titleButton() const { return RB_TITLE; }
    QRadioButton* dataButton() const { return RB_DATA; }
    QLabel* countLabel() const { return L_COUNT; }
    DataGrid* grid() const { return grid_; }
    QPushButton* okButton() const { return B_OK; }

    // The progress window of the import; tests press its "中止".
    std::function<void(TF_progress&)> progressShown;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void browse();
    void readFile();
    ImportMapping mapping() const;
    void saveSettings();

    WindowContext context_;
    Connection& connection_;
    ImportKind kind_;
    QString categoryId_;
    ImportTable table_;
    SavedGridLayout layout_;
    bool fileRead_ = false;
    bool imported_ = false;
    int importedRows_ = 0;
    QLineEdit* E_FILE = nullptr;
    QRadioButton* RB_TITLE = nullptr;
    QRadioButton* RB_DATA = nullptr;
    QLabel* L_COUNT = nullptr;
    DataGrid* grid_ = nullptr;
    QPushButton* B_OK = nullptr;
};

}  // namespace molvik
