/*
 * Computes the amounts nobody types in an estimate and keeps the line dataset, the tree's node
 * copies and the header in step. Callbacks wired in the constructor take a typed quantity or unit
 * price to the cursor line's amount, then to one post of that line. They then roll up from the
 * focused node's level through each parent heading to the header and its tax totals. Flags on the
 * working set prevent re-entry: CalcStopFlg stops every calculation, AutoPostFlg and InAutoPostFlg
 * keep a post made here from posting or rolling up twice, and TreeRebuildFlg stops the roll-up.
 * recalculateAll applies the same rules to the whole tree, bottom-up.
 */
#include "estimate/model/calculator.h"

#include "estimate/model/flag_guard.h"
#include "estimate/model/line_kind.h"
#include "estimate/model/working_set.h"

namespace molvik {
namespace {

// Only a row in Edit or Insert has pending values for post() to write.
bool isEditing(const ClientDataset& dataset)
{
    return dataset.state() == DatasetState::Edit || dataset.state() == DatasetState::Insert;
}

// Compares through moneyOf, so a value that already reads back as the same money is not written
// again.
void setMoneyIfDifferent(ClientDataset& dataset, int field, const Money& value)
{
    if (moneyOf(dataset.value(field)) != value)
        dataset.setValue(field, moneyValue(value));
}

// A failure that already names its line.
class LineCalculationError : public Error {
public:
    using Error::Error;
};

// Runs one line's part of a calculation; a failure (an amount too large)
// names the line, so that the user knows which one to correct.
template <typename Work>
auto onLine(const MitsumoriNode* node, Work&& work) -> decltype(work())
{
    // A LineCalculationError from a deeper line is rethrown untouched, so the message names the
    // innermost line and not every heading above it. Any other Error is wrapped with this line's
    // trimmed name, or a placeholder when the name is empty.
    try {
        return work();
    } catch (const LineCalculationError&) {
        throw;
    } catch (const Error& e) {
        const QString name = node->data().KOMOKU_NAME.trimmed();
        throw LineCalculationError(QStringLiteral("内訳「%1」の計算でエラーが発生しました。\n%2")
                                       .arg(name.isEmpty() ? QStringLiteral("（項目名なし）") : name, e.message()));
    }
}

}  // namespace

MitsumoriCalc::MitsumoriCalc(MitsumoriWorkingSet& workingSet) : ws_(workingSet)
{
    // The line dataset passed is always CDS_MITSUMORI_SUB.
    ws_.lineFieldChanged = [this](int field) { lineFieldChanged(ws_.CDS_MITSUMORI_SUB, field); };
    // A posting made by CHANGE_POST rolls up once CHANGE_POST is done.
    ws_.linePosted = [this] {
        // Skipped while CHANGE_POST is posting, because CHANGE_POST rolls up after its own post;
        // otherwise the roll-up would run twice.
        if (!ws_.InAutoPostFlg)
            CalcSumKin(ws_.tree.focused());
    };
    ws_.headerFieldChanged = [this](int field) { headerFieldChanged(field); };
}

// ------------------------------------------------------------- triggers

void MitsumoriCalc::lineFieldChanged(ClientDataset& lines, int field)
{
    // Writes made while CalcStopFlg is held, during totals or a full recalculation, do not
    // re-trigger anything.
    if (ws_.CalcStopFlg)
        return;
    const LineFields& f = ws_.lineFields();
    const bool quoted = field == f.M_SU || field == f.M_TANKA;
    const bool execution = field == f.NET_SU1 || field == f.NET_TANKA1;
    if (quoted || execution) {
        MitsumoriNode* node = ws_.tree.focused();
        if (!node)
            return;
        {
            // With AutoPostFlg off, any CHANGE_POST reached from the writes below returns at once.
            // The single post happens after the guard restores the flag.
            FlagGuard noAutoPost(ws_.AutoPostFlg, false);
            if (quoted) {
                // An empty NET_SU1 takes the value of M_SU when M_SU changes; a NET_SU1 that is
                // already set is kept.
                if (field == f.M_SU && moneyOf(lines.value(f.NET_SU1)).isNull())
                    lines.setValue(f.NET_SU1, lines.value(f.M_SU));
                // A non-zero child count tells lineAmount that the line is a heading.
                M_KEI_CALC(field == f.M_SU ? ChangedField::Quantity : ChangedField::UnitPrice, node->childCount());
            } else {
                NET_KEI1_CALC(field == f.NET_SU1 ? ChangedField::Quantity : ChangedField::UnitPrice,
                              node->childCount());
            }
        }
        CHANGE_POST(field);
    } else if (field == f.M_KEI || field == f.NET_KEI1) {
        CHANGE_POST(field);
    }
}

void MitsumoriCalc::headerFieldChanged(int field)
{
    const HeaderFields& h = ws_.headerFields();
    if (field == h.M_SYOKEI || field == h.M_BE_NEBIKI || field == h.M_AF_NEBIKI || field == h.NET_KEI1
        || field == h.TAX_RITSU || field == h.TAX_KUBUN)
        MITSUMORI_TOTAL_CALC(field);
}

// ----------------------------------------------------------- line amount

void MitsumoriCalc::M_KEI_CALC(ChangedField changed, int childCount)
{
    const LineFields& f = ws_.lineFields();
    amountOfCursorLine(f.M_SU, f.M_TANKA, f.M_KEI, changed, childCount);
}

void MitsumoriCalc::NET_KEI1_CALC(ChangedField changed, int childCount)
{
    const LineFields& f = ws_.lineFields();
    amountOfCursorLine(f.NET_SU1, f.NET_TANKA1, f.NET_KEI1, changed, childCount);
}

void MitsumoriCalc::amountOfCursorLine(int quantityField, int unitPriceField, int amountField,
                                       ChangedField changed, int childCount)
{
    if (ws_.CalcStopFlg)
        return;
    ClientDataset& lines = ws_.CDS_MITSUMORI_SUB;
    const AmountSide before{moneyOf(lines.value(quantityField)), moneyOf(lines.value(unitPriceField)),
                            moneyOf(lines.value(amountField))};
    // A TENKI_KUBUN equal to kAmountMode puts the line in amount mode.
    const bool amountMode = lines.value(ws_.lineFields().TENKI_KUBUN).toString() == kubun::kAmountMode;
    const AmountSide after = lineAmount(before, changed, childCount > 0, amountMode, ws_.companyRounding());
    // The quantity is never written; when neither unit price nor amount changes, the row is not
    // put into edit.
    if (after.unitPrice == before.unitPrice && after.amount == before.amount)
        return;
    lines.edit();
    if (after.unitPrice != before.unitPrice)
        lines.setValue(unitPriceField, moneyValue(after.unitPrice));
    if (after.amount != before.amount)
        lines.setValue(amountField, moneyValue(after.amount));
}

void MitsumoriCalc::CHANGE_POST(int)
{
    // Returns when auto-posting is switched off by lineFieldChanged's guard, when stopped, or
    // while a post from here is already in progress.
    if (!ws_.AutoPostFlg || ws_.CalcStopFlg || ws_.InAutoPostFlg)
        return;
    ClientDataset& lines = ws_.CDS_MITSUMORI_SUB;
    {
        FlagGuard posting(ws_.InAutoPostFlg, true);
        if (isEditing(lines)) {
            // Edit is called again after the post, so the line stays editable. InAutoPostFlg makes
            // linePosted skip its own roll-up.
            lines.post();
            lines.edit();
        }
    }
    CalcSumKin(ws_.tree.focused());
}

// --------------------------------------------------------------- roll-up

void MitsumoriCalc::CalcSumKin(MitsumoriNode* node)
{
    if (ws_.TreeRebuildFlg || ws_.CalcStopFlg || !node)
        return;
    const RoundingMode mode = ws_.companyRounding();
    // Each pass sums the current node's level, writes the sums into the parent heading and climbs
    // one level. At the top, the level's sums go to the header. A line two headings deep therefore
    // updates both headings and then the header.
    for (MitsumoriNode* current = node;;) {
        const LevelSums sums = sumLevel(current->siblings(), mode);
        MitsumoriNode* parent = current->parent();
        if (!parent) {
            updateHeaderSums(sums);
            return;
        }
        // A failure while writing a heading is reported under the heading's name.
        onLine(parent, [&] { updateHeading(parent, sums, mode); });
        current = parent;
    }
}

LevelSums MitsumoriCalc::sumLevel(const std::vector<MitsumoriNode*>& siblings, RoundingMode mode)
{
    const LineFields& f = ws_.lineFields();
    LevelSums sums;
    // Siblings go in order, because subtotal, total and expense lines take the sums of the lines
    // before them.
    for (MitsumoriNode* node : siblings) {
        onLine(node, [&] {
            const TMitsumoriTreeData& line = node->data();   // follows the node's copy as it is rewritten
            // Any non-zero KEIHI_RITSU makes the line an expense line, whatever its KUBUN_FLG.
            const bool expense = !line.KEIHI_RITSU.orZero().isZero();
            if (expense) {
                // The base stays 0 when the kind is neither expense range flag.
                Money base = Money::fromInt(0);
                if (line.KUBUN_FLG == kubun::kExpenseLevelRange)
                    base = sums.levelRangeBase();
                else if (line.KUBUN_FLG == kubun::kExpenseSubtotalRange)
                    base = sums.subtotalRangeBase();
                const ExpenseAmounts amounts = expenseAmounts(base, line.KEIHI_RITSU, line.KEIHI_MARUME,
                                                              line.KEIHI_RIEKI_RITSU,
                                                              roundingModeFromText(line.KEIHI_HASU_SYORI));
                writeLine(node, {{f.M_KEI, moneyValue(amounts.amount)}, {f.NET_KEI1, moneyValue(amounts.netAmount)}});
                sums.closeExpenseRanges();
            } else if (line.KUBUN_FLG == kubun::kSubtotal) {
                writeLine(node, {{f.M_SU_SYOKEI, moneyValue(sums.subtotalQuantity())},
                                 {f.M_SYOKEI, moneyValue(sums.subtotalAmount())},
                                 {f.NET_SYOKEI1, moneyValue(sums.subtotalNet())}});
                sums.closeSubtotal();
            } else if (line.KUBUN_FLG == kubun::kTotal) {
                writeLine(node, {{f.M_SU_SYOKEI, moneyValue(sums.totalQuantity())},
                                 {f.M_SYOKEI, moneyValue(sums.totalAmount())},
                                 {f.NET_SYOKEI1, moneyValue(sums.totalNet())}});
                sums.closeTotal();
            }
            // Every line is added after it is written, a total or expense line included. Because
            // `line` follows the rewritten copy, its new values are the ones summed.
            sums.add(line.M_SU, line.M_KEI, line.NET_KEI1, expense);
        });
    }
    return sums;
}

void MitsumoriCalc::updateHeading(MitsumoriNode* heading, const LevelSums& sums, RoundingMode mode)
{
    const RowId row = ws_.rowOf(heading);
    if (!row.isValid())
        return;
    const LineFields& f = ws_.lineFields();
    ClientDataset& lines = ws_.CDS_MITSUMORI_SUB;
    const Money quantity = moneyOf(lines.valueOf(row, f.M_SU));
    const Money netQuantity = moneyOf(lines.valueOf(row, f.NET_SU1));
    AmountSide quoted;
    AmountSide net;
    // In amount mode the children's total becomes the amount; otherwise it becomes the unit price
    // and lineAmount works out the amount. For example, with quantity 2 and a children's total of
    // 10,000, amount mode gives an amount of 10,000, while the other mode gives a unit price of
    // 10,000.
    if (lines.valueOf(row, f.TENKI_KUBUN).toString() == kubun::kAmountMode) {
        // The children's total is the amount; the unit price follows from it.
        quoted = lineAmount({quantity, Money(), sums.totalAmount()}, ChangedField::Quantity, true, true, mode);
        net = lineAmount({netQuantity, Money(), sums.totalNet()}, ChangedField::Quantity, true, true, mode);
    } else {
        quoted = lineAmount({quantity, sums.totalAmount(), Money()}, ChangedField::UnitPrice, true, false, mode);
        net = lineAmount({netQuantity, sums.totalNet(), Money()}, ChangedField::UnitPrice, true, false, mode);
    }
    // CHILD_COUNT is rewritten too, so the heading records its current number of children. The
    // node copy is refreshed only when the row actually changed.
    if (lines.setValuesAt(row, {{f.CHILD_COUNT, integerValue(heading->childCount())},
                                {f.M_TANKA, moneyValue(quoted.unitPrice)},
                                {f.NET_TANKA1, moneyValue(net.unitPrice)},
                                {f.M_KEI, moneyValue(quoted.amount)},
                                {f.NET_KEI1, moneyValue(net.amount)}}))
        ws_.TreeData_Set(heading, row);
}

void MitsumoriCalc::updateHeaderSums(const LevelSums& topLevel)
{
    if (!ws_.isOpen())
        return;
    const HeaderFields& h = ws_.headerFields();
    ClientDataset& header = ws_.CDS_MITSUMORI;
    // The sums are written even when they are unchanged.
    header.edit();
    header.setValue(h.M_SYOKEI, moneyValue(topLevel.totalAmount()));
    header.setValue(h.NET_KEI1, moneyValue(topLevel.totalNet()));
}

void MitsumoriCalc::writeLine(MitsumoriNode* node, const Changes& changes)
{
    // Lines without a row are skipped and keep the values their node already has.
    const RowId row = ws_.rowOf(node);
    if (!row.isValid())
        return;   // the sums go on with the node's values
    // The copy follows every row written; an unchanged row's copy is current.
    if (ws_.CDS_MITSUMORI_SUB.setValuesAt(row, changes))
        ws_.TreeData_Set(node, row);
}

// ---------------------------------------------------------------- totals

void MitsumoriCalc::MITSUMORI_TOTAL_CALC(int)
{
    if (ws_.CalcStopFlg || !ws_.isOpen())
        return;
    // While the flag is held, any trigger reached from the header writes returns at its
    // CalcStopFlg check.
    FlagGuard stop(ws_.CalcStopFlg, true);
    computeTotals();
}

// Empty sums, discounts and rate count as 0, so the totals are always amounts.
void MitsumoriCalc::computeTotals()
{
    const HeaderFields& h = ws_.headerFields();
    ClientDataset& header = ws_.CDS_MITSUMORI;
    // The rate becomes a fraction rounded to four places: 10 gives 0.1000, and 8.125 gives 0.0813.
    const Money rate = roundTo4(Exact(moneyOf(header.value(h.TAX_RITSU)).orZero()) / 100,
                                RoundingMode::HalfAwayFromZero);
    const RoundingMode mode = roundingModeOrHalf(header.value(h.TAX_KUBUN).toString());
    header.edit();
    // Tax is taken on M_SYOKEI plus M_BE_NEBIKI, while M_AF_NEBIKI is added after tax, so it does
    // not change the tax. For example, 100,000 and −5,000 at a rate of 0.1 give a tax of 9,500 and
    // an M_KEI_KOMI of 104,500 plus M_AF_NEBIKI.
    const Money total = moneyOf(header.value(h.M_SYOKEI)).orZero() + moneyOf(header.value(h.M_BE_NEBIKI)).orZero();
    const Money net = moneyOf(header.value(h.NET_KEI1)).orZero();
    const Money tax = roundToWhole(Exact(total) * Exact(rate), mode);
    const Money netTax = roundToWhole(Exact(net) * Exact(rate), mode);
    setMoneyIfDifferent(header, h.M_KEI, total);
    setMoneyIfDifferent(header, h.M_TAX, tax);
    setMoneyIfDifferent(header, h.NET_TAX1, netTax);
    setMoneyIfDifferent(header, h.M_KEI_KOMI, total + tax + moneyOf(header.value(h.M_AF_NEBIKI)).orZero());
    setMoneyIfDifferent(header, h.NET_KEI_KOMI1, net + netTax);
}

// ------------------------------------------------------ full recalculation

void MitsumoriCalc::recalculateAll()
{
    if (!ws_.isOpen())
        return;
    const RoundingMode mode = ws_.companyRounding();
    // Held for the whole walk, so the writes trigger no roll-ups or posts.
    FlagGuard stop(ws_.CalcStopFlg, true);
    // Depth first: a level is summed once every heading in it has its own
    // amounts, exactly the order the roll-up meets them in.
    struct Walker {
        MitsumoriCalc& calc;
        RoundingMode mode;
        LevelSums level(const std::vector<MitsumoriNode*>& siblings)
        {
            for (MitsumoriNode* node : siblings) {
                // A heading first gets its children's level worked out, then its own amounts from
                // their sums. Any other line is recalculated by itself.
                if (node->hasChildren()) {
                    const LevelSums below = level(node->children());
                    onLine(node, [&] { calc.updateHeading(node, below, mode); });
                } else {
                    onLine(node, [&] { calc.recalculateLine(node, mode); });
                }
            }
            // The level's subtotals, totals and expense lines are computed only after every member
            // has its own amounts.
            return calc.sumLevel(siblings, mode);
        }
    };
    // computeTotals is called directly, because MITSUMORI_TOTAL_CALC would return while
    // CalcStopFlg is held.
    updateHeaderSums(Walker{*this, mode}.level(ws_.tree.topLevel()));
    computeTotals();
}

// An ordinary line as if its quantities had just been typed again and the
// line posted: its amounts, and what the before-post rules give it (level,
// parent, no children, the not-printed mark cleared by a non-zero amount).
void MitsumoriCalc::recalculateLine(MitsumoriNode* line, RoundingMode mode)
{
    const TMitsumoriTreeData& d = line->data();
    // Only plain lines are handled here: those with an empty KUBUN_FLG and no expense rate.
    // sumLevel handles the others.
    if (!d.KUBUN_FLG.isEmpty() || !d.KEIHI_RITSU.orZero().isZero())
        return;
    const RowId row = ws_.rowOf(line);
    if (!row.isValid())
        return;
    const LineFields& f = ws_.lineFields();
    const AmountSide quoted = lineAmount({d.M_SU, d.M_TANKA, d.M_KEI}, ChangedField::Quantity, false, false, mode);
    const AmountSide net = lineAmount({d.NET_SU1, d.NET_TANKA1, d.NET_KEI1}, ChangedField::Quantity, false, false,
                                      mode);
    // Besides the amounts, the line's level and child count are rewritten from the tree.
    Changes changes{{f.M_KEI, moneyValue(quoted.amount)},
                    {f.NET_KEI1, moneyValue(net.amount)},
                    {f.NODE_LEVEL, integerValue(line->level())},
                    {f.CHILD_COUNT, integerValue(0)}};
    // A top-level line has no parent, so its P_M_LINK_ID is left as it is.
    if (const MitsumoriNode* parent = line->parent())
        changes.emplace_back(f.P_M_LINK_ID, parent->data().M_LINK_ID);
    // M_PRINT_FLG is cleared only when the quoted amount is non-zero and the flag holds text; a
    // zero amount keeps the mark.
    if (!quoted.amount.orZero().isZero()
        && !ws_.CDS_MITSUMORI_SUB.valueOf(row, f.M_PRINT_FLG).toString().isEmpty())
        changes.emplace_back(f.M_PRINT_FLG, QVariant());
    if (ws_.CDS_MITSUMORI_SUB.setValuesAt(row, changes))
        ws_.TreeData_Set(line, row);
}

}  // namespace molvik
