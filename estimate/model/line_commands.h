#pragma once

#include "common/money.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <utility>
#include <vector>

namespace molvik {

class MitsumoriCalc;
class MitsumoriNode;
class MitsumoriSlots;
class MitsumoriTree;
class MitsumoriWorkingSet;

// A line taken by 行のコピー: found again by its node id, which stays with
// the line's contents however the slots move.
struct CopiedLine {
    QString M_LINK_ID;
    QString KUBUN_FLG;
};

// What the expense dialog collects for one expense line.
struct ExpenseLineValues {
    QString KOMOKU_NO, KOMOKU_NAME, SHIYO, TANI, TEKIYO;
    QString quantity;          // as typed; empty empties both quantities
    QString KEIHI_RITSU;       // percent, as typed
    QString KEIHI_RIEKI_RITSU; // percent, as typed
    bool subtotalRange = true; // 小計内, else 階層内
    int unit = 1;              // rounding unit in yen
    QString roundingMode;      // "切上げ" and its kin
};

// How a command that can be refused ended. Each refusal has the message the
// user sees (messageOf).
enum class LineCommandResult {
    Done,
    Nothing,              // not applicable: nothing changed, nothing to say
    AfterTotal,           // 合計より下に行を追加することはできません。
    TotalOnTopLevel,      // この階層には合計レコードを挿入することはできません。
    PasteOverChildren,    // 下の階層がある行には貼り付けできません。
    PasteOwnAncestor,     // 親階層を貼り付けすることはできません。
    PasteOnSumLine,       // 集計行には貼り付けられません。
};
QString messageOf(LineCommandResult result);

// The chosen nodes of `tree` that have no chosen ancestor, in tree order,
// as entries of the copied-line list: a chosen heading stands for
// everything below it.
std::vector<CopiedLine> topmostLines(const MitsumoriTree& tree, const std::vector<const MitsumoriNode*>& chosen);
// The first node of `tree`, in tree order, with this node id.
MitsumoriNode* findLinkId(const MitsumoriTree& tree, const QString& linkId);

// The rounding dialog's result: round(value / unit) x unit by the mode;
// unit 0 leaves the value as it is.
Money roundToUnit(const Money& value, qint64 unit, RoundingMode mode);

// The line commands of the breakdown editor that change the tree: delete
// with subtrees, subtotal, total and expense lines, heading settings, copy
// and paste of subtrees, clipboard rows and the copy from the line above.
// The line dataset may be filtered to one level: a command that reaches
// lines of other levels lifts the filter, and the caller shows its level
// again afterwards.
class MitsumoriLineCommands {
public:
    MitsumoriLineCommands(MitsumoriWorkingSet& workingSet, MitsumoriCalc& calc, MitsumoriSlots& slotRules);

    // Deletes the lines with everything below them, each once even when an
    // ancestor is among them; the estimate keeps at least one top-level line.
    // Returns the line to focus.
    MitsumoriNode* deleteLines(const std::vector<MitsumoriNode*>& selected);

    // A subtotal line after `line`; nullptr on a total line.
    MitsumoriNode* addSubtotal(MitsumoriNode* line);
    // The total line ending the level of `line`; the existing one when there is one.
    LineCommandResult addTotal(MitsumoriNode* line, MitsumoriNode** total = nullptr);
    // An expense line after `line`, or `line` itself rewritten when `rewrite`.
    MitsumoriNode* writeExpense(MitsumoriNode* line, const ExpenseLineValues& values, bool rewrite);
    // A heading's transfer mode and hidden mark, rolled up from its first child.
    void setHeadingSettings(MitsumoriNode* heading, const QString& tenkiKubun, bool hiddenLevel);

    // The selected lines that have no selected ancestor, in tree order.
    std::vector<CopiedLine> copyLines(const std::vector<MitsumoriNode*>& selected) const;
    bool canPasteOver(const MitsumoriNode* line, const std::vector<CopiedLine>& copied) const;
    // Why `copied` cannot be pasted over `line`; Done when it can.
    LineCommandResult checkPaste(const MitsumoriNode* line, const CopiedLine& copied) const;
    // The last copied line with its lower levels over `line`.
    LineCommandResult pasteOver(MitsumoriNode* line, const CopiedLine& copied);
    // Copies of every copied line in front of `line`, in list order.
    LineCommandResult insertCopies(MitsumoriNode* line, const std::vector<CopiedLine>& copied);
    // The same from the lines of another estimate held in `source`: each
    // entry with everything below it, in front of `line` in list order,
    // total lines passed over, then one roll-up from `line`. An entry that
    // is `line` or one of its ancestors stops the read there, with the
    // copies made so far left in place.
    LineCommandResult readLines(MitsumoriNode* line, const std::vector<CopiedLine>& copied,
                                const MitsumoriWorkingSet& source);

    // Tab-separated rows (ended by CR; LF is ignored) written from `line`
    // on, cells into `fields` from `firstField` on; each row starts again
    // at `firstField`, and a row ended at the last line appends a line.
    LineCommandResult pasteText(MitsumoriNode* line, const QStringList& fields, int firstField, const QString& text);

    // The line whose value 複写 takes: the one above, passing over one
    // subtotal directly above. nullptr when there is none.
    MitsumoriNode* copySource(const MitsumoriNode* line) const;
    // 複写 of `field` into `line`; false when the line or field takes none.
    bool copyFromAbove(MitsumoriNode* line, const QString& field);

    // A material of the catalogue written into `line`: its name and
    // 仕様 (SHIYO), and on a line without children also its quantities,
    // unit, unit prices and remarks (the amounts follow). `values` holds
    // them by field name. False on a subtotal, total or expense line.
    bool writeMaterial(MitsumoriNode* line, const QVariantMap& values);

    // Whether a value can be typed into `field` of `line`.
    bool isEditable(const MitsumoriNode* line, const QString& field) const;
    static bool isComputedColumn(const QString& field);
    static bool isNumberColumn(const QString& field);

    MitsumoriNode* findByLinkId(const QString& linkId) const;

private:
    MitsumoriNode* lineAfter(MitsumoriNode* line);
    void writeFields(MitsumoriNode* line, const std::vector<std::pair<int, QVariant>>& values);
    // `source` is a node of `from`, the working set itself or another one
    // over the same line table.
    void copySubtree(const MitsumoriWorkingSet& from, MitsumoriNode* source, MitsumoriNode* target);
    bool storeCell(MitsumoriNode* line, const QString& field, const QString& text);

    MitsumoriWorkingSet& ws_;
    MitsumoriCalc& calc_;
    MitsumoriSlots& slots_;
};

}  // namespace molvik
