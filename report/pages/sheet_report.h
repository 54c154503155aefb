#pragma once

#include "report/pages/page.h"
#include "report/xlsx/workbook.h"

#include <QString>

#include <memory>
#include <vector>

namespace molvik::pages {

// One side of a cell's border as written by a report.
enum class CellSide { Left, Right, Top, Bottom };
struct CellBorder {
    double width = 0.5;  // points
    LineStyle style = LineStyle::Solid;
    Rgb color = kBlack;
};

// Pages begun from the sheets of one template workbook (.xlsx; .xls through
// LibreOffice's converter): each page is a fresh copy of its sheet's print
// area (or used range) with the sheet's page settings, written cell by cell
// and laid out on paper as the spreadsheet would print it: column widths,
// row heights, merged cells, fonts, borders, fills, number formats,
// pictures, scaling, margins, centring and the header and footer (whose
// page numbers count the report's pages). Rows and columns are zero-based.
class SheetReport {
public:
    // Throws Error when the file cannot be read.
    explicit SheetReport(const QString& templatePath);
    ~SheetReport();
    SheetReport(const SheetReport&) = delete;
    SheetReport& operator=(const SheetReport&) = delete;

    bool hasSheet(const QString& name) const;
    // Starts a page from a sheet; throws Error when the template has none of
    // that name. A page still open is ended first.
    void beginPage(const QString& sheetName);
    void endPage();
    int pageCount() const;

    // On the current page.
    CellPosition findMarker(const QString& marker) const;
    // Rows below the sheet's own last row, down to `lastRow`, get the
    // height, formats and merges of `templateRow` (a sheet that holds one
    // styled detail row makes a page of them).
    void repeatRow(int templateRow, int lastRow);
    // The page ends at `row`: rows of the sheet below it are left off (a
    // list with no records drops its model row), rows above it are drawn.
    void setLastRow(int row);
    void writeText(int row, int column, const QString& text);
    void writeNumber(int row, int column, double value);
    void clear(int row, int column);
    void setNumberFormat(int row, int column, const QString& code);
    void setHorizontalAlignment(int row, int column, HorizontalAlignment alignment);
    void setFontStyle(int row, int column, int style);   // FontBold | FontItalic, or FontRegular
    void setUnderline(int row, int column, bool underline);
    void setFontName(int row, int column, const QString& name);
    void setBorder(int row, int column, CellSide side, const CellBorder& border);
    // Empties cells whose whole text is a marker ("**NAME") nobody filled.
    void clearMarkers();

    // Every page laid out; the title names the report in headers ("&F").
    std::vector<Page> pages(const QString& title = QString()) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace molvik::pages
