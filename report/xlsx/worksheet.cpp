/*
 * Holds one worksheet part. Its XML tree is kept without the rows and merges, which live in rows_
 * and merges_. The constructor parses the part, loads rows into vectors sorted by row and column,
 * and moves merge ranges into a map keyed by first row. Cells keep shared-string ids from
 * SharedStrings. copyRow, deleteRows and rewriteFormulas edit these structures and the remaining
 * range lists in the tree. serialize rebuilds mergeCells and dimension and renders the tree with a
 * placeholder in sheetData, then splices in hand-written row XML.
 */
#include "report/xlsx/worksheet.h"

#include "common/error.h"
#include "report/xlsx/shared_strings.h"
#include "report/xlsx/xml.h"

#include <algorithm>
#include <unordered_map>

namespace molvik::xlsx {

namespace {

// The schema order of a worksheet's children, given to childInOrder whenever sheetData, dimension
// or mergeCells is fetched or made.
const std::initializer_list<const char*> worksheetOrder = {
    "sheetPr", "dimension", "sheetViews", "sheetFormatPr", "cols", "sheetData", "sheetCalcPr", "sheetProtection",
    "protectedRanges", "scenarios", "autoFilter", "sortState", "dataConsolidate", "customSheetViews", "mergeCells",
    "phoneticPr", "conditionalFormatting", "dataValidations", "hyperlinks", "printOptions", "pageMargins", "pageSetup",
    "headerFooter", "rowBreaks", "colBreaks", "customProperties", "cellWatches", "ignoredErrors", "smartTags", "drawing",
    "legacyDrawing", "legacyDrawingHF", "drawingHF", "picture", "oleObjects", "controls", "webPublishItems",
    "tableParts", "extLst"};

// serialize puts this text into sheetData, renders the document, then replaces exactly this
// element with the written rows; the text set there must match it.
constexpr const char* sheetDataPlaceholder = "<sheetData>MOLVIK-SHEET-DATA</sheetData>";

// Absent, "n" and any unknown value read as Number; "inlineStr" is handled by loadRows before
// this.
Cell::Type typeFromAttribute(std::string_view t)
{
    if (t == "s")
        return Cell::Type::SharedString;
    if (t == "str")
        return Cell::Type::String;
    if (t == "b")
        return Cell::Type::Boolean;
    if (t == "e")
        return Cell::Type::Error;
    if (t == "d")
        return Cell::Type::Date;
    return Cell::Type::Number;
}

// Number and Empty give null, so no t attribute is written; the other types round-trip with
// typeFromAttribute.
const char* typeAttribute(Cell::Type type)
{
    switch (type) {
    case Cell::Type::SharedString: return "s";
    case Cell::Type::String: return "str";
    case Cell::Type::Boolean: return "b";
    case Cell::Type::Error: return "e";
    case Cell::Type::Date: return "d";
    default: return nullptr;
    }
}

bool isTrue(std::string_view value)
{
    // Both schema spellings of true; anything else, including an absent attribute, is false.
    return value == "1" || value == "true";
}

// A formula moved by an offset, as when it is copied (shared formulas, copied rows).
std::string translated(const std::string& formula, int rowOffset, int columnOffset)
{
    // Each reference that rewriteReferences finds goes to translateReference with the same
    // offsets; for a shared formula at B5 whose master is B2, these are 3 rows and 0 columns.
    return rewriteReferences(formula, [&](Reference& reference) { return translateReference(reference, rowOffset, columnOffset); });
}

// A space-separated list of ranges after rows were deleted; empty when none is left.
std::string shiftedRangeList(std::string_view list, int first, int count)
{
    // Items are split on single spaces and empty items skipped, so "A1  B2" yields "A1" and "B2".
    // Unparsable items are kept verbatim. A parsed range whose whole row span was deleted is
    // dropped; the others are written back with shifted rows.
    std::string out;
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find(' ', start);
        if (end == std::string_view::npos)
            end = list.size();
        const std::string_view item = list.substr(start, end - start);
        start = end + 1;
        if (item.empty())
            continue;
        std::optional<Range> range = parseRange(item);
        std::string kept(item);
        if (range) {
            if (!shiftRowSpanAfterDeletion(range->firstRow, range->lastRow, first, count))
                continue;
            kept = rangeName(*range);
        }
        out += (out.empty() ? "" : " ") + kept;
    }
    return out;
}

}  // namespace

void Cell::clearContent()
{
    // Column and style stay, so a cleared cell keeps its place in the row and its format.
    type = Type::Empty;
    sharedString = -1;
    value.clear();
    formula.clear();
    formulaAttributes.clear();
    arrayRange.clear();
}

Worksheet::Worksheet(const std::string& xml, const std::string& partName, SharedStrings& strings)
{
    parsePart(document_, xml, partName);
    pugi::xml_node root = document_.document_element();
    // Only a worksheet root is accepted; any other part throws.
    if (std::string_view(root.name()) != "worksheet")
        throw Error(QStringLiteral("シート「%1」はこのプログラムで扱えない形式です。").arg(QString::fromStdString(partName)));
    // Only <col> entries with a style are kept. Their 1-based min and max become a zero-based
    // inclusive span, and an absent min or max reads as column 0.
    for (const pugi::xml_node column : root.child("cols").children("col")) {
        if (column.attribute("style"))
            columnStyles_.push_back({intAttribute(column, "min", 1) - 1, intAttribute(column, "max", 1) - 1, intAttribute(column, "style", 0)});
    }
    // loadRows empties sheetData after reading it, so rows_ becomes the only copy of the rows.
    loadRows(childInOrder(root, "sheetData", worksheetOrder), strings);
    pugi::xml_node merges = root.child("mergeCells");
    for (const pugi::xml_node merge : merges.children("mergeCell"))
        if (const std::optional<Range> range = parseRange(merge.attribute("ref").value()))
            addMerge(*range);
    // Merges with an unparsable ref are dropped. The element leaves the tree; serialize writes it
    // again from merges_.
    root.remove_child(merges);
}

Worksheet::Worksheet(const Worksheet& other)
    : rows_(other.rows_), merges_(other.merges_), tallestMerge_(other.tallestMerge_), columnStyles_(other.columnStyles_)
{
    // reset from another document copies the whole XML tree, so the copy's document is independent
    // of the source sheet.
    document_.reset(other.document_);
}

void Worksheet::loadRows(pugi::xml_node sheetData, SharedStrings& strings)
{
    struct SharedFormula {
        int row;
        int column;
        std::string text;
    };
    // Keyed by the si id: the master cell's position and formula text.
    std::unordered_map<std::string, SharedFormula> sharedFormulas;
    int previousRow = -1;
    for (const pugi::xml_node rowNode : sheetData.children("row")) {
        Row row;
        // r is 1-based; without it the row follows the previous one. An r that does not parse
        // yields previousRow + 2, and after the -1 that is the same next index.
        row.index = rowNode.attribute("r") ? intAttribute(rowNode, "r", previousRow + 2) - 1 : previousRow + 1;
        previousRow = row.index;
        // Attributes other than r and spans are stored as escaped text and written back verbatim;
        // spans is not written back.
        for (const pugi::xml_attribute attribute : rowNode.attributes()) {
            const std::string_view name = attribute.name();
            if (name == "r" || name == "spans")
                continue;
            row.attributes += ' ';
            row.attributes += name;
            row.attributes += "=\"";
            appendEscapedAttribute(row.attributes, attribute.value());
            row.attributes += '"';
        }
        // A row's s counts as its format only when customFormat is true.
        if (isTrue(rowNode.attribute("customFormat").value()))
            row.style = intAttribute(rowNode, "s", 0);

        int previousColumn = -1;
        for (const pugi::xml_node cellNode : rowNode.children("c")) {
            Cell cell;
            int cellRow = row.index;
            // A cell without a parseable r takes the next column. A row number inside r is not
            // used; the cell stays in this row.
            if (!cellNode.attribute("r") || !parseCellName(cellNode.attribute("r").value(), cellRow, cell.column))
                cell.column = previousColumn + 1;
            previousColumn = cell.column;
            cell.style = intAttribute(cellNode, "s", 0);
            const std::string_view t = cellNode.attribute("t").value();
            const pugi::xml_node valueNode = cellNode.child("v");
            // Inline strings are added to the shared-string table, so the rest of the code deals
            // only with shared strings.
            if (t == "inlineStr") {
                cell.type = Cell::Type::SharedString;
                cell.sharedString = strings.addItem(cellNode.child("is"));
            } else if (valueNode) {
                cell.type = typeFromAttribute(t);
                if (cell.type == Cell::Type::SharedString) {
                    // A <v> that is not a number gives -1, which serialize writes as an empty
                    // cell.
                    cell.sharedString = valueNode.text().as_int(-1);
                } else {
                    cell.value = valueNode.text().get();
                }
            } else if (t == "str") {
                cell.type = Cell::Type::String;  // a formula whose text result is empty
            }

            if (const pugi::xml_node formula = cellNode.child("f")) {
                const std::string_view kind = formula.attribute("t").value();
                cell.formula = formula.text().get();
                // The cell with ref is the master and is recorded. Each follower gets the master's
                // text moved by its own offset from it. A follower met before its master keeps its
                // own text.
                if (kind == "shared") {
                    const std::string id = formula.attribute("si").value();
                    if (formula.attribute("ref"))
                        sharedFormulas[id] = {row.index, cell.column, cell.formula};
                    else if (const auto master = sharedFormulas.find(id); master != sharedFormulas.end())
                        cell.formula = translated(master->second.text, row.index - master->second.row, cell.column - master->second.column);
                }
                // t, ref and si are dropped, so every shared formula is written back as an
                // ordinary one; an array formula's ref goes to arrayRange, and other attributes
                // stay as escaped text.
                for (const pugi::xml_attribute attribute : formula.attributes()) {
                    const std::string_view name = attribute.name();
                    if (kind == "array" && name == "ref") {
                        cell.arrayRange = attribute.value();
                    } else if (name != "t" && name != "ref" && name != "si") {
                        cell.formulaAttributes += ' ';
                        cell.formulaAttributes += name;
                        cell.formulaAttributes += "=\"";
                        appendEscapedAttribute(cell.formulaAttributes, attribute.value());
                        cell.formulaAttributes += '"';
                    }
                }
                // An array formula without ref covers only its own cell.
                if (kind == "array" && cell.arrayRange.empty())
                    cell.arrayRange = cellName(row.index, cell.column);
            }
            // Cells, like rows further down, must stay strictly ascending because every lookup is
            // a binary search.
            if (!row.cells.empty() && row.cells.back().column >= cell.column)
                continue;  // out of order or repeated: the first one counts
            row.cells.push_back(std::move(cell));
        }
        if (!rows_.empty() && rows_.back().index >= row.index)
            continue;
        rows_.push_back(std::move(row));
    }
    // The rows now live only in rows_ until serialize.
    sheetData.remove_children();
}

void Worksheet::addMerge(const Range& range)
{
    // tallestMerge_ is the largest lastRow - firstRow, so any merge covering row t has its key in
    // [t - tallestMerge_, t]; a merge over rows 3 to 6 makes it at least 3.
    merges_[range.firstRow].push_back(range);
    tallestMerge_ = std::max(tallestMerge_, range.lastRow - range.firstRow);
}

std::vector<Range> Worksheet::mergedRanges() const
{
    // Flattened in first-row order.
    std::vector<Range> all;
    for (const auto& [first, ranges] : merges_)
        all.insert(all.end(), ranges.begin(), ranges.end());
    return all;
}

Row* Worksheet::findRow(int row)
{
    // lower_bound relies on rows_ being ascending by index.
    const auto found = std::lower_bound(rows_.begin(), rows_.end(), row, [](const Row& r, int index) { return r.index < index; });
    return found != rows_.end() && found->index == row ? &*found : nullptr;
}

const Row* Worksheet::findRow(int row) const
{
    // Reuses the non-const search, which changes nothing.
    return const_cast<Worksheet*>(this)->findRow(row);
}

Row& Worksheet::rowForWrite(int row)
{
    // Appending past the last row skips the search, which suits rows written top-down.
    if (rows_.empty() || rows_.back().index < row) {
        rows_.push_back(Row{row, -1, {}, {}});
        return rows_.back();
    }
    const auto found = std::lower_bound(rows_.begin(), rows_.end(), row, [](const Row& r, int index) { return r.index < index; });
    if (found != rows_.end() && found->index == row)
        return *found;
    // Inserting at the lower_bound point keeps rows_ sorted.
    return *rows_.insert(found, Row{row, -1, {}, {}});
}

const Cell* Worksheet::cell(int row, int column) const
{
    const Row* found = findRow(row);
    if (!found)
        return nullptr;
    const auto cell = std::lower_bound(found->cells.begin(), found->cells.end(), column,
                                       [](const Cell& c, int index) { return c.column < index; });
    return cell != found->cells.end() && cell->column == column ? &*cell : nullptr;
}

int Worksheet::defaultStyle(const Row& row, int column) const
{
    // The row's own format wins, then the first <col> span holding the column, then style 0.
    if (row.style >= 0)
        return row.style;
    for (const ColumnStyle& style : columnStyles_)
        if (column >= style.first && column <= style.last)
            return style.style;
    return 0;
}

int Worksheet::formatOf(int row, int column) const
{
    // For a blank position the row or column default is reported without creating anything; an
    // absent row is treated as an empty Row.
    if (const Cell* found = cell(row, column))
        return found->style;
    const Row* found = findRow(row);
    return defaultStyle(found ? *found : Row{}, column);
}

Cell& Worksheet::cellForWrite(int row, int column)
{
    Row& target = rowForWrite(row);
    auto found = std::lower_bound(target.cells.begin(), target.cells.end(), column,
                                  [](const Cell& c, int index) { return c.column < index; });
    if (found != target.cells.end() && found->column == column)
        return *found;
    Cell cell;
    cell.column = column;
    // A new cell takes the row or column format, so writing into a formatted blank keeps its look.
    cell.style = defaultStyle(target, column);
    return *target.cells.insert(found, std::move(cell));
}

void Worksheet::copyRow(int source, int target)
{
    if (source == target)
        return;
    const Row* from = findRow(source);
    // An absent source row copies as an empty one.
    Row copy = from ? *from : Row{};
    copy.index = target;
    // Formulas and array ranges move by target - source rows; copying row 2 to row 7 gives offset
    // 5.
    for (Cell& cell : copy.cells) {
        if (cell.hasFormula())
            cell.formula = translated(cell.formula, target - source, 0);
        if (!cell.arrayRange.empty())
            cell.arrayRange = translated(cell.arrayRange, target - source, 0);
    }
    // An existing target is replaced. An absent target is created only when the source exists, so
    // copying a blank row onto a blank row adds nothing.
    if (Row* existing = findRow(target))
        *existing = std::move(copy);
    else if (from)
        rowForWrite(target) = std::move(copy);

    // Merges across the target row give way; the source row's own merges are copied.
    for (auto it = merges_.lower_bound(target - tallestMerge_); it != merges_.end() && it->first <= target;) {
        std::erase_if(it->second, [target](const Range& range) { return range.containsRow(target); });
        it = it->second.empty() ? merges_.erase(it) : std::next(it);
    }
    // Only merges ending on the source row are copied, as one-row merges at the target with the
    // same columns. They are gathered first, then added.
    if (const auto own = merges_.find(source); own != merges_.end()) {
        std::vector<Range> copied;
        for (const Range& range : own->second)
            if (range.lastRow == source)
                copied.push_back({target, range.firstColumn, target, range.lastColumn});
        for (const Range& range : copied)
            addMerge(range);
    }
}

void Worksheet::deleteRows(int first, int count)
{
    // begin to end covers rows first through first + count - 1. Those are erased, and every later
    // row's index drops by count.
    const auto begin = std::lower_bound(rows_.begin(), rows_.end(), first, [](const Row& r, int index) { return r.index < index; });
    const auto end = std::lower_bound(begin, rows_.end(), first + count, [](const Row& r, int index) { return r.index < index; });
    for (auto it = rows_.erase(begin, end); it != rows_.end(); ++it)
        it->index -= count;

    // Merges are rebuilt from scratch so tallestMerge_ is recomputed. A merge wholly deleted, or
    // shrunk to one cell, is dropped.
    const std::vector<Range> merges = mergedRanges();
    merges_.clear();
    tallestMerge_ = 0;
    for (Range range : merges) {
        if (shiftRowSpanAfterDeletion(range.firstRow, range.lastRow, first, count)
            && (range.firstRow != range.lastRow || range.firstColumn != range.lastColumn))
            addMerge(range);
    }
    // Cell formulas are not changed here; rewriteFormulas takes a separate edit.
    shiftRangeLists(first, count);
    shiftRowBreaks(first, count);
}

void Worksheet::shiftRangeLists(int first, int count)
{
    pugi::xml_node root = document_.document_element();
    // A list that comes out empty removes its element.
    const auto shiftAttribute = [&](pugi::xml_node node, const char* name) {
        const std::string shifted = shiftedRangeList(node.attribute(name).value(), first, count);
        if (shifted.empty())
            node.parent().remove_child(node);
        else
            node.attribute(name) = shifted.c_str();
    };
    const auto shiftAll = [&](pugi::xml_node parent, const char* childName, const char* attribute) {
        for (pugi::xml_node node = parent.child(childName); node;) {
            // The next sibling is taken before shiftAttribute may remove the node.
            const pugi::xml_node next = node.next_sibling(childName);
            shiftAttribute(node, attribute);
            node = next;
        }
    };
    shiftAll(root, "conditionalFormatting", "sqref");
    for (const char* list : {"dataValidations", "hyperlinks", "ignoredErrors"}) {
        pugi::xml_node parent = root.child(list);
        if (!parent)
            continue;
        // The children are found by the first child's name; hyperlinks carry ref and the others
        // sqref.
        shiftAll(parent, parent.first_child().name(), std::string_view(list) == "hyperlinks" ? "ref" : "sqref");
        // An emptied container is removed; otherwise any count attribute is set to the number of
        // remaining children.
        if (!parent.first_child())
            root.remove_child(parent);
        else if (parent.attribute("count"))
            parent.attribute("count") = static_cast<unsigned>(std::distance(parent.children().begin(), parent.children().end()));
    }
    if (const pugi::xml_node filter = root.child("autoFilter"))
        shiftAttribute(filter, "ref");
}

void Worksheet::shiftRowBreaks(int first, int count)
{
    pugi::xml_node breaks = document_.document_element().child("rowBreaks");
    if (!breaks)
        return;
    // A break sits before the row its id names; a break inside the deleted rows moves to where they were.
    std::vector<int> seen;
    // The next break is taken before the current one may be removed.
    for (pugi::xml_node brk = breaks.child("brk"); brk;) {
        const pugi::xml_node next = brk.next_sibling("brk");
        int row = intAttribute(brk, "id", 0);
        // A false result means the break lay in the deleted rows; it moves to first.
        if (!shiftRowAfterDeletion(row, first, count))
            row = first;
        // Ids of zero or below and repeated ids are removed, so two breaks that land on the same
        // row leave one.
        if (row <= 0 || std::find(seen.begin(), seen.end(), row) != seen.end()) {
            breaks.remove_child(brk);
        } else {
            seen.push_back(row);
            brk.attribute("id") = row;
        }
        brk = next;
    }
    // Counted after the removals, so manualBreakCount matches the breaks left with man set.
    const auto manual = std::count_if(breaks.children("brk").begin(), breaks.children("brk").end(),
                                      [](const pugi::xml_node brk) { return isTrue(brk.attribute("man").value()); });
    if (breaks.attribute("count"))
        breaks.attribute("count") = static_cast<unsigned>(seen.size());
    if (breaks.attribute("manualBreakCount"))
        breaks.attribute("manualBreakCount") = static_cast<unsigned>(manual);
    // A rowBreaks element with no breaks left is removed.
    if (seen.empty())
        document_.document_element().remove_child(breaks);
}

void Worksheet::rewriteFormulas(const ReferenceEdit& edit)
{
    // The edit reaches cell formulas, array ranges, conditional-formatting formulas and
    // data-validation formula1 and formula2.
    for (Row& row : rows_) {
        for (Cell& cell : row.cells) {
            if (cell.hasFormula())
                cell.formula = rewriteReferences(cell.formula, edit);
            if (!cell.arrayRange.empty())
                cell.arrayRange = rewriteReferences(cell.arrayRange, edit);
        }
    }
    pugi::xml_node root = document_.document_element();
    const auto rewriteText = [&](pugi::xml_node node) {
        if (node)
            node.text() = rewriteReferences(node.text().get(), edit).c_str();
    };
    for (const pugi::xml_node format : root.children("conditionalFormatting"))
        for (const pugi::xml_node rule : format.children("cfRule"))
            for (const pugi::xml_node formula : rule.children("formula"))
                rewriteText(formula);
    for (const pugi::xml_node validation : root.child("dataValidations").children("dataValidation")) {
        rewriteText(validation.child("formula1"));
        rewriteText(validation.child("formula2"));
    }
}

void Worksheet::replaceFormulasByValues(SharedStrings& strings)
{
    // The cached value stays. A text result becomes a shared string, an empty text result becomes
    // Empty, and numbers, booleans and errors keep their type and value.
    for (Row& row : rows_) {
        for (Cell& cell : row.cells) {
            if (!cell.hasFormula())
                continue;
            cell.formula.clear();
            cell.formulaAttributes.clear();
            cell.arrayRange.clear();
            if (cell.type == Cell::Type::String) {
                if (cell.value.empty()) {
                    cell.type = Cell::Type::Empty;
                } else {
                    cell.type = Cell::Type::SharedString;
                    cell.sharedString = strings.add(cell.value);
                }
                cell.value.clear();
            }
        }
    }
}

void Worksheet::prepareAsCopy()
{
    pugi::xml_node root = document_.document_element();
    // A copied sheet loses its codeName and its tab selection.
    root.child("sheetPr").remove_attribute("codeName");
    setTabSelected(false);
}

void Worksheet::setTabSelected(bool selected)
{
    for (pugi::xml_node view : document_.document_element().child("sheetViews").children("sheetView")) {
        // Removing the attribute first leaves each view with at most one tabSelected.
        view.remove_attribute("tabSelected");
        if (selected)
            view.append_attribute("tabSelected") = "1";
    }
}

std::string Worksheet::serialize(const std::vector<int>& stringIndex)
{
    pugi::xml_node root = document_.document_element();

    // Any mergeCells element is replaced by one built from merges_, with its count.
    root.remove_child("mergeCells");
    const std::vector<Range> merges = mergedRanges();
    if (!merges.empty()) {
        pugi::xml_node list = childInOrder(root, "mergeCells", worksheetOrder);
        list.append_attribute("count") = static_cast<unsigned>(merges.size());
        for (const Range& range : merges)
            list.append_child("mergeCell").append_attribute("ref") = rangeName(range).c_str();
    }

    // Only rows with cells count. Rows are in order, so lastRow ends as the last such row, and the
    // columns span every row's first and last cell. With no cells, used keeps Range's defaults.
    Range used;
    bool any = false;
    for (const Row& row : rows_) {
        if (row.cells.empty())
            continue;
        used.firstRow = any ? std::min(used.firstRow, row.index) : row.index;
        used.lastRow = row.index;
        used.firstColumn = any ? std::min(used.firstColumn, row.cells.front().column) : row.cells.front().column;
        used.lastColumn = any ? std::max(used.lastColumn, row.cells.back().column) : row.cells.back().column;
        any = true;
    }
    pugi::xml_node dimension = childInOrder(root, "dimension", worksheetOrder);
    // The old attributes go and only ref is written.
    dimension.remove_attributes();
    dimension.append_attribute("ref") = rangeName(used).c_str();

    pugi::xml_node sheetData = childInOrder(root, "sheetData", worksheetOrder);
    // After the document is rendered with the placeholder, sheetData and mergeCells are removed
    // again. document_ is back to its loaded state, so the next serialize starts over.
    sheetData.text() = "MOLVIK-SHEET-DATA";
    std::string xml = serializeDocument(document_);
    sheetData.remove_children();
    root.remove_child("mergeCells");

    std::string data = "<sheetData>";
    data.reserve(rows_.size() * 256);
    for (const Row& row : rows_) {
        data += "<row r=\"";
        data += std::to_string(row.index + 1);
        data += '"';
        // These attributes were escaped when loaded.
        data += row.attributes;
        if (row.cells.empty()) {
            data += "/>";
            continue;
        }
        data += '>';
        for (const Cell& cell : row.cells) {
            data += "<c r=\"";
            data += cellName(row.index, cell.column);
            data += '"';
            // Style 0 is omitted.
            if (cell.style != 0) {
                data += " s=\"";
                data += std::to_string(cell.style);
                data += '"';
            }
            // A string index the table does not hold (a damaged file) leaves the cell empty.
            int stringNumber = -1;
            // stringIndex maps this sheet's string ids to numbers in the table being written. An
            // id out of range or mapped to a negative number makes the cell Empty.
            if (cell.type == Cell::Type::SharedString && cell.sharedString >= 0
                && cell.sharedString < static_cast<int>(stringIndex.size()))
                stringNumber = stringIndex[static_cast<size_t>(cell.sharedString)];
            const Cell::Type type = cell.type == Cell::Type::SharedString && stringNumber < 0 ? Cell::Type::Empty : cell.type;
            if (const char* attribute = typeAttribute(type)) {
                data += " t=\"";
                data += attribute;
                data += '"';
            }
            // An empty cell without a formula is self-closing but keeps its style.
            if (type == Cell::Type::Empty && !cell.hasFormula()) {
                data += "/>";
                continue;
            }
            data += '>';
            // The formula comes before the value; array formulas get t="array" and their ref.
            if (cell.hasFormula()) {
                data += "<f";
                if (!cell.arrayRange.empty()) {
                    data += " t=\"array\" ref=\"";
                    data += cell.arrayRange;
                    data += '"';
                }
                data += cell.formulaAttributes;
                data += '>';
                appendEscapedText(data, cell.formula);
                data += "</f>";
            }
            if (type == Cell::Type::SharedString) {
                data += "<v>";
                data += std::to_string(stringNumber);
                data += "</v>";
            } else if (type != Cell::Type::Empty) {
                data += "<v>";
                appendEscapedText(data, cell.value);
                data += "</v>";
            }
            data += "</c>";
        }
        data += "</row>";
    }
    data += "</sheetData>";

    // The rendered document holds the placeholder element exactly once, and it is replaced with
    // the row XML.
    const size_t at = xml.find(sheetDataPlaceholder);
    xml.replace(at, std::string_view(sheetDataPlaceholder).size(), data);
    return xml;
}

}  // namespace molvik::xlsx
