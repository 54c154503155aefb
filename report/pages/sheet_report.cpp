/*
 * Turns the sheets of a spreadsheet template into laid-out Page objects that the renderer draws.
 * The constructor loads the workbook, converting a legacy file first when XlsConverter says it is
 * one. Impl::sheet parses each worksheet once into a cached SheetTemplate: cell values, styles
 * resolved into shared Look entries, row heights, merges, print setup and pictures. beginPage
 * copies a template's cells, merges and last row into a new PageData, and every later write,
 * format or repeat call edits only that newest page, which must be open. pages() then lays out
 * each page in points and emits its fills, border lines, text boxes, images and header/footer
 * text.
 */
#include "report/pages/sheet_report.h"

#include "common/error.h"
#include "report/pages/font_map.h"
#include "report/pages/number_format.h"
#include "report/pages/renderer.h"
#include "report/xlsx/book.h"
#include "report/xlsx/cell_address.h"
#include "report/xlsx/xls_converter.h"
#include "report/xlsx/xml.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <unordered_map>

namespace molvik::pages {
namespace {

// Drawing offsets and extents are stored in EMUs, and dividing by this gives points. For example,
// 914400 EMU becomes 72 pt.
constexpr double kEmuPerPoint = 12700;
// Row height in points used when sheetFormatPr has no defaultRowHeight and a row has no height of
// its own.
constexpr double kDefaultRowHeight = 15;

// One side of a cell border. When present is false nothing is drawn, whatever the other fields
// hold. A style name that edgeOf does not match, such as "thin", keeps these 0.5 pt solid black
// defaults.
struct Edge {
    bool present = false;
    LineStyle style = LineStyle::Solid;
    double width = 0.5;
    Rgb color = kBlack;
};

// General is resolved only at layout time: numbers go right and text goes left.
enum class Horizontal { General, Left, Center, Right, Distributed };

// A cell's full appearance. Looks live once in Impl::looks and cells refer to them by index, so
// every cell parsed from the same style record shares one entry.
struct Look {
    Font font;
    QString numberFormat;
    Horizontal horizontal = Horizontal::General;
    VAlign vertical = VAlign::Bottom;
    bool wrap = false;
    bool shrink = false;
    int indent = 0;
    std::optional<Rgb> fill;
    Edge left, right, top, bottom;
};

// A cell of a page or template. A None cell still draws its look's fill and borders but no text.
// number is meaningful only for Number and text only for Text.
struct Value {
    enum class Kind : unsigned char { None, Number, Text } kind = Kind::None;
    double number = 0;
    QString text;
    int look = 0;
};

// Packs the row above 20 bits of column. For example, row 3, column 5 gives 3·1048576+5 = 3145733.
// Because the row is in the high bits, std::map keeps cells in row-major order, which repeatRow's
// row scan and findMarker's first match depend on. A column of 1<<20 or more would spill into the
// row bits, which is why cell() rejects such columns.
qint64 key(int row, int column)
{
    return (qint64(row) << 20) | column;
}
// Inverses of key(): the high bits give the row and the low 20 bits give the column.
int rowOf(qint64 k) { return int(k >> 20); }
int columnOf(qint64 k) { return int(k & 0xFFFFF); }

// Maps a legacy indexed colour number to RGB through a fixed table. Index 65 gives white, and any
// other index outside the table gives black.
Rgb indexedColor(int index)
{
    static const Rgb palette[] = {
        0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x000000, 0xFFFFFF, 0xFF0000,
        0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080,
        0xC0C0C0, 0x808080, 0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF, 0x000080,
        0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF, 0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99,
        0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99, 0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699,
        0x969696, 0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,
    };
    if (index >= 0 && index < int(std::size(palette)))
        return palette[index];
    return index == 65 ? 0xFFFFFF : kBlack;
}

// Reads a colour element in priority order: rgb, then indexed, then theme. A null node, a theme
// index outside the ten-entry table, or none of these attributes gives nullopt, so each caller
// picks its own default.
std::optional<Rgb> colorOf(const pugi::xml_node& node)
{
    if (!node)
        return std::nullopt;
    // Only the last six hex digits are read, so a leading alpha pair is dropped: "FF4472C4"
    // becomes 0x4472C4. A value std::stoul cannot parse throws std::invalid_argument.
    if (const pugi::xml_attribute rgb = node.attribute("rgb")) {
        const std::string text = rgb.value();
        return Rgb(std::stoul(text.size() > 6 ? text.substr(text.size() - 6) : text, nullptr, 16));
    }
    if (node.attribute("indexed"))
        return indexedColor(node.attribute("indexed").as_int());
    if (node.attribute("theme")) {
        static const Rgb theme[] = {0xFFFFFF, 0x000000, 0xE7E6E6, 0x44546A, 0x4472C4,
                                    0xED7D31, 0xA5A5A5, 0xFFC000, 0x5B9BD5, 0x70AD47};
        const int index = node.attribute("theme").as_int();
        if (index >= 0 && index < int(std::size(theme)))
            return theme[index];
    }
    return std::nullopt;
}

// Turns a border side element into an Edge. The width comes from the style family first, and the
// dash pattern then comes from the name. For example, "mediumDashed" gets 1.0 from the first chain
// and Dashed from the substring test. "dashDot" matches "ashDot" and becomes Dashed at the default
// 0.5.
Edge edgeOf(const pugi::xml_node& node)
{
    Edge edge;
    const std::string style = node.attribute("style").value();
    // An absent or "none" style leaves present false, so no line is drawn for that side.
    if (style.empty() || style == "none")
        return edge;
    edge.present = true;
    edge.color = colorOf(node.child("color")).value_or(kBlack);
    if (style == "hair") {
        edge.width = 0.25;
    } else if (style == "medium" || style == "mediumDashed" || style == "mediumDashDot" || style == "mediumDashDotDot"
               || style == "slantDashDot") {
        edge.width = 1.0;
    } else if (style == "thick") {
        edge.width = 1.5;
    } else if (style == "double") {
        edge.width = 1.0;
        edge.style = LineStyle::Double;
    }
    // "double" contains neither substring, so it keeps the Double style set above.
    if (style.find("ashed") != std::string::npos || style.find("ashDot") != std::string::npos)
        edge.style = LineStyle::Dashed;
    else if (style == "dotted")
        edge.style = LineStyle::Dotted;
    return edge;
}

// A column width as stored counts the widest digit of the workbook's
// standard font; LibreOffice prints that many digit widths, as we do.
double columnWidth(double stored, double digit)
{
    // For example, a stored width of 10 with a 6 pt digit gives 60 pt.
    return stored * digit;
}

// The print settings of a sheet.
struct PageSetup {
    // All lengths are in points: readSetup converts inch margins by ×72, so the 0.7 inch default
    // is 50.4 pt. scale is a percentage; fit replaces it at layout time. header_ and footer_ keep
    // the raw section codes, which are expanded per page.
    QSizeF paper{kA4Width, kA4Height};
    int scale = 100;
    bool fit = false;
    int fitWidth = 1, fitHeight = 1;
    double left = 0.7 * 72, right = 0.7 * 72, top = 0.75 * 72, bottom = 0.75 * 72, header = 0.3 * 72,
           footer = 0.3 * 72;
    bool centerHorizontally = false, centerVertically = false;
    QString header_, footer_;
};

// Maps a pageSetup paperSize code to a size in points. Any unlisted code falls to the default,
// including the 9 that readSetup passes when the attribute is absent.
QSizeF paperSize(int code)
{
    switch (code) {
    case 1: return {612, 792};
    case 5: return {612, 1008};
    case 8: return {841.89, 1190.55};
    case 11: return {419.53, 595.276};
    case 12: return {728.5, 1031.8};
    case 13: return {515.9, 728.5};
    default: return {kA4Width, kA4Height};
    }
}

// An image anchored to the sheet grid. Positions are cell indexes plus point offsets, and png
// holds the media part's bytes as stored.
struct Picture {
    int row = 0, column = 0;
    double rowOffset = 0, columnOffset = 0;   // points
    // Set only when the anchor has a "to" marker. The picture then spans from the "from" point to
    // this point, and size is not used.
    std::optional<std::pair<int, int>> toCell;  // row, column of a two-cell anchor
    double toRowOffset = 0, toColumnOffset = 0;
    QSizeF size;
    QByteArray png;
};

// One sheet of the template as a page starts from it.
struct SheetTemplate {
    // Built once per sheet name and cached in Impl::sheets. Pages point at it, and the unique_ptr
    // held in the map keeps its address fixed while more sheets are added.
    QString name;
    // -1 marks a column with no width of its own, which layout replaces with defaultWidth. Hidden
    // columns store 0.
    std::vector<double> widths;    // points, per column up to lastColumn
    // Hidden rows are stored with height 0, so they take no space in the layout.
    std::map<int, double> heights; // points, rows of their own height
    double defaultHeight = kDefaultRowHeight;
    double defaultWidth = 0;
    std::vector<bool> hiddenRows;
    // lastRow of -1 means nothing was found to print, and layout then returns a page with only its
    // size. The first row and column stay 0 unless a print area sets them.
    int lastRow = -1, lastColumn = -1;
    int firstRow = 0, firstColumn = 0;
    std::map<qint64, Value> cells;
    std::vector<xlsx::Range> merges;
    std::vector<Picture> pictures;
    PageSetup setup;
};

}  // namespace

// Holds the workbook and every page built from it. converter stays alive for as long as the report
// does.
struct SheetReport::Impl {
    std::unique_ptr<XlsConverter> converter;
    std::unique_ptr<xlsx::Book> book;
    std::vector<Look> looks;
    // Maps a cellXfs index to its entry in looks, so each style record is resolved once. Looks
    // appended by editLook never enter this map.
    std::unordered_map<int, int> lookOfXf;
    std::map<QString, std::unique_ptr<SheetTemplate>> sheets;

    // One output page: its own copy of the template's cells and merges, which edits change.
    // heights holds only rows added by repeatRow and overrides the template's heights. lastRow can
    // grow or shrink.
    struct PageData {
        const SheetTemplate* sheet = nullptr;
        std::map<qint64, Value> cells;
        std::map<int, double> heights;
        std::vector<xlsx::Range> merges;
        int lastRow = -1;
    };
    std::vector<PageData> pages;
    // Set by beginPage and cleared by endPage. Closed pages stay in pages, but any edit while
    // closed throws.
    bool open = false;

    // The open page is always the last one pushed. Every edit and findMarker goes through here, so
    // they all throw when no page is open.
    PageData& current()
    {
        if (!open)
            throw Error(QStringLiteral("ページが開始されていません。"));
        return pages.back();
    }
    // Casts away const only to reuse the same open-page check.
    const PageData& current() const { return const_cast<Impl*>(this)->current(); }

    int lookOf(int xf);
    double standardDigitWidth() const;
    const SheetTemplate& sheet(const QString& name);
    void readSetup(const xlsx::Worksheet& ws, int index, SheetTemplate& t) const;
    void readPictures(int index, SheetTemplate& t) const;
    Value& cell(int row, int column);
    void editLook(int row, int column, const std::function<void(Look&)>& edit);
    Page layout(const PageData& page, int number, int count, const QString& title) const;
};

// Resolves a cellXfs record into a Look and caches its index. pugixml returns empty nodes and
// attributes for anything missing, so a missing font, fill, border or alignment falls to the
// defaults given here: size 11, black, no fill, General and bottom alignment.
int SheetReport::Impl::lookOf(int xf)
{
    const auto found = lookOfXf.find(xf);
    if (found != lookOfXf.end())
        return found->second;
    const pugi::xml_node root = book->styles().root();
    // Returns the n-th child with that name, or an empty node when there are fewer. It is a linear
    // scan.
    const auto nth = [](pugi::xml_node parent, const char* name, int n) {
        int i = 0;
        for (pugi::xml_node child : parent.children(name))
            if (i++ == n)
                return child;
        return pugi::xml_node();
    };
    const pugi::xml_node node = nth(root.child("cellXfs"), "xf", xf);
    Look look;
    look.numberFormat = QString::fromStdString(book->styles().describe(xf).numberFormat);
    const pugi::xml_node font = nth(root.child("fonts"), "font", xlsx::intAttribute(node, "fontId", 0));
    // An element present without a val counts as on, because the empty value is none of the three
    // off words. So <b/> is bold, while <u val="none"/> is not underlined.
    const auto flag = [&font](const char* name) {
        const pugi::xml_node element = font.child(name);
        const std::string_view value = element.attribute("val").value();
        return element && value != "0" && value != "false" && value != "none";
    };
    look.font.family = fontFamily(QString::fromUtf8(font.child("name").attribute("val").value()));
    look.font.size = font.child("sz").attribute("val").as_double(11);
    look.font.bold = flag("b");
    look.font.italic = flag("i");
    look.font.underline = flag("u");
    look.font.color = colorOf(font.child("color")).value_or(kBlack);
    const pugi::xml_node fill = nth(root.child("fills"), "fill", xlsx::intAttribute(node, "fillId", 0));
    // Only a solid pattern gives a fill, coloured by fgColor. If colorOf finds no colour, fill
    // stays empty.
    if (std::string_view(fill.child("patternFill").attribute("patternType").value()) == "solid")
        look.fill = colorOf(fill.child("patternFill").child("fgColor"));
    const pugi::xml_node border = nth(root.child("borders"), "border", xlsx::intAttribute(node, "borderId", 0));
    look.left = edgeOf(border.child("left"));
    look.right = edgeOf(border.child("right"));
    look.top = edgeOf(border.child("top"));
    look.bottom = edgeOf(border.child("bottom"));
    const pugi::xml_node alignment = node.child("alignment");
    const std::string h = alignment.attribute("horizontal").value();
    // "fill" and "justify" are drawn as left, and "centerContinuous" as centre. An absent or
    // unlisted value stays General.
    look.horizontal = h == "left" || h == "fill" || h == "justify" ? Horizontal::Left
        : h == "center" || h == "centerContinuous"                  ? Horizontal::Center
        : h == "right"                                               ? Horizontal::Right
        : h == "distributed"                                         ? Horizontal::Distributed
                                                                     : Horizontal::General;
    const std::string v = alignment.attribute("vertical").value();
    // "distributed" and "justify" are drawn centred. An absent or unlisted value is bottom.
    look.vertical = v == "top" ? VAlign::Top : v == "center" || v == "distributed" || v == "justify" ? VAlign::Center
                                                                                                     : VAlign::Bottom;
    look.wrap = alignment.attribute("wrapText").as_bool();
    look.shrink = alignment.attribute("shrinkToFit").as_bool();
    look.indent = alignment.attribute("indent").as_int();
    // Appends first and then caches the new index, so the index returned equals the one stored.
    looks.push_back(look);
    lookOfXf.emplace(xf, int(looks.size()) - 1);
    return int(looks.size()) - 1;
}

// The widest digit of the workbook's first font, the standard one.
double SheetReport::Impl::standardDigitWidth() const
{
    // The first font element is treated as the standard font. A missing size reads as 11 pt. The
    // width is measured again on each call, and readSetup calls this once per sheet.
    const pugi::xml_node font = book->styles().root().child("fonts").child("font");
    Font standard;
    standard.family = fontFamily(QString::fromUtf8(font.child("name").attribute("val").value()));
    standard.size = font.child("sz").attribute("val").as_double(11);
    return digitWidth(standard);
}

// Fills t.setup, the column widths and the printed range from the worksheet XML and the workbook's
// defined names. When pageMargins is absent, the PageSetup defaults stay in place.
void SheetReport::Impl::readSetup(const xlsx::Worksheet& ws, int index, SheetTemplate& t) const
{
    const pugi::xml_node root = ws.root();
    PageSetup& s = t.setup;
    const pugi::xml_node margins = root.child("pageMargins");
    if (margins) {
        s.left = margins.attribute("left").as_double(0.7) * 72;
        s.right = margins.attribute("right").as_double(0.7) * 72;
        s.top = margins.attribute("top").as_double(0.75) * 72;
        s.bottom = margins.attribute("bottom").as_double(0.75) * 72;
        s.header = margins.attribute("header").as_double(0.3) * 72;
        s.footer = margins.attribute("footer").as_double(0.3) * 72;
    }
    const pugi::xml_node setup = root.child("pageSetup");
    // Orientation is applied after the size lookup: landscape swaps width and height.
    s.paper = paperSize(setup.attribute("paperSize").as_int(9));
    if (std::string_view(setup.attribute("orientation").value()) == "landscape")
        s.paper.transpose();
    // Out-of-range percentages are pinned, so 5 becomes 10 and 1000 becomes 400.
    s.scale = std::clamp(setup.attribute("scale").as_int(100), 10, 400);
    s.fit = root.child("sheetPr").child("pageSetUpPr").attribute("fitToPage").as_bool();
    s.fitWidth = setup.attribute("fitToWidth").as_int(1);
    s.fitHeight = setup.attribute("fitToHeight").as_int(1);
    s.centerHorizontally = root.child("printOptions").attribute("horizontalCentered").as_bool();
    s.centerVertically = root.child("printOptions").attribute("verticalCentered").as_bool();
    // Only the odd-page header and footer are read. They stay as raw section codes until layout.
    s.header_ = QString::fromUtf8(root.child("headerFooter").child("oddHeader").text().get());
    s.footer_ = QString::fromUtf8(root.child("headerFooter").child("oddFooter").text().get());

    const double digit = standardDigitWidth();
    // With neither width attribute, the default is 8.43 + 5/7 ≈ 9.14 digit widths. With a 7 pt
    // digit that is about 64 pt.
    t.defaultWidth = columnWidth(8.43 + 5 / 7.0, digit);
    const pugi::xml_node format = root.child("sheetFormatPr");
    t.defaultHeight = format.attribute("defaultRowHeight").as_double(kDefaultRowHeight);
    if (format.attribute("defaultColWidth"))
        t.defaultWidth = columnWidth(format.attribute("defaultColWidth").as_double(), digit);
    else if (format.attribute("baseColWidth"))
        t.defaultWidth = columnWidth(format.attribute("baseColWidth").as_int() + 5 / 7.0, digit);
    // min and max are 1-based and inclusive, so they are shifted to 0-based. The vector never
    // grows past 1024 entries, and columns beyond that fall back to defaultWidth. Gaps created by
    // resize hold -1. A col with no width attribute reads as 0. For example, min=2 max=4 width=10
    // sets widths[1..3] to 10 digit widths.
    for (const pugi::xml_node col : root.child("cols").children("col")) {
        const int first = col.attribute("min").as_int(1) - 1, last = std::min(col.attribute("max").as_int(1) - 1, 16383);
        const double width = col.attribute("hidden").as_bool() ? 0 : columnWidth(col.attribute("width").as_double(), digit);
        if (last >= int(t.widths.size()))
            t.widths.resize(size_t(std::min(last + 1, 1024)), -1);
        for (int c = first; c <= last && c < int(t.widths.size()); ++c)
            t.widths[size_t(c)] = width;
    }
    // Print area from the workbook's names, else the used range.
    std::optional<xlsx::Range> area;
    // Only names scoped to this sheet's index count, and when several match, the last one wins.
    // The text is cut after its last '!', so a sheet prefix such as 'Sheet 1'! is dropped before
    // parsing.
    for (const pugi::xml_node name : book->workbookRoot().child("definedNames").children("definedName")) {
        if (std::string_view(name.attribute("name").value()) != "_xlnm.Print_Area"
            || name.attribute("localSheetId").as_int(-1) != index)
            continue;
        const std::string text = name.text().get();
        const size_t bang = text.rfind('!');
        area = xlsx::parseRange(bang == std::string::npos ? text : text.substr(bang + 1));
    }
    // A print area fixes all four bounds. Without one, the first row and column stay 0, and the
    // last ones come from the used cells and the merged ranges.
    if (area) {
        t.firstRow = area->firstRow;
        t.firstColumn = area->firstColumn;
        t.lastRow = area->lastRow;
        t.lastColumn = area->lastColumn;
    } else {
        for (const xlsx::Row& row : ws.rows())
            for (const xlsx::Cell& cell : row.cells) {
                t.lastRow = std::max(t.lastRow, row.index);
                t.lastColumn = std::max(t.lastColumn, cell.column);
            }
        for (const xlsx::Range& m : ws.mergedRanges()) {
            t.lastRow = std::max(t.lastRow, m.lastRow);
            t.lastColumn = std::max(t.lastColumn, m.lastColumn);
        }
    }
}

// Follows sheet → drawing → media relationships and stores each picture's bytes. Any missing link
// or part along the chain skips that sheet or that anchor without error. Anchors other than
// one-cell and two-cell anchors are ignored.
void SheetReport::Impl::readPictures(int index, SheetTemplate& t) const
{
    const xlsx::Package& package = book->package();
    const std::string& part = book->sheetPart(index);
    const pugi::xml_node drawingNode = book->sheet(index).root().child("drawing");
    if (!drawingNode)
        return;
    const xlsx::Relationships sheetLinks = package.relationships(part);
    const xlsx::Relationship* link = sheetLinks.find(drawingNode.attribute("r:id").value());
    if (!link)
        return;
    const std::string drawingPart = xlsx::resolveTarget(part, link->target);
    if (!package.contains(drawingPart))
        return;
    pugi::xml_document drawing;
    xlsx::parsePart(drawing, package.part(drawingPart), drawingPart);
    const xlsx::Relationships drawingLinks = package.relationships(drawingPart);
    for (pugi::xml_node anchor : drawing.document_element().children()) {
        const std::string_view kind = xlsx::localName(anchor);
        if (kind != "oneCellAnchor" && kind != "twoCellAnchor")
            continue;
        Picture picture;
        pugi::xml_node blip;
        std::string embed;
        for (pugi::xml_node n : anchor.children()) {
            const std::string_view local = xlsx::localName(n);
            // Marker children hold 0-based cell indexes and EMU offsets. Offsets are converted to
            // points, and cell indexes are truncated to int.
            const auto read = [&](pugi::xml_node marker, int& row, int& column, double& rowOffset, double& columnOffset) {
                for (pugi::xml_node m : marker.children()) {
                    const std::string_view l = xlsx::localName(m);
                    const double value = std::atof(m.text().get());
                    if (l == "col")
                        column = int(value);
                    else if (l == "row")
                        row = int(value);
                    else if (l == "colOff")
                        columnOffset = value / kEmuPerPoint;
                    else if (l == "rowOff")
                        rowOffset = value / kEmuPerPoint;
                }
            };
            if (local == "from") {
                read(n, picture.row, picture.column, picture.rowOffset, picture.columnOffset);
            } else if (local == "to") {
                std::pair<int, int> to{};
                read(n, to.first, to.second, picture.toRowOffset, picture.toColumnOffset);
                picture.toCell = to;
            } else if (local == "ext") {
                picture.size = QSizeF(n.attribute("cx").as_double() / kEmuPerPoint, n.attribute("cy").as_double() / kEmuPerPoint);
            } else if (local == "pic") {
                // The blip is matched by local name at any depth under pic, so its namespace
                // prefix does not matter for the search.
                const pugi::xpath_node found = n.select_node(".//*[local-name()='blip']");
                if (found)
                    embed = found.node().attribute("r:embed").value();
            }
        }
        // An anchor without a picture, or whose embed id has no matching relationship, is skipped.
        const xlsx::Relationship* media = drawingLinks.find(embed);
        if (!media)
            continue;
        const std::string mediaPart = xlsx::resolveTarget(drawingPart, media->target);
        if (!package.contains(mediaPart))
            continue;
        const std::string& bytes = package.part(mediaPart);
        picture.png = QByteArray(bytes.data(), qsizetype(bytes.size()));
        t.pictures.push_back(picture);
    }
}

// Returns the cached template, or parses the sheet on first use. An unknown sheet name throws
// before anything is cached.
const SheetTemplate& SheetReport::Impl::sheet(const QString& name)
{
    const auto found = sheets.find(name);
    if (found != sheets.end())
        return *found->second;
    const int index = book->sheetIndex(name);
    if (index < 0)
        throw Error(QStringLiteral("テンプレートに「%1」シートがありません。").arg(name));
    auto t = std::make_unique<SheetTemplate>();
    t->name = name;
    const xlsx::Worksheet& ws = book->sheet(index);
    readSetup(ws, index, *t);
    for (const xlsx::Row& row : ws.rows()) {
        // Both checks read the row's raw attribute text. For example, `ht="20.25"
        // customHeight="1"` stores 20.25, while rows with neither a hidden flag nor ht are left
        // out and use defaultHeight.
        if (row.attributes.find("hidden=\"1\"") != std::string::npos)
            t->heights[row.index] = 0;
        else {
            static const QRegularExpression height(QStringLiteral("\\bht=\"([0-9.]+)\""));
            const QRegularExpressionMatch m = height.match(QString::fromStdString(row.attributes));
            if (m.hasMatch())
                t->heights[row.index] = m.captured(1).toDouble();
        }
        for (const xlsx::Cell& cell : row.cells) {
            Value v;
            // Every cell gets its style's look, even an Empty one, so styled blank cells keep
            // their fill and borders.
            v.look = lookOf(cell.style);
            switch (cell.type) {
            case xlsx::Cell::Type::Number:
            case xlsx::Cell::Type::Date:
                // Dates stay as their serial number, and the look's number format decides how they
                // are shown. An empty value stays None.
                if (!cell.value.empty()) {
                    v.kind = Value::Kind::Number;
                    v.number = std::atof(cell.value.c_str());
                }
                break;
            case xlsx::Cell::Type::SharedString:
                v.kind = Value::Kind::Text;
                v.text = QString::fromStdString(book->strings().text(cell.sharedString));
                break;
            case xlsx::Cell::Type::String:
            case xlsx::Cell::Type::Error:
                v.kind = Value::Kind::Text;
                v.text = QString::fromStdString(xlsx::decodeSpreadsheetText(cell.value));
                break;
            case xlsx::Cell::Type::Boolean:
                v.kind = Value::Kind::Text;
                v.text = cell.value == "1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
                break;
            case xlsx::Cell::Type::Empty:
                break;
            }
            t->cells.emplace(key(row.index, cell.column), v);
        }
    }
    t->merges = ws.mergedRanges();
    readPictures(index, *t);
    // Ownership moves into the map. The returned reference stays valid because the pointed-to
    // template never moves.
    return *sheets.emplace(name, std::move(t)).first->second;
}

Value& SheetReport::Impl::cell(int row, int column)
{
    // Rows have no upper bound here, but columns must fit the 20 bits that key() packs them into.
    if (row < 0 || column < 0 || column >= (1 << 20))
        throw Error(QStringLiteral("セルの位置が正しくありません。"));
    PageData& page = current();
    // A missing cell is created with the look of style record 0. The returned reference stays
    // valid across later inserts because std::map nodes do not move.
    const auto [it, added] = page.cells.try_emplace(key(row, column));
    if (added)
        it->second.look = lookOf(0);
    return it->second;
}

void SheetReport::Impl::editLook(int row, int column, const std::function<void(Look&)>& edit)
{
    // Copies the cell's look, edits the copy and appends it as a new entry. Other cells sharing
    // the old index are therefore untouched, and each call grows looks by one.
    Value& v = cell(row, column);
    Look look = looks[size_t(v.look)];
    edit(look);
    looks.push_back(look);
    v.look = int(looks.size()) - 1;
}

// ------------------------------------------------------------------ layout

namespace {

// Splits header/footer codes into sections. For example, "Title&Lleft&Rp" gives left "left",
// centre "Title" and right "p". Section letters are matched case-insensitively, a repeated section
// appends to that section, and every other & code passes through for headerFooterText.
QString headerFooterSection(const QString& text, QChar which)
{
    // "&L..&C..&R..": text before any section code belongs to the centre.
    QString left, center, right;
    QString* current = &center;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'&' && i + 1 < text.size()) {
            const QChar code = text.at(i + 1).toUpper();
            if (code == u'L' || code == u'C' || code == u'R') {
                current = code == u'L' ? &left : code == u'C' ? &center : &right;
                ++i;
                continue;
            }
        }
        *current += text.at(i);
    }
    return which == u'L' ? left : which == u'C' ? center : right;
}

// The text of one header or footer section with its fields filled; the font
// size it asks for ("&8") goes to `size`.
QString headerFooterText(const QString& section, int number, int count, const QString& title, const QString& sheet,
                         double* size)
{
    // For example, "&8Page &P of &N" on page 2 of 5 gives "Page 2 of 5" and sets the size to 8.
    // &"…" skips up to the closing quote, an unknown code drops both of its characters, and a
    // trailing lone & is kept. &D and &T use the local date and time at the moment of layout.
    QString out;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (c != u'&' || i + 1 >= section.size()) {
            out += c;
            continue;
        }
        const QChar code = section.at(++i);
        if (code.isDigit()) {
            int end = i;
            while (end < section.size() && section.at(end).isDigit())
                ++end;
            *size = section.mid(i, end - i).toDouble();
            i = end - 1;
        } else if (code == u'"') {
            const int end = section.indexOf(u'"', i + 1);
            i = end < 0 ? int(section.size()) : end;
        } else if (code == u'P') {
            out += QString::number(number);
        } else if (code == u'N') {
            out += QString::number(count);
        } else if (code == u'D') {
            out += QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
        } else if (code == u'T') {
            out += QTime::currentTime().toString(QStringLiteral("HH:mm"));
        } else if (code == u'A') {
            out += sheet;
        } else if (code == u'F') {
            out += title;
        } else if (code == u'&') {
            out += u'&';
        }
    }
    return out;
}

}  // namespace

// Maps grid positions to points. xs[k] is the left edge of column c0+k relative to the first
// printed column, so widths 50 and 60 give xs {0, 50, 110}, and ys works the same way for rows.
// Columns come from the template, while rows end at the page's own lastRow.
Page SheetReport::Impl::layout(const PageData& page, int number, int count, const QString& title) const
{
    const SheetTemplate& t = *page.sheet;
    const PageSetup& s = t.setup;
    Page out;
    out.size = s.paper;
    const int r0 = t.firstRow, c0 = t.firstColumn;
    const int r1 = page.lastRow, c1 = t.lastColumn;
    if (r1 < r0 || c1 < c0)
        return out;

    std::vector<double> xs(size_t(c1 - c0 + 2), 0), ys(size_t(r1 - r0 + 2), 0);
    const double defaultWidth = t.defaultWidth;
    for (int c = c0; c <= c1; ++c) {
        const double w = c < int(t.widths.size()) && t.widths[size_t(c)] >= 0 ? t.widths[size_t(c)] : defaultWidth;
        xs[size_t(c - c0 + 1)] = xs[size_t(c - c0)] + w;
    }
    for (int r = r0; r <= r1; ++r) {
        const auto own = page.heights.find(r);
        const auto sheetOwn = t.heights.find(r);
        // Heights are taken in priority order: first the page's own (set by repeatRow), then the
        // sheet's own, then the sheet default.
        const double h = own != page.heights.end() ? own->second
            : sheetOwn != t.heights.end()          ? sheetOwn->second
                                                   : t.defaultHeight;
        ys[size_t(r - r0 + 1)] = ys[size_t(r - r0)] + h;
    }
    const double contentWidth = xs.back(), contentHeight = ys.back();
    const double availableWidth = s.paper.width() - s.left - s.right;
    const double availableHeight = s.paper.height() - s.top - s.bottom;
    // When fitting, the percentage is ignored and the scale only shrinks, never above 1, and only
    // in directions whose fit count is above zero. For example, content 600 pt wide with 500 pt
    // available gives 0.833. The result is floored at 0.1.
    double scale = s.scale / 100.0;
    if (s.fit) {
        scale = 1;
        if (s.fitWidth > 0 && contentWidth > 0)
            scale = std::min(scale, availableWidth / contentWidth);
        if (s.fitHeight > 0 && contentHeight > 0)
            scale = std::min(scale, availableHeight / contentHeight);
        scale = std::max(scale, 0.1);
    }
    // Centring adds half the leftover space and never goes negative, so oversized content still
    // starts at the margin.
    double originX = s.left, originY = s.top;
    if (s.centerHorizontally)
        originX += std::max(0.0, (availableWidth - contentWidth * scale) / 2);
    if (s.centerVertically)
        originY += std::max(0.0, (availableHeight - contentHeight * scale) / 2);
    // Indexes outside the printed range clamp to its edges. Merges and picture anchors that reach
    // past c1 or r1 therefore stop at the last edge. rectOf uses the edge after the last row and
    // column so its box includes them.
    const auto X = [&](int c) { return originX + scale * xs[size_t(std::clamp(c, c0, c1 + 1) - c0)]; };
    const auto Y = [&](int r) { return originY + scale * ys[size_t(std::clamp(r, r0, r1 + 1) - r0)]; };
    const auto rectOf = [&](int fr, int fc, int lr, int lc) { return QRectF(QPointF(X(fc), Y(fr)), QPointF(X(lc + 1), Y(lr + 1))); };

    // Merged ranges by the cells they cover.
    std::unordered_map<qint64, int> mergeOf;
    // Every covered cell maps to its merge. When merges overlap, emplace keeps the first merge
    // listed.
    for (int m = 0; m < int(page.merges.size()); ++m) {
        const xlsx::Range& range = page.merges[size_t(m)];
        for (int r = range.firstRow; r <= range.lastRow; ++r)
            for (int c = range.firstColumn; c <= range.lastColumn; ++c)
                mergeOf.emplace(key(r, c), m);
    }
    // Page cells over sheet cells.
    const auto valueAt = [&](int r, int c) -> const Value* {
        const auto own = page.cells.find(key(r, c));
        if (own != page.cells.end())
            return &own->second;
        return nullptr;
    };
    // Empty text counts as no content, so overflowing text can run across such a cell.
    const auto hasContent = [&](int r, int c) {
        const Value* v = valueAt(r, c);
        return v && v->kind != Value::Kind::None && !(v->kind == Value::Kind::Text && v->text.isEmpty());
    };

    // Only cells inside the printed range are drawn. Each one adds its fill, then its borders,
    // then perhaps a text box.
    for (const auto& [k, v] : page.cells) {
        const int r = rowOf(k), c = columnOf(k);
        if (r < r0 || r > r1 || c < c0 || c > c1)
            continue;
        const Look& look = looks[size_t(v.look)];
        const QRectF cellRect = rectOf(r, c, r, c);
        if (look.fill)
            out.fills.push_back({cellRect, *look.fill});
        const auto found = mergeOf.find(k);
        const xlsx::Range* merge = found == mergeOf.end() ? nullptr : &page.merges[size_t(found->second)];
        const auto edge = [&](const Edge& e, QPointF a, QPointF b) {
            if (e.present)
                out.lines.push_back({a, b, e.width * scale, e.style, e.color});
        };
        // Inside a merge, only the sides on the merge's outline are drawn, each taken from the
        // look of the cell lying on that side. Line widths scale with the content.
        if (!merge || r == merge->firstRow)
            edge(look.top, cellRect.topLeft(), cellRect.topRight());
        if (!merge || r == merge->lastRow)
            edge(look.bottom, cellRect.bottomLeft(), cellRect.bottomRight());
        if (!merge || c == merge->firstColumn)
            edge(look.left, cellRect.topLeft(), cellRect.bottomLeft());
        if (!merge || c == merge->lastColumn)
            edge(look.right, cellRect.topRight(), cellRect.bottomRight());

        // None cells, and every merged cell except the top-left one, stop here after their fill
        // and borders. The top-left cell carries the merge's text.
        if (v.kind == Value::Kind::None || (merge && (r != merge->firstRow || c != merge->firstColumn)))
            continue;
        const bool isNumber = v.kind == Value::Kind::Number;
        const FormattedValue shown = isNumber ? formatNumber(v.number, look.numberFormat)
                                              : formatText(v.text, look.numberFormat);
        // A value that formats to nothing adds no text box. A colour chosen by the number format
        // overrides the font's colour.
        if (shown.text.isEmpty())
            continue;
        TextBox box;
        box.box = merge ? rectOf(merge->firstRow, merge->firstColumn, merge->lastRow, merge->lastColumn) : cellRect;
        box.text = shown.text;
        box.font = look.font;
        // The font size scales with the grid, so text keeps its proportion to the cells.
        box.font.size *= scale;
        if (shown.color)
            box.font.color = *shown.color;
        box.horizontal = look.horizontal == Horizontal::General ? (isNumber ? HAlign::Right : HAlign::Left)
            : look.horizontal == Horizontal::Left                ? HAlign::Left
            : look.horizontal == Horizontal::Center              ? HAlign::Center
            : look.horizontal == Horizontal::Right               ? HAlign::Right
                                                                 : HAlign::Distributed;
        box.vertical = look.vertical;
        box.wrap = look.wrap;
        box.shrinkToFit = look.shrink;
        // The base is 1.5 pt plus 7.5 pt per indent level, then scaled. For example, indent 2 at
        // scale 1 gives 16.5 pt.
        box.padding = (1.5 + look.indent * 7.5) * scale;
        // Unmerged, unwrapped text may spill into neighbours that have no content and are not in a
        // merge, within c0..c1. Right-aligned text spreads left, centred text spreads both ways,
        // and other alignments spread right. For example, left-aligned text in C with D and E
        // empty and F filled is clipped to C..E.
        if (!merge && !look.wrap && !isNumber) {
            int left = c, right = c;
            if (box.horizontal != HAlign::Right)
                while (right < c1 && !hasContent(r, right + 1) && !mergeOf.count(key(r, right + 1)))
                    ++right;
            if (box.horizontal == HAlign::Right || box.horizontal == HAlign::Center)
                while (left > c0 && !hasContent(r, left - 1) && !mergeOf.count(key(r, left - 1)))
                    --left;
            box.clip = rectOf(r, left, r, right);
        }
        out.texts.push_back(box);
    }

    // Pictures come from the template, so each page of a sheet shows them alike. The position is
    // the anchor cell's edge plus its offset, both scaled. The far corner is the "to" marker when
    // one exists, otherwise the ext size.
    for (const Picture& p : t.pictures) {
        const QPointF from(X(p.column) + p.columnOffset * scale, Y(p.row) + p.rowOffset * scale);
        QRectF rect(from, p.size * scale);
        if (p.toCell)
            rect = QRectF(from, QPointF(X(p.toCell->second) + p.toColumnOffset * scale, Y(p.toCell->first) + p.toRowOffset * scale));
        out.images.push_back({rect, p.png});
    }

    // Each non-empty L/C/R section becomes its own box spanning the width between the side
    // margins, 1.5× the font size tall. Its size is 11 pt unless the codes set one, and it is not
    // scaled. For example, with a 10 pt footer, paper 800 pt high and a footer margin of 20, the
    // box top is 800 − 20 − 15 = 765.
    const auto headerFooter = [&](const QString& text, bool header) {
        if (text.isEmpty())
            return;
        for (const QChar which : {u'L', u'C', u'R'}) {
            double size = 11;
            const QString shown = headerFooterText(headerFooterSection(text, which), number, count, title, t.name, &size);
            if (shown.isEmpty())
                continue;
            TextBox box;
            box.text = shown;
            box.font.size = size;
            box.box = header ? QRectF(s.left, s.header, s.paper.width() - s.left - s.right, size * 1.5)
                             : QRectF(s.left, s.paper.height() - s.footer - size * 1.5, s.paper.width() - s.left - s.right,
                                      size * 1.5);
            box.vertical = header ? VAlign::Top : VAlign::Bottom;
            box.horizontal = which == u'L' ? HAlign::Left : which == u'C' ? HAlign::Center : HAlign::Right;
            box.padding = 0;
            out.texts.push_back(box);
        }
    };
    headerFooter(s.header_, true);
    headerFooter(s.footer_, false);
    return out;
}

// ------------------------------------------------------------------ interface

SheetReport::SheetReport(const QString& templatePath) : d_(std::make_unique<Impl>())
{
    // A missing file throws before any conversion. A legacy workbook is converted first, and the
    // converted file is the one read.
    if (!QFileInfo(templatePath).isFile())
        throw Error(QStringLiteral("テンプレートファイルが見つかりません。\n%1").arg(templatePath));
    QString source = templatePath;
    if (XlsConverter::isXls(templatePath)) {
        d_->converter = std::make_unique<XlsConverter>();
        source = d_->converter->convert(templatePath, QStringLiteral("xlsx"));
    }
    d_->book = std::make_unique<xlsx::Book>(xlsx::Package::read(source));
}

SheetReport::~SheetReport() = default;

bool SheetReport::hasSheet(const QString& name) const
{
    // Checks the workbook only, without parsing the sheet into a template.
    return d_->book->sheetIndex(name) >= 0;
}

void SheetReport::beginPage(const QString& sheetName)
{
    // The template is fetched or built first, so an unknown sheet throws before any page is added
    // or the open state changes. Heights are not copied: layout reads the template's heights
    // through page.sheet.
    const SheetTemplate& t = d_->sheet(sheetName);
    d_->open = true;
    Impl::PageData page;
    page.sheet = &t;
    page.cells = t.cells;
    page.merges = t.merges;
    page.lastRow = t.lastRow;
    d_->pages.push_back(std::move(page));
}

void SheetReport::endPage()
{
    // Only closes the page. It stays in pages and is counted by pageCount.
    d_->open = false;
}

int SheetReport::pageCount() const
{
    return int(d_->pages.size());
}

CellPosition SheetReport::findMarker(const QString& marker) const
{
    // Scans in row-major key order and returns the first cell whose text equals the marker
    // exactly. Cells cleared by clearMarkers are no longer Text, so they are not found.
    const Impl::PageData& page = d_->current();
    for (const auto& [k, v] : page.cells)
        if (v.kind == Value::Kind::Text && v.text == marker)
            return {rowOf(k), columnOf(k)};
    return {};
}

// Gives the rows after both templateRow and the sheet's lastRow, up to lastRow, the template row's
// looks with no values, its height and its single-row merges. For example, templateRow 10, sheet
// lastRow 12 and lastRow 20 format rows 13 to 20. Looks are read from the page, so formatting
// edits made to the template row before this call are copied too.
void SheetReport::repeatRow(int templateRow, int lastRow)
{
    Impl::PageData& page = d_->current();
    const SheetTemplate& t = *page.sheet;
    const auto height = t.heights.find(templateRow);
    std::vector<std::pair<int, Value>> row;
    // Starts at column 0 of the row and stops at the first key of another row, which relies on
    // key()'s row-major order.
    for (auto it = page.cells.lower_bound(key(templateRow, 0)); it != page.cells.end() && rowOf(it->first) == templateRow; ++it)
        row.emplace_back(columnOf(it->first), Value{Value::Kind::None, 0, QString(), it->second.look});
    std::vector<xlsx::Range> rowMerges;
    for (const xlsx::Range& m : page.merges)
        if (m.firstRow == templateRow && m.lastRow == templateRow)
            rowMerges.push_back(m);
    // Rows the sheet formats itself keep their own formats.
    for (int r = std::max(templateRow, t.lastRow) + 1; r <= lastRow; ++r) {
        if (height != t.heights.end())
            page.heights[r] = height->second;
        for (const auto& [c, v] : row)
            page.cells[key(r, c)] = v;
        for (xlsx::Range m : rowMerges) {
            m.firstRow = m.lastRow = r;
            page.merges.push_back(m);
        }
    }
    // The printed range only grows here. setLastRow can shrink it.
    page.lastRow = std::max(page.lastRow, lastRow);
}

void SheetReport::setLastRow(int row)
{
    // Moves the last printed row either way without bounds. Rows past the sheet's data use the
    // default height.
    d_->current().lastRow = row;
}

void SheetReport::writeText(int row, int column, const QString& text)
{
    // Empty text makes the cell None, which hides its text but keeps its look. A missing cell is
    // created first.
    Value& v = d_->cell(row, column);
    v.kind = text.isEmpty() ? Value::Kind::None : Value::Kind::Text;
    v.text = text;
}

void SheetReport::writeNumber(int row, int column, double value)
{
    Value& v = d_->cell(row, column);
    v.kind = Value::Kind::Number;
    v.number = value;
    v.text.clear();
}

// Keeps the cell's look, so its fill and borders still print.
void SheetReport::clear(int row, int column)
{
    writeText(row, column, QString());
}

void SheetReport::setNumberFormat(int row, int column, const QString& code)
{
    // Every formatting setter goes through editLook, so only this cell changes even when other
    // cells share its style.
    d_->editLook(row, column, [&](Look& l) { l.numberFormat = code; });
}

void SheetReport::setHorizontalAlignment(int row, int column, HorizontalAlignment alignment)
{
    d_->editLook(row, column, [&](Look& l) {
        // Any value other than Center resets the cell to General, so the template's own alignment
        // is dropped.
        l.horizontal = alignment == HorizontalAlignment::Center ? Horizontal::Center : Horizontal::General;
    });
}

void SheetReport::setFontStyle(int row, int column, int style)
{
    d_->editLook(row, column, [&](Look& l) {
        // Both bits are replaced together, so a bit missing from style clears that attribute.
        l.font.bold = style & FontBold;
        l.font.italic = style & FontItalic;
    });
}

void SheetReport::setUnderline(int row, int column, bool underline)
{
    d_->editLook(row, column, [&](Look& l) { l.font.underline = underline; });
}

void SheetReport::setFontName(int row, int column, const QString& name)
{
    d_->editLook(row, column, [&](Look& l) { l.font.family = fontFamily(name); });
}

void SheetReport::setBorder(int row, int column, CellSide side, const CellBorder& border)
{
    d_->editLook(row, column, [&](Look& l) {
        // A width of 0 or less removes this side. The width is in points and is scaled at layout.
        // Only this cell's side changes, not the neighbour's opposite side.
        Edge& edge = side == CellSide::Left ? l.left : side == CellSide::Right ? l.right : side == CellSide::Top ? l.top : l.bottom;
        edge.present = border.width > 0;
        edge.width = border.width;
        edge.style = border.style;
        edge.color = border.color;
    });
}

void SheetReport::clearMarkers()
{
    // Matches whole texts made of two asterisks followed by uppercase letters, digits or
    // underscores, for example "**TOTAL_1". Only the open page is scanned.
    static const QRegularExpression marker(QStringLiteral("^\\*\\*[A-Z0-9_]+$"));
    for (auto& [k, v] : d_->current().cells)
        if (v.kind == Value::Kind::Text && marker.match(v.text).hasMatch())
            v.kind = Value::Kind::None;
}

// Lays out every page, including one still open. Numbers are 1-based and count is the total, which
// feed &P and &N. Because layout is const, this can be called again, and date and time codes are
// evaluated anew each time.
std::vector<Page> SheetReport::pages(const QString& title) const
{
    std::vector<Page> out;
    out.reserve(d_->pages.size());
    const int count = int(d_->pages.size());
    for (int i = 0; i < count; ++i)
        out.push_back(d_->layout(d_->pages[size_t(i)], i + 1, count, title));
    return out;
}

}  // namespace molvik::pages
