/*
 * Fills an estimate's spreadsheet template with the cover values, every printed breakdown line and
 * the formulas that tie amounts, subtotals, expenses, summary rows, parent lines and cover totals
 * together. `Writer` does one run: it finds the 表紙 and 内訳 sheets, records marker positions before
 * anything overwrites them, fills the cover, then writes each group from `EstimateSelection`
 * either onto the cover or onto copies of the 内訳 sheet. `counter_`, `onCover_`, `sheet_` and the
 * start anchors carry the write position from group to group. `linePlaces_` records where each
 * line landed so that a later group can link its parent line to the group's total. After all
 * groups it styles headings, may replace formulas with their values, clears markers, deletes the
 * template sheet and sets the document properties.
 */
#include "output/estimate_workbook.h"

#include "common/cp932.h"
#include "common/error.h"
#include "common/file_in_use.h"
#include "db/dm_db_lookup.h"
#include "estimate/model/line_kind.h"
#include "estimate/model/mitsumori_module.h"
#include "masters/company.h"
#include "output/estimate_selection.h"
#include "output/formulas.h"
#include "report/xlsx/workbook.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <array>
#include <optional>

namespace molvik {
namespace {

using formulas::Span;

const QString kOn = QStringLiteral("○");
const QString kOnlyHidden = QStringLiteral("●");
const QString kCoverSheet = QStringLiteral("表紙");
const QString kTemplateSheet = QStringLiteral("内訳");
const QString kListSheet = QStringLiteral("内訳一覧");
// Written into the key column of a group's heading row; `convertDetailRows` treats any non-empty
// key as a row to walk.
const QString kHeadingKey = QStringLiteral("-999999999");
// Key for blank rows between groups and for summary rows, so they too keep the key column
// non-empty.
const QString kSeparatorKey = QStringLiteral("9999999999");
constexpr int kKeyColumn = 0;
// Font colour given to discount amounts on the summary rows.
constexpr int kDiscountColor = 10;
// Colour for values written as plain numbers, and for cells turned back from formulas into values.
constexpr int kPlainColor = 0;

// The markers of the cover that the run writes; their places are taken
// before the first write, since writing a marker replaces its text.
const char* const kCoverMarkers[] = {
    "**M_NO", "**M_DATE", "**M_TITLE", "**K_YUBIN", "**K_ADDRESS1", "**K_ADDRESS2", "**K_ADDRESS3",
    "**K_ADDRESS4", "**K_ADDRESS5", "**K_ADDRESS12", "**K_ADDRESS123", "**K_ADDRESS1234", "**K_ADDRESS12345",
    "**K_ADDRESS2345", "**K_ADDRESS345", "**K_ADDRESS45", "**K_TEL", "**K_FAX", "**KOKYAKU", "**TANTOSYA",
    "**KOJI", "**M_AF_NEBIKI", "**M_NUKI", "**Y_NUKI", "**RIEKI_NUKI", "**RIEKI_RITSU_NUKI", "**M_TAX",
    "**Y_TAX", "**M_KEI", "**Y_KEI", "**RIEKI", "**RIEKI_RITSU", "**ZEI", "**YUKOKIGEN_STR",
    "**NONYU_KIJITSU_STR", "**NONYU_BASYO_STR", "**SHIHARAI_JOKEN_STR", "**BIKOU_STR", "**YUKOKIGEN",
    "**NONYU_KIJITSU", "**NONYU_BASYO", "**SHIHARAI_JOKEN", "**BIKOU1", "**BIKOU2", "**BIKOU3", "**BIKOU4",
    "**BIKOU5", "**BIKOU6", "**KAISYA", "**DAIHYOSYA", "**ADDRESS", "**TELFAX", "**MAIL", "**URL", "**SYAIN",
    "**SYAIN_TEL", "**SYAIN_MAIL", "**MEMO", "**FURIKOMISAKI1", "**FURIKOMISAKI2", "**FURIKOMISAKI3",
    "**TOUROKU_NO",
};

// Letters used in formulas for items a format does not output.
const char* const kFallbackLetters[kItemCount] = {"B", "C", "D", "E", "I", "F", "G", "J", "H", "K", "L", "M", "M"};

// Counts the CP932 bytes of one character. A character that cannot be encoded counts as 2 bytes,
// so trimming a name still goes on.
int byteLength(const QString& character)
{
    try {
        return int(cp932::encode(character).size());
    } catch (const Error&) {
        return 2;
    }
}

// True only for a value exactly equal to 1. A quantity of 1 hides the unit price unless the
// format's `tankaFlg` is set.
bool isOne(const Money& value)
{
    return value == Money::fromInt(1);
}

// Where the detail rows of one kind of sheet go.
struct Layout {
    // The one-based spreadsheet row of this row is `firstRow()`; for example, startRow 9 is
    // spreadsheet row 10.
    int startRow = 0;   // zero-based index of the first detail row
    int pageRows = 0;
    // Per item, the zero-based column taken from the format; -1 when the format's item flag is
    // off.
    std::array<int, kItemCount> columns{};   // -1: not output

    int column(Item item) const { return columns[size_t(item)]; }
    QString letter(Item item) const
    {
        const int c = column(item);
        // An item that is not output still gets a column letter from the fallback table, so
        // formulas that name it can still be built.
        return c < 0 ? QLatin1String(kFallbackLetters[size_t(item)]) : Workbook::columnName(c);
    }
    int firstRow() const { return startRow + 1; }
};

// A row where a section of sums starts, and whether it lies on the cover.
struct Anchor {
    // One-based spreadsheet row.
    int row = 0;
    bool onCover = false;
};

// One run over one workbook.
class Writer : private EstimateValues {
public:
    // Both layouts are fixed from the format once here; `layout()` then chooses between them by
    // `onCover_`.
    Writer(const MitsumoriWorkingSet& ws, const ClientDataset& company, const EstimateFormat& format, int linkColor,
           Workbook& book)
        : EstimateValues(ws, company), f_(format), linkColor_(linkColor), book_(book), lf_(ws.lineFields()),
          selection_(ws, format)
    {
        // Cover rows start at the format's first-sheet row settings, breakdown sheets at its
        // second-sheet ones.
        coverLayout_ = layoutOf(true);
        sheetLayout_ = layoutOf(false);
    }

    // Writes everything into the open workbook; it throws `Error` when the template lacks either
    // sheet.
    void run();

private:

    Layout layoutOf(bool cover) const;
    // All cell helpers go through this, so switching `onCover_` moves every write between the
    // cover grid and the breakdown grid.
    const Layout& layout() const { return onCover_ ? coverLayout_ : sheetLayout_; }
    bool outputs(Item item) const { return f_.outputs(item); }
    QString letter(Item item) const { return layout().letter(item); }

    // ---- rows
    int row0() const { return layout().startRow + counter_; }   // zero-based row being written
    // One-based row used in formulas.
    int excelRow() const { return row0() + 1; }                // R
    // The row after the one being written; past the cover's last row that is
    // the breakdown sheet's first detail row.
    Anchor nextAnchor() const
    {
        // Example: cover detail rows 10 to 29 (start 9, 20 rows) give coverLastRow 29; while
        // writing row 29 the next anchor is the breakdown sheet's first row.
        const int next = excelRow() + 1;
        if (onCover_ && next > coverLastRow())
            return {sheetLayout_.firstRow(), false};
        return {next, onCover_};
    }
    // The start row is zero-based and the count adds to it, so the sum is the cover's last
    // one-based detail row.
    int coverLastRow() const { return f_.dtlStartRow1 + f_.uchiwakeRowCount1; }   // C2

    // ---- cells of the row being written
    void text(Item item, const QString& value);
    // A null amount leaves the cell empty rather than writing 0.
    void plain(Item item, const Money& value, int color = kPlainColor);
    // A formula in the link colour; a null cached value is stored as 0.
    void formula(Item item, const QString& text, const Money& cached);
    void formulaText(Item item, const QString& text, const QString& cached);
    void writeKey(const QString& key) { book_.writeText(row0(), kKeyColumn, key); }
    void setNumberFormat(Item item, const QString& code);

    // ---- the run
    void rememberMarkers();
    void fillCover();
    void writeGroup(const MitsumoriNode* parent);
    bool startSheet(const MitsumoriNode* parent);
    void linkSheetMarkers();
    void newDetailRow();
    void resetRow();
    void writeLine(RowId row);
    void writeAmounts(RowId row, bool hasChildren);
    void writeProfit(Item item, const Money& cached, const QString& text, bool formulaPossible);
    std::vector<Span> spansFrom(const Anchor& start) const;
    void writeSummaryRows();
    void summaryRow(const QString& label);
    std::vector<Span> topLevelSpans() const;
    void linkCover(const QString& marker, Item item, const Money& cached);
    void emptyRows(int count);
    void linkParent(const MitsumoriNode* parent, int lastRow);
    void styleHeadings();
    void convertToValues();
    void convertDetailRows(const Layout& layout);
    void coverValue(const QString& marker, const QVariant& value);

    const EstimateFormat& f_;
    const int linkColor_;
    Workbook& book_;
    const LineFields& lf_;
    const EstimateSelection selection_;

    Layout coverLayout_;
    Layout sheetLayout_;
    bool onCover_ = false;
    int counter_ = 0;
    // Sheet indexes are looked up in `run` and stay -1 until then.
    int coverSheet_ = -1;
    int templateSheet_ = -1;
    int sheet_ = -1;   // the sheet being written
    // The name of `sheet_`, used as the sheet prefix in cross-sheet formulas.
    QString sheetName_;
    // The breadcrumb of the last named group; it is written into the **MIDASHI cell of each new
    // sheet.
    QString heading_;
    // Rows where the current group, the current subtotal range and the current expense range
    // began; each is reset by `writeGroup` and moved on by subtotal, total and expense lines.
    Anchor groupStart_, subtotalStart_, expenseStart_;
    // Where the next subtotal's sum starts: the calculation sums every line
    // since the previous subtotal, expense lines included, so unlike the
    // expense bases it does not restart after an expense line.
    Anchor subtotalSumStart_;
    // Rows written for the current group, summary rows included; the page padding is worked out
    // from it.
    int rowsOfGroup_ = 0;
    // Positions found before any write, because writing over a marker removes the text that
    // `findMarker` looks for.
    QHash<QString, CellPosition> coverMarkers_;
    // Where the template sheet has **KAISYA; each copied sheet has it at the same cell, which
    // `convertToValues` relies on.
    CellPosition sheetKaisya_;
    // Heading rows written in continuous mode, styled later by `styleHeadings`.
    std::vector<std::pair<int, int>> headingRows_;   // sheet, row
    // Only the first place of a link ID is kept.
    QHash<QString, std::pair<int, int>> linePlaces_;  // M_LINK_ID: sheet, row where the line was written
};

Layout Writer::layoutOf(bool cover) const
{
    Layout l;
    // Cover rows use the format's first settings (`dtlStartRow1`, `uchiwakeRowCount1`,
    // `columns1`); breakdown sheets use the second.
    l.startRow = cover ? f_.dtlStartRow1 : f_.dtlStartRow2;
    l.pageRows = cover ? f_.uchiwakeRowCount1 : f_.uchiwakeRowCount2;
    for (int i = 0; i < kItemCount; ++i)
        l.columns[size_t(i)] = f_.itemFlags[size_t(i)] ? (cover ? f_.columns1 : f_.columns2)[size_t(i)] : -1;
    return l;
}

// ------------------------------------------------------------------ cells

void Writer::text(Item item, const QString& value)
{
    // Items the format leaves out are skipped silently; this holds for every cell helper below.
    if (layout().column(item) >= 0)
        book_.writeText(row0(), layout().column(item), value);
}

// In the plain colour: a breakdown row is a copy of the sheet's first
// detail row, which may hold a formula's link colour by then.
void Writer::plain(Item item, const Money& value, int color)
{
    // Unlike `text`, this also resets the font colour, since the row copy may have inherited the
    // link colour of an earlier formula.
    const int c = layout().column(item);
    if (c < 0)
        return;
    book_.setFontColor(row0(), c, color);
    if (value.isNull())
        book_.writeText(row0(), c, QString());
    else
        book_.writeNumber(row0(), c, value.toDouble());
}

void Writer::formula(Item item, const QString& text, const Money& cached)
{
    // The link colour marks a cell whose value follows other cells.
    const int c = layout().column(item);
    if (c < 0)
        return;
    book_.setFontColor(row0(), c, linkColor_);
    book_.writeFormula(row0(), c, text, cached.orZero().toDouble());
}

void Writer::formulaText(Item item, const QString& text, const QString& cached)
{
    const int c = layout().column(item);
    if (c < 0)
        return;
    book_.setFontColor(row0(), c, linkColor_);
    book_.writeFormula(row0(), c, text, cached);
}

void Writer::setNumberFormat(Item item, const QString& code)
{
    const int c = layout().column(item);
    if (c >= 0)
        book_.setNumberFormat(row0(), c, code);
}

// ------------------------------------------------------------------ run

void Writer::run()
{
    // The sheets are found by their template names; both must exist before any write.
    coverSheet_ = book_.sheetIndex(kCoverSheet);
    templateSheet_ = book_.sheetIndex(kTemplateSheet);
    if (coverSheet_ < 0 || templateSheet_ < 0)
        throw Error(QStringLiteral("テンプレートに「表紙」シートと「内訳」シートが必要です。"));
    // Must come before `fillCover`, because writing a marker cell removes the marker text.
    rememberMarkers();
    // Without the top-level group nothing is ever written on the cover.
    onCover_ = f_.dtlOnHyoshiFlg && f_.hideChildPrintFlg != kOnlyHidden;
    book_.selectSheet(coverSheet_);
    sheet_ = coverSheet_;
    sheetName_ = kCoverSheet;
    fillCover();
    // Groups come in tree order, which is also the order their sheets are added and the order
    // `linePlaces_` is filled.
    for (const MitsumoriNode* parent : selection_.groups())
        writeGroup(parent);
    // In continuous mode headings are rows among the lines, so they are styled after every sheet
    // is written.
    if (f_.dtlNotKaipageFlg)
        styleHeadings();
    // Without `funcFlg` the finished workbook keeps values only.
    if (!f_.funcFlg)
        convertToValues();
    // Marker text left on any sheet is cleared once all writes and lookups are done.
    for (int s = 0; s < book_.sheetCount(); ++s) {
        book_.selectSheet(s);
        book_.clearMarkers();
    }
    // Only hidden levels leave out the cover; an estimate without hidden
    // levels keeps it, the one sheet there is to print.
    if (f_.hideChildPrintFlg == kOnlyHidden && book_.sheetCount() > 2)
        book_.deleteSheet(book_.sheetIndex(kCoverSheet));
    // The template sheet is only a source of copies and is always removed.
    book_.deleteSheet(book_.sheetIndex(kTemplateSheet));
    // The KOJI_NAME header field, the current time and a fixed application name become the
    // document properties.
    book_.setDocumentProperties(headerText(QStringLiteral("KOJI_NAME")), QDateTime::currentDateTime(),
                                QStringLiteral("Tarvek"));
}

void Writer::rememberMarkers()
{
    // Each sheet must be selected before `findMarker` searches it.
    book_.selectSheet(coverSheet_);
    for (const char* marker : kCoverMarkers)
        coverMarkers_.insert(QLatin1String(marker), book_.findMarker(QString::fromUtf8(marker)));
    book_.selectSheet(templateSheet_);
    sheetKaisya_ = book_.findMarker(QStringLiteral("**KAISYA"));
}

// Each marker on its own: one that the template lacks or that cannot be
// written is left out.
void Writer::coverValue(const QString& marker, const QVariant& value)
{
    // A marker never recorded gives a default position, which is treated as not found.
    const CellPosition at = coverMarkers_.value(marker);
    if (!at.isValid())
        return;
    try {
        // A date arrives as a double serial number and must stay numeric so the cell's date format
        // applies.
        if (value.metaType() == QMetaType::fromType<double>()) {
            book_.writeNumber(at.row, at.column, value.toDouble());
        } else if (value.metaType() == QMetaType::fromType<Money>()) {
            const Money money = value.value<Money>();
            if (money.isNull())
                book_.writeText(at.row, at.column, QString());
            else
                book_.writeNumber(at.row, at.column, money.toDouble());
        } else {
            // Anything else, text included, is written through `toString`.
            book_.writeText(at.row, at.column, value.toString());
        }
    } catch (const Error&) {
    }
}

void Writer::fillCover()
{
    // `coverValues` decides which markers get values; each goes through `coverValue`
    // independently.
    for (const CoverValue& v : coverValues(ws_, company_, f_))
        coverValue(v.marker, v.value);
}

// ------------------------------------------------------------------ groups

void Writer::writeGroup(const MitsumoriNode* parent)
{
    // The selection is taken before any sheet change, so it does not depend on where the lines are
    // written.
    const std::vector<RowId> lines = selection_.lines(parent);
    // The top-level group on the cover writes no sheet; every other group goes through
    // `startSheet`, which may reuse a sheet in continuous mode.
    const bool newSheet = onCover_ ? false : startSheet(parent);
    // The row counter restarts for each group unless groups run on after each other on an existing
    // sheet.
    if (!f_.dtlNotKaipageFlg || onCover_ || newSheet) {
        counter_ = 0;
    } else if (layout().pageRows > 0 && counter_ % layout().pageRows != 0) {
        // A blank row between groups, unless the group starts a page anyway.
        newDetailRow();
        writeKey(kSeparatorKey);
        ++counter_;
    }
    // In continuous mode a named group gets a heading row with the parent's number, name and spec;
    // the top level gets none.
    if (f_.dtlNotKaipageFlg && parent) {
        newDetailRow();
        writeKey(kHeadingKey);
        text(Item::No, parent->data().KOMOKU_NO);
        text(Item::Komoku, parent->data().KOMOKU_NAME);
        text(Item::Shiyo, parent->data().SHIYO);
        headingRows_.emplace_back(sheet_, row0());
        ++counter_;
    }
    // Recorded after any heading row, so the group's sums cover its lines only.
    groupStart_ = {excelRow(), onCover_};
    subtotalStart_ = expenseStart_ = subtotalSumStart_ = groupStart_;
    rowsOfGroup_ = 0;
    for (RowId row : lines) {
        newDetailRow();
        writeLine(row);
        ++counter_;
        ++rowsOfGroup_;
    }
    // The last row that held a line, taken before summary rows are added; `linkParent` sums up to
    // it.
    const int lastLineRow = excelRow() - 1;
    const int linesWritten = rowsOfGroup_;
    if (!parent)
        writeSummaryRows();

    const int p = layout().pageRows;
    // Rows needed to reach the end of a page. For p = 20: n = 5 gives 15, n = 20 gives 0, n = 45
    // gives 15, and n = 0 gives a full page of 20.
    const auto padFor = [p](int n) {
        if (p <= 0)
            return 0;
        if (n < p)
            return p - n;
        return n % p ? p - n % p : 0;
    };
    // Includes the top-level summary rows, since `writeSummaryRows` counts them too.
    int n = rowsOfGroup_;
    // A top-level list that filled the cover has only its other rows here.
    if (groupStart_.onCover && !onCover_)
        n -= f_.uchiwakeRowCount1;
    if (!parent && f_.dtlNotKaipageFlg && !onCover_) {
        // The next group's separator fills the page, so its heading starts the next one.
        emptyRows(padFor(n) - 1);
    }
    if (!f_.dtlNotKaipageFlg && !onCover_)
        emptyRows(padFor(n));
    // A group with no lines leaves its parent line as written.
    if (parent && linesWritten > 0)
        linkParent(parent, lastLineRow);
    // Only the top-level group may use the cover; every later group goes to breakdown sheets.
    if (!parent)
        onCover_ = false;
}

// Moves to the group's breakdown sheet; true when a new one was made.
bool Writer::startSheet(const MitsumoriNode* parent)
{
    // The sheet name joins the parent's number, name and spec as the format's flags choose; the
    // top level and continuous mode use the list sheet's name.
    QString name;
    if (parent && !f_.dtlNotKaipageFlg) {
        const TMitsumoriTreeData& d = parent->data();
        if (f_.sheetNameNo)
            name += d.KOMOKU_NO;
        if (f_.sheetNameKomoku)
            name += d.KOMOKU_NAME;
        if (f_.sheetNameKikaku)
            name += d.SHIYO;
        // Only named groups in sheet-per-group mode change the heading.
        heading_ = groupBreadcrumb(parent);
    } else {
        name = kListSheet;
    }
    name = cutSheetName(name);
    // An empty name counts as taken, so the copy gets a name from the workbook rather than an
    // empty one.
    const bool exists = name.isEmpty() || book_.sheetIndex(name) >= 0;
    // In continuous mode an existing sheet is continued rather than copied, and its rows keep
    // counting on.
    if (f_.dtlNotKaipageFlg && exists) {
        sheet_ = book_.sheetIndex(name);
        sheetName_ = name;
        book_.selectSheet(sheet_);
        return false;
    }
    int copy = -1;
    try {
        // The copy is appended last; a name that is taken is left for the workbook to choose.
        copy = book_.copySheet(templateSheet_, book_.sheetCount(), exists ? QString() : name);
    } catch (const Error&) {
        // If the workbook rejects the chosen name, the copy is made again without one.
        copy = book_.copySheet(templateSheet_, book_.sheetCount());
    }
    sheet_ = copy;
    book_.selectSheet(sheet_);
    // Read back, since the workbook may have named the copy itself.
    sheetName_ = book_.sheetName(sheet_);
    QString shownHeading = heading_;
    if (f_.kojiNameFlg) {
        const QString koji = headerText(QStringLiteral("KOJI_NAME"));
        // With `kojiNameFlg`, the header's KOJI_NAME comes first, joined to the breadcrumb by " -
        // ", or stands alone when the breadcrumb is empty.
        shownHeading = heading_.isEmpty() ? koji : koji + QStringLiteral(" - ") + heading_;
    }
    // Found on the new copy itself, so a template without **MIDASHI just gets no heading.
    const CellPosition midashi = book_.findMarker(QStringLiteral("**MIDASHI"));
    if (midashi.isValid())
        book_.writeText(midashi.row, midashi.column, shownHeading);
    // Runs on each newly copied sheet only; a reused sheet keeps the links it already has.
    linkSheetMarkers();
    return true;
}

// The header markers of a breakdown sheet follow the cover's cells.
void Writer::linkSheetMarkers()
{
    // In ● mode the cover is deleted, so its cells cannot be linked and the values are written
    // directly.
    const bool link = f_.hideChildPrintFlg != kOnlyHidden;
    const QVariant date = header(QStringLiteral("M_DATE"));
    // An estimate without a date leaves the sheet's **M_DATE marker untouched.
    const bool hasDate = date.isValid() && !date.isNull();
    struct Value {
        const char* marker;
        QString text;
        std::optional<double> number;
    };
    const Value values[] = {
        {"**KAISYA", companyText(QStringLiteral("KAISYA_NAME")), {}},
        {"**M_NO", headerText(QStringLiteral("M_NO")), {}},
        {"**KOJI", headerText(QStringLiteral("KOJI_NAME")), {}},
        {"**M_DATE", {}, hasDate ? std::optional<double>(spreadsheetDate(date)) : std::nullopt},
        {"**KOKYAKU", headerText(QStringLiteral("CUST_NAME")) + QStringLiteral("　") + headerText(QStringLiteral("KEISYO")), {}},
    };
    for (const Value& v : values) {
        const QString marker = QLatin1String(v.marker);
        if (marker == QLatin1String("**M_DATE") && !hasDate)
            continue;
        const CellPosition at = book_.findMarker(marker);
        if (!at.isValid())
            continue;
        // The cover position recorded before writing; a sheet marker without a matching cover
        // marker gets its value directly.
        const CellPosition cover = coverMarkers_.value(marker);
        if (link && cover.isValid()) {
            // Example: a cover marker at row 2, column C gives the formula target `表紙!C3` after
            // the sheet prefix.
            const QString target = formulas::sheetPrefix(kCoverSheet) + Workbook::cellName(cover.row, cover.column);
            book_.setFontColor(at.row, at.column, linkColor_);
            // The cached result keeps the value's type: a number for the date, text otherwise.
            if (v.number)
                book_.writeFormula(at.row, at.column, target, *v.number);
            else
                book_.writeFormula(at.row, at.column, target, v.text);
        } else if (v.number) {
            book_.writeNumber(at.row, at.column, *v.number);
        } else {
            book_.writeText(at.row, at.column, v.text);
        }
    }
}

// The next row: on a breakdown sheet a fresh copy of the sheet's detail row.
void Writer::newDetailRow()
{
    // The cover holds one page of lines; the next line moves the rest of the list to a new list
    // sheet, starting at its first detail row.
    if (onCover_ && counter_ >= layout().pageRows) {
        onCover_ = false;
        startSheet(nullptr);
        counter_ = 0;
    }
    // Cover rows are written in place; no row is copied or cleared there.
    if (onCover_)
        return;
    // Copies of the first detail row bring its formatting, but also whatever was written on it, so
    // `resetRow` clears that.
    if (row0() != layout().startRow)
        book_.copyRow(layout().startRow, row0());
    resetRow();
}

void Writer::resetRow()
{
    // A subtotal or summary row on the first detail row would otherwise pass its centring to every
    // copy.
    const int komoku = layout().column(Item::Komoku);
    if (komoku >= 0)
        book_.setHorizontalAlignment(row0(), komoku, HorizontalAlignment::General);
    for (int i = 0; i < kItemCount; ++i)
        if (layout().columns[size_t(i)] >= 0)
            book_.writeText(row0(), layout().columns[size_t(i)], QString());
}

void Writer::emptyRows(int count)
{
    // A count of zero or less writes nothing.
    for (int i = 0; i < count; ++i) {
        newDetailRow();
        ++counter_;
    }
}

// ------------------------------------------------------------------ lines

void Writer::writeLine(RowId row)
{
    // The link ID in the key column marks the row as a line and is where `linkParent` later finds
    // the parent.
    const QString linkId = lineText(row, lf_.M_LINK_ID);
    writeKey(linkId);
    if (!linePlaces_.contains(linkId))
        linePlaces_.insert(linkId, {sheet_, row0()});
    const QString kind = lineText(row, lf_.KUBUN_FLG);
    const QString no = lineText(row, lf_.KOMOKU_NO);
    // An empty number keeps whatever the row already shows instead of blanking it.
    if (!no.isEmpty())
        text(Item::No, no);
    text(Item::Komoku, lineText(row, lf_.KOMOKU_NAME));
    if ((kind == kubun::kSubtotal || kind == kubun::kTotal) && layout().column(Item::Komoku) >= 0)
        book_.setHorizontalAlignment(row0(), layout().column(Item::Komoku), HorizontalAlignment::Center);
    text(Item::Shiyo, lineText(row, lf_.SHIYO));
    text(Item::Tani, lineText(row, lf_.TANI));

    // A line with children is a parent whose amounts `linkParent` may later replace with a link to
    // its group.
    const bool hasChildren = line(row, lf_.CHILD_COUNT).toInt() > 0;
    // Amount mode means the parent carries an amount and its unit price is derived from that
    // amount.
    const bool amountMode = hasChildren && lineText(row, lf_.TENKI_KUBUN) == kubun::kAmountMode;
    // Unit prices and amounts round as the company's TAX_KUBUN says, or half-way when that text
    // gives no mode.
    const RoundingMode rounding = roundingModeOrHalf(companyText(QStringLiteral("TAX_KUBUN")));
    struct Side {
        Item su, tanka, kei;
        int suField, tankaField;
    };
    // The same steps run for the quoted side (M_*) and the budget side (NET_*1).
    const Side sides[2] = {{Item::MSu, Item::MTanka, Item::MKei, lf_.M_SU, lf_.M_TANKA},
                           {Item::NetSu, Item::NetTanka, Item::NetKei, lf_.NET_SU1, lf_.NET_TANKA1}};
    for (const Side& s : sides) {
        const Money su = lineMoney(row, s.suField);
        if (!su.isNull() && layout().column(s.su) >= 0) {
            plain(s.su, su);
            setNumberFormat(s.su, f_.quantityFormat(su));
        }
        const Money tanka = lineMoney(row, s.tankaField);
        if (!amountMode) {
            // A quantity of 1 shows no unit price unless `tankaFlg` is set; a null price or an
            // absent column also skips the cell.
            if ((isOne(su) && !f_.tankaFlg) || tanka.isNull() || layout().column(s.tanka) < 0)
                continue;
            plain(s.tanka, tanka);
            setNumberFormat(s.tanka, f_.unitPriceFormat(tanka));
        } else {
            // The derived price needs both the quantity and the amount columns; otherwise the
            // stored price is written as a plain number.
            if (outputs(s.su) && outputs(s.kei)) {
                const QString text = formulas::unitPriceFromAmount(rounding, letter(s.su), letter(s.kei), excelRow());
                if (tanka.isNull())
                    formulaText(s.tanka, text, QString());
                else
                    formula(s.tanka, text, tanka);
            } else {
                plain(s.tanka, tanka);
            }
            if (!tanka.isNull())
                setNumberFormat(s.tanka, f_.unitPriceFormat(tanka));
        }
    }
    writeAmounts(row, hasChildren);
    text(Item::Tekiyo, lineText(row, lf_.TEKIYO));
}

std::vector<Span> Writer::spansFrom(const Anchor& start) const
{
    // The last row before the one being written.
    const int p = excelRow() - 1;
    // A range that began on the cover and ran over onto the list sheet is summed in two parts, the
    // cover part from its start to the cover's last row.
    if (start.onCover && !onCover_) {
        std::vector<Span> spans{{formulas::sheetPrefix(kCoverSheet), start.row, coverLastRow()}};
        if (p >= layout().firstRow())
            spans.push_back({QString(), layout().firstRow(), p});
        return spans;
    }
    // Example: start row 12 while writing row 15 gives one span, rows 12 to 14; if nothing lies
    // between, there is no span and callers write plain values.
    if (p >= start.row)
        return {{QString(), start.row, p}};
    return {};
}

void Writer::writeProfit(Item item, const Money& cached, const QString& text, bool formulaPossible)
{
    // A line without the value leaves the cell blank.
    if (cached.isNull())
        return;
    // The profit formulas use both amount columns, so they are written only when both are output.
    if (formulaPossible && outputs(Item::MKei) && outputs(Item::NetKei))
        formula(item, text, cached);
    else
        plain(item, cached);
}

void Writer::writeAmounts(RowId row, bool hasChildren)
{
    const int r = excelRow();
    const QString m = letter(Item::MKei), nk = letter(Item::NetKei), k = letter(Item::Komoku);
    const LineKind kind = lineKind(lineText(row, lf_.KUBUN_FLG), lineMoney(row, lf_.KEIHI_RITSU),
                                   line(row, lf_.CHILD_COUNT).toInt());
    const auto profits = [&](int rateField, int profitField, bool possible) {
        writeProfit(Item::RiekiRitsu, lineMoney(row, rateField), formulas::profitRate(m, nk, r), possible);
        writeProfit(Item::Rieki, lineMoney(row, profitField), formulas::profit(m, nk, r), possible);
    };

    // Subtotal and total rows, expense lines and ordinary lines each take their own branch below.
    if (kind == LineKind::Subtotal || kind == LineKind::Total) {
        const bool total = kind == LineKind::Total;
        // A total sums every line of its group, as the calculation does;
        // subtotal and total rows in between hold sums already counted.
        const std::vector<Span> spans = spansFrom(total ? groupStart_ : subtotalSumStart_);
        // A subtotal plainly sums its range; a total also leaves out the subtotal rows, found by
        // the item column.
        const auto sum = [&](const QString& column) {
            return total ? formulas::sumWithoutSubtotals(column, k, spans, true) : formulas::plainSum(column, spans);
        };
        const Money syokei = lineMoney(row, lf_.M_SYOKEI);
        const Money netSyokei = lineMoney(row, lf_.NET_SYOKEI1);
        if (!syokei.isNull()) {
            // With no rows to sum, the stored sum is written as a plain value.
            if (spans.empty())
                plain(Item::MKei, syokei);
            else
                formula(Item::MKei, sum(m), syokei);
        }
        if (!netSyokei.isNull()) {
            if (spans.empty())
                plain(Item::NetKei, netSyokei);
            else
                formula(Item::NetKei, sum(nk), netSyokei);
        }
        // Profit formulas depend on the two sums, so without spans they are written as plain
        // values.
        profits(lf_.SYOKEI_RIEKI_RITSU1, lf_.SYOKEI_RIEKI1, !spans.empty());
        // A total closes every running sum of the calculation but its own.
        subtotalStart_ = subtotalSumStart_ = nextAnchor();
        // A subtotal leaves the expense base running, so an expense by level still reaches back
        // past it.
        if (total)
            expenseStart_ = subtotalStart_;
        return;
    }

    // The rounding rule for the expense amount comes from the line's own KEIHI_HASU_SYORI text.
    const QString hasu = lineText(row, lf_.KEIHI_HASU_SYORI);
    if (kind == LineKind::ExpenseSubtotalRange || kind == LineKind::ExpenseLevelRange
        || kind == LineKind::ExpenseWithoutRange) {
        const Money kei = lineMoney(row, lf_.M_KEI);
        if (!kei.isNull()) {
            // A rate without a range has no base in the calculation either.
            const std::vector<Span> base = kind == LineKind::ExpenseWithoutRange
                ? std::vector<Span>()
                : spansFrom(kind == LineKind::ExpenseLevelRange ? expenseStart_ : subtotalStart_);
            // A base that has no rows, or a rate without a range, leaves the stored amount as a
            // plain value.
            if (base.empty()) {
                plain(Item::MKei, kei);
            } else {
                // The expense is rounded to KEIHI_MARUME units, or to 1 when none is set.
                const Money unit = lineMoney(row, lf_.KEIHI_MARUME);
                formula(Item::MKei,
                        formulas::expense(roundingModeFromText(hasu), m, k, base,
                                          lineMoney(row, lf_.KEIHI_RITSU).toString(),
                                          unit.isNull() ? QStringLiteral("1") : unit.toString()),
                        kei);
            }
        }
        const Money netKei = lineMoney(row, lf_.NET_KEI1);
        if (!netKei.isNull()) {
            // The budget expense is computed from this row's quoted amount and KEIHI_RIEKI_RITSU
            // (0 when null), so it needs the quoted amount column.
            if (outputs(Item::MKei))
                formula(Item::NetKei,
                        formulas::expenseNet(roundingModeFromText(hasu), m, r,
                                             lineMoney(row, lf_.KEIHI_RIEKI_RITSU).orZero().toString()),
                        netKei);
            else
                plain(Item::NetKei, netKei);
        }
        profits(lf_.RIEKI_RITSU1, lf_.RIEKI1, true);
        // The next subtotal-range and level-range expense both start after this line.
        subtotalStart_ = expenseStart_ = nextAnchor();
        return;
    }

    const RoundingMode rounding = roundingModeOrHalf(companyText(QStringLiteral("TAX_KUBUN")));
    // A heading without a transfer mode carries its children's total as its
    // unit price, as one in "単価" mode does.
    const bool computed = !hasChildren || lineText(row, lf_.TENKI_KUBUN) != kubun::kAmountMode;
    struct Side {
        Item su, tanka, kei;
        int suField, keiField;
    };
    const Side sides[2] = {{Item::MSu, Item::MTanka, Item::MKei, lf_.M_SU, lf_.M_KEI},
                           {Item::NetSu, Item::NetTanka, Item::NetKei, lf_.NET_SU1, lf_.NET_KEI1}};
    for (const Side& s : sides) {
        const Money kei = lineMoney(row, s.keiField);
        if (kei.isNull())
            continue;
        // With the unit price hidden, quantity times price would not show, so the stored amount is
        // written as a value.
        const bool unitPriceShown = !(isOne(lineMoney(row, s.suField)) && !f_.tankaFlg);
        if (outputs(s.su) && outputs(s.tanka) && unitPriceShown && computed)
            formula(s.kei, formulas::amount(rounding, letter(s.su), letter(s.tanka), r), kei);
        else
            plain(s.kei, kei);
    }
    profits(lf_.RIEKI_RITSU1, lf_.RIEKI1, true);
}

// ------------------------------------------------------------------ totals

std::vector<Span> Writer::topLevelSpans() const
{
    // Unlike `spansFrom`, this always starts at the layout's first detail row, so every top-level
    // line is summed.
    const int p = excelRow() - 1;
    std::vector<Span> spans;
    // A top-level list that overflowed from the cover adds the whole cover detail block as its
    // first span.
    if (groupStart_.onCover && !onCover_) {
        spans.push_back({formulas::sheetPrefix(kCoverSheet), coverLayout_.firstRow(), coverLastRow()});
        if (p >= layout().firstRow())
            spans.push_back({QString(), layout().firstRow(), p});
    } else if (p >= layout().firstRow()) {
        spans.push_back({QString(), layout().firstRow(), p});
    }
    return spans;
}

void Writer::summaryRow(const QString& label)
{
    // Summary rows are written like lines, so they may also overflow the cover onto the list
    // sheet.
    newDetailRow();
    writeKey(kSeparatorKey);
    text(Item::Komoku, label);
    if (layout().column(Item::Komoku) >= 0)
        book_.setHorizontalAlignment(row0(), layout().column(Item::Komoku), HorizontalAlignment::Center);
}

void Writer::writeSummaryRows()
{
    const QString m = letter(Item::MKei), nk = letter(Item::NetKei), k = letter(Item::Komoku);
    // Both sums leave out the subtotal and total rows (the group's own 合計
    // lines and, for the tax-included sum, the "[合　　　計]" row above it).
    const auto totals = [&](const SummaryRow& row) {
        // Taken at the moment the row is written, so the sum stops at the row just above it.
        const std::vector<Span> spans = topLevelSpans();
        const int r = excelRow();
        const auto sum = [&](Item item, const Money& cached) {
            // Nothing to sum writes the header's stored value instead.
            if (spans.empty())
                plain(item, cached);
            else
                formula(item, formulas::sumWithoutSubtotals(letter(item), k, spans, true), cached);
        };
        sum(Item::MKei, headerMoney(row.quoted));
        sum(Item::NetKei, headerMoney(row.budget));
        writeProfit(Item::RiekiRitsu, headerMoney(row.rate), formulas::profitRate(m, nk, r), true);
        writeProfit(Item::Rieki, headerMoney(row.profit), formulas::profit(m, nk, r), true);
    };

    const auto cover = [&](const char* marker, Item item, const QString& field) {
        linkCover(QString::fromLatin1(marker), item, headerMoney(field));
    };
    // A discount lowers the quoted amount only: a format without that column
    // (the budget forms) has nothing to show on its row.
    for (const SummaryRow& row : summaryRows(*this, outputs(Item::MKei), f_.taxFlg)) {
        summaryRow(row.label);
        switch (row.kind) {
        case SummaryKind::DiscountBeforeTax:
            // Discounts are plain values in the discount colour; no formula derives them.
            plain(Item::MKei, headerMoney(row.quoted), kDiscountColor);
            break;
        case SummaryKind::Total:
            totals(row);
            // With tax printed the cover's totals are the tax-included ones.
            cover(f_.taxFlg ? "**M_NUKI" : "**M_KEI", Item::MKei, row.quoted);
            cover(f_.taxFlg ? "**Y_NUKI" : "**Y_KEI", Item::NetKei, row.budget);
            cover(f_.taxFlg ? "**RIEKI_NUKI" : "**RIEKI", Item::Rieki, row.profit);
            cover(f_.taxFlg ? "**RIEKI_RITSU_NUKI" : "**RIEKI_RITSU", Item::RiekiRitsu, row.rate);
            break;
        case SummaryKind::Tax: {
            const QString taxKubun = headerText(QStringLiteral("TAX_KUBUN"));
            const QString rate = headerMoney(QStringLiteral("TAX_RITSU")).orZero().toString();
            // The row above is the one being taxed, as `summaryRows` keeps the tax right below the
            // total.
            const int p = excelRow() - 1;
            // The tax formula is built from the header's TAX_KUBUN and TAX_RITSU (0 when null).
            formula(Item::MKei, formulas::tax(taxKubun, m, p, rate), headerMoney(row.quoted));
            // The budget tax is written only when the header has a budget tax amount.
            if (!headerMoney(row.budget).isNull())
                formula(Item::NetKei, formulas::tax(taxKubun, nk, p, rate), headerMoney(row.budget));
            // `linkCover` checks whether the markers and items exist, so these calls need no
            // checks of their own.
            cover("**M_TAX", Item::MKei, row.quoted);
            cover("**Y_TAX", Item::NetKei, row.budget);
            break;
        }
        case SummaryKind::DiscountAfterTax:
            plain(Item::MKei, headerMoney(row.quoted), kDiscountColor);
            cover("**M_AF_NEBIKI", Item::MKei, row.quoted);
            break;
        case SummaryKind::TotalWithTax:
            totals(row);
            cover("**M_KEI", Item::MKei, row.quoted);
            cover("**Y_KEI", Item::NetKei, row.budget);
            cover("**RIEKI", Item::Rieki, row.profit);
            cover("**RIEKI_RITSU", Item::RiekiRitsu, row.rate);
            break;
        }
        ++counter_;
        ++rowsOfGroup_;
    }
}

void Writer::linkCover(const QString& marker, Item item, const Money& cached)
{
    // A cover cell is linked only when the item is output and the marker was found on the cover.
    const CellPosition at = coverMarkers_.value(marker);
    if (!outputs(item) || !at.isValid())
        return;
    // The target is the current row in the item's column; off the cover it also carries the sheet
    // prefix. For example, amount column H on row 45 of the list sheet gives the prefixed
    // list-sheet name followed by H45.
    const QString target = (onCover_ ? QString() : formulas::sheetPrefix(sheetName_)) + letter(item)
        + QString::number(excelRow());
    // Writing goes through the cover sheet; a failed write leaves the cell as it was.
    try {
        book_.selectSheet(coverSheet_);
        book_.setFontColor(at.row, at.column, linkColor_);
        book_.writeFormula(at.row, at.column, target, cached.orZero().toDouble());
    } catch (const Error&) {
    }
    // Re-selected in every case so later row writes go to the sheet being written.
    book_.selectSheet(sheet_);
}

// ------------------------------------------------------------------ parents

// The parent line follows the total of its group.
void Writer::linkParent(const MitsumoriNode* parent, int lastRow)
{
    // Only a parent line already written, in this or an earlier group, can be linked; otherwise
    // nothing is written.
    const auto place = linePlaces_.constFind(parent->data().M_LINK_ID);
    if (place != linePlaces_.constEnd()) {
        const auto [sheet, row] = *place;
        book_.selectSheet(sheet);
        // The parent line may sit on the cover, whose columns differ from those of a breakdown
        // sheet.
        const Layout& target = sheet == coverSheet_ ? coverLayout_ : sheetLayout_;
        const TMitsumoriTreeData& d = parent->data();
        const bool unitPriceMode = d.TENKI_KUBUN != kubun::kAmountMode;
        const QString prefix = formulas::sheetPrefix(sheetName_);
        // One span over the group's lines on the current sheet, from its start to the last line
        // row, summary rows left out.
        const std::vector<Span> spans{{prefix, groupStart_.row, lastRow}};
        const QString k = sheetLayout_.letter(Item::Komoku);
        struct Side {
            Item tanka, kei;
            Money su, tankaValue, keiValue;
        };
        const Side sides[2] = {{Item::MTanka, Item::MKei, d.M_SU, d.M_TANKA, d.M_KEI},
                               {Item::NetTanka, Item::NetKei, d.NET_SU1, d.NET_TANKA1, d.NET_KEI1}};
        for (const Side& s : sides) {
            // In unit-price mode the group total goes into the parent's unit price, unless a
            // quantity of 1 hides the price; otherwise into its amount.
            const bool toUnitPrice = unitPriceMode && (!isOne(s.su) || f_.tankaFlg);
            const int column = target.column(toUnitPrice ? s.tanka : s.kei);
            // A side whose amount is not output gets no link, even when the unit price column
            // exists.
            if (column < 0 || !outputs(s.kei))
                continue;
            const QString text = formulas::sumWithoutSubtotals(sheetLayout_.letter(s.kei), k, spans, true);
            book_.setFontColor(row, column, linkColor_);
            book_.writeFormula(row, column, text, (toUnitPrice ? s.tankaValue : s.keiValue).orZero().toDouble());
        }
    }
    // Always returns to the sheet being written, whether or not the parent was found.
    book_.selectSheet(sheet_);
}

// ------------------------------------------------------------------ finish

void Writer::styleHeadings()
{
    // Bold and italic add to the regular style; underline and font name are set separately, the
    // font only when the format names one.
    int style = FontRegular;
    if (f_.midashiBold)
        style |= FontBold;
    if (f_.midashiItalic)
        style |= FontItalic;
    for (const auto& [sheet, row] : headingRows_) {
        book_.selectSheet(sheet);
        for (Item item : {Item::No, Item::Komoku, Item::Shiyo}) {
            const int column = sheetLayout_.column(item);
            if (column < 0)
                continue;
            book_.setFontStyle(row, column, style);
            book_.setUnderline(row, column, f_.midashiUnderline);
            if (!f_.midashiFont.isEmpty())
                book_.setFontName(row, column, f_.midashiFont);
        }
    }
}

void Writer::convertDetailRows(const Layout& layout)
{
    const Item items[] = {Item::MTanka, Item::NetTanka, Item::MKei, Item::NetKei, Item::RiekiRitsu, Item::Rieki};
    // Walks rows until the first empty key column; lines and rows marked with the separator or
    // heading keys keep the walk going.
    for (int r = layout.startRow; !book_.readText(r, kKeyColumn).isEmpty(); ++r) {
        for (Item item : items) {
            const int c = layout.column(item);
            if (c < 0)
                continue;
            // Reading a cell returns the formula's cached value, and writing it back as a number
            // drops the formula.
            const double value = book_.readNumber(r, c);
            // Zero results are cleared so that empty amounts do not print as 0.
            if (value == 0) {
                book_.clear(r, c);
                continue;
            }
            book_.writeNumber(r, c, value);
            book_.setFontColor(r, c, kPlainColor);
        }
    }
}

void Writer::convertToValues()
{
    for (int s = 0; s < book_.sheetCount(); ++s) {
        // The cover has other markers and its own layout; the template sheet is deleted anyway.
        if (s == coverSheet_ || s == templateSheet_)
            continue;
        book_.selectSheet(s);
        // The sheet's **KAISYA cell linked to the cover; it becomes the company name as plain
        // text.
        if (sheetKaisya_.isValid()) {
            book_.writeText(sheetKaisya_.row, sheetKaisya_.column, companyText(QStringLiteral("KAISYA_NAME")));
            book_.setFontColor(sheetKaisya_.row, sheetKaisya_.column, kPlainColor);
        }
        convertDetailRows(sheetLayout_);
    }
    book_.selectSheet(coverSheet_);
    const auto value = [&](const char* marker, const char* field) {
        const CellPosition at = coverMarkers_.value(QLatin1String(marker));
        if (!at.isValid())
            return;
        // A marker with no field gets a null amount and is cleared; with tax off this empties the
        // tax-excluded, tax and after-tax discount cells.
        const Money money = field ? headerMoney(QLatin1String(field)) : Money();
        if (money.isNull())
            book_.clear(at.row, at.column);
        else
            book_.writeNumber(at.row, at.column, money.toDouble());
        book_.setFontColor(at.row, at.column, kPlainColor);
    };
    const bool tax = f_.taxFlg;
    // With tax printed, the NUKI markers take the tax-excluded totals and the KEI markers the
    // tax-included ones; without tax, KEI takes the plain totals.
    value("**M_NUKI", tax ? "M_KEI" : nullptr);
    value("**Y_NUKI", tax ? "NET_KEI1" : nullptr);
    value("**M_KEI", tax ? "M_KEI_KOMI" : "M_KEI");
    value("**Y_KEI", tax ? "NET_KEI_KOMI1" : "NET_KEI1");
    value("**M_TAX", tax ? "M_TAX" : nullptr);
    value("**Y_TAX", tax ? "NET_TAX1" : nullptr);
    value("**M_AF_NEBIKI", tax ? "M_AF_NEBIKI" : nullptr);
    // Detail rows are on the cover only when the format puts them there.
    if (f_.dtlOnHyoshiFlg)
        convertDetailRows(coverLayout_);
}

}  // namespace

QString cutSheetName(const QString& name)
{
    // Sheet names are limited to 31 bytes, counted in CP932.
    constexpr int kMaxBytes = 31;
    QString cut;
    int bytes = 0;
    for (int i = 0; i < name.size();) {
        // A surrogate pair is measured and kept as one character; a lone high surrogate at the end
        // is taken alone.
        const int units = name.at(i).isHighSurrogate() && i + 1 < name.size() ? 2 : 1;
        const QString character = name.mid(i, units);
        const int length = byteLength(character);
        // Stops at the first character that does not fit; for example, 20 two-byte kanji keep 15
        // (30 bytes), as the 16th would make 32.
        if (bytes + length > kMaxBytes)
            break;
        cut += character;
        bytes += length;
        i += units;
    }
    // Line breaks are removed after the cut, so the result can be shorter than the byte limit
    // allows.
    cut.remove(QLatin1Char('\r'));
    cut.remove(QLatin1Char('\n'));
    return cut;
}

// Holds the working set and company record by reference, so both must outlive the `write` call.
EstimateWorkbook::EstimateWorkbook(const MitsumoriWorkingSet& workingSet, const ClientDataset& company,
                                   EstimateFormat format, int linkColor)
    : ws_(workingSet), company_(company), format_(std::move(format)), linkColor_(linkColor)
{
}

void EstimateWorkbook::write(const QString& outputPath) const
{
    // An output file already open elsewhere fails before the template is touched.
    if (XLS_OPENED_CHK(outputPath))
        throw fileInUseError(outputPath);
    if (!QFileInfo(format_.xlsPath).isFile())
        throw Error(QStringLiteral("テンプレートファイルが見つかりません。\nテンプレートファイルが存在しているか確認してください。"));
    Workbook book;
    // The template is opened with the output path as its destination; `close` writes the result
    // there.
    book.open(format_.xlsPath, outputPath);
    // A failed run throws out of here before `close` is reached.
    Writer(ws_, company_, format_, linkColor_, book).run();
    book.close();
}

void writeEstimateWorkbook(MitsumoriModule& module, const TDM_db_lookup& lookup, const QString& mId,
                           const QString& outputPath, std::optional<int> formatId, int linkColor)
{
    // The format is chosen from the format table by `formatId`, or by `forOutput` when none is
    // given.
    const EstimateFormat format = EstimateFormat::forOutput(lookup.CDS_T_FORMAT, formatId);
    // The estimate `mId` is loaded in modify mode into the module's working set, which the
    // workbook then reads.
    module.records.open(mId, OpenMode::Modify);
    // The own-company record comes from the lookup's CDS_T_KAISYA dataset.
    EstimateWorkbook(module.workingSet, lookup.CDS_T_KAISYA, format, linkColor).write(outputPath);
}

}  // namespace molvik
