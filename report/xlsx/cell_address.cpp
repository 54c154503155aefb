/*
 * Converts between zero-based row and column numbers and A1 text, and recomputes rows and row
 * spans after a block of rows is deleted. Column letters are built and read in base 26 with no
 * zero digit, and every parse is checked against maxRows and maxColumns. parseRange removes dollar
 * signs from each end and passes what is left to parseCellName.
 */
#include "report/xlsx/cell_address.h"

#include <charconv>

namespace molvik::xlsx {

std::string columnName(int column)
{
    std::string letters;
    // Base 26 with digits 1..26. Column 27 gives n = 28: (27 % 26) = 1 gives 'B', then n = 27 / 26
    // = 1 gives 'A', so the result is "AB".
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    return letters;
}

std::string cellName(int row, int column)
{
    return columnName(column) + std::to_string(row + 1);
}

int parseColumnName(std::string_view letters)
{
    // Three letters already reach past maxColumns ("XFD" is the last column), so longer text
    // cannot be valid and the sum cannot overflow.
    if (letters.empty() || letters.size() > 3)
        return -1;
    int column = 0;
    for (const char c : letters) {
        const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        if (upper < 'A' || upper > 'Z')
            return -1;
        column = column * 26 + (upper - 'A' + 1);
    }
    // "XFE" sums to 16385, which is over maxColumns, so the result is -1.
    return column <= maxColumns ? column - 1 : -1;
}

bool parseCellName(std::string_view text, int& row, int& column)
{
    size_t split = 0;
    while (split < text.size() && ((text[split] >= 'A' && text[split] <= 'Z') || (text[split] >= 'a' && text[split] <= 'z')))
        ++split;
    column = parseColumnName(text.substr(0, split));
    // Rejects a name with no digits ("AB") and a row with a leading zero ("A01").
    if (column < 0 || split == text.size() || text[split] == '0')
        return false;
    int number = 0;
    const auto [end, error] = std::from_chars(text.data() + split, text.data() + text.size(), number);
    // from_chars must use up all the remaining text, so "A1x" fails. A minus sign parses as a
    // negative number, which the lower bound then rejects.
    if (error != std::errc() || end != text.data() + text.size() || number < 1 || number > maxRows)
        return false;
    row = number - 1;
    return true;
}

std::string rangeName(const Range& range)
{
    std::string name = cellName(range.firstRow, range.firstColumn);
    if (range.lastRow != range.firstRow || range.lastColumn != range.firstColumn)
        name += ':' + cellName(range.lastRow, range.lastColumn);
    return name;
}

namespace {

bool parseCellWithDollars(std::string_view text, int& row, int& column)
{
    std::string plain;
    for (const char c : text)
        if (c != '$')
            plain += c;
    return parseCellName(plain, row, column);
}

}  // namespace

std::optional<Range> parseRange(std::string_view text)
{
    Range range;
    const size_t colon = text.find(':');
    if (!parseCellWithDollars(text.substr(0, colon), range.firstRow, range.firstColumn))
        return std::nullopt;
    if (colon == std::string_view::npos) {
        range.lastRow = range.firstRow;
        range.lastColumn = range.firstColumn;
        return range;
    }
    if (!parseCellWithDollars(text.substr(colon + 1), range.lastRow, range.lastColumn))
        return std::nullopt;
    return range;
}

bool shiftRowAfterDeletion(int& row, int first, int count)
{
    if (row < first)
        return true;
    if (row < first + count)
        return false;
    row -= count;
    return true;
}

bool shiftRowSpanAfterDeletion(int& firstRow, int& lastRow, int first, int count)
{
    const int end = first + count;  // first row kept below the deletion
    if (lastRow < first)
        return true;
    if (firstRow >= end) {
        firstRow -= count;
        lastRow -= count;
        return true;
    }
    // Every row of the span was deleted, so the caller treats the span as gone.
    if (firstRow >= first && lastRow < end)
        return false;
    if (firstRow >= first)
        firstRow = first;
    // Rows 2..9 with rows 4..6 deleted (first 4, count 3, end 7): the last row 9 becomes 6, giving
    // 2..6. Rows 5..9 become 4..6. Rows 2..5 end at first - 1 and become 2..3.
    lastRow = lastRow >= end ? lastRow - count : first - 1;
    return true;
}

}  // namespace molvik::xlsx
