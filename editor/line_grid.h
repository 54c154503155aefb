#pragma once

#include "db/dataset_model.h"
#include "estimate/model/line_display.h"

#include <QColor>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>

namespace molvik {

class MitsumoriLineCommands;
class MitsumoriNode;
class MitsumoriWorkingSet;
struct SettingsRecord;

enum class ColorMode { Standard, Print };

// The lines of one level in the columns of one of the two grids: typing is
// refused where the line's kind forbids it, sum lines show the level's sums,
// and cells take the colours of the colour mode.
class LineGridModel : public DatasetModel {
    Q_OBJECT
public:
    LineGridModel(MitsumoriWorkingSet& workingSet, const MitsumoriLineCommands& commands,
                  const SettingsRecord& settings, std::vector<GridColumn> columns, QObject* parent = nullptr);

    void setColorMode(ColorMode mode, const PrintedLines& format = {})
    {
        colorMode_ = mode;
        printed_ = format;
    }
    MitsumoriNode* nodeAt(int row) const;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    MitsumoriWorkingSet& ws_;
    const MitsumoriLineCommands& commands_;
    const SettingsRecord& settings_;
    ColorMode colorMode_ = ColorMode::Standard;
    PrintedLines printed_;
};

// One of the two grids of the breakdown page. It reports the keys that
// cross into the other grid and Enter, and never inserts or deletes rows by
// itself.
class LineGrid : public QTableView {
    Q_OBJECT
public:
    LineGrid(const SettingsRecord& settings, QWidget* parent = nullptr);

    void setLineModel(LineGridModel* model);
    LineGridModel* lineModel() const { return model_; }
    QString fieldOf(int column) const;
    int columnOf(const QString& field) const;
    int firstColumn() const;
    int lastColumn() const;
    bool isEditing() const { return state() == QAbstractItemView::EditingState; }
    // Takes an open cell editor's text into the line and closes the editor.
    void commitEdit();
    // The columns as shown: in display order with their widths.
    std::vector<GridColumn> columnLayout() const;

    // Enter, with whether a cell editor was open and left empty.
    std::function<void(bool wasEditing, bool emptyCell)> enterPressed;
    std::function<void()> leaveRight;   // Right in the last column
    std::function<void()> leaveLeft;    // Left in the first column
    // Tab (forward) and Shift+Tab, also out of an open cell editor: the page
    // moves the cursor from cell to cell across both grids.
    std::function<void(bool forward)> tabPressed;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    LineGridModel* model_ = nullptr;
};

// Paints the focused cell in the input colour and turns Enter and Tab in a
// cell editor into the grid's Enter and Tab.
class LineCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    LineCellDelegate(LineGrid& grid, QColor enterColor);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    bool eventFilter(QObject* editor, QEvent* event) override;

private:
    LineGrid& grid_;
    QColor enterColor_;
};

}  // namespace molvik
