#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Finds the cell references in formula text (as stored in the file, without
// "=") so that deleting rows, copying rows and copying or deleting sheets can
// move or rename them. Text in quotes, function names and defined names are
// left alone.
namespace molvik::xlsx {

struct Reference {
    enum class Kind { Cell, Area, Rows, Columns };

    Kind kind = Kind::Cell;
    std::string sheet;  // unquoted; empty when the reference names no sheet
    // Zero-based; the row fields are unused for Columns, the column fields for Rows.
    int firstRow = 0;
    int firstColumn = 0;
    int lastRow = 0;
    int lastColumn = 0;
    bool firstRowAbsolute = false;
    bool firstColumnAbsolute = false;
    bool lastRowAbsolute = false;
    bool lastColumnAbsolute = false;

    bool hasRows() const { return kind != Kind::Columns; }
    bool hasColumns() const { return kind != Kind::Rows; }
};

// Called for every reference; may change it in place. Returning false turns
// the reference into #REF! (its cells no longer exist), written after the
// sheet prefix unless the edit cleared the sheet (the sheet itself is gone).
using ReferenceEdit = std::function<bool(Reference&)>;

// The formula with every reference passed through `edit`. References that
// `edit` leaves unchanged keep their original spelling.
std::string rewriteReferences(std::string_view formula, const ReferenceEdit& edit);

// A reference written back as text, with "'sheet'!" when it names a sheet.
std::string formatReference(const Reference& reference);

// "'Sheet'!" for a sheet name, quoting when Excel requires it.
std::string sheetPrefix(std::string_view sheet);

// Sheet names compare without regard to ASCII case, as in Excel.
bool sameSheetName(std::string_view a, std::string_view b);

// Row deletion on one reference: false when all of its rows were deleted.
bool shiftReferenceAfterDeletedRows(Reference& reference, int first, int count);

// Relative parts move by the given offsets, as when a formula is copied;
// false when the result leaves the sheet.
bool translateReference(Reference& reference, int rowOffset, int columnOffset);

}  // namespace molvik::xlsx
