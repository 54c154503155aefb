/*
 * Rewrites the cell references inside formula text through a caller-supplied edit, and supplies
 * helpers that format references and sheet prefixes and move a reference after deleted rows or by
 * an offset. Rewriter scans the text once from left to right. It copies string literals, bracketed
 * parts, error literals, numbers and function names unchanged. Each word that parses as a cell,
 * area, whole-row or whole-column reference, with an optional sheet prefix, goes to the edit. When
 * the edit returns false the reference becomes #REF!; when it changes nothing the original
 * spelling is kept; otherwise the reference is written again with formatReference.
 */
#include "report/xlsx/formula_references.h"

#include "report/xlsx/cell_address.h"

#include <charconv>

namespace molvik::xlsx {

namespace {

bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Characters of names, functions, unquoted sheet names and references.
bool isWordChar(char c)
{
    // '$' counts as a word character so "$A$1" reads as one word. Bytes of 0x80 and above let
    // non-ASCII sheet names and defined names through.
    return isLetter(c) || isDigit(c) || c == '_' || c == '.' || c == '$' || c == '\\' || static_cast<unsigned char>(c) >= 0x80;
}

// One end of a reference: "$A$1", "A", "$3" and so on.
struct Part {
    // -1 marks a missing half: "A" has no row and "3" has no column.
    int row = -1;
    int column = -1;
    bool rowAbsolute = false;
    bool columnAbsolute = false;
};

std::optional<Part> parsePart(std::string_view text)
{
    Part part;
    size_t i = 0;
    if (i < text.size() && text[i] == '$') {
        part.columnAbsolute = true;
        ++i;
    }
    const size_t lettersStart = i;
    while (i < text.size() && isLetter(text[i]))
        ++i;
    if (i > lettersStart) {
        part.column = parseColumnName(text.substr(lettersStart, i - lettersStart));
        if (part.column < 0)
            return std::nullopt;
    } else if (part.columnAbsolute) {
        // "$3": the dollar belongs to the row.
        part.rowAbsolute = true;
        part.columnAbsolute = false;
    }
    if (i < text.size() && text[i] == '$') {
        // A dollar sign with no column letters before it, as in "$$3", is not a reference part.
        if (part.column < 0)
            return std::nullopt;
        part.rowAbsolute = true;
        ++i;
    }
    if (i < text.size()) {
        // Anything after the letters other than a row number with no leading zero, such as "A_1"
        // or "A0", makes the word something other than a reference.
        if (!isDigit(text[i]) || text[i] == '0')
            return std::nullopt;
        int number = 0;
        const auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), number);
        if (error != std::errc() || end != text.data() + text.size() || number > maxRows)
            return std::nullopt;
        part.row = number - 1;
    } else if (part.rowAbsolute && part.column >= 0) {
        return std::nullopt;  // "A$"
    }
    // Catches a word in which neither a column nor a row was found.
    if (part.row < 0 && part.column < 0)
        return std::nullopt;
    return part;
}

void appendPart(std::string& out, int row, bool rowAbsolute, int column, bool columnAbsolute)
{
    if (column >= 0) {
        if (columnAbsolute)
            out += '$';
        out += columnName(column);
    }
    if (row >= 0) {
        if (rowAbsolute)
            out += '$';
        out += std::to_string(row + 1);
    }
}

// Compares the absolute flags too, so an edit that only flips a dollar sign is still written out
// again.
bool sameReference(const Reference& a, const Reference& b)
{
    return a.kind == b.kind && a.sheet == b.sheet && a.firstRow == b.firstRow && a.firstColumn == b.firstColumn
           && a.lastRow == b.lastRow && a.lastColumn == b.lastColumn && a.firstRowAbsolute == b.firstRowAbsolute
           && a.firstColumnAbsolute == b.firstColumnAbsolute && a.lastRowAbsolute == b.lastRowAbsolute
           && a.lastColumnAbsolute == b.lastColumnAbsolute;
}

// Reads a word of name characters starting at `i`.
size_t wordEnd(std::string_view text, size_t i)
{
    while (i < text.size() && isWordChar(text[i]))
        ++i;
    return i;
}

// Reads one quoted sheet name ('' stands for a quote); returns the position after the closing quote.
size_t quotedEnd(std::string_view text, size_t i, std::string& name)
{
    // Starts after the opening quote. With no closing quote, the name runs to the end of the text
    // and text.size() is returned.
    for (++i; i < text.size(); ++i) {
        if (text[i] == '\'') {
            if (i + 1 < text.size() && text[i + 1] == '\'') {
                name += '\'';
                ++i;
            } else {
                return i + 1;
            }
        } else {
            name += text[i];
        }
    }
    return i;
}

class Rewriter {
public:
    Rewriter(std::string_view text, const ReferenceEdit& edit) : text_(text), edit_(edit) { out_.reserve(text.size() + 8); }

    std::string run()
    {
        size_t i = 0;
        while (i < text_.size()) {
            const char c = text_[i];
            // Checks run in this order so that text inside strings, brackets and error literals is
            // never read as a reference.
            if (c == '"') {
                i = copyString(i);
            } else if (c == '[') {
                i = copyBrackets(i);
            } else if (c == '#') {
                i = copyErrorLiteral(i);
            } else if (c == '\'') {
                i = quotedSheet(i);
            } else if (isWordChar(c)) {
                i = word(i);
            } else {
                out_ += c;
                ++i;
            }
        }
        return std::move(out_);
    }

private:
    size_t copyString(size_t i)
    {
        // A doubled quote inside a string literal is an escaped quote. An unterminated string is
        // copied to the end of the text.
        size_t end = i + 1;
        while (end < text_.size()) {
            if (text_[end] == '"') {
                if (end + 1 < text_.size() && text_[end + 1] == '"')
                    end += 2;
                else
                    break;
            } else {
                ++end;
            }
        }
        end = std::min(end + 1, text_.size());
        out_.append(text_.substr(i, end - i));
        return end;
    }

    size_t copyBrackets(size_t i)
    {
        // Counts depth so that nested brackets, as in Table[[#Headers],[Col]], are copied whole.
        // An unbalanced bracket copies to the end.
        int depth = 0;
        size_t end = i;
        for (; end < text_.size(); ++end) {
            if (text_[end] == '[')
                ++depth;
            else if (text_[end] == ']' && --depth == 0)
                break;
        }
        end = std::min(end + 1, text_.size());
        out_.append(text_.substr(i, end - i));
        return end;
    }

    size_t copyErrorLiteral(size_t i)
    {
        // Copies letters, digits, '/', '!' and '?' after '#', so "#DIV/0!" and "#N/A" stay as one
        // token.
        size_t end = i + 1;
        while (end < text_.size() && (isLetter(text_[end]) || isDigit(text_[end]) || text_[end] == '/' || text_[end] == '!' || text_[end] == '?'))
            ++end;
        out_.append(text_.substr(i, end - i));
        return end;
    }

    size_t quotedSheet(size_t i)
    {
        std::string name;
        const size_t end = quotedEnd(text_, i, name);
        // A quoted name is a sheet prefix only when '!' follows it; otherwise the quoted text is
        // copied as it is.
        if (end < text_.size() && text_[end] == '!')
            return referenceAfterSheet(i, end + 1, name);
        out_.append(text_.substr(i, end - i));
        return end;
    }

    size_t word(size_t i)
    {
        // "3:5" starts with a digit but is a whole-row reference, so it is tried as a reference
        // first. "1.5" and "1E5" fail parsePart because from_chars does not use up the word, and
        // fall through to copyNumber.
        if (isDigit(text_[i]) || text_[i] == '.') {
            // A number, unless it is a row range such as 3:5.
            const size_t end = tryReference(i, i, std::string());
            if (end != std::string_view::npos)
                return end;
            return copyNumber(i);
        }
        const size_t end = wordEnd(text_, i);
        if (end < text_.size() && text_[end] == '!')
            return referenceAfterSheet(i, end + 1, std::string(text_.substr(i, end - i)));
        // A word before '(' is a function name, so "LOG10(" is not read as the cell LOG10, which
        // is within the column range.
        if (end < text_.size() && text_[end] == '(') {
            out_.append(text_.substr(i, end - i));
            return end;
        }
        // Words that fail parsePart, such as the defined name "Total" with more than three
        // letters, are copied as they are.
        const size_t referenceEnd = tryReference(i, i, std::string());
        if (referenceEnd != std::string_view::npos)
            return referenceEnd;
        out_.append(text_.substr(i, end - i));
        return end;
    }

    size_t copyNumber(size_t i)
    {
        size_t end = i;
        while (end < text_.size() && (isDigit(text_[end]) || text_[end] == '.'))
            ++end;
        // wordEnd stops at '+' or '-', so the exponent and its sign are read here to keep "1E+5"
        // together.
        if (end < text_.size() && (text_[end] == 'E' || text_[end] == 'e')) {
            ++end;
            if (end < text_.size() && (text_[end] == '+' || text_[end] == '-'))
                ++end;
            while (end < text_.size() && isDigit(text_[end]))
                ++end;
        }
        out_.append(text_.substr(i, end - i));
        return end;
    }

    size_t referenceAfterSheet(size_t start, size_t referenceStart, std::string sheet)
    {
        const size_t end = tryReference(start, referenceStart, std::move(sheet));
        if (end != std::string_view::npos)
            return end;
        // A sheet-level name or #REF!: keep the prefix and go on after it.
        out_.append(text_.substr(start, referenceStart - start));
        return referenceStart;
    }

    // Parses a reference at `at` (its prefix, if any, began at `start`); on
    // success writes it and returns the position after it, else npos.
    size_t tryReference(size_t start, size_t at, std::string sheet)
    {
        const size_t firstEnd = wordEnd(text_, at);
        // An empty word or a function call is not a reference.
        if (firstEnd == at || (firstEnd < text_.size() && text_[firstEnd] == '('))
            return std::string_view::npos;
        const std::optional<Part> first = parsePart(text_.substr(at, firstEnd - at));
        if (!first)
            return std::string_view::npos;
        Reference reference;
        reference.sheet = std::move(sheet);
        size_t end = firstEnd;
        std::optional<Part> last;
        if (end < text_.size() && text_[end] == ':') {
            const size_t lastEnd = wordEnd(text_, end + 1);
            // A second end followed by '(' or '!' belongs to a function or to another sheet's
            // prefix. The first end then stands alone, and the ':' is copied later as plain text.
            if (lastEnd > end + 1 && !(lastEnd < text_.size() && (text_[lastEnd] == '(' || text_[lastEnd] == '!')))
                last = parsePart(text_.substr(end + 1, lastEnd - end - 1));
            if (last)
                end = lastEnd;
        }
        const bool firstIsCell = first->row >= 0 && first->column >= 0;
        if (last) {
            const bool lastIsCell = last->row >= 0 && last->column >= 0;
            // "A1:B2" is an area, "3:5" a row range and "A:C" a column range. A mix such as "A1:C"
            // is left as text.
            if (firstIsCell && lastIsCell)
                reference.kind = Reference::Kind::Area;
            else if (first->column < 0 && last->column < 0)
                reference.kind = Reference::Kind::Rows;
            else if (first->row < 0 && last->row < 0)
                reference.kind = Reference::Kind::Columns;
            else
                return std::string_view::npos;
        } else {
            // A lone "A" or "3" without a colon is not a reference.
            if (!firstIsCell)
                return std::string_view::npos;
            reference.kind = Reference::Kind::Cell;
            last = first;
        }
        // A missing half is stored as 0; formatReference leaves it out by the reference's kind.
        reference.firstRow = std::max(first->row, 0);
        reference.firstColumn = std::max(first->column, 0);
        reference.lastRow = std::max(last->row, 0);
        reference.lastColumn = std::max(last->column, 0);
        reference.firstRowAbsolute = first->rowAbsolute;
        reference.firstColumnAbsolute = first->columnAbsolute;
        reference.lastRowAbsolute = last->rowAbsolute;
        reference.lastColumnAbsolute = last->columnAbsolute;

        const Reference original = reference;
        // A reference the edit rejects keeps its sheet prefix, giving for example "Sheet2!#REF!".
        if (!edit_(reference)) {
            if (!reference.sheet.empty())
                out_ += sheetPrefix(reference.sheet);
            out_ += "#REF!";
        } else if (sameReference(original, reference)) {
            out_.append(text_.substr(start, end - start));
        } else {
            out_ += formatReference(reference);
        }
        return end;
    }

    std::string_view text_;
    const ReferenceEdit& edit_;
    std::string out_;
};

bool needsQuotes(std::string_view sheet)
{
    // An empty name or one that starts with a digit, such as "1Q", has to be quoted.
    if (sheet.empty() || isDigit(sheet.front()))
        return true;
    for (const char c : sheet)
        if (!(isLetter(c) || isDigit(c) || c == '_' || c == '.'))
            return true;
    // A name that reads as a cell ("AB12") must be quoted too.
    int row = 0;
    int column = 0;
    // A name such as "AB12" would otherwise read as a cell address.
    return parseCellName(sheet, row, column);
}

}  // namespace

std::string rewriteReferences(std::string_view formula, const ReferenceEdit& edit)
{
    return Rewriter(formula, edit).run();
}

std::string sheetPrefix(std::string_view sheet)
{
    if (!needsQuotes(sheet))
        return std::string(sheet) + '!';
    std::string prefix = "'";
    // Each embedded quote is doubled, so a sheet named it's becomes 'it''s'!.
    for (const char c : sheet) {
        prefix += c;
        if (c == '\'')
            prefix += '\'';
    }
    return prefix + "'!";
}

std::string formatReference(const Reference& reference)
{
    std::string out;
    if (!reference.sheet.empty())
        out = sheetPrefix(reference.sheet);
    // -1 tells appendPart to leave out the half the kind lacks, so a row range is written as "3:5"
    // and not "A3:A5".
    const int firstRow = reference.hasRows() ? reference.firstRow : -1;
    const int lastRow = reference.hasRows() ? reference.lastRow : -1;
    const int firstColumn = reference.hasColumns() ? reference.firstColumn : -1;
    const int lastColumn = reference.hasColumns() ? reference.lastColumn : -1;
    appendPart(out, firstRow, reference.firstRowAbsolute, firstColumn, reference.firstColumnAbsolute);
    if (reference.kind != Reference::Kind::Cell) {
        out += ':';
        appendPart(out, lastRow, reference.lastRowAbsolute, lastColumn, reference.lastColumnAbsolute);
    }
    return out;
}

bool sameSheetName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        // Case folding covers ASCII only; bytes outside A..Z and a..z must match exactly.
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 'a' + 'A');
        if (x != y)
            return false;
    }
    return true;
}

bool shiftReferenceAfterDeletedRows(Reference& reference, int first, int count)
{
    switch (reference.kind) {
    // Whole-column references do not change when rows are deleted.
    case Reference::Kind::Columns:
        return true;
    case Reference::Kind::Cell:
        if (!shiftRowAfterDeletion(reference.firstRow, first, count))
            return false;
        // For a single cell lastRow follows firstRow, so the two stay equal.
        reference.lastRow = reference.firstRow;
        return true;
    case Reference::Kind::Area:
    case Reference::Kind::Rows:
        // With the row span 5..5 inside the deleted rows, the function returns false and the
        // rewriter writes #REF!.
        return shiftRowSpanAfterDeletion(reference.firstRow, reference.lastRow, first, count);
    }
    return true;
}

bool translateReference(Reference& reference, int rowOffset, int columnOffset)
{
    // Absolute coordinates stay where they are. The result says whether the coordinate is still on
    // the sheet after the move.
    const auto move = [](int& value, bool absolute, int offset, int limit) {
        if (!absolute)
            value += offset;
        return value >= 0 && value < limit;
    };
    bool inside = true;
    if (reference.hasRows()) {
        // Putting "&& inside" after move means every coordinate is moved even after an earlier one
        // has left the sheet. A relative A1 moved by -1 row gives row -1 and the result false.
        inside = move(reference.firstRow, reference.firstRowAbsolute, rowOffset, maxRows) && inside;
        inside = move(reference.lastRow, reference.lastRowAbsolute, rowOffset, maxRows) && inside;
    }
    if (reference.hasColumns()) {
        inside = move(reference.firstColumn, reference.firstColumnAbsolute, columnOffset, maxColumns) && inside;
        inside = move(reference.lastColumn, reference.lastColumnAbsolute, columnOffset, maxColumns) && inside;
    }
    return inside;
}

}  // namespace molvik::xlsx
