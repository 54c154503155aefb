// Draws the default estimate templates from the catalog with libxlsxwriter
// and embeds the finished files in a C++ source for the installer. Run by the
// build; the same catalog always gives the same bytes.
//
// Usage: molvik_template_generator OUTPUT_FOLDER EMBEDDED_SOURCE

#include "report/templates/list_template_catalog.h"
#include "report/templates/markers.h"
#include "report/templates/png_mark.h"
#include "report/templates/template_catalog.h"

#include <xlsxwriter.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

namespace molvik::templates {
namespace {

namespace m = markers;

// ------------------------------------------------------------ formats

struct Style {
    // Each field maps to one libxlsxwriter format setting in Formats::get. A zero colour or an
    // empty numberFormat means Formats::get skips that setting, so the library default stays.
    bool mincho = false;
    double size = 10;
    bool bold = false;
    int align = LXW_ALIGN_LEFT;
    int top = LXW_BORDER_NONE, bottom = LXW_BORDER_NONE, left = LXW_BORDER_NONE, right = LXW_BORDER_NONE;
    std::uint32_t lineColour = 0;
    std::uint32_t fill = 0;  // 0: none
    std::uint32_t fontColour = 0;
    std::string numberFormat;
    bool shrink = false;

    // Writes every field, separated by '|', into one string. Two styles with the same field values
    // give the same key, and Formats uses that key to share a single format between them.
    std::string key() const
    {
        std::ostringstream out;
        out << mincho << '|' << size << '|' << bold << '|' << align << '|' << top << bottom << left << right << '|'
            << lineColour << '|' << fill << '|' << fontColour << '|' << numberFormat << '|' << shrink;
        return out.str();
    }
};

// Hands out one lxw_format per distinct Style. Every cell drawn with the same look reuses that
// format instead of adding a new one. The formats are created in the workbook by
// workbook_add_format; the map only holds pointers to them, keyed by Style::key.
class Formats {
public:
    explicit Formats(lxw_workbook* book) : book_(book) {}

    lxw_format* get(const Style& style)
    {
        // try_emplace inserts a null placeholder only when the key is new. A key seen before
        // returns its cached format at once, and nothing is added to the workbook.
        auto [it, added] = cache_.try_emplace(style.key(), nullptr);
        if (!added)
            return it->second;
        lxw_format* f = workbook_add_format(book_);
        format_set_font_name(f, style.mincho ? "IPAexMincho" : "IPAexGothic");
        format_set_font_size(f, style.size);
        if (style.bold)
            format_set_bold(f);
        // libxlsxwriter keeps horizontal and vertical alignment apart, so the second call adds
        // vertical centring without undoing the horizontal choice. Every cell is therefore
        // vertically centred.
        format_set_align(f, static_cast<uint8_t>(style.align));
        format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        format_set_top(f, static_cast<uint8_t>(style.top));
        format_set_bottom(f, static_cast<uint8_t>(style.bottom));
        format_set_left(f, static_cast<uint8_t>(style.left));
        format_set_right(f, static_cast<uint8_t>(style.right));
        // The colour goes to all four sides, but only a side with a border style other than none
        // shows it.
        if (style.lineColour) {
            format_set_top_color(f, style.lineColour);
            format_set_bottom_color(f, style.lineColour);
            format_set_left_color(f, style.lineColour);
            format_set_right_color(f, style.lineColour);
        }
        // A fill needs the solid pattern; without it the background colour would not be painted.
        if (style.fill) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, style.fill);
        }
        if (style.fontColour)
            format_set_font_color(f, style.fontColour);
        if (!style.numberFormat.empty())
            format_set_num_format(f, style.numberFormat.c_str());
        if (style.shrink)
            format_set_shrink(f);
        // Fills the placeholder left by try_emplace, so the next lookup of this key returns this
        // format.
        it->second = f;
        return f;
    }

private:
    lxw_workbook* book_;
    std::map<std::string, lxw_format*> cache_;
};

// One palette's colours. None is zero, because Formats::get reads zero as "leave unset".
struct Colours {
    std::uint32_t accent;  // titles and the mark
    std::uint32_t line;    // detail rules
    std::uint32_t fill;    // column titles
};

// Mono, like any value the switch does not return for, falls through to the near-black line and
// accent with a grey title fill.
Colours coloursOf(Palette palette)
{
    switch (palette) {
    case Palette::Green: return {0x2E7D32, 0x2E7D32, 0xE2EFDA};
    case Palette::Blue: return {0x1F4E79, 0x1F4E79, 0xDDEBF7};
    case Palette::Mono: break;
    }
    // Near-black 0x000001 is used instead of 0x000000 because Formats::get skips zero colours,
    // which would leave lines and titles in the default colour.
    return {0x000001, 0x000001, 0xE7E6E6};  // 0 means "automatic" to the format cache
}

const char* kAmountFormat = "#,##0;[Red]-#,##0";
const char* kTotalFormat = "\"¥\"#,##0\"-\"";
const char* kYenFormat = "\"¥\"#,##0";
const char* kDateFormat = "yyyy\"年\"m\"月\"d\"日\"";

// ------------------------------------------------------------ page geometry

// Margins in inches; the body of the page is what they leave.
constexpr double kSideMargin = 0.4, kTopMargin = 0.6, kBottomMargin = 0.6, kHeaderMargin = 0.3;
// Heights pass through floorToStep, so every computed height is a multiple of 0.75 pt.
constexpr double kRowStep = 0.75;  // row heights are whole pixels: 0.75 pt

// A4 height in points for the orientation, minus the top and bottom margins at 72 pt per inch.
// Example: portrait gives 841.89 − 1.2 × 72 = 755.49 pt.
double bodyHeight(Orientation orientation)
{
    const double pageHeight = orientation == Orientation::Portrait ? 841.89 : 595.28;
    return pageHeight - (kTopMargin + kBottomMargin) * 72;
}

// Rounds down to the step. Example: 17.9 / 0.75 = 23.87, floored to 23, gives 17.25 pt.
double floorToStep(double height) { return std::floor(height / kRowStep) * kRowStep; }

// Height of a detail row such that `rowCount` of them fill one page below
// `headingRows` heading rows, and one more would not fit.
double detailRowHeight(Orientation orientation, int headingRows, int rowCount)
{
    // Heading rows are reckoned at 16 pt each. The rest is shared among rowCount rows plus half a
    // row, so a further row cannot fit; the result is capped at 18 pt. Example: portrait, 5
    // heading rows, 40 rows gives (755.49 − 80) / 40.5 = 16.68, floored to 16.5 pt.
    const double free = bodyHeight(orientation) - 16.0 * headingRows;
    return std::min(18.0, floorToStep(free / (rowCount + 0.5)));
}

// Scales the natural heights of the heading rows so that they and the detail
// rows leave half a detail row free on the page: the page then breaks after
// exactly `rowCount` rows in Excel and in LibreOffice alike.
std::vector<double> fitHeadingHeights(std::vector<double> natural, double target)
{
    // Precondition: natural is non-empty with a non-zero sum, since the code divides by the sum
    // and writes to front().
    double sum = 0;
    for (double h : natural)
        sum += h;
    double used = 0;
    // Each height is scaled by target/sum and floored to the step. The flooring loses a little,
    // which is then given to the first row. Example: {24,16,16,18} with target 100 gives
    // {32.25,21,21,24}. That uses 98.25, and the 1.75 left floors to 1.5, so the first row becomes
    // 33.75 and the total is 99.75.
    for (double& h : natural) {
        h = floorToStep(h * target / sum);
        used += h;
    }
    natural.front() += floorToStep(target - used);
    return natural;
}

void setPage(lxw_worksheet* sheet, Orientation orientation)
{
    // Paper code 9 is A4 in libxlsxwriter's paper table.
    worksheet_set_paper(sheet, 9);  // A4
    if (orientation == Orientation::Landscape)
        worksheet_set_landscape(sheet);
    else
        worksheet_set_portrait(sheet);
    worksheet_set_margins(sheet, kSideMargin, kSideMargin, kTopMargin, kBottomMargin);
    lxw_header_footer_options footer{};
    footer.margin = kHeaderMargin;
    // The footer centres the page number in 8 pt between dashes. It sits kHeaderMargin inches from
    // the bottom edge.
    worksheet_set_footer_opt(sheet, "&C&8- &P -", &footer);
    worksheet_gridlines(sheet, LXW_HIDE_ALL_GRIDLINES);
}

// ------------------------------------------------------------ columns

struct Span {
    // An inclusive column range. first == last means a single cell, which Painter writes without
    // merging.
    int first;
    int last;
};

// Where each output item sits: from its column up to the next item's.
std::array<Span, kItemCount> itemSpans(const DetailArea& area, int lastColumn)
{
    // An output item spans from its own column up to the column before the nearest larger start
    // column among all items, or up to lastColumn when there is none. Example: Komoku at 2, Shiyo
    // at 5 gives Komoku the span 2..4. An item that is not output gets {kNotOutput, kNotOutput}.
    std::array<Span, kItemCount> spans{};
    for (int i = 0; i < kItemCount; ++i) {
        const int start = area.columns[i];
        if (start == kNotOutput) {
            spans[i] = {kNotOutput, kNotOutput};
            continue;
        }
        int next = lastColumn + 1;
        for (int other : area.columns)
            if (other > start && other < next)
                next = other;
        spans[i] = {start, next - 1};
    }
    return spans;
}

// Returns the column of the first candidate that is output, trying them in the order given, or
// kNotOutput when none is.
int itemColumn(const DetailArea& area, std::initializer_list<Item> candidates)
{
    for (Item item : candidates)
        if (area.columns[item] != kNotOutput)
            return area.columns[item];
    return kNotOutput;
}

// Column widths in Excel character units. Komoku and Shiyo each give up four units when a Tekiyo
// column is output, which leaves room for it.
double perItemWidth(Item item, bool withRemarks)
{
    switch (item) {
    case No: return 8;
    case Komoku: return withRemarks ? 24 : 28;
    case Shiyo: return withRemarks ? 19 : 23;
    case MSu:
    case NetSu1: return 8;
    case Tani: return 7;
    case MTanka:
    case NetTanka1: return 10;
    case MKei:
    case NetKei1: return 12;
    case Tekiyo: return 14;
    default: return 10;
    }
}

// Column 0 is always hidden. On the fine grid every visible column is 7 px and items are laid out
// by merging. Otherwise only each output item's first column gets a width, and the other columns
// of its span keep the default.
void setColumns(lxw_worksheet* sheet, const TemplateDescription& form)
{
    lxw_row_col_options hidden{};
    hidden.hidden = 1;  // the key column: the output keeps its row keys there
    worksheet_set_column_opt(sheet, 0, 0, 2, nullptr, &hidden);
    if (form.grid == Grid::Fine) {
        worksheet_set_column(sheet, 1, static_cast<lxw_col_t>(form.lastColumn), 0.58, nullptr);  // 7 px
        return;
    }
    const bool withRemarks = form.sheet.columns[Tekiyo] != kNotOutput;
    for (int i = 0; i < kItemCount; ++i) {
        const int column = form.sheet.columns[i];
        if (column != kNotOutput)
            worksheet_set_column(sheet, static_cast<lxw_col_t>(column), static_cast<lxw_col_t>(column),
                                 perItemWidth(static_cast<Item>(i), withRemarks), nullptr);
    }
}

// ------------------------------------------------------------ drawing

class Painter {
public:
    // Writes text into one cell or one merged range, taking the format from the shared Formats
    // cache.
    Painter(lxw_worksheet* sheet, Formats& formats) : sheet_(sheet), formats_(formats) {}

    void put(int row, Span span, const std::string& text, const Style& style)
    {
        lxw_format* format = formats_.get(style);
        const auto r = static_cast<lxw_row_t>(row);
        // An empty single cell is written as a blank carrying the format, so the template keeps
        // its borders and number format. A merged range always goes through worksheet_merge_range,
        // even when the text is empty.
        if (span.first == span.last) {
            if (text.empty())
                worksheet_write_blank(sheet_, r, static_cast<lxw_col_t>(span.first), format);
            else
                worksheet_write_string(sheet_, r, static_cast<lxw_col_t>(span.first), text.c_str(), format);
        } else {
            worksheet_merge_range(sheet_, r, static_cast<lxw_col_t>(span.first), r, static_cast<lxw_col_t>(span.last),
                                  text.c_str(), format);
        }
    }

    void height(int row, double points) { worksheet_set_row(sheet_, static_cast<lxw_row_t>(row), points, nullptr); }

private:
    lxw_worksheet* sheet_;
    Formats& formats_;
};

struct NumberFormats {
    std::string quantity, price, amount;
};

// With aligned decimals, the "?" placeholders pad missing decimals with spaces so the points line
// up: four places for quantities, two for prices. Amounts get four trailing spaces, and every
// format shows negatives in red.
NumberFormats numberFormatsOf(const TemplateDescription& form)
{
    if (form.alignedDecimals)
        return {"#,##0.????\" \";[Red]-#,##0.????\" \"", "#,##0.??\" \";[Red]-#,##0.??\" \"",
                "#,##0\"    \";[Red]-#,##0\"    \""};
    // Otherwise quantities show up to two decimals, and prices and amounts show whole numbers with
    // red negatives.
    return {"#,##0.##;[Red]-#,##0.##", kAmountFormat, kAmountFormat};
}

// The column titles and `rows` styled detail rows: a breakdown sheet needs
// the one that the output copies, the cover every row it prints, since the
// output writes into them as they are.
void drawDetailArea(Painter& painter, const TemplateDescription& form, const DetailArea& area, double rowHeight,
                    int rows)
{
    // Draws each output item's column title in the row just above startRow, then `rows` blank
    // styled cells under it. Row heights are set only after every column is drawn.
    const Colours colours = coloursOf(form.palette);
    const NumberFormats numbers = numberFormatsOf(form);
    const auto spans = itemSpans(area, form.lastColumn);
    const int titleRow = area.startRow - 1;
    for (int i = 0; i < kItemCount; ++i) {
        if (spans[i].first == kNotOutput)
            continue;
        const auto item = static_cast<Item>(i);
        Style title;
        title.bold = true;
        title.align = LXW_ALIGN_CENTER;
        title.top = title.bottom = title.left = title.right = LXW_BORDER_THIN;
        title.lineColour = colours.line;
        title.fill = colours.fill;
        painter.put(titleRow, spans[i], columnTitle(item), title);

        Style cell;
        cell.left = cell.right = LXW_BORDER_THIN;
        cell.bottom = LXW_BORDER_HAIR;
        cell.lineColour = colours.line;
        // No and Tani are centred; Komoku, Shiyo and Tekiyo shrink long text to fit. Quantity and
        // price items take their number formats, and every other item is treated as an amount.
        switch (item) {
        case No:
        case Tani: cell.align = LXW_ALIGN_CENTER; break;
        case Komoku:
        case Shiyo:
        case Tekiyo: cell.shrink = true; break;
        case MSu:
        case NetSu1:
            cell.align = LXW_ALIGN_RIGHT;
            cell.numberFormat = numbers.quantity;
            break;
        case MTanka:
        case NetTanka1:
            cell.align = LXW_ALIGN_RIGHT;
            cell.numberFormat = numbers.price;
            break;
        default:
            cell.align = LXW_ALIGN_RIGHT;
            cell.numberFormat = numbers.amount;
            break;
        }
        for (int row = area.startRow; row < area.startRow + rows; ++row)
            painter.put(row, spans[i], "", cell);
    }
    // The title row is never lower than 18 pt, even when the detail rows are.
    painter.height(titleRow, std::max(rowHeight, 18.0));
    for (int row = area.startRow; row < area.startRow + rows; ++row)
        painter.height(row, rowHeight);
}

// ------------------------------------------------------------ "内訳"

void drawBreakdownSheet(lxw_workbook* book, Formats& formats, const TemplateDescription& form)
{
    // The breakdown sheet: two heading rows, the column titles, and one model detail row. The
    // output copies the model row and then lays out the pages.
    lxw_worksheet* sheet = workbook_add_worksheet(book, "内訳");
    setPage(sheet, form.orientation);
    // Full size, never fitted: a page must hold exactly its rows. The columns
    // are narrow enough for LibreOffice's wider column measure too (fitting
    // to the width makes it shrink the page even when the columns fit).
    worksheet_set_print_scale(sheet, 100);
    setColumns(sheet, form);
    const DetailArea& area = form.sheet;
    // Rows 0 to startRow−1, the headings and column titles, repeat at the top of every printed
    // page.
    worksheet_repeat_rows(sheet, 0, static_cast<lxw_row_t>(area.startRow - 1));

    Painter painter(sheet, formats);
    const Colours colours = coloursOf(form.palette);
    // The heading spans are cut at these columns. Row 0 puts the heading over No…quantity−1, the
    // number over quantity…price−1 and the date over price…lastColumn. Row 1 splits left, middle
    // and right at Shiyo and the price column.
    const int price = itemColumn(area, {MTanka, NetTanka1});
    const int quantity = itemColumn(area, {MSu, NetSu1});
    const Span left{area.columns[No], area.columns[Shiyo] - 1};
    const Span middle{area.columns[Shiyo], price - 1};
    const Span wholeLeft{area.columns[No], quantity - 1};
    const Span right{price, form.lastColumn};

    Style heading;
    heading.size = 13;
    heading.bold = true;
    heading.fontColour = colours.accent;
    heading.shrink = true;
    heading.bottom = LXW_BORDER_MEDIUM;
    heading.lineColour = colours.line;
    Style plain;
    plain.shrink = true;
    Style rightAligned = plain;
    rightAligned.align = LXW_ALIGN_RIGHT;

    painter.put(0, wholeLeft, m::MIDASHI, heading);
    Style number = rightAligned;
    // The "No. " prefix is part of the text format, so the output writes only the number itself.
    number.numberFormat = "\"No. \"@";
    painter.put(0, {quantity, price - 1}, m::M_NO, number);
    Style date = rightAligned;
    date.numberFormat = kDateFormat;
    painter.put(0, right, m::M_DATE, date);

    Style customer = plain;
    customer.numberFormat = "@";
    painter.put(1, left, m::KOKYAKU, customer);
    Style koji = plain;
    koji.numberFormat = "\"工事名：\"@";
    painter.put(1, middle, m::KOJI, koji);
    painter.put(1, right, m::KAISYA, rightAligned);

    const double rowHeight = detailRowHeight(form.orientation, area.startRow, area.rowCount);
    // Only one detail row is drawn here; the output copies it for every row it prints.
    drawDetailArea(painter, form, area, rowHeight, 1);

    // There is one entry per heading row, including the title row: 24 pt for the first, at least
    // 18 pt for the title row, and 16 pt for the rest.
    std::vector<double> natural(static_cast<std::size_t>(area.startRow), 16.0);
    natural.front() = 24;
    natural.back() = std::max(rowHeight, 18.0);
    // The target leaves room for rowCount detail rows plus half a row. The page therefore breaks
    // after exactly rowCount rows.
    const double target = bodyHeight(form.orientation) - area.rowCount * rowHeight - rowHeight / 2;
    const std::vector<double> heights = fitHeadingHeights(natural, target);
    for (int row = 0; row + 1 < area.startRow; ++row)
        painter.height(row, heights[static_cast<std::size_t>(row)]);
    // The title row is set last because drawDetailArea gave it a height that the fitted one must
    // replace.
    painter.height(area.startRow - 1, heights.back());
}

// ------------------------------------------------------------ "表紙"

// One row of the cover: what goes left and what goes right, each drawn by a
// function given the row; either may be empty.
using Filler = std::function<void(int row)>;

// The height is only the natural height; on a cover that sits above a detail area it is rescaled
// by fitHeadingHeights.
struct CoverRow {
    double height;
    Filler left;
    Filler right;
};

// Builds the cover in two passes. build() first collects every row as a height plus left and right
// fillers, pairing the left column rows with the right column rows. Only after the heights are
// fixed does it run the fillers row by row. All fillers draw through painter_ into the spans set
// by the constructor.
class CoverBuilder {
public:
    CoverBuilder(lxw_worksheet* sheet, Formats& formats, const TemplateDescription& form)
        : sheet_(sheet), painter_(sheet, formats), form_(form), colours_(coloursOf(form.palette))
    {
        // Without a cover detail area, the coarse grid borrows its columns from the breakdown
        // sheet's area.
        const DetailArea& area = form.cover.present() ? form.cover : form.sheet;
        if (form.grid == Grid::Fine) {
            // On the fine grid the spans are fractions of the width. Example: lastColumn 100 gives
            // caption 1..10, value 11..52 and right 58..100, leaving 53..57 as a gap.
            caption_ = {1, 10};
            value_ = {11, form.lastColumn * 52 / 100};
            right_ = {form.lastColumn * 58 / 100, form.lastColumn};
        } else {
            caption_ = {area.columns[No], area.columns[No]};
            value_ = {area.columns[Komoku], area.columns[Shiyo]};
            right_ = {area.columns[Tani], form.lastColumn};
        }
        // The right-hand caption is nine columns wide on the fine grid and one column otherwise;
        // its value takes the rest of the right span.
        rightCaption_ = {right_.first, right_.first + (form.grid == Grid::Fine ? 8 : 0)};
        rightValue_ = {rightCaption_.last + 1, right_.last};
    }

    void build()
    {
        const bool invoice = form_.kind == DocumentKind::Invoice;
        const bool budget = form_.kind == DocumentKind::Budget;
        std::vector<CoverRow> rows;
        const CoverForm shape = form_.coverForm;
        // The title row gets a spacer above it only in the Full form, and a spacer below it in
        // every form but Compact.
        if (shape == CoverForm::Full)
            rows.push_back({8, {}, {}});
        rows.push_back({40, [this](int r) { title(r); }, {}});
        if (shape != CoverForm::Compact)
            rows.push_back({8, {}, {}});

        std::vector<CoverRow> left;
        auto add = [&left](double height, Filler filler) { left.push_back({height, std::move(filler), {}}); };
        if (shape == CoverForm::Full) {
            add(16, [this](int r) {
                painter_.put(r, caption_, m::K_YUBIN, style());
                painter_.put(r, value_, m::K_ADDRESS12, style());
            });
            add(16, [this](int r) { painter_.put(r, value_, m::K_ADDRESS345, style()); });
        }
        add(26, [this](int r) {
            Style s = style();
            s.size = 16;
            s.bottom = LXW_BORDER_MEDIUM;
            painter_.put(r, whole(), m::KOKYAKU, s);
        });
        add(18, [this](int r) {
            Style s = style();
            s.numberFormat = "\"ご担当：\"@\" 様\"";
            painter_.put(r, whole(), m::TANTOSYA, s);
        });
        // Compact has no row for the tax remark, so the greeting takes the left half of the row.
        // Example: whole() 1..10 gives split 5, the greeting on 1..5 and the remark on 6..10.
        add(18, [this, invoice, budget, shape](int r) {
            const char* greeting = budget    ? "下記の通り実行予算を計上いたします。"
                                   : invoice ? "下記の通り御請求申し上げます。"
                                             : "下記の通り御見積申し上げます。";
            if (shape != CoverForm::Compact) {
                painter_.put(r, whole(), greeting, style());
                return;
            }
            // No row to spare: the tax remark shares the greeting's.
            const Span all = whole();
            const int split = all.first + (all.last - all.first) / 2;
            painter_.put(r, {all.first, split}, greeting, style());
            taxRemark(r, {split + 1, all.last});
        });
        add(32, [this, invoice, budget](int r) {
            Style c = style();
            c.size = 12;
            c.bold = true;
            c.bottom = LXW_BORDER_DOUBLE;
            c.lineColour = colours_.accent;
            painter_.put(r, caption_, budget ? "実行予算額" : invoice ? "御請求金額" : "御見積金額", c);
            Style v = c;
            v.size = 18;
            v.align = LXW_ALIGN_CENTER;
            v.numberFormat = kTotalFormat;
            // A budget shows the Y_NUKI total under its caption; estimates and invoices show
            // M_KEI.
            painter_.put(r, value_, budget ? m::Y_NUKI : m::M_KEI, v);
        });
        if (budget) {
            add(18, [this](int r) { pair(r, "見積金額", m::M_NUKI, kYenFormat); });
            add(18, [this](int r) { pair(r, "粗利益", m::RIEKI_NUKI, kYenFormat); });
            add(18, [this](int r) { pair(r, "利益率", m::RIEKI_RITSU_NUKI, "0.0\"%\""); });
        } else {
            add(18, [this](int r) { pair(r, "税抜金額", m::M_NUKI, kYenFormat); });
            add(18, [this](int r) { pair(r, "消費税額", m::M_TAX, kYenFormat); });
        }
        if (shape != CoverForm::Compact)
            add(14, [this](int r) { taxRemark(r, whole()); });
        add(18, [this](int r) { pair(r, "工事名", m::KOJI); });
        add(18, [this](int r) { pair(r, m::NONYU_BASYO_STR, m::NONYU_BASYO); });
        add(18, [this](int r) { pair(r, m::NONYU_KIJITSU_STR, m::NONYU_KIJITSU); });
        if (!budget)
            add(18, [this](int r) { pair(r, m::SHIHARAI_JOKEN_STR, m::SHIHARAI_JOKEN); });
        if (invoice) {
            add(18, [this](int r) { pair(r, "振込先", m::FURIKOMISAKI1); });
            add(18, [this](int r) { pair(r, "", m::FURIKOMISAKI2); });
            add(18, [this](int r) { pair(r, "", m::FURIKOMISAKI3); });
        } else if (!budget) {
            add(18, [this](int r) { pair(r, m::YUKOKIGEN_STR, m::YUKOKIGEN); });
        }

        // Remarks take the rows that are left above a detail area, up to six.
        const int available =
            form_.cover.present() ? form_.cover.startRow - 1 - static_cast<int>(rows.size()) : 1000;
        static const char* const remarks[] = {m::BIKOU1, m::BIKOU2, m::BIKOU3, m::BIKOU4, m::BIKOU5, m::BIKOU6};
        // Up to six remark lines, fewer when the rows are short. A zero or negative count runs no
        // loop; Compact has none.
        const int remarkLines =
            shape == CoverForm::Compact ? 0 : std::min(6, available - static_cast<int>(left.size()));
        for (int i = 0; i < remarkLines; ++i) {
            add(18, [this, i](int r) {
                Style v = style();
                v.bottom = LXW_BORDER_HAIR;
                v.lineColour = colours_.line;
                // Only the first remark line carries the caption. Every line's value cell gets a
                // hair rule below it.
                painter_.put(r, caption_, i == 0 ? m::BIKOU_STR : "", style());
                painter_.put(r, value_, remarks[i], v);
            });
        }

        // Above a detail area the heading fills its rows exactly.
        if (form_.cover.present())
            while (static_cast<int>(left.size()) < available)
                add(18, {});

        std::vector<Filler> right;
        right.push_back([this, invoice](int r) {
            rightPair(r, invoice ? "請求番号" : "見積番号", m::M_NO, "@");
        });
        right.push_back([this, invoice, budget](int r) {
            rightPair(r, budget ? "作成日" : invoice ? "請求日" : "見積日", m::M_DATE, kDateFormat);
        });
        right.push_back([this](int r) {
            Style s = style();
            s.size = 14;
            s.bold = true;
            s.shrink = true;
            painter_.put(r, right_, m::KAISYA, s);
        });
        for (const char* marker : {m::DAIHYOSYA, m::ADDRESS, m::TELFAX, m::MAIL})
            right.push_back([this, marker](int r) { painter_.put(r, right_, marker, shrunk()); });
        right.push_back([this](int r) {
            Style s = shrunk();
            s.numberFormat = "\"登録番号：\"@";
            painter_.put(r, right_, m::TOUROKU_NO, s);
        });
        right.push_back([this](int r) {
            Style s = shrunk();
            s.numberFormat = "\"担当：\"@";
            painter_.put(r, right_, m::SYAIN, s);
        });
        // A cover page of its own has room for the seals below everything
        // else; above a detail area they share the last rows.
        const std::size_t sealRow = !form_.cover.present()            ? std::max(left.size(), right.size())
                                    : left.size() >= right.size() + 2 ? left.size() - 2
                                                                      : right.size();
        // Empty fillers pad the right column so the seal captions land exactly on sealRow.
        while (right.size() < sealRow)
            right.push_back({});
        right.push_back([this, budget](int r) { seals(r, budget, true); });
        right.push_back([this, budget](int r) { seals(r, budget, false); });
        // When the right column is longer, the left grows with empty 18 pt rows. Above a detail
        // area the row-count check below then fails.
        if (left.size() < right.size())
            left.resize(right.size(), {18, {}, {}});
        for (std::size_t i = 0; i < left.size(); ++i) {
            CoverRow row = left[i];
            if (i < right.size())
                row.right = right[i];
            // The row after the captions holds the seal boxes, which need at least 40 pt for a
            // stamp.
            if (i == sealRow + 1)
                row.height = std::max(row.height, 40.0);
            rows.push_back(row);
        }

        const int last = static_cast<int>(rows.size()) - 1;
        // The heading must end at startRow−2 so that the column title row follows it. Otherwise a
        // logic_error names the file, and writeTemplate reports it and fails.
        if (form_.cover.present() && last != form_.cover.startRow - 2)
            throw std::logic_error(std::string(form_.fileName) + ": the cover heading does not fit its rows");
        std::vector<double> natural;
        for (const CoverRow& row : rows)
            natural.push_back(row.height);
        // Above a detail area, the natural heights get the title row appended and are fitted so
        // that rowCount rows plus half a row fill the page. All rowCount detail rows are drawn,
        // because the output writes into them as they stand.
        if (form_.cover.present()) {
            const double rowHeight =
                detailRowHeight(form_.orientation, form_.cover.startRow, form_.cover.rowCount);
            natural.push_back(std::max(rowHeight, 18.0));
            const double target =
                bodyHeight(form_.orientation) - form_.cover.rowCount * rowHeight - rowHeight / 2;
            natural = fitHeadingHeights(natural, target);
            drawDetailArea(painter_, form_, form_.cover, rowHeight, form_.cover.rowCount);
            // This must follow drawDetailArea, which set the title row to its own height.
            painter_.height(form_.cover.startRow - 1, natural.back());
            worksheet_fit_to_pages(sheet_, 1, 1);
        } else {
            // A cover on its own page prints only its rows and columns, shrunk to one page.
            worksheet_print_area(sheet_, 0, 0, static_cast<lxw_row_t>(last),
                                 static_cast<lxw_col_t>(form_.lastColumn));
            worksheet_fit_to_pages(sheet_, 1, 1);
        }
        // Heights are set first, then each row's left and right fillers draw their cells.
        for (int r = 0; r <= last; ++r) {
            const CoverRow& row = rows[static_cast<std::size_t>(r)];
            painter_.height(r, natural[static_cast<std::size_t>(r)]);
            if (row.left)
                row.left(r);
            if (row.right)
                row.right(r);
        }
        // The logo goes on the title row: row 1 in the Full form, after the spacer, and row 0
        // otherwise.
        if (form_.logo)
            logo(shape == CoverForm::Full ? 1 : 0);
    }

private:
    Style style() const { return Style{}; }
    Style shrunk() const
    {
        Style s;
        s.shrink = true;
        return s;
    }
    // Spans the caption and value columns together: the whole left half of the cover.
    Span whole() const { return {caption_.first, value_.last}; }

    void title(int row)
    {
        Style s;
        s.mincho = true;
        s.size = 22;
        s.bold = true;
        s.align = LXW_ALIGN_CENTER;
        s.fontColour = colours_.accent;
        // The title's characters are separated by ideographic spaces.
        const char* text = form_.kind == DocumentKind::Budget    ? "実　行　予　算　書"
                           : form_.kind == DocumentKind::Invoice ? "御　請　求　書"
                                                                 : "御　見　積　書";
        painter_.put(row, {caption_.first, form_.lastColumn}, text, s);
    }

    // A caption and its value on one row, both with a hair rule below. The value shows the marker
    // as text unless a number format is given.
    void pair(int row, const char* caption, const char* marker, const char* format = "@")
    {
        Style c = shrunk();
        c.bottom = LXW_BORDER_HAIR;
        c.lineColour = colours_.line;
        painter_.put(row, caption_, caption, c);
        Style v = c;
        v.numberFormat = format;
        painter_.put(row, value_, marker, v);
    }

    // The company's remark that the amounts are without tax; the output
    // fills it only when the format prints no tax.
    void taxRemark(int row, Span span)
    {
        Style s = shrunk();
        s.size = 8;
        s.align = LXW_ALIGN_RIGHT;
        s.numberFormat = "@";
        painter_.put(row, span, m::ZEI, s);
    }

    // Right-hand rows have no rule; the value is right-aligned in the columns after the caption.
    void rightPair(int row, const char* caption, const char* marker, const char* format)
    {
        Style c = shrunk();
        painter_.put(row, rightCaption_, caption, c);
        Style v = c;
        v.align = LXW_ALIGN_RIGHT;
        v.numberFormat = format;
        painter_.put(row, rightValue_, marker, v);
    }

    // Three boxes for the firm's seals, captioned above.
    void seals(int row, bool budget, bool captions)
    {
        // Budgets and estimates caption the seals differently; both lists have three entries, one
        // per box.
        static const char* const estimateSeals[] = {"承認", "審査", "担当"};
        static const char* const budgetSeals[] = {"承認", "確認", "作成"};
        const int width = form_.grid == Grid::Fine ? 9 : 1;
        // The three boxes end at right_.last, or start at right_.first when the right span is
        // narrower than three boxes. Example: fine grid, right_ 58..100 gives first 74 and boxes
        // 74..82, 83..91 and 92..100.
        const int first = right_.last - 3 * width + 1 >= right_.first ? right_.last - 3 * width + 1 : right_.first;
        for (int i = 0; i < 3; ++i) {
            // The last box always reaches right_.last, so any leftover columns go to it.
            const Span box{first + i * width, i == 2 ? right_.last : first + (i + 1) * width - 1};
            Style s;
            s.align = LXW_ALIGN_CENTER;
            s.size = captions ? 8 : 10;
            s.top = s.bottom = s.left = s.right = LXW_BORDER_THIN;
            s.lineColour = colours_.line;
            painter_.put(row, box, captions ? (budget ? budgetSeals[i] : estimateSeals[i]) : "", s);
        }
    }

    void logo(int row)
    {
        // A 64 px mark in the accent colour. Mono, whose accent is near black, uses blue 0x1F4E79
        // instead.
        const std::vector<unsigned char> png =
            companyMarkPng(64, form_.palette == Palette::Mono ? 0x1F4E79 : colours_.accent);
        // At the right edge of the title row, clear of the centred title.
        lxw_image_options options{};
        options.x_offset = 4;
        options.y_offset = 4;
        options.x_scale = options.y_scale = 0.7;
        options.description = const_cast<char*>("ロゴマーク");
        // On the fine grid the mark is anchored nine columns before the edge, since each column
        // there is only 7 px wide.
        const int column = form_.grid == Grid::Fine ? form_.lastColumn - 9 : form_.lastColumn;
        worksheet_insert_image_buffer_opt(sheet_, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                                          png.data(), png.size(), &options);
    }

    lxw_worksheet* sheet_;
    Painter painter_;
    const TemplateDescription& form_;
    Colours colours_;
    Span caption_{}, value_{}, right_{}, rightCaption_{}, rightValue_{};
};

void drawCoverSheet(lxw_workbook* book, Formats& formats, const TemplateDescription& form)
{
    // The cover is added before the breakdown sheet, so it is the workbook's first sheet.
    lxw_worksheet* sheet = workbook_add_worksheet(book, "表紙");
    setPage(sheet, form.orientation);
    setColumns(sheet, form);
    CoverBuilder(sheet, formats, form).build();
}

bool writeTemplate(const TemplateDescription& form, const std::string& path)
{
    lxw_workbook* book = workbook_new(path.c_str());
    if (!book)
        return false;
    lxw_doc_properties properties{};
    properties.title = const_cast<char*>(form.fileName);
    properties.author = const_cast<char*>("Tarvek");
    // The creation time is fixed so that the same catalog produces the same bytes.
    properties.created = 1704067200;  // fixed, so that the files come out the same every build
    workbook_set_properties(book, &properties);
    // The Normal style sets the unit of every column width; a font each
    // machine has keeps the widths, and so the printed page, the same in
    // Excel and in LibreOffice.
    lxw_format* normal = STAILQ_FIRST(book->formats);
    format_set_font_name(normal, "IPAexGothic");
    // Clearing the font scheme keeps the named font from being tied to the theme's font.
    format_set_font_scheme(normal, "");
    Formats formats(book);
    // CoverBuilder throws logic_error when the cover heading does not fit. The workbook is still
    // closed before this returns false.
    try {
        drawCoverSheet(book, formats, form);
        drawBreakdownSheet(book, formats, form);
    } catch (const std::logic_error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        workbook_close(book);
        return false;
    }
    // workbook_close writes the file; the template counts as written only if that succeeds.
    return workbook_close(book) == LXW_NO_ERROR;
}

// ------------------------------------------------------------ list templates

// A list sheet: the column titles in row 1 and the model row (the look of
// an ordinary data row) in row 2. The reports copy the model row once per
// record, delete it and close the table with a bottom border; a printed
// page holds the titles and kListRowsPerPage rows.
void drawListSheet(lxw_workbook* book, Formats& formats, const ListTemplateDescription& list)
{
    // The list sheet has a fixed page: A4 landscape, 100 % scale, repeated title row, and a
    // running header and footer.
    lxw_worksheet* sheet = workbook_add_worksheet(book, list.sheetName);
    worksheet_set_paper(sheet, 9);  // A4
    worksheet_set_landscape(sheet);
    // Titles (18 pt) and 43 rows of 12 pt fill the body; a 44th row would not fit.
    worksheet_set_margins(sheet, 0.4, 0.4, 0.4, 0.4);
    worksheet_set_print_scale(sheet, 100);
    worksheet_gridlines(sheet, LXW_HIDE_ALL_GRIDLINES);
    worksheet_repeat_rows(sheet, 0, 0);
    worksheet_center_horizontally(sheet);
    lxw_header_footer_options margin{};
    margin.margin = 0.2;
    // The header puts the heading at the left in bold 11 pt and the print date at the right in 9
    // pt. The footer shows "page / pages".
    const std::string header = std::string("&L&\"IPAexGothic,Bold\"&11") + list.heading + "&R&9&D";
    worksheet_set_header_opt(sheet, header.c_str(), &margin);
    worksheet_set_footer_opt(sheet, "&C&9&P / &N", &margin);

    const std::uint32_t line = kListLineColor;
    for (int c = 0; c < list.columnCount; ++c) {
        const ListColumn& column = list.columns[static_cast<std::size_t>(c)];
        const auto col = static_cast<lxw_col_t>(c);
        worksheet_set_column(sheet, col, col, column.width, nullptr);
        // The outer left and right edges of the table get thin lines; the inner divisions get hair
        // lines.
        const bool first = c == 0, last = c == list.columnCount - 1;

        Style title;
        title.size = 9;
        title.bold = true;
        title.align = LXW_ALIGN_CENTER;
        title.top = title.bottom = LXW_BORDER_THIN;
        title.left = first ? LXW_BORDER_THIN : LXW_BORDER_HAIR;
        title.right = last ? LXW_BORDER_THIN : LXW_BORDER_HAIR;
        title.lineColour = line;
        title.fill = 0xDDE4EE;
        worksheet_write_string(sheet, 0, col, column.title, formats.get(title));

        Style cell;
        cell.size = 9;
        cell.left = first ? LXW_BORDER_THIN : LXW_BORDER_HAIR;
        cell.right = last ? LXW_BORDER_THIN : LXW_BORDER_HAIR;
        cell.bottom = LXW_BORDER_HAIR;
        cell.lineColour = line;
        // "_ " in a number format pads the right side by a space's width, keeping numbers off the
        // border.
        switch (column.cell) {
        case ListCell::Text: cell.shrink = true; break;
        case ListCell::Centered:
            cell.align = LXW_ALIGN_CENTER;
            cell.shrink = true;
            break;
        case ListCell::Date:
            cell.align = LXW_ALIGN_CENTER;
            cell.numberFormat = "yyyy/mm/dd";
            break;
        case ListCell::Number:
            cell.align = LXW_ALIGN_RIGHT;
            cell.numberFormat = "#,##0_ ";
            break;
        case ListCell::Amount:
            cell.align = LXW_ALIGN_RIGHT;
            cell.numberFormat = "#,##0_ ;[Red]-#,##0_ ";
            break;
        }
        // Row 1 stays blank; only its format matters, as the model the reports copy.
        worksheet_write_blank(sheet, 1, col, formats.get(cell));
    }
    worksheet_set_row(sheet, 0, 18, nullptr);
    worksheet_set_row(sheet, 1, 12, nullptr);
}

bool writeListTemplate(const ListTemplateDescription& list, const std::string& path)
{
    // Builds the workbook the same way as writeTemplate, but its title is the list heading and it
    // has the single list sheet.
    lxw_workbook* book = workbook_new(path.c_str());
    if (!book)
        return false;
    lxw_doc_properties properties{};
    properties.title = const_cast<char*>(list.heading);
    properties.author = const_cast<char*>("Tarvek");
    properties.created = 1704067200;
    workbook_set_properties(book, &properties);
    lxw_format* normal = STAILQ_FIRST(book->formats);
    format_set_font_name(normal, "IPAexGothic");
    format_set_font_scheme(normal, "");
    Formats formats(book);
    drawListSheet(book, formats, list);
    return workbook_close(book) == LXW_NO_ERROR;
}

// Reads the whole file in binary. Success means the stream ended cleanly; an empty file gives
// empty bytes, which main rejects.
bool readFile(const std::string& path, std::vector<unsigned char>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return in.good() || in.eof();
}

struct DrawnFile {
    const char* name;
    std::vector<unsigned char> bytes;
};

// Each file becomes an array kFileN with 24 decimal bytes per line, followed by a table of {name,
// data, size}. next carries on across calls so the array names never clash. Example: three
// estimates take kFile0..kFile2, and the lists start at kFile3.
void writeArray(std::ofstream& out, const char* arrayName, const std::vector<DrawnFile>& files, std::size_t& next)
{
    const std::size_t first = next;
    for (const DrawnFile& file : files) {
        out << "const unsigned char kFile" << next++ << "[] = {";
        for (std::size_t b = 0; b < file.bytes.size(); ++b)
            out << (b % 24 ? "" : "\n") << static_cast<int>(file.bytes[b]) << ',';
        out << "\n};\n";
    }
    out << "const EmbeddedTemplate " << arrayName << "[] = {\n";
    for (std::size_t i = 0; i < files.size(); ++i)
        out << "    {\"" << files[i].name << "\", kFile" << first + i << ", sizeof kFile" << first + i << "},\n";
    out << "};\n";
}

bool writeEmbeddedSource(const std::string& path, const std::vector<DrawnFile>& estimates,
                         const std::vector<DrawnFile>& lists)
{
    // Both accessor functions return spans over arrays in an unnamed namespace, so only
    // embeddedTemplates and embeddedListTemplates are visible outside.
    std::ofstream out(path, std::ios::binary);
    out << "// Written by molvik_template_generator from template_catalog.h and list_template_catalog.h.\n"
           "#include \"report/templates/embedded_templates.h\"\n\n"
           "namespace molvik::templates {\nnamespace {\n";
    std::size_t next = 0;
    writeArray(out, "kTemplates", estimates, next);
    writeArray(out, "kListFiles", lists, next);
    out << "}  // namespace\n\n"
           "std::span<const EmbeddedTemplate> embeddedTemplates() { return kTemplates; }\n"
           "std::span<const EmbeddedTemplate> embeddedListTemplates() { return kListFiles; }\n\n"
           "}  // namespace molvik::templates\n";
    // Only the final stream state is checked; any failed write along the way leaves it bad.
    return out.good();
}

}  // namespace
}  // namespace molvik::templates

// Returns 2 on wrong usage, 1 when any file cannot be written, and 0 otherwise.
int main(int argc, char** argv)
{
    using namespace molvik::templates;
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER EMBEDDED_SOURCE\n", argv[0]);
        return 2;
    }
    // Writes one workbook into the output folder and reads it back. A failed write or read, or an
    // empty file, stops the run with its path printed.
    const auto draw = [&](const char* name, auto&& write, std::vector<DrawnFile>& files) {
        const std::string path = std::string(argv[1]) + "/" + name;
        DrawnFile file{name, {}};
        if (!write(path) || !readFile(path, file.bytes) || file.bytes.empty()) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return false;
        }
        files.push_back(std::move(file));
        return true;
    };
    std::vector<DrawnFile> estimates, lists;
    // Files are drawn and embedded in catalog order: estimate templates from kDefaultTemplates,
    // then list templates from kListTemplates.
    for (const TemplateDescription& form : kDefaultTemplates)
        if (!draw(form.fileName, [&](const std::string& path) { return writeTemplate(form, path); }, estimates))
            return 1;
    for (const ListTemplateDescription& list : kListTemplates)
        if (!draw(list.fileName, [&](const std::string& path) { return writeListTemplate(list, path); }, lists))
            return 1;
    // The embedded source is written only after every workbook has been drawn and read back.
    if (!writeEmbeddedSource(argv[2], estimates, lists)) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
