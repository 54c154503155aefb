/*
 * Fills in the derived columns of estimate lines and headers from values already read: profit as
 * amount minus net cost, profit rate as a percent of the amount, the joined address, and the
 * person-in-charge details looked up in an employee dataset. It also maps a typed employee code to
 * its id. calcLineValues and calcHeaderValues overwrite entries of the passed value list in place,
 * at positions taken from LineFields or HeaderFields, so those positions must be resolved against
 * the same dataset layout first.
 */
#include "estimate/model/computed_values.h"

#include "common/codes.h"
#include "db/dataset.h"
#include "estimate/model/fields.h"
#include "estimate/model/line_kind.h"

namespace molvik {
namespace {

// Both empty: no profit to speak of. Otherwise an empty side counts as 0.
Money difference(const Money& a, const Money& b)
{
    // Only when both sides are null is the result null; with one side null it counts as 0, so
    // amount 1000 and net null gives 1000, and amount null and net 300 gives -300.
    if (a.isNull() && b.isNull())
        return {};
    return a.orZero() - b.orZero();
}

}  // namespace

Money profitRate(const Money& profit, const Money& base)
{
    // A null profit, or a null or zero base, gives a null rate instead of dividing by zero.
    if (base.isNull() || base.isZero() || profit.isNull())
        return {};
    // The quotient and the times-100 are taken on Exact values and rounded once, half away from
    // zero, to four decimals: profit 1 on base 3 gives 33.3333, and profit 250 on base 1000 gives
    // 25.0000.
    return roundTo4(Exact(profit) / Exact(base) * 100, RoundingMode::HalfAwayFromZero);
}

void calcLineValues(const LineFields& f, QVariantList& values)
{
    // M_KEI serves both as the amount the net cost is taken from and as the base of the rate.
    const Money amount = moneyOf(values.at(f.M_KEI));
    const Money profit = difference(amount, moneyOf(values.at(f.NET_KEI1)));
    values[f.RIEKI1] = moneyValue(profit);
    values[f.RIEKI_RITSU1] = moneyValue(profitRate(profit, amount));
    const QString kind = values.at(f.KUBUN_FLG).toString();
    // Only subtotal and total lines get the subtotal profit pair; every other kind has both
    // cleared, so a line whose kind changed keeps no stale value.
    if (kind == kubun::kSubtotal || kind == kubun::kTotal) {
        const Money sum = moneyOf(values.at(f.M_SYOKEI));
        const Money sumProfit = difference(sum, moneyOf(values.at(f.NET_SYOKEI1)));
        values[f.SYOKEI_RIEKI1] = moneyValue(sumProfit);
        values[f.SYOKEI_RIEKI_RITSU1] = moneyValue(profitRate(sumProfit, sum));
    } else {
        values[f.SYOKEI_RIEKI1] = QVariant();
        values[f.SYOKEI_RIEKI_RITSU1] = QVariant();
    }
}

void calcHeaderValues(const HeaderFields& f, const ClientDataset* employees, QVariantList& values)
{
    // The postal code, one space, then the five address parts joined with no separator; an empty
    // YUBIN still leaves the leading space.
    QString address = values.at(f.YUBIN).toString() + QLatin1Char(' ');
    for (int part : {f.ADDRESS1, f.ADDRESS2, f.ADDRESS3, f.ADDRESS4, f.ADDRESS5})
        address += values.at(part).toString();
    values[f.ADDRESS] = address;

    const Money total = moneyOf(values.at(f.M_KEI));
    const Money profit = difference(total, moneyOf(values.at(f.NET_KEI1)));
    values[f.KEI_RIEKI1] = moneyValue(profit);
    values[f.KEI_RIEKI_RITSU1] = moneyValue(profitRate(profit, total));
    // The tax-inclusive profit comes from the tax-inclusive totals on their own, not from the
    // tax-exclusive profit.
    const Money totalWithTax = moneyOf(values.at(f.M_KEI_KOMI));
    const Money profitWithTax = difference(totalWithTax, moneyOf(values.at(f.NET_KEI_KOMI1)));
    values[f.KEI_KOMI_RIEKI1] = moneyValue(profitWithTax);
    values[f.KEI_KOMI_RIEKI_RITSU1] = moneyValue(profitRate(profitWithTax, totalWithTax));

    // The row stays a default RowId without an active employee dataset or with an empty TANTO_ID;
    // the four look-ups below then give null values.
    RowId employee;
    const QString tantoId = values.at(f.TANTO_ID).toString();
    if (employees && employees->isActive() && !tantoId.isEmpty())
        employee = employees->findKey(tantoId);
    const auto lookUp = [&](const char* column) {
        return employee.isValid() ? employees->valueOf(employee, employees->field(QLatin1String(column)))
                                  : QVariant();
    };
    values[f.TANTO_CD] = lookUp("GYOSYA_CD");
    values[f.TANTO_NAME] = lookUp("GYOSYA_NAME_S");
    values[f.TANTO_TEL] = lookUp("TEL");
    values[f.TANTO_MAIL] = lookUp("MAIL");
}

QVariant employeeIdOfCode(const ClientDataset& employees, const QString& code)
{
    // The code is trimmed and upper-cased first, so " ab1 " is looked for as "AB1".
    const QVariant wanted = AnsiUpperCase_CD(code.trimmed());
    if (!employees.isActive() || !wanted.isValid())
        return {};
    const int codeField = employees.field(QStringLiteral("GYOSYA_CD"));
    const int idField = employees.field(QStringLiteral("GYOSYA_ID"));
    // Rows are scanned in turn and the first one whose GYOSYA_CD text equals the wanted code wins;
    // its GYOSYA_ID is returned.
    for (const RowId row : employees.rowIds())
        if (employees.valueOf(row, codeField).toString() == wanted.toString())
            return employees.valueOf(row, idField);
    return {};
}

}  // namespace molvik
