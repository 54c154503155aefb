/*
 * Applies percentage changes to the quantities or unit prices of lines on one level of the
 * estimate tree, and writes numbering labels into the No column. changeQuantities and
 * changeUnitPrices each wrap a pure formula (bulkQuantity or bulkUnitPrice) in a Formula and hand
 * it to changeRange. changeRange picks the lines with rangeOf, filters them with takesBulkChange,
 * writes each one through changeLine, and then rolls the sums up once. changeLine works out the
 * new amount with lineAmount and writes the row directly with setValuesAt, then copies the row
 * back into the tree node with TreeData_Set. numberLines walks the focused line's siblings on its
 * own, without a range.
 */
#include "estimate/model/line_tools.h"

#include "common/labels.h"
#include "estimate/model/calculator.h"
#include "estimate/model/flag_guard.h"
#include "estimate/model/line_amount.h"
#include "estimate/model/line_kind.h"
#include "estimate/model/working_set.h"

#include <algorithm>
#include <exception>

namespace molvik {
namespace {

// A and C write the M_ fields; B and D write the NET_ fields.
bool writesQuotedSide(BulkOption option)
{
    return option == BulkOption::A || option == BulkOption::C;
}

// B and C read the M_ fields; A and D read the NET_ fields, so A copies across from NET_ to M_,
// and B from M_ to NET_.
bool readsQuotedSide(BulkOption option)
{
    return option == BulkOption::B || option == BulkOption::C;
}

// A and B fill the target from the other side, so an empty source empties it.
bool emptiesTarget(BulkOption option)
{
    return option == BulkOption::A || option == BulkOption::B;
}

// Subtotal lines mark the edges of a SubtotalBlock range in rangeOf.
bool isSubtotal(const MitsumoriNode* line)
{
    return line->data().KUBUN_FLG == kubun::kSubtotal;
}

}  // namespace

// A rate that is null or zero leaves every line as it is, whatever the option.
std::optional<Money> bulkQuantity(const QuantityChange& change, const Money& source)
{
    if (change.rate.orZero().isZero())
        return std::nullopt;
    if (source.isNull())
        return emptiesTarget(change.option) ? std::optional<Money>(Money()) : std::nullopt;
    // scale is 10^(place−1), and place is clamped, so scale is never below 1 or above 10,000.
    // Example: source 12.345 at 110% with place 3 gives 13.5795, times 100 is 1357.95, which
    // rounds to 1358, and dividing the units by 100 gives 13.58.
    qint64 scale = 1;
    for (int i = 1; i < std::clamp(change.place, 1, 5); ++i)
        scale *= 10;
    const Money whole = roundToWhole(Exact(source) * Exact(change.rate) / 100 * scale, change.mode);
    return Money::fromUnits(whole.units() / scale);
}

std::optional<Money> bulkUnitPrice(const UnitPriceChange& change, const Money& source)
{
    // Only a null rate is rejected here. A zero rate still gives a factor of 100 for A and B.
    if (change.rate.isNull())
        return std::nullopt;
    const Money hundred = Money::fromInt(100);
    // The factor is a fraction of 100: 100 − rate for the profit rate, the rate itself otherwise.
    const Money factor = emptiesTarget(change.option) ? hundred - change.rate : change.rate;
    // A factor of zero (rate 100 for A or B, rate 0 for C or D) leaves the line unchanged. For A
    // it also avoids dividing by zero.
    if (factor.isZero())
        return std::nullopt;
    if (source.isNull())
        return emptiesTarget(change.option) ? std::optional<Money>(Money()) : std::nullopt;
    // A unit of zero or less rounds to whole yen.
    const qint64 unit = change.unit > 0 ? change.unit : 1;
    // A: cost ÷ (1 − rate), so that the line's profit rate becomes the rate.
    const Exact value = change.option == BulkOption::A ? Exact(source) * 100 / Exact(factor)
                                                       : Exact(source) * Exact(factor) / 100;
    // The value is rounded to a whole count of units and then multiplied back. Example: 12,345
    // with unit 100 gives 123.45, which rounds to 123, giving 12,300.
    return Money::fromUnits(roundToWhole(value / unit, change.mode).units() * unit);
}

QString numberingLabel(NumberingSeries series, int n)
{
    switch (series) {
    case NumberingSeries::Decimal:
        return QString::number(n);
    case NumberingSeries::Upper:
        return ToA(n);
    case NumberingSeries::Lower:
        return ToAs(n);
    case NumberingSeries::Roman:
        return ToRoma(n);
    case NumberingSeries::SmallRoman:
        return ToRomas(n);
    case NumberingSeries::Katakana:
        return ToKANA(n);
    case NumberingSeries::HalfKatakana:
        return ToKANAs(n);
    case NumberingSeries::Parenthesised:
        return ToSuKakko(n);
    case NumberingSeries::Bracketed:
        return ToSuKakko2(n);
    case NumberingSeries::None:
        break;
    }
    // None returns an empty label, so numberLines clears the No column of every line it numbers.
    return {};
}

// Only references are held, so the working set and the calculator must outlive the tools.
MitsumoriLineTools::MitsumoriLineTools(MitsumoriWorkingSet& workingSet, MitsumoriCalc& calc)
    : ws_(workingSet), calc_(calc)
{
}

std::vector<MitsumoriNode*> MitsumoriLineTools::rangeOf(MitsumoriNode* line, BulkRange range)
{
    if (!line)
        return {};
    const std::vector<MitsumoriNode*>& level = line->siblings();
    // A line with no siblings is its own range, whatever range was asked for.
    if (range == BulkRange::CurrentLine || level.size() == 1)
        return {line};
    if (range == BulkRange::Level)
        return level;
    // Example on the level [a, b, S1, c, d, S2, e], where S1 and S2 are subtotals: focused d gives
    // [c, d], focused e gives [e], and focused S1 gives [a, b], because the forward scan stops at
    // S1 itself.
    int first = line->index();
    while (first > 0 && !isSubtotal(level[size_t(first - 1)]))
        --first;
    std::vector<MitsumoriNode*> block;
    for (size_t i = size_t(first); i < level.size() && !isSubtotal(level[i]); ++i)
        block.push_back(level[i]);
    return block;
}

bool MitsumoriLineTools::takesBulkChange(const MitsumoriNode* line)
{
    const TMitsumoriTreeData& d = line->data();
    // orZero lets a null expense rate count as zero, so ordinary lines pass the test.
    return d.KUBUN_FLG != kubun::kSubtotal && d.KUBUN_FLG != kubun::kTotal && d.KEIHI_RITSU.orZero().isZero()
        && !line->hasChildren();
}

int MitsumoriLineTools::changeQuantities(MitsumoriNode* focused, const QuantityChange& change)
{
    // The lambda holds change by reference. This is valid only because changeRange finishes before
    // this call returns.
    return changeRange(focused, change.range, change.option, true,
                       [&change](const Money& source) { return bulkQuantity(change, source); });
}

int MitsumoriLineTools::changeUnitPrices(MitsumoriNode* focused, const UnitPriceChange& change)
{
    return changeRange(focused, change.range, change.option, false,
                       [&change](const Money& source) { return bulkUnitPrice(change, source); });
}

int MitsumoriLineTools::changeRange(MitsumoriNode* focused, BulkRange range, BulkOption option, bool quantities,
                                    const Formula& formula)
{
    if (!focused)
        return 0;
    ClientDataset& lines = ws_.CDS_MITSUMORI_SUB;
    // A row still in edit or insert state is posted first, so the values read by row include what
    // was typed.
    if (lines.state() == DatasetState::Edit || lines.state() == DatasetState::Insert)
        lines.post();
    // Undo points on scroll stay off for the whole loop, so writing each row does not record a
    // point.
    FlagGuard noUndoPoints(ws_.SvPointFlg, false);
    int changed = 0;
    // Lines already written keep their values when a later one fails; the
    // roll-up runs in either case so that every sum matches the lines.
    std::exception_ptr failure;
    try {
        for (MitsumoriNode* line : rangeOf(focused, range))
            if (takesBulkChange(line) && changeLine(line, option, quantities, formula))
                ++changed;
    } catch (...) {
        failure = std::current_exception();
    }
    // The roll-up starts from the focused line, not from each changed line, and it runs once after
    // the loop.
    calc_.CalcSumKin(focused);
    if (failure)
        std::rethrow_exception(failure);
    return changed;
}

// The target field and the amount of its side, as the line-amount rule
// gives it, stored the way a posting stores them.
bool MitsumoriLineTools::changeLine(MitsumoriNode* line, BulkOption option, bool quantities, const Formula& formula)
{
    // A node with no row in the dataset is skipped and is not counted.
    const RowId row = ws_.rowOf(line);
    if (!row.isValid())
        return false;
    const LineFields& f = ws_.lineFields();
    const ClientDataset& lines = ws_.CDS_MITSUMORI_SUB;
    const bool fromQuoted = readsQuotedSide(option);
    // Example: option A with quantities reads NET_SU1, and writesQuotedSide then sends the result
    // to M_SU.
    const int source = quantities ? (fromQuoted ? f.M_SU : f.NET_SU1) : (fromQuoted ? f.M_TANKA : f.NET_TANKA1);
    const std::optional<Money> value = formula(moneyOf(lines.valueOf(row, source)));
    if (!value)
        return false;
    const bool quoted = writesQuotedSide(option);
    const int quantityField = quoted ? f.M_SU : f.NET_SU1;
    const int unitPriceField = quoted ? f.M_TANKA : f.NET_TANKA1;
    const int amountField = quoted ? f.M_KEI : f.NET_KEI1;
    // The target side's current quantity, price and amount go in, so lineAmount sees the other
    // factor of the pair unchanged.
    AmountSide side{moneyOf(lines.valueOf(row, quantityField)), moneyOf(lines.valueOf(row, unitPriceField)),
                    moneyOf(lines.valueOf(row, amountField))};
    (quantities ? side.quantity : side.unitPrice) = *value;
    side = lineAmount(side, quantities ? ChangedField::Quantity : ChangedField::UnitPrice, false, false,
                      ws_.companyRounding());
    std::vector<std::pair<int, QVariant>> values{{quantities ? quantityField : unitPriceField, moneyValue(*value)},
                                                 {amountField, moneyValue(side.amount)}};
    // A posting clears the not-printed mark of a line that has a quoted amount.
    const Money quotedAmount = quoted ? side.amount : moneyOf(lines.valueOf(row, f.M_KEI));
    if (!quotedAmount.orZero().isZero() && !lines.valueOf(row, f.M_PRINT_FLG).toString().isEmpty())
        values.emplace_back(f.M_PRINT_FLG, QVariant());
    // If the row write fails, the node copy is not refreshed and the line is not counted.
    if (!ws_.CDS_MITSUMORI_SUB.setValuesAt(row, values))
        return false;
    // The node's data copy is refreshed from the row, so later reads of node data see the new
    // values.
    ws_.TreeData_Set(line, row);
    return true;
}

int MitsumoriLineTools::numberLines(MitsumoriNode* focused, NumberingSeries series, NumberedLines which)
{
    if (!focused)
        return 0;
    ClientDataset& lines = ws_.CDS_MITSUMORI_SUB;
    if (lines.state() == DatasetState::Edit || lines.state() == DatasetState::Insert)
        lines.post();
    FlagGuard noUndoPoints(ws_.SvPointFlg, false);
    const LineFields& f = ws_.lineFields();
    // n moves forward only for lines that get a label. Example with Decimal and WithAmount on
    // amounts [500, 0, 200] followed by a subtotal: the lines get "1", an empty value and "2", and
    // the subtotal is left alone.
    int n = 1;
    int changed = 0;
    for (MitsumoriNode* line : focused->siblings()) {
        const TMitsumoriTreeData& d = line->data();
        // Subtotals and totals are skipped before a number is taken, so they neither get a number
        // nor use one up.
        if (d.KUBUN_FLG == kubun::kSubtotal || d.KUBUN_FLG == kubun::kTotal)
            continue;
        // The test reads the node's data copy, not the row. WithQuantity tests M_SU and WithAmount
        // tests M_KEI.
        const bool numbered = which == NumberedLines::All
            || !(which == NumberedLines::WithQuantity ? d.M_SU : d.M_KEI).orZero().isZero();
        const QString label = numbered ? numberingLabel(series, n++) : QString();
        const RowId row = ws_.rowOf(line);
        if (!row.isValid())
            continue;
        // An empty label is written as a null value, which clears any number the line already had.
        if (lines.setValuesAt(row, {{f.KOMOKU_NO, label.isEmpty() ? QVariant() : QVariant(label)}})) {
            ws_.TreeData_Set(line, row);
            ++changed;
        }
    }
    return changed;
}

}  // namespace molvik
