#pragma once

#include "report/pages/page.h"

#include <QString>
#include <QVariant>

#include <vector>

namespace molvik {

class ClientDataset;

// The register and master lists as fixed tables: the estimate register,
// customers, employees and materials written into a workbook made from the
// list's template, one row per record of the list window's dataset in the
// order and under the filter the window shows.

enum class ListKind { Customers, Employees, Estimates, Materials };

// How a column's value is written.
enum class ListValue {
    Text,    // the field's text, empty when null
    Number,  // a number; nothing when null
    Date,    // a date number (days from 1899-12-30); nothing when null
    Amount,  // M_KEI_KOMI, or M_KEI when KingakuKubun is "税抜き"; nothing when null
    Memo,    // text with its line breaks removed, so that it stays on one line
};

struct ListField {
    QString field;  // empty for the amount, whose field follows the setting
    ListValue value;
};

struct ListDefinition {
    ListKind kind;
    QString caption;      // the workbook's kind and the offered file name: "顧客"
    QString printTitle;   // the printed list's title: "顧客一覧表"
    QString form;         // the window whose settings keep XlsPath: "F_custmor"
    QString keyField;     // the field the dataset returns to afterwards
    QString templateFile; // in the program's "print" folder: "custmor.xlsx"
    QString sheetName;    // the list sheet: "顧客"
    std::vector<ListField> fields;
};

const ListDefinition& listDefinition(ListKind kind);

// The values of the current row of `rows`, one per column of the list, as
// the workbook stores them: QString, double, or an invalid QVariant for
// nothing. Dates are their date numbers.
std::vector<QVariant> listRowValues(const ListDefinition& list, const ClientDataset& rows, const QString& kingakuKubun);

// Writes the list's workbook from `templatePath` into `outputPath`: the
// template's titles, below them one row per record in the look of the
// template's model row, the last one closed by a bottom border, the model
// row deleted. A dataset read in packets is read to its end first. The
// dataset's views are not told meanwhile, and it stands on the row it stood
// on before, also after a failure. Throws Error with the message to show
// (an output file in use: kFileInUse and the path followed by
// "は使用されているので作成できません。").
void writeListWorkbook(const ListDefinition& list, ClientDataset& rows, const QString& templatePath,
                       const QString& outputPath, const QString& kingakuKubun);

// The printed list: pages begun from the list sheet of the template, the
// column titles and up to 43 records a page, every record ruled and the
// table framed, the last record of the printout closed by the frame line.
// The dataset is walked as for the workbook. Throws Error when the template
// cannot be read, pages::nothingToPrint() when there are no records.
std::vector<pages::Page> listPages(const ListDefinition& list, ClientDataset& rows, const QString& templatePath,
                                   const QString& kingakuKubun);

// The list's template in the program's "print" folder, put there first when
// it is missing. Throws Error when it cannot be.
QString listTemplatePath(const ListDefinition& list, const QString& programFolder);

}  // namespace molvik
