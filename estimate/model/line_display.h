#pragma once

#include <QString>

namespace molvik {

class MitsumoriNode;
class MitsumoriTree;
struct TMitsumoriTreeData;

// Which texts a tree node shows (V_KOMOKU_NAME_FLG, V_SHIYO_FLG, V_M_SU_FLG,
// V_M_KEI_FLG).
struct TreeTextFlags {
    bool komokuName = true;
    bool shiyo = false;
    bool quantity = false;
    bool amount = false;
};

// The text of a line's tree node.
QString treeNodeText(const TMitsumoriTreeData& line, const TreeTextFlags& flags);
// A line as the header label names it: "No. 名称" (the name alone without a
// No) and its SHIYO (規格・摘要).
QString lineCaption(const TMitsumoriTreeData& line);
// The ancestors of a line, nearest parent last, joined by " - "; empty on
// the top level.
QString levelPath(const MitsumoriNode* line);

bool isTotalLine(const MitsumoriNode* line);      // null: false
bool isExpenseLine(const MitsumoriNode* line);    // a non-zero expense rate
bool isHeading(const MitsumoriNode* line);        // a line with lines below it

// Subtotal, total and expense lines: drawn in blue, never typed into.
bool isSumLine(const TMitsumoriTreeData& line);
// Lines drawn with the single-line icon: no children, a hidden heading, or
// anywhere below a hidden heading.
bool showsAsSingleLine(const MitsumoriNode* line);

// The columns the search offers: KOMOKU_NAME, SHIYO, TANI, TEKIYO.
// The first line after `after` (from the first line when null), in tree
// order, whose copy holds `text` in `field`; collapsed branches included.
MitsumoriNode* findLine(const MitsumoriTree& tree, const QString& field, const QString& text,
                        const MitsumoriNode* after);

// The background of a grid cell in the standard colour mode.
enum class CellShade { Window, Focused, QuantityDiffers, Heading, SumLine };
CellShade standardShade(const TMitsumoriTreeData& line, int childCount, const QString& field, bool focused);

// The selected output format's choices that decide what it prints.
struct PrintedLines {
    QString NET_FLG;
    QString HIDE_CHILD_PRINT_FLG;
};
// Whether the format leaves the line out of the printout (the print colour
// mode shades it).
bool leftOutOfPrint(const MitsumoriNode* line, const PrintedLines& format);

// The text colour of a grid cell.
enum class CellTone { Normal, Red, Blue };
CellTone cellTone(const TMitsumoriTreeData& line, int childCount, const QString& field, bool negative,
                  bool readOnlyColumn);

// On subtotal and total lines the amount columns show the level's sums:
// the field whose value a column shows there, or the column's own field.
QString shownField(const TMitsumoriTreeData& line, const QString& field);

}  // namespace molvik
