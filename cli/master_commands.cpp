/*
 * Serves the customer, employee and vendor list commands. isMasterCommand accepts only one of the
 * three names followed by the single argument `list`. runMasterCommand loads the matching list
 * ordered by its code column and passes its dataset to print, which writes one tab-separated line
 * per row.
 */
#include "cli/master_commands.h"

#include "db/dataset.h"
#include "masters/customer.h"
#include "masters/gyosya.h"

#include <QTextStream>

namespace molvik {
namespace {

// Rows come out in dataset order and fields in the given order. Tabs, carriage returns and line
// feeds inside a value become spaces, so an address "A\nB" prints as "A B" and every record keeps
// its column count and stays on one line.
void print(ClientDataset& dataset, const QStringList& fields, QTextStream& out)
{
    for (int row = 0; row < dataset.rowCount(); ++row) {
        QStringList values;
        for (const QString& field : fields) {
            // One record a line whatever its text holds.
            values << dataset.valueAt(row, dataset.field(field)).toString().replace(QLatin1Char('\t'), QLatin1Char(' '))
                          .replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        }
        out << values.join(QLatin1Char('\t')) << '\n';
    }
}

}  // namespace

bool isMasterCommand(const QString& command, const QStringList& args)
{
    // The argument list must be exactly {"list"}, so `vendor` alone or `vendor list x` gives
    // false, and main then prints the usage with status 2.
    return (command == QLatin1String("customer") || command == QLatin1String("employee")
            || command == QLatin1String("vendor"))
           && args == QStringList{QStringLiteral("list")};
}

int runMasterCommand(Connection& connection, const QString& command, QTextStream& out)
{
    const QString all = QStringLiteral("全");
    if (command == QLatin1String("customer")) {
        CustomerList customers(connection);
        customers.load(QStringLiteral("CUST_CD"), QString(), all);
        print(customers.dataset(),
              {QStringLiteral("CUST_ID"), QStringLiteral("CUST_CD"), QStringLiteral("CUST_NAME"),
               QStringLiteral("CUST_NAME_KANA"), QStringLiteral("YUBIN"), QStringLiteral("ADDRESS")},
              out);
        return 0;
    }
    const bool employees = command == QLatin1String("employee");
    // Employees and vendors share one list class, and the kind chooses the records. The name
    // column differs: the full name for employees, the short name for vendors.
    GyosyaList people(employees ? GyosyaKind::Employee : GyosyaKind::Vendor, connection);
    people.load(QStringLiteral("GYOSYA_CD"), QString(), all);
    print(people.dataset(),
          {QStringLiteral("GYOSYA_ID"), QStringLiteral("GYOSYA_CD"),
           employees ? QStringLiteral("GYOSYA_NAME") : QStringLiteral("GYOSYA_NAME_S"), QStringLiteral("GYOSYA_NAME_KANA"),
           QStringLiteral("YUBIN"), QStringLiteral("ADDRESS")},
          out);
    return 0;
}

}  // namespace molvik
