#pragma once

#include "db/dataset.h"
#include "kit/ui/saved_grid_layout.h"
#include "kit/ui/window_context.h"

#include <QDialog>

#include <functional>
#include <utility>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace molvik {

class Connection;
class DataGrid;

// What the item history does to the editor it was opened from.
struct HistoryTarget {
    // The current line's value of a field.
    std::function<QVariant(const QString& field)> currentValue;
    // Puts the editor's cursor into the field's column.
    std::function<void(const QString& field)> moveTo;
    // Writes values into the current line as typing them would.
    std::function<void(const std::vector<std::pair<QString, QVariant>>& values)> write;
    // Starts the program on an estimate, at a line (見積書を起動).
    std::function<void(const QString& mId, const QString& subId)> openEstimate;
};

// "見積履歴の検索" (form F_komoku_rireki): searches the lines of every saved
// estimate by eight boxes kept above their result columns, and copies one
// found cell or one found row into the editor's current line, or opens the
// estimate a line was found in.
class TF_komoku_rireki : public QDialog {
    Q_OBJECT
public:
    TF_komoku_rireki(const WindowContext& context, Connection& connection, HistoryTarget target,
                     QWidget* parent = nullptr);
    ~TF_komoku_rireki() override;

    ClientDataset CDS_RIREKI_LIST;

    // 検索: the boxes' search; nothing is shown while 項目 and 規格・摘要 are blank.
    void search();
    // A box by its field: KOMOKU_NAME, SHIYO, M_SU, NET_SU1, TANI, M_TANKA, NET_TANKA1, TEKIYO.
    QLineEdit* box(const QString& field) const;
    QString statusText(int panel) const;
    // A box's left edge and width, against its result column's, in window coordinates.
    std::pair<QRect, QRect> boxAndColumn(const QString& field) const;

    QRadioButton* R_EXACT = nullptr;     // 完全一致(&P)
    QRadioButton* R_PARTIAL = nullptr;   // 部分一致(&B)
    QPushButton* B_SEARCH = nullptr;
    DataGrid* DBGrid = nullptr;
    QAction* A_CELL;
    QAction* A_ROW;
    QAction* A_OPEN;
    QAction* A_CLOSE;

    // Runs a question; tests answer it instead.
    std::function<bool(const QString& question)> ask;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void done(int result) override;

private:
    void closeResult();
    void alignBoxes();
    bool resultUsable() const;
    void copyCell();
    void copyRow();
    void openFoundEstimate();
    QString shownText(const QString& field, const QVariant& value) const;

    WindowContext context_;
    Connection& connection_;
    HistoryTarget target_;
    SavedGridLayout layout_;
    QWidget* boxRow_ = nullptr;
    std::vector<std::pair<QString, QLineEdit*>> boxes_;
    QLabel* panels_[2] = {};
    bool shownOnce_ = false;
};

}  // namespace molvik
