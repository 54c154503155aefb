#pragma once

#include <pugixml.hpp>

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

// The cell formats of styles.xml. A change to one cell's format never edits
// a shared record: the record is copied with the change, and an identical
// existing record is used instead when there is one, so files do not grow
// with every write.
namespace molvik::xlsx {

// What a cell format says, read back for callers and tests.
struct CellFormatInfo {
    std::string numberFormat;
    std::string fontName;
    int fontColor = -1;  // palette index; -1 when automatic or not a palette colour
    bool bold = false;
    bool italic = false;
    bool underline = false;
    std::string horizontal;    // empty for general
    std::string bottomBorder;  // line style name, empty for none
};

class Styles {
public:
    // A minimal style sheet, for a workbook that has none.
    Styles();
    Styles(const std::string& xml, const std::string& partName);

    std::string serialize() const;

    int formatCount() const { return static_cast<int>(xfs_.nodes.size()); }
    CellFormatInfo describe(int xf) const;
    // The style sheet's XML, for readers that need more than describe().
    pugi::xml_node root() const { return document_.document_element(); }

    // Each returns the index of a format equal to `xf` with the change made.
    int withNumberFormat(int xf, const std::string& code);
    int withFontColor(int xf, int paletteIndex);
    int withFontName(int xf, const std::string& name);
    int withFontStyle(int xf, bool bold, bool italic);
    int withUnderline(int xf, bool underline);
    int withHorizontalAlignment(int xf, const char* horizontal);  // nullptr: general
    int withBottomBorder(int xf, const char* lineStyle);           // nullptr: none

private:
    using Edit = std::function<void(pugi::xml_node)>;

    struct RecordList {
        pugi::xml_node parent;
        std::vector<pugi::xml_node> nodes;
        std::unordered_map<std::string, int> index;  // raw XML -> first record with it
    };

    void index();
    static void indexList(RecordList& list, pugi::xml_node parent, const char* childName);
    // The record `number` of `list` with `edit` applied: an existing equal one or a new one.
    int edited(RecordList& list, int number, const Edit& edit);
    int withFont(int xf, const Edit& edit);
    int withXf(int xf, const Edit& edit) { return edited(xfs_, xf, edit); }
    pugi::xml_node xfNode(int xf) const;
    std::string numberFormatCode(int id) const;

    pugi::xml_document document_;
    pugi::xml_document scratch_;
    RecordList fonts_;
    RecordList borders_;
    RecordList xfs_;
    pugi::xml_node numberFormats_;
};

}  // namespace molvik::xlsx
