/*
 * Renders the open estimate into pages from the format's spreadsheet template. build checks the
 * template file and hands off to Run, which fills the cover sheet's markers, then walks the groups
 * chosen by EstimateSelection, writing each group's lines and, after the top-level lines, the
 * summary rows. All of Run's writers share its state: onCover_ picks the cover or sheet layout,
 * counter_ is the row within the current page's detail band, and pageOpen_ says whether a page is
 * begun. Each row writer calls nextRow first, writes cells at row0, then increments counter_.
 */
#include "output/estimate_pages.h"

#include "common/error.h"
#include "db/dm_db_lookup.h"
#include "estimate/model/line_kind.h"
#include "estimate/model/mitsumori_module.h"
#include "output/estimate_selection.h"
#include "output/formulas.h"
#include "report/pages/renderer.h"
#include "report/pages/sheet_report.h"

#include <QFileInfo>

namespace molvik {
namespace {

// The hide-child mode in which only hidden levels print; in it no cover page is made.
const QString kOnlyHidden = QStringLiteral("●");
const QString kCoverSheet = QStringLiteral("表紙");
const QString kSheet = QStringLiteral("内訳");

bool isOne(const Money& value)
{
    // Exact comparison: only a quantity of exactly one whole matches.
    return value == Money::fromInt(1);
}

// Where detail rows go on one kind of page: the first template row, how many rows fit, and the
// column of each item.
struct Layout {
    int startRow = 0;
    int pageRows = 0;
    std::array<int, kItemCount> columns{};   // -1: not printed
    int column(Item item) const { return columns[size_t(item)]; }
};

// One print run: pages are begun from the template's sheets as the rows
// need them.
class Run : private EstimateValues {
public:
    Run(const MitsumoriWorkingSet& ws, const ClientDataset& company, const EstimateFormat& format)
        : EstimateValues(ws, company), f_(format), lf_(ws.lineFields()), selection_(ws, format),
          report_(format.xlsPath)
    {
        // Fills the cover layout from the *1 fields and the sheet layout from the *2 fields; an
        // item the format doesn't flag gets -1 in both, so every cell writer skips it.
        for (const bool cover : {true, false}) {
            Layout& l = cover ? coverLayout_ : sheetLayout_;
            l.startRow = cover ? f_.dtlStartRow1 : f_.dtlStartRow2;
            l.pageRows = cover ? f_.uchiwakeRowCount1 : f_.uchiwakeRowCount2;
            for (int i = 0; i < kItemCount; ++i)
                l.columns[size_t(i)] = f_.itemFlags[size_t(i)] ? (cover ? f_.columns1 : f_.columns2)[size_t(i)] : -1;
        }
    }

    std::vector<pages::Page> run(const QString& title);

private:
    const Layout& layout() const { return onCover_ ? coverLayout_ : sheetLayout_; }
    // Row of the next cell: counter 3 with startRow 10 is row 13.
    int row0() const { return layout().startRow + counter_; }

    void fillCover();
    void beginSheetPage(const QString& heading);
    void endPage();
    void nextRow();
    void text(Item item, const QString& value);
    void number(Item item, const Money& value, const QString& format = QString());
    void centre(Item item);
    void writeGroup(const MitsumoriNode* parent);
    void writeLine(RowId row);
    void writeSummaryRows();
    void summaryRow(const SummaryRow& row);

    const EstimateFormat& f_;
    const LineFields& lf_;
    const EstimateSelection selection_;
    pages::SheetReport report_;
    Layout coverLayout_, sheetLayout_;
    // True while detail rows still go to the cover; writeGroup clears it after the top-level
    // group, and beginSheetPage clears it too.
    bool onCover_ = false;
    bool pageOpen_ = false;
    // Rows used in the current page's detail band; equal to pageRows means the page is full.
    int counter_ = 0;
    // The heading nextRow passes to each continuation page, set per group by writeGroup.
    QString heading_;
};

std::vector<pages::Page> Run::run(const QString& title)
{
    // The breakdown sheet is always needed; the cover sheet only when a cover will be printed.
    if (!report_.hasSheet(kSheet) || (f_.hideChildPrintFlg != kOnlyHidden && !report_.hasSheet(kCoverSheet)))
        throw Error(QStringLiteral("テンプレートに「表紙」シートと「内訳」シートが必要です。"));
    // Lines start on the cover only if the format asks for it and a cover is printed at all.
    onCover_ = f_.dtlOnHyoshiFlg && f_.hideChildPrintFlg != kOnlyHidden;
    if (f_.hideChildPrintFlg != kOnlyHidden) {
        report_.beginPage(kCoverSheet);
        pageOpen_ = true;
        fillCover();
        // Passes the detail band, startRow through startRow + pageRows - 1; startRow 10 with 20
        // rows gives 10 to 29.
        if (onCover_)
            report_.repeatRow(coverLayout_.startRow, coverLayout_.startRow + coverLayout_.pageRows - 1);
        else
            endPage();   // a cover without detail rows: the breakdown begins on a "内訳" page
    }
    // The top level, when it is a group, comes first, so its lines can follow on the cover.
    for (const MitsumoriNode* parent : selection_.groups())
        writeGroup(parent);
    // Closes whatever page the last group left open; endPage ignores the call if none is.
    endPage();
    return report_.pages(title);
}

void Run::fillCover()
{
    // Markers the template doesn't contain are skipped.
    for (const CoverValue& v : coverValues(ws_, company_, f_)) {
        const CellPosition at = report_.findMarker(v.marker);
        if (!at.isValid())
            continue;
        // A double is the serial date from coverValues and is written as a number; a null Money
        // clears the marker's cell so the marker text doesn't stay; any other value is written as
        // text.
        if (v.value.metaType() == QMetaType::fromType<double>()) {
            report_.writeNumber(at.row, at.column, v.value.toDouble());
        } else if (v.value.metaType() == QMetaType::fromType<Money>()) {
            const Money money = v.value.value<Money>();
            if (money.isNull())
                report_.clear(at.row, at.column);
            else
                report_.writeNumber(at.row, at.column, money.toDouble());
        } else {
            report_.writeText(at.row, at.column, v.value.toString());
        }
    }
}

void Run::endPage()
{
    // Makes the call idempotent, so run and beginSheetPage can both call it without ending a page
    // twice.
    if (!pageOpen_)
        return;
    report_.clearMarkers();
    report_.endPage();
    pageOpen_ = false;
}

// A "内訳" page with its header markers filled.
void Run::beginSheetPage(const QString& heading)
{
    // Ends the previous page first; switching onCover_ off makes layout() return the sheet layout
    // from here on, and counter_ restarts at the band's first row.
    endPage();
    onCover_ = false;
    report_.beginPage(kSheet);
    pageOpen_ = true;
    counter_ = 0;
    report_.repeatRow(sheetLayout_.startRow, sheetLayout_.startRow + sheetLayout_.pageRows - 1);
    const auto put = [&](const char* marker, const QString& value) {
        const CellPosition at = report_.findMarker(QLatin1String(marker));
        if (at.isValid())
            report_.writeText(at.row, at.column, value);
    };
    put("**MIDASHI", heading);
    put("**KAISYA", companyText(QStringLiteral("KAISYA_NAME")));
    put("**M_NO", headerText(QStringLiteral("M_NO")));
    put("**KOJI", headerText(QStringLiteral("KOJI_NAME")));
    // The date is written as a serial number only when the header holds one; otherwise nothing is
    // written at its marker.
    const QVariant date = header(QStringLiteral("M_DATE"));
    const CellPosition dateAt = report_.findMarker(QStringLiteral("**M_DATE"));
    if (dateAt.isValid() && date.isValid() && !date.isNull())
        report_.writeNumber(dateAt.row, dateAt.column, spreadsheetDate(date));
    // Customer name and honorific joined by a full-width space, as on the cover.
    put("**KOKYAKU", headerText(QStringLiteral("CUST_NAME")) + QStringLiteral("　") + headerText(QStringLiteral("KEISYO")));
}

// Makes room for one more row: a full page is ended and the next "内訳"
// page begun with the current heading.
void Run::nextRow()
{
    // Begins a page when none is open or the band is full: with 20 rows per page, counters 0 to 19
    // write on this page and the 21st row starts the next. It doesn't advance counter_; the caller
    // does after writing.
    if (!pageOpen_ || counter_ >= layout().pageRows)
        beginSheetPage(heading_);
}

void Run::text(Item item, const QString& value)
{
    const int c = layout().column(item);
    // Empty text and unprinted items write nothing.
    if (c >= 0 && !value.isEmpty())
        report_.writeText(row0(), c, value);
}

void Run::number(Item item, const Money& value, const QString& format)
{
    const int c = layout().column(item);
    // A null amount leaves the cell untouched; a zero is still written.
    if (c < 0 || value.isNull())
        return;
    report_.writeNumber(row0(), c, value.toDouble());
    if (!format.isEmpty())
        report_.setNumberFormat(row0(), c, format);
}

void Run::centre(Item item)
{
    const int c = layout().column(item);
    if (c >= 0)
        report_.setHorizontalAlignment(row0(), c, HorizontalAlignment::Center);
}

void Run::writeGroup(const MitsumoriNode* parent)
{
    // The lines are collected before any page work; the header's project name feeds both heading
    // modes.
    const std::vector<RowId> lines = selection_.lines(parent);
    const QString koji = headerText(QStringLiteral("KOJI_NAME"));
    // Continuous mode: groups follow one another on the same pages, headed by the project name or
    // by nothing.
    if (f_.dtlNotKaipageFlg) {
        heading_ = f_.kojiNameFlg ? koji : QString();
        // On the cover, rows just continue. Elsewhere a page already mid-band gets one blank row;
        // an unopened or full page goes to nextRow, whose new page starts with no blank row.
        if (!onCover_) {
            // A separator row, unless the group starts a page anyway.
            if (pageOpen_ && counter_ > 0 && counter_ < layout().pageRows)
                ++counter_;
            else
                nextRow();
        }
    } else {
        // Page-per-group mode: each group begins a fresh sheet page headed by its breadcrumb,
        // prefixed by the project name when kojiNameFlg is set. Project K with breadcrumb A - B
        // gives K - A - B; with no breadcrumb just K.
        const QString breadcrumb = parent ? groupBreadcrumb(parent) : QString();
        heading_ = !f_.kojiNameFlg ? breadcrumb : breadcrumb.isEmpty() ? koji : koji + QStringLiteral(" - ") + breadcrumb;
        if (!onCover_)
            beginSheetPage(heading_);
    }
    // Only continuous mode prints the group's own line as a heading row; in page mode the page
    // heading names the group.
    if (f_.dtlNotKaipageFlg && parent) {
        nextRow();
        const TMitsumoriTreeData& d = parent->data();
        text(Item::No, d.KOMOKU_NO);
        text(Item::Komoku, d.KOMOKU_NAME);
        text(Item::Shiyo, d.SHIYO);
        // FontRegular with the bold and italic bits OR-ed in as the format asks; underline and
        // font name are set separately on the same three cells.
        int style = FontRegular;
        if (f_.midashiBold)
            style |= FontBold;
        if (f_.midashiItalic)
            style |= FontItalic;
        for (Item item : {Item::No, Item::Komoku, Item::Shiyo}) {
            const int c = layout().column(item);
            if (c < 0)
                continue;
            report_.setFontStyle(row0(), c, style);
            report_.setUnderline(row0(), c, f_.midashiUnderline);
            if (!f_.midashiFont.isEmpty())
                report_.setFontName(row0(), c, f_.midashiFont);
        }
        ++counter_;
    }
    // Each line: make room, write at row0, then count the row.
    for (RowId row : lines) {
        nextRow();
        writeLine(row);
        ++counter_;
    }
    // Only the top-level group carries the summary rows, right after its lines.
    if (!parent) {
        writeSummaryRows();
        // Child groups never go to the cover; in the continuous layout the
        // first of them starts a page of its own.
        if (f_.dtlNotKaipageFlg)
            counter_ = layout().pageRows;
        // Leaving the cover: setting counter_ to the sheet band size makes the next nextRow begin
        // a sheet page.
        if (onCover_) {
            onCover_ = false;
            counter_ = sheetLayout_.pageRows;
        }
    }
}

void Run::writeLine(RowId row)
{
    // Subtotal and total lines take their amounts from the SYOKEI fields and centre their item
    // name.
    const QString kind = lineText(row, lf_.KUBUN_FLG);
    const bool sums = kind == kubun::kSubtotal || kind == kubun::kTotal;
    text(Item::No, lineText(row, lf_.KOMOKU_NO));
    text(Item::Komoku, lineText(row, lf_.KOMOKU_NAME));
    if (sums)
        centre(Item::Komoku);
    text(Item::Shiyo, lineText(row, lf_.SHIYO));
    text(Item::Tani, lineText(row, lf_.TANI));
    struct Side {
        Item su, tanka;
        int suField, tankaField;
    };
    const Side sides[2] = {{Item::MSu, Item::MTanka, lf_.M_SU, lf_.M_TANKA},
                           {Item::NetSu, Item::NetTanka, lf_.NET_SU1, lf_.NET_TANKA1}};
    // The quoted side and the net side share the same steps: the quantity with its own format,
    // then the unit price, which is skipped when the quantity is exactly one unless the format
    // sets tankaFlg.
    for (const Side& s : sides) {
        const Money su = lineMoney(row, s.suField);
        number(s.su, su, f_.quantityFormat(su));
        if (isOne(su) && !f_.tankaFlg)
            continue;
        const Money tanka = lineMoney(row, s.tankaField);
        number(s.tanka, tanka, f_.unitPriceFormat(tanka));
    }
    number(Item::MKei, lineMoney(row, sums ? lf_.M_SYOKEI : lf_.M_KEI));
    number(Item::NetKei, lineMoney(row, sums ? lf_.NET_SYOKEI1 : lf_.NET_KEI1));
    number(Item::RiekiRitsu, lineMoney(row, sums ? lf_.SYOKEI_RIEKI_RITSU1 : lf_.RIEKI_RITSU1));
    number(Item::Rieki, lineMoney(row, sums ? lf_.SYOKEI_RIEKI1 : lf_.RIEKI1));
    text(Item::Tekiyo, lineText(row, lf_.TEKIYO));
}

void Run::summaryRow(const SummaryRow& row)
{
    nextRow();
    text(Item::Komoku, row.label);
    centre(Item::Komoku);
    // The quoted amount is always written; the other columns only where the row names a field.
    number(Item::MKei, headerMoney(row.quoted));
    if (!row.budget.isEmpty())
        number(Item::NetKei, headerMoney(row.budget));
    if (!row.rate.isEmpty())
        number(Item::RiekiRitsu, headerMoney(row.rate));
    if (!row.profit.isEmpty())
        number(Item::Rieki, headerMoney(row.profit));
    ++counter_;
}

void Run::writeSummaryRows()
{
    // Discount rows print only when the MKei column is printed; tax-dependent rows only with
    // taxFlg.
    for (const SummaryRow& row : summaryRows(*this, f_.outputs(Item::MKei), f_.taxFlg))
        summaryRow(row);
}

}  // namespace

EstimatePages::EstimatePages(const MitsumoriWorkingSet& workingSet, const ClientDataset& company, EstimateFormat format)
    : ws_(workingSet), company_(company), format_(std::move(format))
{
}

std::vector<pages::Page> EstimatePages::build() const
{
    // Checked before Run is constructed with the path, so a missing template gives this message.
    if (!QFileInfo(format_.xlsPath).isFile())
        throw Error(QStringLiteral("テンプレートファイルが見つかりません。\nテンプレートファイルが存在しているか確認してください。"));
    std::vector<pages::Page> pages = Run(ws_, company_, format_).run(title());
    if (pages.empty())
        throw pages::nothingToPrint();   // only hidden levels, and none hidden
    return pages;
}

QString EstimatePages::title() const
{
    // completeBaseName drops only the last suffix: "A No0012.pdf" gives "A No0012".
    return QFileInfo(defaultFileName()).completeBaseName();
}

QString EstimatePages::defaultFileName() const
{
    const auto header = [&](const char* name) {
        // A header field the working set lacks reads as empty text.
        const int field = ws_.CDS_MITSUMORI.fieldIndex(QLatin1String(name));
        return field < 0 ? QString() : ws_.CDS_MITSUMORI.value(field).toString();
    };
    return format_.defaultFileName(header("M_NO"), header("KOJI_NAME"), QStringLiteral(".pdf"));
}

int writeEstimatePdf(MitsumoriModule& module, const TDM_db_lookup& lookup, const QString& mId,
                     const QString& outputPath, std::optional<int> formatId)
{
    // The format is resolved before the estimate is opened, so a bad format id throws without
    // opening the records.
    const EstimateFormat format = EstimateFormat::forOutput(lookup.CDS_T_FORMAT, formatId);
    module.records.open(mId, OpenMode::Modify);
    const EstimatePages estimate(module.workingSet, lookup.CDS_T_KAISYA, format);
    const std::vector<pages::Page> pages = estimate.build();
    pages::writePdf(pages, outputPath, estimate.title());
    // The count returned is the size of the vector handed to writePdf.
    return int(pages.size());
}

}  // namespace molvik
