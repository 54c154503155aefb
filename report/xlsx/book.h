#pragma once

#include "report/xlsx/package.h"
#include "report/xlsx/shared_strings.h"
#include "report/xlsx/styles.h"
#include "report/xlsx/worksheet.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <string>
#include <vector>

// A whole .xlsx workbook in memory: the workbook part with its sheet list and
// defined names, the sheets, shared strings and styles, and every other part
// of the package as it was read.
namespace molvik::xlsx {

class Book {
public:
    explicit Book(Package package);

    // The saved package as zip bytes: no calculation chain, full calculation
    // when opened, unused parts and strings left out.
    QByteArray save();

    int sheetCount() const { return static_cast<int>(sheets_.size()); }
    QString sheetName(int index) const;
    int sheetIndex(const QString& name) const;  // -1 when there is none
    Worksheet& sheet(int index) { return *sheets_[static_cast<size_t>(index)].sheet; }
    const Worksheet& sheet(int index) const { return *sheets_[static_cast<size_t>(index)].sheet; }
    SharedStrings& strings() { return strings_; }
    const SharedStrings& strings() const { return strings_; }
    // The parts as read, the workbook part's XML and a sheet's part name,
    // for readers of pictures, defined names and page settings.
    const Package& package() const { return package_; }
    pugi::xml_node workbookRoot() const { return workbook_.document_element(); }
    const std::string& sheetPart(int index) const { return sheets_[static_cast<size_t>(index)].part; }
    Styles& styles() { return *styles_; }
    const Styles& styles() const { return *styles_; }

    // Copies a sheet with its drawings, printer settings and sheet-level
    // names (print area, print titles) to position `target`; an empty name
    // gives Excel's default name for a copy.
    void copySheet(int source, int target, const QString& name);
    // Removes a sheet; formulas and names that pointed at it become #REF!.
    void deleteSheet(int index);
    // The document properties: title, creation and change time (W3CDTF text,
    // "2026-12-15T08:00:00Z") and the application that wrote the file; parts
    // that are missing are made.
    void setDocumentProperties(const std::string& title, const std::string& created, const std::string& application);
    // Removes rows of a sheet and moves every reference to the rows below:
    // formulas on all sheets, defined names, merges, drawings.
    void deleteRows(int sheet, int first, int count);

private:
    struct SheetEntry {
        std::string name;
        std::string part;
        pugi::xml_node node;  // <sheet> in the workbook part
        std::unique_ptr<Worksheet> sheet;
    };

    bool nameTaken(const QString& name) const;
    std::string copyPartTree(const std::string& part, std::map<std::string, std::string>& copies);
    void copyRelationships(const std::string& from, const std::string& to, std::map<std::string, std::string>& copies);
    void rewriteDefinedNames(const ReferenceEdit& edit);
    void shiftDrawingAnchors(const std::string& sheetPart, int first, int count);
    void renumberLocalNames(int from, int delta);
    void writeSharedStrings();
    pugi::xml_node workbookView() const;
    void adjustViews(int index, int delta);
    void forgetSheetTitles();

    Package package_;
    std::string workbookPart_;
    pugi::xml_document workbook_;
    Relationships relationships_;
    std::string relationshipAttribute_;  // "r:id", with the prefix the file uses
    std::vector<SheetEntry> sheets_;
    SharedStrings strings_;
    std::unique_ptr<Styles> styles_;
    std::string stringsPart_;
    std::string stylesPart_;
    bool sheetsChanged_ = false;
};

}  // namespace molvik::xlsx
