/*
 * Implements the line commands on an estimate's tree of lines: deleting, adding subtotal, total
 * and expense lines, copying subtrees within one working set or from another, pasting
 * tab-separated text, copying a cell from the line above and writing a picked material. Writes go
 * through the working set's lines dataset after the cursor is moved onto the node, and most
 * commands end with CalcSumKin on the touched line so the sums are recomputed. New lines come from
 * the slot rules' insertLine and appendLine, which may refuse with null. FlagGuard marks bulk
 * phases through TreeRebuildFlg and CalcStopFlg. Outcomes are reported as LineCommandResult
 * values, which messageOf turns into text for the user.
 */
#include "estimate/model/line_commands.h"

#include "estimate/model/calculator.h"
#include "estimate/model/flag_guard.h"
#include "estimate/model/line_kind.h"
#include "estimate/model/slots.h"
#include "estimate/model/working_set.h"

#include <QSet>

#include <algorithm>

namespace molvik {
namespace {

bool isTotal(const MitsumoriNode* node)
{
    // A null node is not a total.
    return node && node->data().KUBUN_FLG == kubun::kTotal;
}

bool isOrdinaryKind(const MitsumoriNode* node)
{
    // Ordinary means no KUBUN_FLG and an empty or zero expense rate, which leaves out subtotal,
    // total and expense lines.
    return node->data().KUBUN_FLG.isEmpty() && node->data().KEIHI_RITSU.orZero().isZero();
}

bool isAncestorOrSelf(const MitsumoriNode* candidate, const MitsumoriNode* node)
{
    // Walks up from the node itself through each parent to the top.
    for (const MitsumoriNode* n = node; n; n = n->parent())
        if (n == candidate)
            return true;
    return false;
}

void postPending(ClientDataset& lines)
{
    // Commits a row still in edit or insert before the cursor is moved elsewhere.
    if (lines.state() == DatasetState::Edit || lines.state() == DatasetState::Insert)
        lines.post();
}

// The nodes below `node`, each before the nodes below it.
std::vector<MitsumoriNode*> descendantsOf(const MitsumoriNode* node)
{
    std::vector<MitsumoriNode*> result;
    // Children are pushed in reverse so the first child pops first; the result is pre-order
    // without `node` itself. For A with children B (which has C) and D it gives B, C, D.
    std::vector<MitsumoriNode*> stack(node->children().rbegin(), node->children().rend());
    while (!stack.empty()) {
        MitsumoriNode* current = stack.back();
        stack.pop_back();
        result.push_back(current);
        stack.insert(stack.end(), current->children().rbegin(), current->children().rend());
    }
    return result;
}

}  // namespace

std::vector<CopiedLine> topmostLines(const MitsumoriTree& tree, const std::vector<const MitsumoriNode*>& chosen)
{
    // The selection in a set, so each membership test is a hash lookup.
    const QSet<const MitsumoriNode*> picked(chosen.begin(), chosen.end());
    std::vector<CopiedLine> copied;
    // Walking in tree order keeps the copied lines in their order in the estimate.
    for (const MitsumoriNode* node : tree.inTreeOrder()) {
        if (!picked.contains(node))
            continue;
        bool ancestorChosen = false;
        // A line with any picked ancestor is left out, since it travels in that ancestor's
        // subtree: picking heading H and its child C gives only H.
        for (const MitsumoriNode* up = node->parent(); up && !ancestorChosen; up = up->parent())
            ancestorChosen = picked.contains(up);
        if (!ancestorChosen)
            copied.push_back({node->data().M_LINK_ID, node->data().KUBUN_FLG});
    }
    return copied;
}

MitsumoriNode* findLinkId(const MitsumoriTree& tree, const QString& linkId)
{
    // Linear search in tree order; the first node with the link id is returned.
    for (MitsumoriNode* node : tree.inTreeOrder())
        if (node->data().M_LINK_ID == linkId)
            return node;
    return nullptr;
}

QString messageOf(LineCommandResult result)
{
    // Done and Nothing carry no message and give an empty string.
    switch (result) {
    case LineCommandResult::AfterTotal:
        return QStringLiteral("合計より下に行を追加することはできません。");
    case LineCommandResult::TotalOnTopLevel:
        return QStringLiteral("この階層には合計レコードを挿入することはできません。");
    case LineCommandResult::PasteOverChildren:
        return QStringLiteral("下の階層がある行には貼り付けできません。");
    case LineCommandResult::PasteOwnAncestor:
        return QStringLiteral("親階層を貼り付けすることはできません。");
    case LineCommandResult::PasteOnSumLine:
        return QStringLiteral("集計行には貼り付けられません。");
    case LineCommandResult::Done:
    case LineCommandResult::Nothing:
        break;
    }
    return {};
}

Money roundToUnit(const Money& value, qint64 unit, RoundingMode mode)
{
    // A unit of 0 or less, or a null value, leaves the value unchanged.
    if (unit <= 0 || value.isNull())
        return value;
    return Money::fromUnits(roundToWhole(Exact(value) / unit, mode).units() * unit);
}

MitsumoriLineCommands::MitsumoriLineCommands(MitsumoriWorkingSet& workingSet, MitsumoriCalc& calc,
                                             MitsumoriSlots& slotRules)
    : ws_(workingSet), calc_(calc), slots_(slotRules)
{
}

bool MitsumoriLineCommands::isComputedColumn(const QString& field)
{
    // Built once; these columns hold derived values and are never editable by the commands here.
    static const QSet<QString> computed = {QStringLiteral("M_KEI"),        QStringLiteral("NET_KEI1"),
                                           QStringLiteral("RIEKI1"),       QStringLiteral("RIEKI_RITSU1"),
                                           QStringLiteral("HIDE_CHILD_FLG")};
    return computed.contains(field);
}

bool MitsumoriLineCommands::isNumberColumn(const QString& field)
{
    return field == QLatin1String("M_SU") || field == QLatin1String("NET_SU1") || field == QLatin1String("M_TANKA")
        || field == QLatin1String("NET_TANKA1");
}

bool MitsumoriLineCommands::isEditable(const MitsumoriNode* line, const QString& field) const
{
    // Null lines, subtotal, total and expense lines, and the computed columns are never editable.
    if (!line || !isOrdinaryKind(line) || isComputedColumn(field))
        return false;
    // A heading's unit prices are derived from the lines below it.
    const bool unitPrice = field == QLatin1String("M_TANKA") || field == QLatin1String("NET_TANKA1");
    // Leaves without children may still edit their unit prices; headings may not.
    return !(unitPrice && line->hasChildren());
}

MitsumoriNode* MitsumoriLineCommands::findByLinkId(const QString& linkId) const
{
    return findLinkId(ws_.tree, linkId);
}

void MitsumoriLineCommands::writeFields(MitsumoriNode* line, const std::vector<std::pair<int, QVariant>>& values)
{
    ClientDataset& lines = ws_.CDS_MITSUMORI_SUB;
    // A pending row is committed before the cursor moves; a line the cursor cannot reach throws
    // Error naming its M_SUB_ID.
    postPending(lines);
    ws_.tree.setFocused(line);
    if (!ws_.moveCursorTo(line))
        throw Error(QStringLiteral("行（%1）が見つかりません。").arg(line->data().M_SUB_ID));
    // All values are set in one edit and posted once.
    lines.edit();
    for (const auto& [field, value] : values)
        lines.setValue(field, value);
    lines.post();
}

// ------------------------------------------------------------- deleting

MitsumoriNode* MitsumoriLineCommands::deleteLines(const std::vector<MitsumoriNode*>& selected)
{
    ClientDataset& lines = ws_.CDS_MITSUMORI_SUB;
    const LineFields& f = ws_.lineFields();
    postPending(lines);
    // Lines of other levels are deleted too: they must be reachable.
    lines.clearFilter();
    QStringList subIds;
    // Sub ids are collected first, because deleting a node also removes its subtree and later
    // pointers in `selected` may no longer be in the tree; each is found again by id below.
    for (MitsumoriNode* node : selected)
        subIds << node->data().M_SUB_ID;
    MitsumoriNode* focusAfter = nullptr;
    for (const QString& subId : subIds) {
        MitsumoriNode* node = ws_.tree.findBySubId(subId);
        if (!node)
            continue;   // gone with a selected ancestor
        // Deleting the only top-level line first appends a new line at that spot, so one remains.
        if (!node->parent() && ws_.tree.topLevel().size() == 1) {
            ws_.tree.setFocused(node);
            ws_.moveCursorTo(node);
            lines.append();   // the estimate never becomes empty
            postPending(lines);
        }
        MitsumoriNode* parent = node->parent();
        // Focus goes next to the following sibling, else the preceding one, else the parent.
        MitsumoriNode* next = node->nextSibling() ? node->nextSibling() : node->previousSibling();
        const bool lastChild = !next;
        if (lastChild)
            next = parent;
        {
            FlagGuard rebuilding(ws_.TreeRebuildFlg, true);
            // Pre-order descendants and then the node itself; rows that are not in the dataset are
            // skipped.
            std::vector<MitsumoriNode*> doomed = descendantsOf(node);
            doomed.push_back(node);
            for (MitsumoriNode* gone : doomed) {
                const int row = lines.rowOf(ws_.rowOf(gone));
                if (row < 0)
                    continue;
                lines.setCurrentRow(row);
                lines.deleteRow();
            }
            // The tree node goes only after its dataset rows; the flag is restored when the block
            // ends.
            ws_.tree.remove(node);
        }
        // A parent that lost its last child becomes a plain line: child count 0, amounts emptied
        // and its tree data refreshed from the row.
        if (lastChild && parent) {
            const RowId row = ws_.rowOf(parent);
            lines.setValuesAt(row, {{f.CHILD_COUNT, integerValue(0)}, {f.M_KEI, QVariant()}, {f.NET_KEI1, QVariant()}});
            ws_.TreeData_Set(parent, row);
        }
        ws_.tree.setFocused(next);
        ws_.moveCursorTo(next);
        // Sums are recomputed after each deletion, starting from the new focus.
        calc_.CalcSumKin(next);
        focusAfter = next;
    }
    // The focus after the last line deleted, or null when nothing was deleted.
    return focusAfter;
}

// ------------------------------------------------- subtotal, total, expense

MitsumoriNode* MitsumoriLineCommands::lineAfter(MitsumoriNode* line)
{
    // Inserts before the next sibling, else appends after the last line; either may return null.
    if (MitsumoriNode* next = line->nextSibling())
        return slots_.insertLine(next);
    return slots_.appendLine(line);
}

MitsumoriNode* MitsumoriLineCommands::addSubtotal(MitsumoriNode* line)
{
    // No subtotal is added below a total.
    if (!line || isTotal(line))
        return nullptr;
    MitsumoriNode* subtotal = lineAfter(line);
    if (!subtotal)
        return nullptr;
    const LineFields& f = ws_.lineFields();
    // The new line is stamped with the page kind for new lines, the subtotal name and the subtotal
    // kind, then summed.
    writeFields(subtotal, {{f.PAGE_KUBUN, ws_.newLinePageKind()},
                           {f.KOMOKU_NAME, kubun::kSubtotalName},
                           {f.KUBUN_FLG, kubun::kSubtotal}});
    calc_.CalcSumKin(subtotal);
    return subtotal;
}

LineCommandResult MitsumoriLineCommands::addTotal(MitsumoriNode* line, MitsumoriNode** total)
{
    if (!line)
        return LineCommandResult::Nothing;
    // Top-level lines cannot get a total.
    if (!line->parent())
        return LineCommandResult::TotalOnTopLevel;
    // A level that already ends with a total gets no second one; the existing total is handed back
    // with Nothing.
    MitsumoriNode* last = line->siblings().back();
    if (isTotal(last)) {
        if (total)
            *total = last;
        return LineCommandResult::Nothing;
    }
    // Appended after the last line of the level.
    MitsumoriNode* added = slots_.appendLine(last);
    const LineFields& f = ws_.lineFields();
    writeFields(added, {{f.PAGE_KUBUN, ws_.newLinePageKind()},
                        {f.KOMOKU_NAME, kubun::kTotalName},
                        {f.KUBUN_FLG, kubun::kTotal}});
    calc_.CalcSumKin(added);
    if (total)
        *total = added;
    return LineCommandResult::Done;
}

MitsumoriNode* MitsumoriLineCommands::writeExpense(MitsumoriNode* line, const ExpenseLineValues& v, bool rewrite)
{
    // Rewriting overwrites `line` itself, even a total; a new expense line is refused below a
    // total.
    if (!line || (!rewrite && isTotal(line)))
        return nullptr;
    MitsumoriNode* target = rewrite ? line : lineAfter(line);
    if (!target)
        return nullptr;
    const LineFields& f = ws_.lineFields();
    const auto textOrNull = [](const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text); };
    // Text that does not parse as a number is stored as null.
    const auto number = [](const QString& text) { return moneyValue(Money::parse(text).value_or(Money())); };
    std::vector<std::pair<int, QVariant>> values = {
        {f.PAGE_KUBUN, ws_.newLinePageKind()},
        {f.KUBUN_FLG, v.subtotalRange ? kubun::kExpenseSubtotalRange : kubun::kExpenseLevelRange},
        {f.TEKIYO, textOrNull(v.TEKIYO)},
        {f.KEIHI_HASU_SYORI, v.roundingMode},
        {f.KEIHI_MARUME, moneyValue(Money::fromInt(v.unit))},
        {f.KOMOKU_NO, textOrNull(v.KOMOKU_NO)},
        {f.KOMOKU_NAME, v.KOMOKU_NAME},
        {f.SHIYO, textOrNull(v.SHIYO)},
        {f.TANI, textOrNull(v.TANI)},
        {f.KEIHI_RITSU, number(v.KEIHI_RITSU)},
        {f.KEIHI_RIEKI_RITSU, number(v.KEIHI_RIEKI_RITSU)},
    };
    // A blank quantity clears both quantities; a filled one sets M_SU only and leaves NET_SU1 as
    // it is.
    if (v.quantity.trimmed().isEmpty()) {
        values.push_back({f.M_SU, QVariant()});
        values.push_back({f.NET_SU1, QVariant()});
    } else {
        values.push_back({f.M_SU, number(v.quantity)});
    }
    writeFields(target, values);
    calc_.CalcSumKin(target);
    return target;
}

void MitsumoriLineCommands::setHeadingSettings(MitsumoriNode* heading, const QString& tenkiKubun, bool hiddenLevel)
{
    // Only lines with children take heading settings.
    if (!heading || !heading->hasChildren())
        return;
    const LineFields& f = ws_.lineFields();
    writeFields(heading, {{f.TENKI_KUBUN, tenkiKubun},
                          {f.HIDE_CHILD_FLG, hiddenLevel ? QVariant(kubun::kHidden) : QVariant()}});
    // The sums are recomputed from the heading's first child.
    calc_.CalcSumKin(heading->children().front());
}

// ----------------------------------------------------------- copy, paste

std::vector<CopiedLine> MitsumoriLineCommands::copyLines(const std::vector<MitsumoriNode*>& selected) const
{
    return topmostLines(ws_.tree, {selected.begin(), selected.end()});
}

bool MitsumoriLineCommands::canPasteOver(const MitsumoriNode* line, const std::vector<CopiedLine>& copied) const
{
    // Paste-over takes exactly one copied entry onto an ordinary line without children.
    return line && copied.size() == 1 && isOrdinaryKind(line) && !line->hasChildren();
}

LineCommandResult MitsumoriLineCommands::checkPaste(const MitsumoriNode* line, const CopiedLine& copied) const
{
    // A copied total, or a target with any KUBUN_FLG, gives Nothing without a message.
    if (!line || copied.KUBUN_FLG == kubun::kTotal || !line->data().KUBUN_FLG.isEmpty())
        return LineCommandResult::Nothing;
    if (line->hasChildren())
        return LineCommandResult::PasteOverChildren;
    // The source is looked up in this working set; a line deleted since the copy gives Nothing.
    MitsumoriNode* source = findByLinkId(copied.M_LINK_ID);
    if (!source)
        return LineCommandResult::Nothing;
    // Pasting a line onto itself or one of its descendants would copy the subtree into itself.
    if (isAncestorOrSelf(source, line))
        return LineCommandResult::PasteOwnAncestor;
    return LineCommandResult::Done;
}

LineCommandResult MitsumoriLineCommands::pasteOver(MitsumoriNode* line, const CopiedLine& copied)
{
    const LineCommandResult check = checkPaste(line, copied);
    if (check != LineCommandResult::Done)
        return check;
    // The target keeps its ids and place; its content and subtree copy come from the source.
    copySubtree(ws_, findByLinkId(copied.M_LINK_ID), line);
    calc_.CalcSumKin(line);
    return LineCommandResult::Done;
}

void MitsumoriLineCommands::copySubtree(const MitsumoriWorkingSet& from, MitsumoriNode* source, MitsumoriNode* target)
{
    ClientDataset& lines = ws_.CDS_MITSUMORI_SUB;
    const ClientDataset& sourceLines = from.CDS_MITSUMORI_SUB;
    const LineFields& f = ws_.lineFields();
    // Pairs of (field here, field in the source), matched by name.
    std::vector<std::pair<int, int>> copiedFields;
    // Columns are paired by name, skipping computed columns and the ids, parent link and level, so
    // each copy keeps its own identity and position; columns the source lacks are skipped.
    for (int i = 0; i < int(lines.fields().size()); ++i)
        if (!lines.fields()[size_t(i)].computed && i != f.M_ID && i != f.M_SUB_ID && i != f.M_LINK_ID
            && i != f.P_M_LINK_ID && i != f.NODE_LEVEL) {
            const int there = sourceLines.fieldIndex(lines.fields()[size_t(i)].name);
            if (there >= 0)
                copiedFields.emplace_back(i, there);
        }
    const auto valuesOf = [&](MitsumoriNode* node) {
        // Reads every paired column from the source dataset at the node's row.
        const RowId row = from.rowOf(node);
        std::vector<std::pair<int, QVariant>> values;
        for (const auto& [field, there] : copiedFields)
            values.push_back({field, sourceLines.valueOf(row, there)});
        return values;
    };
    // Gathered before any write; pre-order means each copy's parent is already made when the copy
    // is created below.
    const std::vector<MitsumoriNode*> below = descendantsOf(source);
    // The amounts are copied as they stand, not recomputed line by line.
    FlagGuard noCalculation(ws_.CalcStopFlg, true);
    writeFields(target, valuesOf(source));
    // Maps each original to its copy, seeded with source to target, so a child finds its parent's
    // copy.
    QHash<const MitsumoriNode*, MitsumoriNode*> copyOf{{source, target}};
    std::vector<MitsumoriNode*> headings{target};
    {
        FlagGuard rebuilding(ws_.TreeRebuildFlg, true);
        for (MitsumoriNode* original : below) {
            MitsumoriNode* parent = copyOf.value(original->parent());
            MitsumoriNode* copy = ws_.tree.addChild(parent);
            copyOf.insert(original, copy);
            // Every copied heading is noted so its child count can be set once all rows exist.
            if (original->hasChildren())
                headings.push_back(copy);
            const auto values = valuesOf(original);
            ws_.tree.setFocused(copy);
            lines.append();   // new ids; the before-post rules give level, parent and node id
            for (const auto& [field, value] : values)
                lines.setValue(field, value);
            lines.post();
        }
        // The before-post rules counted children before they existed.
        for (MitsumoriNode* heading : headings) {
            const RowId row = ws_.rowOf(heading);
            // The child count is taken from the tree, which now holds every copy, and the node's
            // data is refreshed from the row.
            lines.setValuesAt(row, {{f.CHILD_COUNT, integerValue(heading->childCount())}});
            ws_.TreeData_Set(heading, row);
        }
    }
    // The focus and cursor end on the target, the root of the copy.
    ws_.tree.setFocused(target);
    ws_.moveCursorTo(target);
}

LineCommandResult MitsumoriLineCommands::insertCopies(MitsumoriNode* line, const std::vector<CopiedLine>& copied)
{
    if (!line || copied.empty())
        return LineCommandResult::Nothing;
    MitsumoriNode* firstCopy = nullptr;
    for (const CopiedLine& entry : copied) {
        MitsumoriNode* source = findByLinkId(entry.M_LINK_ID);
        // A source that is the target or one of its ancestors stops the whole paste, keeping the
        // copies already made.
        if (source && isAncestorOrSelf(source, line))
            return LineCommandResult::PasteOwnAncestor;
        // Sources no longer present and copied totals are skipped.
        if (!source || entry.KUBUN_FLG == kubun::kTotal)
            continue;
        // Inserting moves contents, never nodes: `line` stays the line
        // after the copies made so far.
        MitsumoriNode* fresh = slots_.insertLine(line);
        // The source is found again by link id after the insert, and each copy is summed on its
        // own.
        copySubtree(ws_, findByLinkId(entry.M_LINK_ID), fresh);
        calc_.CalcSumKin(fresh);
        if (!firstCopy)
            firstCopy = fresh;
    }
    if (firstCopy) {
        ws_.tree.setFocused(firstCopy);
        ws_.moveCursorTo(firstCopy);
    }
    // Done only when at least one copy was made.
    return firstCopy ? LineCommandResult::Done : LineCommandResult::Nothing;
}

LineCommandResult MitsumoriLineCommands::readLines(MitsumoriNode* line, const std::vector<CopiedLine>& copied,
                                                   const MitsumoriWorkingSet& source)
{
    if (!line || copied.empty())
        return LineCommandResult::Nothing;
    // Copies from another working set; the ancestor test compares link ids, since the copied nodes
    // live in the other tree.
    postPending(ws_.CDS_MITSUMORI_SUB);
    LineCommandResult result = LineCommandResult::Done;
    bool copiedAny = false;
    for (const CopiedLine& entry : copied) {
        bool ownAncestor = false;
        for (const MitsumoriNode* up = line; up && !ownAncestor; up = up->parent())
            ownAncestor = up->data().M_LINK_ID == entry.M_LINK_ID;
        if (ownAncestor) {
            // Copies made before the hit stay; the result still reports PasteOwnAncestor.
            result = LineCommandResult::PasteOwnAncestor;
            break;
        }
        MitsumoriNode* original = findLinkId(source.tree, entry.M_LINK_ID);
        if (!original || entry.KUBUN_FLG == kubun::kTotal)
            continue;
        // Inserting moves contents, never nodes: `line` stays the line
        // after the copies made so far.
        MitsumoriNode* fresh = slots_.insertLine(line);
        copySubtree(source, original, fresh);
        copiedAny = true;
    }
    if (!copiedAny)
        return result == LineCommandResult::Done ? LineCommandResult::Nothing : result;
    // Unlike insertCopies, the sums are recomputed once at the end, from `line`.
    calc_.CalcSumKin(line);
    ws_.tree.setFocused(line);
    ws_.moveCursorTo(line);
    return result;
}

// ------------------------------------------------------------ clipboard

bool MitsumoriLineCommands::storeCell(MitsumoriNode* line, const QString& field, const QString& text)
{
    ClientDataset& lines = ws_.CDS_MITSUMORI_SUB;
    const int index = lines.fieldIndex(field);
    // An unknown column (index -1) or a cell that is not editable is refused with false.
    if (index < 0 || !isEditable(line, field))
        return false;
    QVariant value;
    // Number columns drop thousands separators: "1,500" stores 1500, and text that does not parse,
    // such as "abc", stores null.
    if (isNumberColumn(field)) {
        QString plain = text;
        plain.remove(QLatin1Char(','));
        const std::optional<Money> number = Money::parse(plain.trimmed());
        value = number ? moneyValue(*number) : QVariant();
    } else if (!text.isEmpty()) {
        value = text;
    }
    writeFields(line, {{index, value}});
    return true;
}

LineCommandResult MitsumoriLineCommands::pasteText(MitsumoriNode* line, const QStringList& fields, int firstField,
                                                   const QString& text)
{
    if (!line)
        return LineCommandResult::Nothing;
    MitsumoriNode* current = line;
    int column = firstField;
    QString cell;
    LineCommandResult result = LineCommandResult::Done;
    // Line feeds are ignored, a tab ends a cell and a carriage return ends a row. With firstField
    // 0, "A\tB\r\nC\r\n" stores A and B in the first two columns of `line`, then C in the first
    // column of the next line.
    for (const QChar c : text) {
        if (c == QLatin1Char('\n'))
            continue;
        if (c != QLatin1Char('\t') && c != QLatin1Char('\r')) {
            cell += c;
            continue;
        }
        // Any line with a KUBUN_FLG (subtotal, total or expense) stops the paste with
        // PasteOnSumLine.
        if (!current->data().KUBUN_FLG.isEmpty()) {
            result = LineCommandResult::PasteOnSumLine;
            break;
        }
        // Cells past the last listed column are dropped; cells a line refuses are skipped without
        // stopping.
        if (column < fields.size())
            storeCell(current, fields.at(column), cell);
        cell.clear();
        if (c == QLatin1Char('\t')) {
            ++column;
            continue;
        }
        column = firstField;
        // The next row goes to the next sibling, else to a newly appended line; a refused append
        // ends with AfterTotal.
        if (MitsumoriNode* next = current->nextSibling()) {
            current = next;
        } else if (MitsumoriNode* appended = slots_.appendLine(current)) {
            current = appended;
        } else {
            result = LineCommandResult::AfterTotal;
            break;
        }
    }
    // The cursor ends on the last line reached, which after a final carriage return is the line
    // after the pasted rows.
    ws_.tree.setFocused(current);
    ws_.moveCursorTo(current);
    calc_.CalcSumKin(current);
    return result;
}

// ------------------------------------------------------- copy from above

MitsumoriNode* MitsumoriLineCommands::copySource(const MitsumoriNode* line) const
{
    if (!line)
        return nullptr;
    MitsumoriNode* above = line->previousSibling();
    // A subtotal directly above is skipped once; the line before it becomes the source.
    if (above && above->data().KUBUN_FLG == kubun::kSubtotal)
        above = above->previousSibling();
    return above;
}

bool MitsumoriLineCommands::copyFromAbove(MitsumoriNode* line, const QString& field)
{
    MitsumoriNode* source = copySource(line);
    ClientDataset& lines = ws_.CDS_MITSUMORI_SUB;
    const int index = lines.fieldIndex(field);
    if (!source || index < 0 || !isEditable(line, field))
        return false;
    // The value is read from the source row before the cursor moves.
    const QVariant value = lines.valueOf(ws_.rowOf(source), index);
    ws_.tree.setFocused(line);
    if (!ws_.moveCursorTo(line))
        return false;
    // The row is left in edit without posting; a later postPending or post commits it.
    if (lines.state() == DatasetState::Browse)
        lines.edit();
    lines.setValue(index, value);
    return true;
}

bool MitsumoriLineCommands::writeMaterial(MitsumoriNode* line, const QVariantMap& values)
{
    if (!line || !isOrdinaryKind(line))
        return false;
    ClientDataset& lines = ws_.CDS_MITSUMORI_SUB;
    std::vector<std::pair<int, QVariant>> fields;
    // Headings only get KOMOKU_NAME and SHIYO, since their quantities and prices follow from their
    // children; a key absent from `values` clears its column.
    for (const char* name : {"KOMOKU_NAME", "SHIYO", "M_SU", "NET_SU1", "TANI", "M_TANKA", "NET_TANKA1", "TEKIYO"}) {
        const QString field = QString::fromLatin1(name);
        const bool always = field == QLatin1String("KOMOKU_NAME") || field == QLatin1String("SHIYO");
        if (always || !line->hasChildren())
            fields.emplace_back(lines.field(field), values.value(field));
    }
    writeFields(line, fields);
    return true;
}

}  // namespace molvik
