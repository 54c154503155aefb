/*
 * Defines the four list reports and writes their rows either into a workbook built from a template
 * or as pages for printing. For each ListKind, kLists holds the captions, form, key field,
 * template file and columns. listRowValues turns the dataset's current row into one value per
 * column, and writeListWorkbook and listPages both place those values cell by cell. Both hold a
 * DatasetWalk while they move through the rows, so the dataset is fully fetched first and returns
 * to its record afterwards. listTemplatePath returns the template's file after installing the
 * templates into the program's folder.
 */
#include "report/lists/list_reports.h"

#include "common/error.h"
#include "common/file_in_use.h"
#include "common/money.h"
#include "db/dataset.h"
#include "kit/export_rows.h"
#include "report/lists/dataset_walk.h"
#include "report/pages/renderer.h"
#include "report/pages/sheet_report.h"
#include "report/templates/list_template_catalog.h"
#include "report/templates/template_installer.h"
#include "report/xlsx/workbook.h"

#include <QDate>
#include <QDateTime>
#include <QDir>

#include <cmath>

namespace molvik {
namespace {

ListDefinition make(ListKind kind, const char* caption, const char* printTitle, const char* form, const char* key,
                    std::vector<ListField> fields)
{
    // The template file and sheet come from kListTemplates at the kind's index, so that table's
    // order must follow ListKind.
    const templates::ListTemplateDescription& file = templates::kListTemplates[static_cast<std::size_t>(kind)];
    return {kind,
            QString::fromUtf8(caption),
            QString::fromUtf8(printTitle),
            QString::fromUtf8(form),
            QString::fromUtf8(key),
            QString::fromUtf8(file.fileName),
            QString::fromUtf8(file.sheetName),
            std::move(fields)};
}

ListField text(const char* field)
{
    return {QString::fromUtf8(field), ListValue::Text};
}

ListField number(const char* field)
{
    return {QString::fromUtf8(field), ListValue::Number};
}

// listDefinition indexes this array by the ListKind value, so the entries must stay in the enum's
// order. The estimate list's amount column has no field name; listRowValues chooses the field from
// kingakuKubun.
const ListDefinition kLists[] = {
    make(ListKind::Customers, "顧客", "顧客一覧表", "F_custmor", "CUST_ID",
         {text("CUST_CD"), text("CUST_NAME"), text("TEL"), text("FAX"), text("ADDRESS"), text("CUST_BIKOU")}),
    make(ListKind::Employees, "社員", "社員一覧表", "F_syain", "GYOSYA_ID",
         {text("GYOSYA_CD"), text("GYOSYA_NAME"), text("TAISYOKU"), text("TEL"), text("FAX"), text("ADDRESS"),
          text("GYOSYA_BIKOU")}),
    make(ListKind::Estimates, "見積一覧", "見積一覧表", "F_mitsumori", "M_ID",
         {text("M_NO"), {QStringLiteral("M_DATE"), ListValue::Date}, text("CUST_NAME"), text("M_SAKI"),
          text("KOJI_NAME"), text("TANTO_NAME"), {QString(), ListValue::Amount},
          {QStringLiteral("M_BIKOU"), ListValue::Memo}}),
    make(ListKind::Materials, "部材リスト", "", "F_buzai_list", "BUZAI_ID",
         {text("BUZAI_CD"), text("KOMOKU_NAME"), text("SHIYO"), number("M_SU"), number("NET_SU1"), text("TANI"),
          number("M_TANKA"), number("NET_TANKA1"), text("TEKIYO")}),
};

double dateNumber(const QVariant& value)
{
    // Dates become spreadsheet serial numbers counted from 1899-12-30: 1900-01-01 is 2, and a
    // date-time at noon adds 0.5.
    static const QDate epoch(1899, 12, 30);
    if (value.metaType().id() == QMetaType::QDate)
        return static_cast<double>(epoch.daysTo(value.toDate()));
    const QDateTime at = value.toDateTime();
    return static_cast<double>(epoch.daysTo(at.date())) + at.time().msecsSinceStartOfDay() / 86400000.0;
}

QVariant numberOf(const QVariant& value)
{
    // A null becomes an invalid QVariant, and so does a null Money. Both writers skip invalid
    // values, leaving the cell as the template has it.
    if (!value.isValid() || value.isNull())
        return {};
    if (value.canConvert<Money>() && value.metaType() == QMetaType::fromType<Money>()) {
        const Money money = value.value<Money>();
        return money.isNull() ? QVariant() : QVariant(money.toDouble());
    }
    return value.toDouble();
}

}  // namespace

const ListDefinition& listDefinition(ListKind kind)
{
    return kLists[static_cast<int>(kind)];
}

std::vector<QVariant> listRowValues(const ListDefinition& list, const ClientDataset& rows, const QString& kingakuKubun)
{
    std::vector<QVariant> values;
    values.reserve(list.fields.size());
    for (const ListField& column : list.fields) {
        // For the amount column the field is M_KEI when kingakuKubun is exactly 税抜き, and
        // M_KEI_KOMI for any other value, including an empty one.
        const QString field = column.value == ListValue::Amount
                                  ? (kingakuKubun == QStringLiteral("税抜き") ? QStringLiteral("M_KEI")
                                                                               : QStringLiteral("M_KEI_KOMI"))
                                  : column.field;
        const int index = rows.field(field);
        const QVariant value = rows.value(index);
        switch (column.value) {
        case ListValue::Text:
            values.emplace_back(plainText(value, rows.fields()[static_cast<std::size_t>(index)].type));
            break;
        case ListValue::Memo: {
            // Memos typed here end their lines with a line feed alone.
            QString memo = plainText(value, rows.fields()[static_cast<std::size_t>(index)].type);
            // Line breaks are removed, not replaced, so the memo's lines run on with nothing
            // between them.
            memo.remove(QStringLiteral("\r\n")).remove(u'\r').remove(u'\n');
            values.emplace_back(memo);
            break;
        }
        case ListValue::Date:
            values.push_back(value.isValid() && !value.isNull() ? QVariant(dateNumber(value)) : QVariant());
            break;
        case ListValue::Number:
        case ListValue::Amount:
            values.push_back(numberOf(value));
            break;
        }
    }
    return values;
}

void writeListWorkbook(const ListDefinition& list, ClientDataset& rows, const QString& templatePath,
                       const QString& outputPath, const QString& kingakuKubun)
{
    // The in-use check comes first, so nothing is opened or written when the output file is held
    // open.
    if (XLS_OPENED_CHK(outputPath))
        throw fileInUseError(outputPath);
    const DatasetWalk walk(rows, list.keyField);
    Workbook book;
    book.open(templatePath, outputPath);
    // Records go to row indices modelRow + 1 onward, each a copy of the model row. The model row
    // is deleted at the end, which moves the records up one row.
    const int modelRow = 1;
    const int lastColumn = static_cast<int>(list.fields.size()) - 1;
    int offset = 1;
    for (int record = 0; record < rows.rowCount(); ++record, ++offset) {
        rows.setCurrentRow(record);
        const int row = modelRow + offset;
        book.copyRow(modelRow, row);
        const std::vector<QVariant> values = listRowValues(list, rows, kingakuKubun);
        for (int column = 0; column <= lastColumn; ++column) {
            const QVariant& value = values[static_cast<std::size_t>(column)];
            if (!value.isValid())
                continue;
            if (value.metaType().id() == QMetaType::QString) {
                book.writeText(row, column, value.toString());
                continue;
            }
            // A Number column holding 2.5 gets the format with up to four decimals, while 3.0
            // keeps the model's format. Amounts and dates are never reformatted.
            const double number = value.toDouble();
            book.writeNumber(row, column, number);
            // Whole numbers as the model shows them; a fraction keeps its decimals.
            if (list.fields[static_cast<std::size_t>(column)].value == ListValue::Number
                && number != std::trunc(number))
                book.setNumberFormat(row, column, QStringLiteral("#,##0.####_ "));
        }
    }
    // After the loop, offset is one past the last record, so this step makes modelRow + offset
    // that record's row. With no records it is the model row, which the next lines give a border
    // and then delete.
    --offset;
    book.setBottomBorder(modelRow + offset, 0, lastColumn, BorderLine::Thin);
    book.deleteRow(modelRow);
    book.close();
}

std::vector<pages::Page> listPages(const ListDefinition& list, ClientDataset& rows, const QString& templatePath,
                                   const QString& kingakuKubun)
{
    using pages::CellBorder;
    using pages::CellSide;
    const CellBorder frame{0.5, pages::LineStyle::Solid, templates::kListLineColor};
    const CellBorder rule{0.25, pages::LineStyle::Solid, templates::kListLineColor};
    const int modelRow = 1;
    const int lastColumn = static_cast<int>(list.fields.size()) - 1;
    const int rowsPerPage = templates::kListRowsPerPage;
    if (rows.rowCount() == 0)
        throw pages::nothingToPrint();

    const DatasetWalk walk(rows, list.keyField);
    pages::SheetReport report(templatePath);
    // Every record is ruled and the table framed whatever the template's
    // model row shows (a user may have changed it). The borders are the same
    // for every record, so the model row gets them once a page and each
    // record's row copies it.
    const auto beginPage = [&](int records) {
        report.beginPage(list.sheetName);
        for (int column = 0; column <= lastColumn; ++column) {
            report.setBorder(modelRow, column, CellSide::Left, column == 0 ? frame : rule);
            report.setBorder(modelRow, column, CellSide::Bottom, rule);
            if (column == lastColumn)
                report.setBorder(modelRow, column, CellSide::Right, frame);
        }
        report.repeatRow(modelRow, records);
        report.setLastRow(records);
    };
    // Example with 20 rows per page and 25 records: the first page is begun for 20 rows. The 21st
    // record ends it and begins a page for 5, with offset back at 0.
    const int total = rows.rowCount();
    beginPage(std::min(total, rowsPerPage));
    int offset = 0;
    for (int record = 0; record < total; ++record, ++offset) {
        if (offset >= rowsPerPage) {
            report.endPage();
            beginPage(std::min(total - record, rowsPerPage));
            offset = 0;
        }
        rows.setCurrentRow(record);
        const std::vector<QVariant> values = listRowValues(list, rows, kingakuKubun);
        for (int column = 0; column <= lastColumn; ++column) {
            const QVariant& value = values[static_cast<std::size_t>(column)];
            if (!value.isValid())
                continue;
            // Dates arrive here as serial numbers and are written as numbers.
            if (value.metaType().id() == QMetaType::QString)
                report.writeText(modelRow + offset, column, value.toString());
            else
                report.writeNumber(modelRow + offset, column, value.toDouble());
        }
    }
    // With modelRow 1, row offset is the last record's row on the final page (modelRow + offset -
    // 1), so its bottom rule is replaced by the heavier frame line.
    for (int column = 0; column <= lastColumn; ++column)
        report.setBorder(offset, column, CellSide::Bottom, frame);
    report.endPage();
    // The material list's printTitle is empty.
    return report.pages(list.printTitle);
}

QString listTemplatePath(const ListDefinition& list, const QString& programFolder)
{
    // The templates are installed into the folder on every call, before the path is formed.
    const QString folder = listTemplatesFolder(programFolder);
    installListTemplates(folder);
    return QDir(folder).filePath(list.templateFile);
}

}  // namespace molvik
