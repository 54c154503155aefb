/*
 * Writes a grid's dataset as a one-sheet .xlsx through libxlsxwriter. EXCEL_EXPORT asks
 * excelExportRefusal first, then resolves the columns with exportColumns and opens a NewWorkbook.
 * It writes the titles in row 0 and each dataset row below them through forEachRow and writeCell.
 * writeCell makes each value a number, date or text cell and returns the text it shows, and
 * textWidth keeps the widest per column. Widths are set only after the last row, then close()
 * writes the file.
 */
#include "kit/excel_export.h"

#include "common/display_format.h"
#include "common/error.h"
#include "common/money.h"
#include "db/dataset.h"
#include "db/dataset_model.h"
#include "kit/export_rows.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTime>

#include <xlsxwriter.h>

#include <algorithm>
#include <map>
#include <utility>

namespace molvik {

namespace {

// Allowing 65,536 rows in total leaves 65,535 data rows under the title row; a rowCount at or
// above this is refused.
constexpr int kRowLimit = 65536;      // data rows; with the title row the sheet is full
// A grid is refused at 257 columns or more, so 256 is the most that is exported.
constexpr int kColumnLimit = 257;
constexpr double kWidestColumn = 255;  // the spreadsheet's own limit

const QString kWriteFailed = QStringLiteral("書込みに失敗しました。");

// Column widths count characters of the sheet's font: full-width ones are
// two, half-width katakana and Latin one; the longest line of a text counts.
int textWidth(const QString& text)
{
    int widest = 0;
    int width = 0;
    for (const QChar c : text) {
        if (c == u'\n') {
            width = 0;
            continue;
        }
        if (c.isLowSurrogate())
            continue;
        const char16_t u = c.unicode();
        // Code units from U+1100 up count two, except half-width katakana U+FF61 to U+FF9F. A
        // surrogate pair counts once, since its high half counts two and its low half is skipped.
        // For example, six full-width characters give 12, and a yyyy/MM/dd text gives 10.
        width += u >= 0x1100 && !(u >= 0xFF61 && u <= 0xFF9F) ? 2 : 1;
        widest = std::max(widest, width);
    }
    return widest;
}

// The number format that shows a number exactly as the grid's formatted
// text does: its thousands commas, its leading zeros and its decimals.
QString numberFormatShowing(const QString& text)
{
    QStringView number(text);
    if (number.startsWith(u'-'))
        number = number.mid(1);
    const qsizetype point = number.indexOf(u'.');
    const QStringView whole = point < 0 ? number : number.left(point);
    // For example, "1,234.50" gives "#,##0.00", "0.25" gives "0.00", "007" gives "000" and ".5"
    // gives "#.0". A leading minus is dropped before the digits are read.
    QString code;
    if (whole.isEmpty())
        code = QStringLiteral("#");
    else if (whole.contains(u','))
        code = QStringLiteral("#,##0");
    else if (whole.size() > 1 && whole.startsWith(u'0'))
        code = QString(whole.size(), u'0');
    else
        code = QStringLiteral("0");
    if (point >= 0)
        code += u'.' + QString(number.size() - point - 1, u'0');
    return code;
}

// One new workbook with one sheet, written by libxlsxwriter on close().
class NewWorkbook {
public:
    explicit NewWorkbook(const QString& path) : book_(workbook_new(QFile::encodeName(path).constData()))
    {
        if (!book_)
            throw Error(kWriteFailed);
        sheet_ = workbook_add_worksheet(book_, nullptr);
        if (!sheet_) {
            // The destructor does not run when the constructor throws, so the workbook is freed
            // here before the throw.
            lxw_workbook_free(book_);
            throw Error(kWriteFailed);
        }
    }
    ~NewWorkbook()
    {
        if (book_)
            lxw_workbook_free(book_);
    }
    NewWorkbook(const NewWorkbook&) = delete;
    NewWorkbook& operator=(const NewWorkbook&) = delete;

    void text(int row, int column, const QString& value)
    {
        check(worksheet_write_string(sheet_, row, column, value.toUtf8().constData(), nullptr));
    }
    void number(int row, int column, double value, const QString& format = {})
    {
        // An empty format leaves the cell in the sheet's standard style, as integers are written.
        check(worksheet_write_number(sheet_, row, column, value, format.isEmpty() ? nullptr : formatted(format)));
    }
    void dateTime(int row, int column, const QDateTime& value, const QString& format)
    {
        const QDate date = value.date();
        const QTime time = value.time();
        // The seconds carry the milliseconds as a fraction.
        lxw_datetime cell = {date.year(), date.month(), date.day(), time.hour(), time.minute(),
                             time.second() + time.msec() / 1000.0};
        check(worksheet_write_datetime(sheet_, row, column, &cell, formatted(format)));
    }
    void columnWidth(int column, double width)
    {
        check(worksheet_set_column(sheet_, column, column, width, nullptr));
    }

    // Writes the file; the workbook is gone afterwards whatever the outcome.
    void close()
    {
        // std::exchange nulls book_ before the call, so the destructor does not free it again,
        // even when check throws on an error from workbook_close.
        check(workbook_close(std::exchange(book_, nullptr)));
    }

private:
    static void check(lxw_error result)
    {
        if (result != LXW_NO_ERROR)
            throw Error(kWriteFailed);
    }
    lxw_format* formatted(const QString& numberFormat)
    {
        // operator[] inserts a null pointer for an unseen code. Each distinct code string
        // therefore gets one workbook format, created on first use and reused for later cells.
        lxw_format*& format = formats_[numberFormat];
        if (!format) {
            format = workbook_add_format(book_);
            format_set_num_format(format, numberFormat.toUtf8().constData());
        }
        return format;
    }

    lxw_workbook* book_;
    lxw_worksheet* sheet_ = nullptr;
    std::map<QString, lxw_format*> formats_;
};

// Writes one value; returns the text the cell shows, for the column width.
QString writeCell(NewWorkbook& book, int row, int column, const ExportColumn& exported, const QVariant& value)
{
    // A null value writes no cell and returns empty text, so it adds no width.
    if (!value.isValid())
        return {};
    switch (exported.type) {
    case FieldType::Money: {
        const QString shown = formatMoney(value.value<Money>(), exported.displayFormat);
        if (shown.isEmpty())
            return {};
        // A format with text around the number ("\,0-") leaves text.
        const std::optional<Money> number = Money::parse(shown);
        // Parsing the formatted text, not the stored value, makes the cell hold what the grid
        // shows. For example, 1234.5 under ",0.00" shows "1,234.50", and the cell becomes 1234.5
        // with format "#,##0.00".
        if (number && !number->isNull())
            book.number(row, column, number->toDouble(), numberFormatShowing(shown));
        else
            book.text(row, column, shown);
        return shown;
    }
    case FieldType::Integer:
        // Integers get no format and so keep the standard style. Their width comes from their
        // plain digits.
        book.number(row, column, double(value.toLongLong()));
        return value.toString();
    case FieldType::Date:
    case FieldType::Timestamp: {
        const bool withTime = exported.type == FieldType::Timestamp;
        // A date field becomes midnight of its day, so both kinds go through one datetime write.
        // The width still comes from plainText.
        const QDateTime when = withTime ? value.toDateTime() : value.toDate().startOfDay();
        const QString shown = plainText(value, exported.type);
        // The sheet's dates start in 1900; earlier ones stay text.
        if (when.date().year() < 1900)
            book.text(row, column, shown);
        else
            book.dateTime(row, column, when,
                          withTime ? QStringLiteral("yyyy/mm/dd hh:mm:ss") : QStringLiteral("yyyy/mm/dd"));
        return shown;
    }
    case FieldType::Time:
        // A time is stored as the fraction of the day that has passed, so 12:00:00 gives 0.5.
        book.number(row, column, value.toTime().msecsSinceStartOfDay() / 86400000.0, QStringLiteral("hh:mm:ss"));
        return plainText(value, exported.type);
    default: {
        const QString shown = plainText(value, exported.type);
        // 黑黑, the last characters of the code page, start the fillers that
        // make rows sort last; they are not data.
        if (shown.isEmpty() || shown.startsWith(QStringLiteral("黑黑")))
            return {};
        book.text(row, column, shown);
        return shown;
    }
    }
}

}  // namespace

QString excelExportRefusal(const ClientDataset& dataset, const std::vector<GridColumn>& columns)
{
    // A closed dataset passes the row check here; only its column count can refuse it.
    if (dataset.isActive() && dataset.rowCount() >= kRowLimit)
        return QStringLiteral("表示している行数が多すぎます。");
    if (columns.size() >= std::size_t(kColumnLimit))
        return QStringLiteral("表示している列数が多すぎます。");
    return {};
}

bool EXCEL_EXPORT(const QString& path, ClientDataset& dataset, const std::vector<GridColumn>& columns)
{
    if (!dataset.isActive())
        return false;
    // The refusal comes before NewWorkbook is made, so a refused grid creates no file.
    if (const QString refusal = excelExportRefusal(dataset, columns); !refusal.isEmpty())
        throw Error(refusal);
    const std::vector<ExportColumn> exported = exportColumns(dataset, columns);

    NewWorkbook book(path);
    std::vector<int> widths(exported.size(), 0);
    for (std::size_t c = 0; c < exported.size(); ++c) {
        book.text(0, int(c), exported[c].title);
        // Widths start from the titles, so a column is never narrower than its heading.
        widths[c] = textWidth(exported[c].title);
    }
    int row = 0;
    forEachRow(dataset, [&] {
        // The row is pre-incremented, so the first data row lands in sheet row 1, under the titles
        // in row 0.
        ++row;
        for (std::size_t c = 0; c < exported.size(); ++c) {
            const QString shown = writeCell(book, row, int(c), exported[c], dataset.value(exported[c].field));
            widths[c] = std::max(widths[c], textWidth(shown));
        }
    });
    // Each width gets one character of margin, capped at the sheet's limit of 255.
    for (std::size_t c = 0; c < exported.size(); ++c)
        book.columnWidth(int(c), std::min(kWidestColumn, widths[c] + 1.0));
    book.close();
    return true;
}

}  // namespace molvik
