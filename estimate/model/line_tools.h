#pragma once

#include "common/money.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace molvik {

class MitsumoriCalc;
class MitsumoriNode;
class MitsumoriWorkingSet;

// The lines of the shown level that a bulk change visits (計算範囲), with
// the numbers they are remembered by.
enum class BulkRange {
    CurrentLine = 1,     // 現在の行
    SubtotalBlock = 2,   // 小計内: the lines between the subtotals around the focused line
    Level = 3,           // 階層内
};

// Which side a bulk change writes and which it reads: A the quoted side
// from the execution side, B the execution side from the quoted side, C and
// D the quoted and the execution side from their own current values.
enum class BulkOption { A, B, C, D };

// 数量一括設定: quantities by a rate, rounded at a decimal place.
struct QuantityChange {
    BulkOption option = BulkOption::A;
    Money rate;          // percent
    int place = 5;       // 1 to 5: rounded at that decimal place, so 1 gives whole numbers
    RoundingMode mode = RoundingMode::HalfAwayFromZero;
    BulkRange range = BulkRange::Level;
};

// 単価一括設定: unit prices by a profit rate (A, B) or a rate (C, D),
// rounded to a unit of yen.
struct UnitPriceChange {
    BulkOption option = BulkOption::A;
    Money rate;          // percent
    qint64 unit = 1;     // 1, 10, 100, 1,000 or 10,000 yen
    RoundingMode mode = RoundingMode::HalfAwayFromZero;
    BulkRange range = BulkRange::Level;
};

// The new value of a line's target field from its source field; nullopt
// when the line keeps its value (a factor of zero, or C and D on an empty
// source). A and B empty the target when the source is empty.
std::optional<Money> bulkQuantity(const QuantityChange& change, const Money& source);
std::optional<Money> bulkUnitPrice(const UnitPriceChange& change, const Money& source);

// The numbering series of the No column.
enum class NumberingSeries { Decimal, Upper, Lower, Roman, SmallRoman, Katakana, HalfKatakana, None,
                             Parenthesised, Bracketed };
// The lines that get a number: those with a quoted quantity, those with a
// quoted amount, or all. Subtotals and totals never do.
enum class NumberedLines { WithQuantity, WithAmount, All };

// The n-th term (from 1) of a series; empty beyond the series' range.
QString numberingLabel(NumberingSeries series, int n);

// The bulk line tools of the breakdown editor, over the level of the
// focused line. Each tool writes the rows beside the cursor (no before-post
// rules, no triggers), refreshes each changed line's node copy, and the two
// rate tools roll up once from the focused line at the end, also when a
// line failed part-way. Undo points on scroll are off while a tool runs;
// recording the undo point before it is the caller's.
class MitsumoriLineTools {
public:
    MitsumoriLineTools(MitsumoriWorkingSet& workingSet, MitsumoriCalc& calc);

    // The lines of `line`'s level within `range`, in line order.
    static std::vector<MitsumoriNode*> rangeOf(MitsumoriNode* line, BulkRange range);
    // Whether a bulk change may write the line: not a subtotal, total,
    // expense line or heading.
    static bool takesBulkChange(const MitsumoriNode* line);

    // Each returns the number of lines whose values changed.
    int changeQuantities(MitsumoriNode* focused, const QuantityChange& change);
    int changeUnitPrices(MitsumoriNode* focused, const UnitPriceChange& change);
    int numberLines(MitsumoriNode* focused, NumberingSeries series, NumberedLines lines);

private:
    using Formula = std::function<std::optional<Money>(const Money& source)>;
    int changeRange(MitsumoriNode* focused, BulkRange range, BulkOption option, bool quantities,
                    const Formula& formula);
    bool changeLine(MitsumoriNode* line, BulkOption option, bool quantities, const Formula& formula);

    MitsumoriWorkingSet& ws_;
    MitsumoriCalc& calc_;
};

}  // namespace molvik
