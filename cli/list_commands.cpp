/*
 * Writes the contents of the list windows, and customer address labels, without the windows. parse
 * and parseLabels check the arguments; the is functions reuse them to recognise the command, and
 * the run functions parse again and dereference the result. runListCommand loads the kind's rows
 * as its window first does, then writes an .xlsx from the list's template and a PDF of the printed
 * list. runLabelsCommand takes the first label sheet and prints labels for every customer or for
 * one.
 */
#include "cli/list_commands.h"

#include "app/session.h"
#include "db/dataset.h"
#include "estimate/model/mitsumori_list.h"
#include "masters/customer.h"
#include "masters/gyosya.h"
#include "materials/catalogue.h"
#include "common/error.h"
#include "db/firebird.h"
#include "report/lists/label_layout.h"
#include "report/lists/label_pages.h"
#include "report/lists/list_reports.h"
#include "report/pages/renderer.h"

#include <QFileInfo>
#include <QTextStream>

#include <map>
#include <optional>

namespace molvik {
namespace {

const std::map<QString, ListKind>& kinds()
{
    // Command words for the list kinds.
    static const std::map<QString, ListKind> table = {
        {QStringLiteral("customers"), ListKind::Customers},
        {QStringLiteral("employees"), ListKind::Employees},
        {QStringLiteral("estimates"), ListKind::Estimates},
        {QStringLiteral("materials"), ListKind::Materials},
    };
    return table;
}

struct ListArguments {
    ListKind kind;
    QString xlsx;
    QString pdf;
};

// KIND followed by --xlsx FILE, --pdf FILE or both; the materials list has
// no printed form.
std::optional<ListArguments> parse(const QStringList& args)
{
    // KIND plus option-value pairs always gives an odd count of at least 3; for example "customers
    // --xlsx a.xlsx" has 3 words, while "customers" alone or "customers --pdf" is refused.
    if (args.size() < 3 || args.size() % 2 == 0 || !kinds().contains(args[0]))
        return std::nullopt;
    ListArguments parsed{kinds().at(args[0]), QString(), QString()};
    for (int i = 1; i + 1 < args.size(); i += 2) {
        QString* target = args[i] == QLatin1String("--xlsx") ? &parsed.xlsx
                          : args[i] == QLatin1String("--pdf") ? &parsed.pdf
                                                               : nullptr;
        // Unknown options, an option given twice and an empty file name are refused.
        if (!target || !target->isEmpty() || args[i + 1].isEmpty())
            return std::nullopt;
        *target = args[i + 1];
    }
    // A list whose definition has no print title has no printed form, so --pdf is refused for it.
    if (!parsed.pdf.isEmpty() && listDefinition(parsed.kind).printTitle.isEmpty())
        return std::nullopt;
    return parsed;
}

// The window's rows as its first load reads them, handed to `write`.
template <class Write>
void withRows(Session& session, ListKind kind, Write write)
{
    Connection& connection = session.DM_db_m.SQLC_DB;
    const QString all = QStringLiteral("全");
    switch (kind) {
    case ListKind::Customers: {
        CustomerList customers(connection);
        customers.load(QStringLiteral("CUST_CD"), QString(), all);
        write(customers.dataset());
        return;
    }
    case ListKind::Employees: {
        GyosyaList employees(GyosyaKind::Employee, connection);
        employees.load(QStringLiteral("GYOSYA_CD"), QString(), all);
        write(employees.dataset());
        return;
    }
    case ListKind::Estimates: {
        ClientDataset estimates;
        // The estimate rows are read in their own transaction, sorted by the SortOrder setting,
        // and that transaction is committed before the rows are handed on.
        Transaction transaction(connection);
        estimates.open(transaction, mitsumoriListSql(mitsumoriListSortClause(session.settings().SortOrder)));
        transaction.commit();
        write(estimates);
        return;
    }
    case ListKind::Materials: {
        MaterialsCatalogue catalogue(connection);
        MaterialFilter all;
        // Materials are loaded starting from the root category.
        all.categoryId = rootCategoryId();
        catalogue.loadList(all, 1000);
        write(catalogue.CDS_BUZAI_LIST);
        return;
    }
    }
}

}  // namespace

bool isListCommand(const QStringList& args)
{
    return parse(args).has_value();
}

int runListCommand(Session& session, const QStringList& args, QTextStream& out)
{
    const ListArguments parsed = *parse(args);
    const ListDefinition& list = listDefinition(parsed.kind);
    // The template path comes from the list definition and the program folder; both outputs use it
    // together with the KingakuKubun setting.
    const QString templatePath = listTemplatePath(list, session.programFolder());
    const QString kingakuKubun = session.settings().KingakuKubun;
    withRows(session, parsed.kind, [&](ClientDataset& rows) {
        // The workbook is written before the PDF; each path is made absolute and printed as a
        // tab-separated line, and the PDF line also gives the page count.
        if (!parsed.xlsx.isEmpty()) {
            const QString file = QFileInfo(parsed.xlsx).absoluteFilePath();
            writeListWorkbook(list, rows, templatePath, file, kingakuKubun);
            out << "xlsx\t" << file << '\n';
        }
        if (!parsed.pdf.isEmpty()) {
            const QString file = QFileInfo(parsed.pdf).absoluteFilePath();
            const std::vector<pages::Page> printed = listPages(list, rows, templatePath, kingakuKubun);
            pages::writePdf(printed, file, list.printTitle);
            out << "pdf\t" << file << '\t' << printed.size() << '\n';
        }
    });
    return 0;
}

QString listUsage()
{
    return QStringLiteral(
        "list customers|employees|estimates|materials [--xlsx FILE] [--pdf FILE]   the list workbook (.xlsx, or .xls "
        "through LibreOffice) and the printed list as a PDF (not for materials)");
}

namespace {

struct LabelsArguments {
    QString pdf;
    QString customer;
};

std::optional<LabelsArguments> parseLabels(const QStringList& args)
{
    LabelsArguments parsed;
    // Options come in pairs, each at most once; a trailing word without a value is caught by the
    // odd-count test below.
    for (int i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--pdf") && parsed.pdf.isEmpty())
            parsed.pdf = args[i + 1];
        else if (args[i] == QLatin1String("--customer") && parsed.customer.isEmpty())
            parsed.customer = args[i + 1];
        else
            return std::nullopt;
    }
    // --pdf is required; --customer is optional.
    if (args.size() % 2 != 0 || parsed.pdf.isEmpty())
        return std::nullopt;
    return parsed;
}

}  // namespace

bool isLabelsCommand(const QStringList& args)
{
    return parseLabels(args).has_value();
}

int runLabelsCommand(Session& session, const QStringList& args, QTextStream& out)
{
    const LabelsArguments parsed = *parseLabels(args);
    Connection& connection = session.DM_db_m.SQLC_DB;
    ClientDataset layout;
    {
        Transaction transaction(connection);
        // Label sheets are read in LABEL_ID order, and only the first row is used.
        layout.open(transaction, QStringLiteral("SELECT * FROM T_LABEL ORDER BY LABEL_ID"));
        transaction.commit();
    }
    // With no sheet registered the command fails before any customer is loaded.
    if (layout.rowCount() == 0)
        throw Error(QStringLiteral("ラベル用紙が登録されていません。"));
    layout.setCurrentRow(0);
    const LabelSheet sheet = LabelSheet::fromRow(layout);
    // A refusal from checkLabelSheet becomes the command's error.
    if (const std::optional<LabelRefusal> refusal = checkLabelSheet(sheet))
        throw Error(refusal->message);

    CustomerList customers(connection);
    customers.load(QStringLiteral("CUST_CD"), QString(), QStringLiteral("全"));
    ClientDataset& rows = customers.dataset();
    LabelDocument document;
    if (!parsed.customer.isEmpty()) {
        // locate moves the current row to the matching code, and LabelAddress::fromRow then reads
        // that row, so the order matters; an unknown code fails the command.
        if (!rows.locate(QStringLiteral("CUST_CD"), parsed.customer))
            throw Error(QStringLiteral("顧客 %1 は登録されていません。").arg(parsed.customer));
        document = selectedCustomerLabels(sheet, LabelAddress::fromRow(rows));
    } else {
        // Without --customer, every loaded customer's address goes to the labels.
        document = allCustomerLabels(sheet, customerAddresses(rows));
    }
    const QString file = QFileInfo(parsed.pdf).absoluteFilePath();
    const std::vector<pages::Page> drawn = labelPages(document);
    pages::writePdf(drawn, file, QStringLiteral("宛名ラベル"));
    // Prints the absolute PDF path and its page count.
    out << "pdf\t" << file << '\t' << drawn.size() << '\n';
    return 0;
}

QString labelsUsage()
{
    return QStringLiteral("labels --pdf FILE [--customer CODE]   address labels of every customer, or a page of one");
}

}  // namespace molvik
