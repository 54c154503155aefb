#include "cli/list_commands.h"

#include "app/session.h"
#include "db/dataset.h"
#include "estimate/model/mitsumori_list.h"
#include "masters/customer.h"
#include "masters/gyosya.h"
#include "materials/catalogue.h"
#include "output/lists/list_reports.h"

#include <QFileInfo>
#include <QTextStream>

#include <map>
#include <optional>

namespace molvik {
namespace {

const std::map<QString, ListKind>& kinds()
{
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
};

std::optional<ListArguments> parse(const QStringList& args)
{
    if (args.size() != 3 || !kinds().contains(args[0]) || args[1] != QLatin1String("--xlsx") || args[2].isEmpty())
        return std::nullopt;
    return ListArguments{kinds().at(args[0]), args[2]};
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
        Transaction transaction(connection);
        estimates.open(transaction, mitsumoriListSql(mitsumoriListSortClause(session.settings().SortOrder)));
        transaction.commit();
        write(estimates);
        return;
    }
    case ListKind::Materials: {
        MaterialsCatalogue catalogue(connection);
        MaterialFilter all;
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
    const QString file = QFileInfo(parsed.xlsx).absoluteFilePath();
    withRows(session, parsed.kind, [&](ClientDataset& rows) {
        writeListWorkbook(list, rows, listTemplatePath(list, session.programFolder()), file,
                          session.settings().KingakuKubun);
    });
    out << "xlsx\t" << file << '\n';
    return 0;
}

QString listUsage()
{
    return QStringLiteral("list customers|employees|estimates|materials --xlsx FILE   the list workbook (.xlsx, or .xls through LibreOffice)");
}

}  // namespace molvik
