/*
 * Reads and edits the cell formats of a style sheet held as a pugixml document. Fonts, borders and
 * cellXfs each get a RecordList that maps every record's serialized XML to its first position.
 * edited() copies a record into a scratch document, applies a change, and returns an existing
 * identical record instead of appending a duplicate. The public with… methods chain this: a font
 * or border change yields a font or border index, which is then written into a copy of the cell
 * format, itself looked up the same way. serialize refreshes the count attributes before writing.
 */
#include "report/xlsx/styles.h"

#include "report/xlsx/xml.h"

#include <algorithm>

namespace molvik::xlsx {

namespace {

// These are the sibling orders handed to childInOrder for the style sheet, a font, a border and an
// xf.
const std::initializer_list<const char*> styleSheetOrder = {
    "numFmts", "fonts", "fills", "borders", "cellStyleXfs", "cellXfs", "cellStyles", "dxfs", "tableStyles", "colors", "extLst"};
const std::initializer_list<const char*> fontOrder = {
    "b", "i", "strike", "condense", "extend", "outline", "shadow", "u", "vertAlign", "sz", "color", "name", "family", "charset", "scheme"};
const std::initializer_list<const char*> borderOrder = {
    "start", "left", "end", "right", "top", "bottom", "diagonal", "vertical", "horizontal"};
const std::initializer_list<const char*> xfOrder = {"alignment", "protection", "extLst"};

// The default constructor uses this. It has one font, border and cell format at index 0, so an id
// of 0 always resolves.
constexpr const char* minimalStyleSheet =
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"ＭＳ Ｐゴシック\"/><family val=\"3\"/><charset val=\"128\"/></font></fonts>"
    "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill></fills>"
    "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
    "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
    "<cellStyles count=\"1\"><cellStyle name=\"標準\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
    "</styleSheet>";

// Number formats every spreadsheet program knows by id without a record.
struct BuiltinFormat {
    int id;
    const char* code;
};
// Only ids listed here are treated as built in. withNumberFormat matches codes by exact string, so
// "0.00" maps to id 2, while "0.0" becomes a custom format.
constexpr BuiltinFormat builtinFormats[] = {
    {0, "General"}, {1, "0"}, {2, "0.00"}, {3, "#,##0"}, {4, "#,##0.00"}, {9, "0%"}, {10, "0.00%"},
    {11, "0.00E+00"}, {12, "# ?/?"}, {13, "# ?\?/??"}, {14, "mm-dd-yy"}, {15, "d-mmm-yy"}, {16, "d-mmm"},
    {17, "mmm-yy"}, {18, "h:mm AM/PM"}, {19, "h:mm:ss AM/PM"}, {20, "h:mm"}, {21, "h:mm:ss"},
    {22, "m/d/yy h:mm"}, {37, "#,##0 ;(#,##0)"}, {38, "#,##0 ;[Red](#,##0)"}, {39, "#,##0.00;(#,##0.00)"},
    {40, "#,##0.00;[Red](#,##0.00)"}, {45, "mm:ss"}, {46, "[h]:mm:ss"}, {47, "mmss.0"}, {48, "##0.0E+0"}, {49, "@"},
};

// Sets an on/off font element such as <b/>.
void setFlag(pugi::xml_node font, const char* name, bool on)
{
    // The first existing element of that name is dropped, so an explicit <b val="0"/> cannot stay
    // beside the new bare <b/>. Turning a flag off leaves the element out.
    font.remove_child(name);
    if (on)
        childInOrder(font, name, fontOrder);
}

}  // namespace

Styles::Styles()
{
    parsePart(document_, minimalStyleSheet, "xl/styles.xml");
    index();
}

Styles::Styles(const std::string& xml, const std::string& partName)
{
    parsePart(document_, xml, partName);
    index();
}

void Styles::index()
{
    pugi::xml_node sheet = document_.document_element();
    // At least one font, border and xf is guaranteed before indexing, because every lookup clamps
    // its index into these lists and would otherwise read from an empty vector.
    pugi::xml_node fonts = childInOrder(sheet, "fonts", styleSheetOrder);
    if (!fonts.child("font"))
        fonts.append_child("font").append_child("sz").append_attribute("val") = "11";
    pugi::xml_node borders = childInOrder(sheet, "borders", styleSheetOrder);
    if (!borders.child("border"))
        borders.append_child("border");
    pugi::xml_node xfs = childInOrder(sheet, "cellXfs", styleSheetOrder);
    if (!xfs.child("xf"))
        xfs.append_child("xf").append_attribute("numFmtId") = "0";
    indexList(fonts_, fonts, "font");
    indexList(borders_, borders, "border");
    indexList(xfs_, xfs, "xf");
    // This may stay a null node; withNumberFormat creates numFmts only when a custom format is
    // first needed.
    numberFormats_ = sheet.child("numFmts");
}

void Styles::indexList(RecordList& list, pugi::xml_node parent, const char* childName)
{
    list.parent = parent;
    for (const pugi::xml_node node : parent.children(childName)) {
        // When identical records already repeat in the file, emplace keeps the first index.
        list.index.emplace(serializeNode(node), static_cast<int>(list.nodes.size()));
        // nodes follows the file's order, which is what fontId, borderId and xf indices refer to.
        list.nodes.push_back(node);
    }
}

std::string Styles::serialize() const
{
    // Counts are recomputed from the node lists, because edited() appends records without touching
    // the count attributes.
    for (const RecordList* list : {&fonts_, &borders_, &xfs_}) {
        pugi::xml_node parent = list->parent;
        if (!parent.attribute("count"))
            parent.append_attribute("count");
        parent.attribute("count") = static_cast<unsigned>(list->nodes.size());
    }
    if (numberFormats_) {
        pugi::xml_node formats = numberFormats_;
        if (!formats.attribute("count"))
            formats.append_attribute("count");
        // numFmts has no RecordList, so its count comes from counting numFmt children directly.
        formats.attribute("count") = static_cast<unsigned>(std::distance(formats.children("numFmt").begin(), formats.children("numFmt").end()));
    }
    return serializeDocument(document_);
}

pugi::xml_node Styles::xfNode(int xf) const
{
    // An out-of-range xf is clamped: -1 reads record 0, and a too-large index reads the last
    // record.
    return xfs_.nodes[static_cast<size_t>(std::clamp(xf, 0, formatCount() - 1))];
}

int Styles::edited(RecordList& list, int number, const Edit& edit)
{
    number = std::clamp(number, 0, static_cast<int>(list.nodes.size()) - 1);
    // The copy lives in a separate scratch document, so edit can change it without touching the
    // real one. Only an unmatched result is copied in. Resetting the scratch on each call means
    // the returned index never depends on the scratch node.
    scratch_.reset();
    pugi::xml_node copy = scratch_.append_copy(list.nodes[static_cast<size_t>(number)]);
    edit(copy);
    std::string key = serializeNode(copy);
    // The edited copy's serialization is the lookup key. If setting bold on font 0 gives XML
    // already held by font 3, the call returns 3 and the document is unchanged.
    const auto found = list.index.find(key);
    if (found != list.index.end())
        return found->second;
    const int added = static_cast<int>(list.nodes.size());
    // New records go at the end, so the new index equals the old list size and existing indices
    // never shift.
    list.nodes.push_back(list.parent.append_copy(copy));
    list.index.emplace(std::move(key), added);
    return added;
}

int Styles::withFont(int xf, const Edit& edit)
{
    // The font is resolved first. The xf copy then points at it and gets applyFont="1", adding
    // either attribute only when it is missing.
    const int font = edited(fonts_, intAttribute(xfNode(xf), "fontId", 0), edit);
    return withXf(xf, [font](pugi::xml_node node) {
        (node.attribute("fontId") ? node.attribute("fontId") : node.append_attribute("fontId")) = font;
        (node.attribute("applyFont") ? node.attribute("applyFont") : node.append_attribute("applyFont")) = "1";
    });
}

int Styles::withNumberFormat(int xf, const std::string& code)
{
    int id = -1;
    // The search order is built-in codes, then existing numFmt records, then a new record. Because
    // the loops do not stop at a match, the last matching numFmt wins when codes repeat.
    for (const BuiltinFormat& builtin : builtinFormats)
        if (code == builtin.code)
            id = builtin.id;
    if (id < 0 && numberFormats_) {
        for (const pugi::xml_node format : numberFormats_.children("numFmt"))
            if (code == format.attribute("formatCode").value())
                id = intAttribute(format, "numFmtId", -1);
    }
    if (id < 0) {
        // Custom formats take ids from 164 up.
        id = 164;
        // The new id is one above the largest existing numFmtId, but never below 164. Existing ids
        // 164 and 170 give 171; ids all below 164 give 164.
        if (numberFormats_)
            for (const pugi::xml_node format : numberFormats_.children("numFmt"))
                id = std::max(id, intAttribute(format, "numFmtId", 0) + 1);
        else
            numberFormats_ = childInOrder(document_.document_element(), "numFmts", styleSheetOrder);
        pugi::xml_node format = numberFormats_.append_child("numFmt");
        format.append_attribute("numFmtId") = id;
        format.append_attribute("formatCode") = code.c_str();
    }
    return withXf(xf, [id](pugi::xml_node node) {
        (node.attribute("numFmtId") ? node.attribute("numFmtId") : node.append_attribute("numFmtId")) = id;
        (node.attribute("applyNumberFormat") ? node.attribute("applyNumberFormat") : node.append_attribute("applyNumberFormat")) = "1";
    });
}

int Styles::withFontColor(int xf, int paletteIndex)
{
    // Palette entries 0-7 repeat 8-15; files use the upper ones.
    const int index = paletteIndex >= 0 && paletteIndex < 8 ? paletteIndex + 8 : paletteIndex;
    return withFont(xf, [index](pugi::xml_node font) {
        pugi::xml_node color = childInOrder(font, "color", fontOrder);
        // All colour attributes are cleared first, so a theme or rgb value from the old font does
        // not stay beside indexed.
        color.remove_attributes();
        color.append_attribute("indexed") = index;
    });
}

int Styles::withFontName(int xf, const std::string& name)
{
    return withFont(xf, [&name](pugi::xml_node font) {
        pugi::xml_node node = childInOrder(font, "name", fontOrder);
        // Any other attribute on <name> is removed before val is set.
        node.remove_attributes();
        node.append_attribute("val") = name.c_str();
        // A theme font scheme would override the name.
        font.remove_child("scheme");
    });
}

int Styles::withFontStyle(int xf, bool bold, bool italic)
{
    return withFont(xf, [bold, italic](pugi::xml_node font) {
        setFlag(font, "b", bold);
        setFlag(font, "i", italic);
    });
}

int Styles::withUnderline(int xf, bool underline)
{
    return withFont(xf, [underline](pugi::xml_node font) { setFlag(font, "u", underline); });
}

int Styles::withHorizontalAlignment(int xf, const char* horizontal)
{
    return withXf(xf, [horizontal](pugi::xml_node node) {
        pugi::xml_node alignment = childInOrder(node, "alignment", xfOrder);
        // horizontal is removed and then prepended, so it is always the first attribute of
        // <alignment>. nullptr leaves it out, which reads as general.
        alignment.remove_attribute("horizontal");
        if (horizontal)
            alignment.prepend_attribute("horizontal") = horizontal;
        // An <alignment> left without attributes is removed rather than written empty.
        // applyAlignment is still set.
        if (!alignment.first_attribute())
            node.remove_child(alignment);
        (node.attribute("applyAlignment") ? node.attribute("applyAlignment") : node.append_attribute("applyAlignment")) = "1";
    });
}

int Styles::withBottomBorder(int xf, const char* lineStyle)
{
    const int border = edited(borders_, intAttribute(xfNode(xf), "borderId", 0), [lineStyle](pugi::xml_node node) {
        pugi::xml_node bottom = childInOrder(node, "bottom", borderOrder);
        bottom.remove_attributes();
        // With nullptr the bottom edge loses its style and children, leaving a bare <bottom/>.
        // Otherwise the style is set, and colour index 64 is added only when no colour child
        // exists, so an existing colour is kept.
        if (!lineStyle) {
            bottom.remove_children();
            return;
        }
        bottom.append_attribute("style") = lineStyle;
        if (!bottom.child("color"))
            bottom.append_child("color").append_attribute("indexed") = 64;
    });
    return withXf(xf, [border](pugi::xml_node node) {
        (node.attribute("borderId") ? node.attribute("borderId") : node.append_attribute("borderId")) = border;
        (node.attribute("applyBorder") ? node.attribute("applyBorder") : node.append_attribute("applyBorder")) = "1";
    });
}

std::string Styles::numberFormatCode(int id) const
{
    // A built-in id wins over a numFmt record with the same id.
    for (const BuiltinFormat& builtin : builtinFormats)
        if (builtin.id == id)
            return builtin.code;
    if (numberFormats_)
        for (const pugi::xml_node format : numberFormats_.children("numFmt"))
            if (intAttribute(format, "numFmtId", -1) == id)
                return format.attribute("formatCode").value();
    // An unknown id gives an empty code.
    return {};
}

CellFormatInfo Styles::describe(int xf) const
{
    CellFormatInfo info;
    const pugi::xml_node node = xfNode(xf);
    info.numberFormat = numberFormatCode(intAttribute(node, "numFmtId", 0));
    info.horizontal = node.child("alignment").attribute("horizontal").value();
    // "general" is reported as empty, matching nullptr in withHorizontalAlignment.
    if (info.horizontal == "general")
        info.horizontal.clear();

    // fontId and borderId are clamped like xf, so a bad id reads the nearest record instead of
    // failing.
    const int fontId = std::clamp(intAttribute(node, "fontId", 0), 0, static_cast<int>(fonts_.nodes.size()) - 1);
    const pugi::xml_node font = fonts_.nodes[static_cast<size_t>(fontId)];
    const auto flag = [&font](const char* name) {
        const pugi::xml_node element = font.child(name);
        if (!element)
            return false;
        const std::string_view value = element.attribute("val").value();
        // A flag element counts as on unless its val is 0, false or none. A bare <b/> has an empty
        // val and counts as on, and so does <u val="double"/>.
        return value != "0" && value != "false" && value != "none";
    };
    info.fontName = font.child("name").attribute("val").value();
    // A colour not given as indexed, such as theme or rgb, reads as -1.
    info.fontColor = intAttribute(font.child("color"), "indexed", -1);
    info.bold = flag("b");
    info.italic = flag("i");
    info.underline = flag("u");

    const int borderId = std::clamp(intAttribute(node, "borderId", 0), 0, static_cast<int>(borders_.nodes.size()) - 1);
    info.bottomBorder = borders_.nodes[static_cast<size_t>(borderId)].child("bottom").attribute("style").value();
    if (info.bottomBorder == "none")
        info.bottomBorder.clear();
    return info;
}

}  // namespace molvik::xlsx
