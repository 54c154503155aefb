#pragma once

#include <optional>
#include <string>
#include <string_view>

// A1 names, ranges and the row arithmetic of deleting rows.
namespace molvik::xlsx {

constexpr int maxRows = 1048576;
constexpr int maxColumns = 16384;

std::string columnName(int column);         // 0 -> "A", 26 -> "AA"
std::string cellName(int row, int column);  // (0, 0) -> "A1"

// Parses a column's letters ("AB", either case); -1 when they are not one.
int parseColumnName(std::string_view letters);

// Parses "B12" (no "$"); false when the text is not a cell name.
bool parseCellName(std::string_view text, int& row, int& column);

// A rectangle of cells, zero-based and inclusive.
struct Range {
    int firstRow = 0;
    int firstColumn = 0;
    int lastRow = 0;
    int lastColumn = 0;

    bool containsRow(int row) const { return row >= firstRow && row <= lastRow; }
    bool operator==(const Range&) const = default;
};

std::string rangeName(const Range& range);  // "A1:C2", or "A1" for one cell

// "A1:C2" or "A1", "$" allowed; nothing when the text is not a range.
std::optional<Range> parseRange(std::string_view text);

// After rows [first, first + count) are deleted: moves a row below them up.
// Returns false when the row itself was deleted.
bool shiftRowAfterDeletion(int& row, int first, int count);

// The same for the rows firstRow..lastRow: the span shrinks by the deleted
// rows inside it. Returns false when all of its rows were deleted.
bool shiftRowSpanAfterDeletion(int& firstRow, int& lastRow, int first, int count);

}  // namespace molvik::xlsx
