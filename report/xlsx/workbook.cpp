/*
 * Wraps an xlsx::Book read from a template and exposes sheet, row and cell operations on one
 * selected sheet, with zero-based rows and columns. open() reads the template, first converting it
 * to xlsx when it is .xls, and keeps the output path. Every later call reaches the book through
 * book(), which throws while nothing is open. close() serializes the book, converts it back when
 * the output is .xls, and writes the bytes atomically. Cell writes go through the sheet's
 * cellForWrite, and style changes get a new style index from the book's style table; number-format
 * colour names are translated between Japanese and invariant names here.
 */
#include "report/xlsx/workbook.h"

#include "common/error.h"
#include "report/xlsx/book.h"
#include "report/xlsx/cell_address.h"
#include "report/xlsx/xls_converter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace molvik {

namespace {

// Indexed by BorderLine's numeric value, so BorderLine::Double (6) maps to "double". Entry 0 is
// the empty name of None, which setBottomBorder turns into null and cellStyle never matches.
constexpr const char* borderLineNames[] = {
    "", "thin", "medium", "dashed", "dotted", "thick", "double", "hair", "mediumDashed", "dashDot",
    "mediumDashDot", "dashDotDot", "mediumDashDotDot", "slantDashDot"};

// Colour names of number formats: the file holds Excel's invariant names,
// the program (and a Japanese spreadsheet program on screen) the Japanese ones.
constexpr std::pair<const char16_t*, const char*> colourNames[] = {
    {u"黒", "Black"}, {u"青", "Blue"},    {u"水", "Cyan"},  {u"緑", "Green"},
    {u"紫", "Magenta"}, {u"赤", "Red"}, {u"白", "White"}, {u"黄", "Yellow"}};

// Rewrites every bracketed colour name outside quoted text and escapes.
QString translateColours(const QString& code, bool toInvariant)
{
    // Walks the code once, copying as it goes; quoted literals and backslash escapes are copied
    // whole so a colour word inside them is left alone. Example: toInvariant on "[赤]#,##0;\"[赤]\""
    // gives "[Red]#,##0;\"[赤]\"".
    QString out;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == u'"') {
            // An unterminated quote runs to the end of the code: last becomes the final index and
            // the rest is copied unchanged.
            const qsizetype end = code.indexOf(u'"', i + 1);
            const qsizetype last = end < 0 ? code.size() - 1 : end;
            out += code.mid(i, last - i + 1);
            i = last;
        } else if (c == u'\\' && i + 1 < code.size()) {
            // The escape and the character after it pass through together; a lone trailing
            // backslash falls to the plain-copy branch instead.
            out += code.mid(i, 2);
            ++i;
        } else if (c == u'[' && code.indexOf(u']', i) > i) {
            // Only a '[' with a later ']' opens a section. Bracketed text that is not a colour
            // name, such as a condition or an elapsed-time code, is written back unchanged.
            const qsizetype end = code.indexOf(u']', i);
            QString name = code.mid(i + 1, end - i - 1);
            for (const auto& [local, invariant] : colourNames) {
                const QString japanese = QString::fromUtf16(local);
                const QString english = QLatin1String(invariant);
                // Japanese names must match exactly while invariant names match ignoring case, so
                // "[RED]" reads back as "[赤]".
                if (toInvariant && name == japanese)
                    name = english;
                else if (!toInvariant && name.compare(english, Qt::CaseInsensitive) == 0)
                    name = japanese;
            }
            out += QLatin1Char('[');
            out += name;
            out += QLatin1Char(']');
            i = end;
        } else {
            out += c;
        }
    }
    return out;
}

std::string numberText(double value)
{
    // NaN and infinities have no cell form, so callers throw before any cell is touched.
    if (!std::isfinite(value))
        throw Error(QStringLiteral("数値でない値はセルに書き込めません。"));
    if (value == 0)
        return "0";  // also for -0
    char buffer[32];
    // std::to_chars without a precision writes the shortest text that reads back to the same
    // double: 0.1 gives "0.1" and 1e21 gives "1e+21".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

}  // namespace

Workbook::Workbook() = default;
Workbook::~Workbook() = default;

// The template must be an existing file. A converter is made only when the template or the output
// is .xls, and requireLibreOffice is called before any conversion.
void Workbook::open(const QString& templatePath, const QString& outputPath)
{
    if (!QFileInfo(templatePath).isFile())
        throw Error(QStringLiteral("テンプレートファイル「%1」が見つかりません。").arg(native(templatePath)));
    std::unique_ptr<XlsConverter> converter;
    if (XlsConverter::isXls(templatePath) || XlsConverter::isXls(outputPath)) {
        XlsConverter::requireLibreOffice();
        converter = std::make_unique<XlsConverter>();
    }
    // With a .xls template the book is read from the converter's xlsx copy, not from the template
    // itself.
    const QString source = XlsConverter::isXls(templatePath) ? converter->convert(templatePath, QStringLiteral("xlsx")) : templatePath;
    // book_, converter_ and the output path are replaced only after the package reads without
    // throwing, so a failing open leaves an already open workbook as it was.
    book_ = std::make_unique<xlsx::Book>(xlsx::Package::read(source));
    converter_ = std::move(converter);
    outputPath_ = outputPath;
    // Each open starts on the first sheet.
    selected_ = 0;
}

void Workbook::close()
{
    // Closed whatever happens; a failed save leaves the earlier file as it was.
    const std::unique_ptr<xlsx::Book> book = std::move(book_);
    // Moving book_ and converter_ into locals first leaves the workbook closed even when a later
    // step throws; both are destroyed on leaving.
    const std::unique_ptr<XlsConverter> converter = std::move(converter_);
    if (!book)
        throw Error(QStringLiteral("ブックが開かれていません。"));
    QByteArray bytes = book->save();
    // The .xls path: the xlsx bytes go to a work file, the converter makes a .xls from it, and
    // that file's bytes replace the xlsx bytes.
    if (converter && XlsConverter::isXls(outputPath_)) {
        const QString workbook = converter->workPath(QStringLiteral("saved.xlsx"));
        QFile file(workbook);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            throw Error(QStringLiteral("作業用のファイル「%1」を書き込めません。").arg(native(workbook)));
        // Closing before the conversion flushes the bytes to disk before the converter reads the
        // file.
        file.close();
        QFile converted(converter->convert(workbook, QStringLiteral("xls")));
        if (!converted.open(QIODevice::ReadOnly))
            throw Error(QStringLiteral("変換したファイル「%1」を読み込めません。").arg(native(converted.fileName())));
        bytes = converted.readAll();
    }
    // QSaveFile writes to a temporary file, and only commit() replaces the output.
    QSaveFile file(outputPath_);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Error(QStringLiteral("ファイル「%1」を保存できません。").arg(native(outputPath_)));
}

bool Workbook::isOpen() const
{
    return book_ != nullptr;
}

// Every sheet and cell call passes through here, so any use before open or after close throws the
// same error.
xlsx::Book& Workbook::book() const
{
    if (!book_)
        throw Error(QStringLiteral("ブックが開かれていません。"));
    return *book_;
}

void Workbook::checkCell(int row, int column) const
{
    // Rows must lie in [0, maxRows) and columns in [0, maxColumns); calls that only name a row
    // pass column 0.
    if (row < 0 || row >= xlsx::maxRows || column < 0 || column >= xlsx::maxColumns)
        throw Error(QStringLiteral("セルの位置（行 %1、列 %2）が正しくありません。").arg(row).arg(column));
}

int Workbook::sheetCount() const
{
    return book().sheetCount();
}

void Workbook::selectSheet(int index)
{
    // index must lie in [0, sheetCount()).
    if (index < 0 || index >= sheetCount())
        throw Error(QStringLiteral("シート番号%1のシートはありません。").arg(index));
    selected_ = index;
}

int Workbook::selectedSheet() const
{
    return selected_;
}

QString Workbook::sheetName(int index) const
{
    if (index < 0 || index >= sheetCount())
        throw Error(QStringLiteral("シート番号%1のシートはありません。").arg(index));
    return book().sheetName(index);
}

int Workbook::sheetIndex(const QString& name) const
{
    // Returns what Book reports, with no check here.
    return book().sheetIndex(name);
}

int Workbook::copySheet(int source, int targetIndex, const QString& name)
{
    if (source < 0 || source >= sheetCount())
        throw Error(QStringLiteral("シート番号%1のシートはありません。").arg(source));
    if (targetIndex < 0 || targetIndex > sheetCount())
        throw Error(QStringLiteral("シートのコピー先%1が正しくありません。").arg(targetIndex));
    book().copySheet(source, targetIndex, name);
    // A copy inserted at or before the selected index pushes that sheet one place right, so
    // selected_ follows it. With sheet 2 selected, a copy inserted at 1 leaves selected_ at 3.
    if (targetIndex <= selected_)
        ++selected_;
    return targetIndex;
}

void Workbook::deleteSheet(int index)
{
    if (index < 0 || index >= sheetCount())
        throw Error(QStringLiteral("シート番号%1のシートはありません。").arg(index));
    book().deleteSheet(index);
    // selected_ moves down when the selected sheet lay after the removed one, or when it now
    // points past the end. With three sheets, 2 selected and sheet 2 deleted, it becomes 1.
    // Deleting a selected middle sheet leaves the index on the sheet that took its place.
    if (selected_ > index || selected_ >= sheetCount())
        --selected_;
}

void Workbook::copyRow(int sourceRow, int targetRow)
{
    // Both rows are checked before the copy, which acts on the selected sheet only.
    checkCell(sourceRow, 0);
    checkCell(targetRow, 0);
    book().sheet(selected_).copyRow(sourceRow, targetRow);
}

void Workbook::deleteRow(int row, int count)
{
    checkCell(row, 0);
    // count must be at least 1 and the block must end inside the sheet: row 10 with count 5 needs
    // maxRows of at least 15.
    if (count < 1 || row + count > xlsx::maxRows)
        throw Error(QStringLiteral("削除する行数%1が正しくありません。").arg(count));
    // Goes through the Book with the selected index rather than straight to the sheet.
    book().deleteRows(selected_, row, count);
}

CellPosition Workbook::findMarker(const QString& marker) const
{
    // Only shared-string cells are compared, byte for byte in UTF-8. Inline strings become shared
    // strings when a sheet loads, while formula text results are never matched. Rows and cells are
    // stored in ascending order, so the first hit is the first in row-major order.
    const std::string wanted = marker.toStdString();
    const xlsx::SharedStrings& strings = book().strings();
    for (const xlsx::Row& row : book().sheet(selected_).rows())
        for (const xlsx::Cell& cell : row.cells)
            if (cell.type == xlsx::Cell::Type::SharedString && strings.text(cell.sharedString) == wanted)
                return {row.index, cell.column};
    // The default CellPosition, (-1, -1), means no match.
    return {};
}

CellPosition Workbook::markerCell(const QString& marker) const
{
    const CellPosition position = findMarker(marker);
    if (!position.isValid())
        throw Error(QStringLiteral("シート「%1」にマーカー「%2」が見つかりません。").arg(sheetName(selected_), marker));
    return position;
}

void Workbook::setDocumentProperties(const QString& title, const QDateTime& created, const QString& application)
{
    // The creation time is converted to UTC and written in ISO 8601 form.
    book().setDocumentProperties(title.toStdString(),
                                 created.toUTC().toString(Qt::ISODate).toStdString(), application.toStdString());
}

void Workbook::clearMarkers()
{
    // "**KOJI" and "**A_1" qualify; "**" is too short, and "**koji" fails the character test.
    const auto isMarker = [](const std::string& text) {
        if (text.size() < 3 || text.compare(0, 2, "**") != 0)
            return false;
        return std::all_of(text.begin() + 2, text.end(), [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        });
    };
    // Positions are gathered in the read-only scan and cleared afterwards through cellForWrite,
    // which finds the existing cells; their styles stay.
    std::vector<CellPosition> markers;
    const xlsx::SharedStrings& strings = book().strings();
    for (const xlsx::Row& row : book().sheet(selected_).rows())
        for (const xlsx::Cell& cell : row.cells)
            if (cell.type == xlsx::Cell::Type::SharedString && isMarker(strings.text(cell.sharedString)))
                markers.push_back({row.index, cell.column});
    for (const CellPosition& at : markers)
        book().sheet(selected_).cellForWrite(at.row, at.column).clearContent();
}

void Workbook::writeNumber(int row, int column, double value)
{
    checkCell(row, column);
    // The number is converted before the cell is fetched, so a NaN throws without clearing the old
    // content.
    const std::string text = numberText(value);
    xlsx::Cell& cell = book().sheet(selected_).cellForWrite(row, column);
    // Drops any old formula, array range and string id; the style stays.
    cell.clearContent();
    cell.type = xlsx::Cell::Type::Number;
    cell.value = text;
}

void Workbook::writeText(int row, int column, const QString& text)
{
    checkCell(row, column);
    xlsx::Cell& cell = book().sheet(selected_).cellForWrite(row, column);
    cell.clearContent();
    // Empty text leaves the cell of type Empty, keeping its format.
    if (text.isEmpty())
        return;
    cell.type = xlsx::Cell::Type::SharedString;
    // The id returned by add is stored in the cell; the table belongs to the book, not to one
    // sheet.
    cell.sharedString = book().strings().add(text.toStdString());
}

void Workbook::writeFormula(int row, int column, const QString& formula, double cachedValue)
{
    // Writes the formula with an empty cached text, fetches the same cell again, and replaces the
    // cached value with the number; the formula text stays.
    writeFormula(row, column, formula, QString());
    xlsx::Cell& cell = book().sheet(selected_).cellForWrite(row, column);
    cell.type = xlsx::Cell::Type::Number;
    cell.value = numberText(cachedValue);
}

void Workbook::writeFormula(int row, int column, const QString& formula, const QString& cachedText)
{
    checkCell(row, column);
    // The file holds formulas without "="; one given with it is accepted too.
    const QString text = formula.startsWith(u'=') ? formula.mid(1) : formula;
    // Checked after the leading "=" is stripped, so "=" alone or only blanks throw.
    if (text.trimmed().isEmpty())
        throw Error(QStringLiteral("計算式が空です。"));
    xlsx::Cell& cell = book().sheet(selected_).cellForWrite(row, column);
    cell.clearContent();
    cell.formula = text.toStdString();
    // Type String marks a formula whose cached result is text, held in value.
    cell.type = xlsx::Cell::Type::String;
    cell.value = cachedText.toStdString();
}

double Workbook::readNumber(int row, int column) const
{
    checkCell(row, column);
    const xlsx::Cell* cell = book().sheet(selected_).cell(row, column);
    // Only Number and Boolean cells are parsed; booleans are stored as "1" or "0" and so read as 1
    // or 0.
    if (!cell || (cell->type != xlsx::Cell::Type::Number && cell->type != xlsx::Cell::Type::Boolean))
        return 0;
    double value = 0;
    // If from_chars finds no number, value stays 0.
    std::from_chars(cell->value.data(), cell->value.data() + cell->value.size(), value);
    return value;
}

QString Workbook::readText(int row, int column) const
{
    checkCell(row, column);
    const xlsx::Cell* cell = book().sheet(selected_).cell(row, column);
    if (!cell)
        return {};
    // Shared strings come from the table and booleans as TRUE or FALSE. Every other type returns
    // the stored text as it is: numbers, formula text results, error codes and dates.
    switch (cell->type) {
    case xlsx::Cell::Type::Empty: return {};
    case xlsx::Cell::Type::SharedString: return QString::fromStdString(book().strings().text(cell->sharedString));
    case xlsx::Cell::Type::Boolean: return cell->value == "1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    default: return QString::fromStdString(cell->value);
    }
}

QString Workbook::formula(int row, int column) const
{
    checkCell(row, column);
    const xlsx::Cell* cell = book().sheet(selected_).cell(row, column);
    return cell ? QString::fromStdString(cell->formula) : QString();
}

void Workbook::clear(int row, int column)
{
    checkCell(row, column);
    // Only an existing cell is cleared, so clearing a blank position creates no row or cell.
    if (book().sheet(selected_).cell(row, column))
        book().sheet(selected_).cellForWrite(row, column).clearContent();
}

void Workbook::replaceFormulasByValues()
{
    book().sheet(selected_).replaceFormulasByValues(book().strings());
}

QString Workbook::numberFormat(int row, int column) const
{
    checkCell(row, column);
    // formatOf falls back to the row or column format without creating a cell; colour names come
    // back in Japanese.
    return translateColours(
        QString::fromStdString(book().styles().describe(book().sheet(selected_).formatOf(row, column)).numberFormat),
        false);
}

void Workbook::setNumberFormat(int row, int column, const QString& code)
{
    // Unchanged codes stay as they are, including built-in formats known only by number.
    if (numberFormat(row, column) == code)
        return;
    if (code.isEmpty())
        throw Error(QStringLiteral("表示形式が空です。"));
    xlsx::Cell& cell = book().sheet(selected_).cellForWrite(row, column);
    // The stored code has invariant colour names. The style table returns the index of a style
    // like the old one but with this number format.
    cell.style = book().styles().withNumberFormat(cell.style, translateColours(code, true).toStdString());
}

void Workbook::setFontColor(int row, int column, int paletteIndex)
{
    checkCell(row, column);
    // Indexes 0 through 64 inclusive are accepted.
    if (paletteIndex < 0 || paletteIndex > 64)
        throw Error(QStringLiteral("文字色%1はパレットにありません。").arg(paletteIndex));
    xlsx::Cell& cell = book().sheet(selected_).cellForWrite(row, column);
    cell.style = book().styles().withFontColor(cell.style, paletteIndex);
}

void Workbook::setFontName(int row, int column, const QString& name)
{
    checkCell(row, column);
    if (name.trimmed().isEmpty())
        throw Error(QStringLiteral("フォント名が空です。"));
    xlsx::Cell& cell = book().sheet(selected_).cellForWrite(row, column);
    cell.style = book().styles().withFontName(cell.style, name.toStdString());
}

void Workbook::setFontStyle(int row, int column, int style)
{
    checkCell(row, column);
    // Only 0 to 3, the combinations of FontBold and FontItalic, pass.
    if (style < 0 || style > (FontBold | FontItalic))
        throw Error(QStringLiteral("フォントのスタイル%1は指定できません。").arg(style));
    xlsx::Cell& cell = book().sheet(selected_).cellForWrite(row, column);
    cell.style = book().styles().withFontStyle(cell.style, (style & FontBold) != 0, (style & FontItalic) != 0);
}

void Workbook::setUnderline(int row, int column, bool underline)
{
    checkCell(row, column);
    xlsx::Cell& cell = book().sheet(selected_).cellForWrite(row, column);
    cell.style = book().styles().withUnderline(cell.style, underline);
}

void Workbook::setHorizontalAlignment(int row, int column, HorizontalAlignment alignment)
{
    checkCell(row, column);
    xlsx::Cell& cell = book().sheet(selected_).cellForWrite(row, column);
    // Center passes "center"; General passes null.
    cell.style = book().styles().withHorizontalAlignment(cell.style, alignment == HorizontalAlignment::Center ? "center" : nullptr);
}

void Workbook::setBottomBorder(int row, int firstColumn, int lastColumn, BorderLine line)
{
    checkCell(row, firstColumn);
    checkCell(row, lastColumn);
    // The enum's value indexes borderLineNames, so any value outside the table throws.
    const int code = static_cast<int>(line);
    if (code < 0 || code >= static_cast<int>(std::size(borderLineNames)))
        throw Error(QStringLiteral("罫線の種類%1は指定できません。").arg(code));
    // The two columns may come in either order, and every cell between them is restyled, created
    // if needed. Columns 5 and 2 touch 2, 3, 4 and 5.
    for (int column = std::min(firstColumn, lastColumn); column <= std::max(firstColumn, lastColumn); ++column) {
        xlsx::Cell& cell = book().sheet(selected_).cellForWrite(row, column);
        // None (code 0) passes null rather than the empty name.
        cell.style = book().styles().withBottomBorder(cell.style, code == 0 ? nullptr : borderLineNames[code]);
    }
}

CellStyle Workbook::cellStyle(int row, int column) const
{
    checkCell(row, column);
    // Reads without creating a cell, like numberFormat.
    const xlsx::CellFormatInfo info = book().styles().describe(book().sheet(selected_).formatOf(row, column));
    CellStyle style;
    style.numberFormat = translateColours(QString::fromStdString(info.numberFormat), false);
    style.fontName = QString::fromStdString(info.fontName);
    style.fontColor = info.fontColor;
    style.fontStyle = (info.bold ? FontBold : 0) | (info.italic ? FontItalic : 0);
    style.underline = info.underline;
    style.horizontalAlignment = info.horizontal == "center" ? HorizontalAlignment::Center : HorizontalAlignment::General;
    // Starting at 1 keeps None's empty name from matching; a border name not in the table leaves
    // bottomBorder at None.
    for (size_t code = 1; code < std::size(borderLineNames); ++code)
        if (info.bottomBorder == borderLineNames[code])
            style.bottomBorder = static_cast<BorderLine>(code);
    return style;
}

QString Workbook::columnName(int column)
{
    // Zero-based, so columnName(0) is "A" and cellName(0, 0) is "A1".
    return QString::fromStdString(xlsx::columnName(column));
}

QString Workbook::cellName(int row, int column)
{
    return QString::fromStdString(xlsx::cellName(row, column));
}

}  // namespace molvik
