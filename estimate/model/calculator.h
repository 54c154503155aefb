#pragma once

#include "estimate/model/line_amount.h"

#include <QVariant>

#include <utility>
#include <vector>

namespace molvik {

class ClientDataset;
class MitsumoriNode;
class MitsumoriWorkingSet;

// Every amount of the open estimate that nobody types: line amounts,
// headings from the lines below them, subtotals, totals and expense lines
// within a level, and the header's totals, tax and totals with tax.
// Constructing it wires the automatic triggers into the working set (field
// changes of header and lines, and the posting of a line).
class MitsumoriCalc {
public:
    explicit MitsumoriCalc(MitsumoriWorkingSet& workingSet);

    // The cursor's line: amount (or a heading's derived unit price) after
    // the quoted or the execution quantity or unit price changed.
    void M_KEI_CALC(ChangedField changed, int childCount);
    void NET_KEI1_CALC(ChangedField changed, int childCount);
    // Posts the cursor's line after an amount change and rolls up.
    void CHANGE_POST(int field);
    // Recalculates the node's level and each level above it up to the
    // header, reading siblings from the node copies.
    void CalcSumKin(MitsumoriNode* node);
    // Header totals, tax and totals with tax.
    void MITSUMORI_TOTAL_CALC(int field);

    // The same rules over the whole estimate, every level bottom-up: what
    // editing every line once gives. Typed values (quantities, unit prices,
    // rates) are taken as they stand.
    void recalculateAll();

private:
    using Changes = std::vector<std::pair<int, QVariant>>;

    void lineFieldChanged(ClientDataset& lines, int field);
    void headerFieldChanged(int field);
    void amountOfCursorLine(int quantityField, int unitPriceField, int amountField, ChangedField changed,
                            int childCount);

    LevelSums sumLevel(const std::vector<MitsumoriNode*>& siblings, RoundingMode mode);
    void updateHeading(MitsumoriNode* heading, const LevelSums& sums, RoundingMode mode);
    void updateHeaderSums(const LevelSums& topLevel);
    void computeTotals();
    void recalculateLine(MitsumoriNode* line, RoundingMode mode);
    void writeLine(MitsumoriNode* node, const Changes& changes);

    MitsumoriWorkingSet& ws_;
};

}  // namespace molvik
