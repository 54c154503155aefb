#pragma once

#include <QDateTime>
#include <QString>

#include <memory>

namespace molvik {

namespace xlsx {
class Book;
}

class XlsConverter;

// A cell position, rows and columns zero-based; (-1, -1) when there is none.
struct CellPosition {
    int row = -1;
    int column = -1;

    bool isValid() const { return row >= 0 && column >= 0; }
    bool operator==(const CellPosition&) const = default;
};

enum class HorizontalAlignment {
    General = 21,  // ordinary: text left, numbers right
    Center = 22,
};

// Font style codes.
enum FontStyle {
    FontRegular = 0,
    FontBold = 1,
    FontItalic = 2,
};

// Line codes for borders, in the spreadsheet's own order.
enum class BorderLine {
    None = 0,
    Thin,
    Medium,
    Dashed,
    Dotted,
    Thick,
    Double,
    Hair,
    MediumDashed,
    DashDot,
    MediumDashDot,
    DashDotDot,
    MediumDashDotDot,
    SlantDashDot,
};

// What a cell's format says, read back.
struct CellStyle {
    QString numberFormat;
    QString fontName;
    int fontColor = -1;  // palette index (8 black, 10 red, 12 blue); -1 automatic or not from the palette
    int fontStyle = FontRegular;
    bool underline = false;
    HorizontalAlignment horizontalAlignment = HorizontalAlignment::General;  // anything but centred reads as General
    BorderLine bottomBorder = BorderLine::None;

    bool operator==(const CellStyle&) const = default;
};

// A spreadsheet file made from a template: the reports write into it cell by
// cell and save it once at the end. Works on .xlsx; a template or output
// named .xls goes through LibreOffice's converter. Cell operations act on
// the selected sheet; rows and columns are zero-based. Errors are Error with
// a message for the user.
class Workbook {
public:
    Workbook();
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    // The workbook starts as a copy of the template; nothing is written
    // until close(). The first sheet is selected.
    void open(const QString& templatePath, const QString& outputPath);
    // Saves to the output path (through a temporary file beside it, so a
    // failed save leaves an earlier file untouched) and ends the workbook.
    void close();
    bool isOpen() const;

    // The title, creation time and application the saved file names.
    void setDocumentProperties(const QString& title, const QDateTime& created, const QString& application);

    int sheetCount() const;
    void selectSheet(int index);
    int selectedSheet() const;
    QString sheetName(int index) const;
    int sheetIndex(const QString& name) const;  // -1 when there is none
    // Copies a sheet with its pictures, printer settings, print area and
    // print titles to position `targetIndex` (sheetCount() appends). An empty
    // name gives "name (2)" and so on; a name Excel refuses throws Error.
    // Returns the copy's index; the selected sheet stays selected.
    int copySheet(int source, int targetIndex, const QString& name = QString());
    void deleteSheet(int index);

    // The target row becomes a copy of the source row: height, formats,
    // contents and merged cells.
    void copyRow(int sourceRow, int targetRow);
    // Deletes rows; everything below moves up, and every reference to it
    // (formulas on all sheets, names, print areas, merged cells, pictures) follows.
    void deleteRow(int row, int count = 1);

    // The first cell (row by row) whose text is exactly `marker`, such as "**KOJI".
    CellPosition findMarker(const QString& marker) const;
    // The same, but a missing marker throws Error.
    CellPosition markerCell(const QString& marker) const;
    // Empties every cell of the selected sheet whose whole text is a marker
    // ("**" and a name of capitals, digits and underscores), so that markers
    // nothing filled never reach a printout.
    void clearMarkers();

    void writeNumber(int row, int column, double value);
    // Text as a string cell, never read as a number; empty text clears the value.
    void writeText(int row, int column, const QString& text);
    // A string kept exactly as given (an estimate number keeps its leading
    // zeros); empty text clears the value. The same as writeText here, which
    // never converts either.
    void writeLiteral(int row, int column, const QString& text) { writeText(row, column, text); }
    // Formula text in Excel's syntax without "=" (a leading "=" is dropped),
    // stored as given, with the value it yields so that readers that do not
    // recalculate show it. The workbook recalculates when opened.
    void writeFormula(int row, int column, const QString& formula, double cachedValue);
    void writeFormula(int row, int column, const QString& formula, const QString& cachedText);
    // The number in the cell (a formula's cached value); 0 for text or nothing.
    double readNumber(int row, int column) const;
    // The cell's text; numbers as plain digits; a formula's cached value.
    QString readText(int row, int column) const;
    // The formula without "=", empty when the cell has none.
    QString formula(int row, int column) const;
    // Removes value and formula; the format stays.
    void clear(int row, int column);
    // Every formula of the selected sheet becomes its cached value.
    void replaceFormulasByValues();

    // Formats change this one cell only. Number format codes name their
    // colours in Japanese ("[赤]") here and in Excel's invariant form
    // ("[Red]") in the file.
    QString numberFormat(int row, int column) const;
    void setNumberFormat(int row, int column, const QString& code);
    void setFontColor(int row, int column, int paletteIndex);
    void setFontName(int row, int column, const QString& name);
    void setFontStyle(int row, int column, int style);  // FontBold | FontItalic, or FontRegular
    void setUnderline(int row, int column, bool underline);
    void setHorizontalAlignment(int row, int column, HorizontalAlignment alignment);
    void setBottomBorder(int row, int firstColumn, int lastColumn, BorderLine line);
    CellStyle cellStyle(int row, int column) const;

    // "A1" names for formulas: cellName(0, 0) is "A1".
    static QString columnName(int column);
    static QString cellName(int row, int column);

private:
    xlsx::Book& book() const;
    void checkCell(int row, int column) const;

    std::unique_ptr<xlsx::Book> book_;
    std::unique_ptr<XlsConverter> converter_;
    QString outputPath_;
    int selected_ = 0;
};

}  // namespace molvik
