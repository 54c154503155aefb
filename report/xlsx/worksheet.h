#pragma once

#include "report/xlsx/cell_address.h"
#include "report/xlsx/formula_references.h"

#include <pugixml.hpp>

#include <map>
#include <string>
#include <vector>

// One worksheet part. Rows and cells live in sorted vectors (appending rows,
// as a report does, is cheap; a lookup is a binary search); everything else
// of the sheet stays in its XML and is written back as it was.
namespace molvik::xlsx {

class SharedStrings;

struct Cell {
    enum class Type : unsigned char { Empty, Number, SharedString, String, Boolean, Error, Date };

    int column = 0;
    int style = 0;
    Type type = Type::Empty;
    int sharedString = -1;          // for SharedString
    std::string value;              // as written: number, formula text result, boolean, error or date
    std::string formula;            // without "="; empty when there is none
    std::string formulaAttributes;  // other attributes of <f> as written (for example ca="1")
    std::string arrayRange;         // range of an array formula, empty otherwise

    bool hasFormula() const { return !formula.empty(); }
    void clearContent();
};

struct Row {
    int index = 0;
    int style = -1;           // the row's own cell format, -1 when it has none
    std::string attributes;   // height, format, hidden ... as written, without r and spans
    std::vector<Cell> cells;  // ascending columns
};

class Worksheet {
public:
    // Inline strings are moved into `strings`, shared formulas are expanded.
    Worksheet(const std::string& xml, const std::string& partName, SharedStrings& strings);
    Worksheet(const Worksheet& other);
    Worksheet& operator=(const Worksheet&) = delete;

    // The part's XML; `stringIndex` maps old shared-string indices to new ones.
    std::string serialize(const std::vector<int>& stringIndex);

    const std::vector<Row>& rows() const { return rows_; }
    const Cell* cell(int row, int column) const;
    // The cell, created with the row's or column's format when it is new.
    Cell& cellForWrite(int row, int column);
    // The format a cell shows: its own, else its row's or column's.
    int formatOf(int row, int column) const;

    // The target row becomes a copy of the source row: height, formats,
    // contents (formulas moved as Excel moves them) and one-row merges.
    void copyRow(int source, int target);
    // Removes rows and moves everything of this sheet below them up:
    // cells, merges, conditional formats, validations, links, page breaks.
    // Formulas are the caller's part, since other sheets point here too.
    void deleteRows(int first, int count);

    // Passes every formula of the sheet (cells, conditional formats,
    // validations) through `edit`.
    void rewriteFormulas(const ReferenceEdit& edit);
    // Formulas become their cached values.
    void replaceFormulasByValues(SharedStrings& strings);

    std::vector<Range> mergedRanges() const;
    // The sheet's XML as read, for readers of its page and column settings.
    pugi::xml_node root() const { return document_.document_element(); }
    // A copied sheet is neither selected nor a second holder of the code name.
    void prepareAsCopy();
    void setTabSelected(bool selected);

private:
    Row* findRow(int row);
    const Row* findRow(int row) const;
    Row& rowForWrite(int row);
    int defaultStyle(const Row& row, int column) const;
    void loadRows(pugi::xml_node sheetData, SharedStrings& strings);
    void addMerge(const Range& range);
    void shiftRangeLists(int first, int count);
    void shiftRowBreaks(int first, int count);

    struct ColumnStyle {
        int first;
        int last;
        int style;
    };

    pugi::xml_document document_;
    std::vector<Row> rows_;
    std::map<int, std::vector<Range>> merges_;  // by first row
    int tallestMerge_ = 0;                      // rows spanned beyond the first, at most
    std::vector<ColumnStyle> columnStyles_;
};

}  // namespace molvik::xlsx
