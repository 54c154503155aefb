/*
 * Supplies the values the estimate printers read and decides which parts of the estimate print.
 * EstimateValues reads the header record and the first company row by field name, and LineValues
 * reads line cells by row id. EstimateSelection applies the format's hide-child and net flags to
 * choose the groups, which are tree parents with nullptr for the top level, and then the lines of
 * each group. The free functions build the cover's marker values, the summary rows, a group's
 * breadcrumb and a date as a spreadsheet serial number.
 */
#include "output/estimate_selection.h"

#include "estimate/model/line_display.h"
#include "estimate/model/line_kind.h"
#include "estimate/model/mitsumori_module.h"
#include "masters/company.h"
#include "output/formulas.h"

#include <QDate>
#include <QDateTime>

namespace molvik {
namespace {

const QString kOn = QStringLiteral("○");
const QString kOnlyHidden = QStringLiteral("●");

}  // namespace

QVariant EstimateValues::header(const QString& name) const
{
    // A field the header lacks gives an invalid QVariant instead of an error.
    const int field = ws_.CDS_MITSUMORI.fieldIndex(name);
    return field < 0 ? QVariant() : ws_.CDS_MITSUMORI.value(field);
}

Money EstimateValues::headerMoney(const QString& name) const
{
    return moneyOf(header(name));
}

QString EstimateValues::companyText(const QString& name) const
{
    const int field = company_.fieldIndex(name);
    // Always the first company row; no rows or no such field gives empty text.
    return field < 0 || company_.rowCount() == 0 ? QString() : company_.valueAt(0, field).toString();
}

QVariant LineValues::line(RowId row, int field) const
{
    return ws_.CDS_MITSUMORI_SUB.valueOf(row, field);
}

Money LineValues::lineMoney(RowId row, int field) const
{
    return moneyOf(line(row, field));
}

QString LineValues::lineText(RowId row, int field) const
{
    return line(row, field).toString();
}

EstimateSelection::EstimateSelection(const MitsumoriWorkingSet& workingSet, const EstimateFormat& format)
    : LineValues(workingSet), f_(format), lf_(workingSet.lineFields())
{
}

bool EstimateSelection::netAmountsMissing(const MitsumoriNode* parent) const
{
    // The net flag has three outcomes: the on mark keeps every group, any other non-empty text
    // drops every group, and empty drops a group only when its quoted quantity and amount are both
    // zero or null.
    if (f_.netFlg == kOn)
        return false;
    return !f_.netFlg.isEmpty() || (parent->data().M_SU.orZero().isZero() && parent->data().M_KEI.orZero().isZero());
}

std::vector<const MitsumoriNode*> EstimateSelection::groups() const
{
    std::vector<const MitsumoriNode*> groups;
    // Groups are found by walking the whole tree in order and stopping at each parent's first
    // child, so each parent is met once, where its children start.
    const std::vector<MitsumoriNode*> nodes = ws_.tree.inTreeOrder();
    if (nodes.empty())
        return groups;
    // With only-hidden the top level isn't a group; otherwise nullptr goes first for it.
    const bool onlyHidden = f_.hideChildPrintFlg == kOnlyHidden;
    const auto hidden = [](const MitsumoriNode* node) { return node->data().HIDE_CHILD_FLG == kOn; };
    if (!onlyHidden)
        groups.push_back(nullptr);
    for (size_t i = 0; i < nodes.size(); ++i) {
        const MitsumoriNode* parent = nodes[i]->parent();
        if (!parent || nodes[i]->index() != 0)
            continue;
        // In only-hidden mode a parent prints if it or any ancestor is marked hidden. Otherwise
        // the on mark prints every parent, empty prints parents not marked hidden, and any other
        // text prints none.
        bool add = false;
        if (onlyHidden) {
            for (const MitsumoriNode* a = parent; a && !add; a = a->parent())
                add = hidden(a);
        } else {
            add = f_.hideChildPrintFlg == kOn || (f_.hideChildPrintFlg.isEmpty() && !hidden(parent));
        }
        // A group that passes is still dropped when netAmountsMissing says so.
        if (add && !netAmountsMissing(parent))
            groups.push_back(parent);
        if (!onlyHidden && f_.hideChildPrintFlg.isEmpty() && hidden(parent)) {
            // Lines below a hidden level are not printed: go on after them.
            const int level = nodes[i]->level();
            while (i + 1 < nodes.size() && nodes[i + 1]->level() >= level)
                ++i;
        }
    }
    return groups;
}

bool EstimateSelection::keepWithoutNetFlag(RowId row) const
{
    // Rules for lines when the net flag isn't the on mark, tried in order: a quoted quantity keeps
    // the line; a leaf with no net quantity and no subtotal keeps it; a parent with a non-zero
    // quoted amount keeps it.
    const Money su = lineMoney(row, lf_.M_SU);
    const Money syokei = lineMoney(row, lf_.M_SYOKEI);
    const bool children = line(row, lf_.CHILD_COUNT).toInt() > 0;
    if (!su.isNull())
        return true;
    if (!children && lineMoney(row, lf_.NET_SU1).isNull() && syokei.isNull())
        return true;
    if (children && !lineMoney(row, lf_.M_KEI).orZero().isZero())
        return true;
    // Anything left is kept only if it is a subtotal or total whose subtotal is non-null and
    // either non-zero, or zero beside a net subtotal of exactly zero.
    const QString kind = lineText(row, lf_.KUBUN_FLG);
    if (kind != kubun::kSubtotal && kind != kubun::kTotal)
        return false;
    const Money netSyokei = lineMoney(row, lf_.NET_SYOKEI1);
    return !syokei.isNull() && (!syokei.isZero() || (!netSyokei.isNull() && netSyokei.isZero()));
}

std::vector<RowId> EstimateSelection::lines(const MitsumoriNode* parent) const
{
    std::vector<RowId> rows;
    // nullptr means the top-level nodes; otherwise only the parent's direct children.
    const auto& lines = parent ? parent->children() : ws_.tree.topLevel();
    for (const MitsumoriNode* node : lines) {
        const RowId row = ws_.rowOf(node);
        // Nodes without a row are skipped, and so is any line whose M_PRINT_FLG holds any text.
        if (!row.isValid() || !lineText(row, lf_.M_PRINT_FLG).isEmpty())
            continue;
        if (f_.netFlg != kOn && !keepWithoutNetFlag(row))
            continue;
        rows.push_back(row);
    }
    return rows;
}

QString groupBreadcrumb(const MitsumoriNode* parent)
{
    // The levels above joined to the line's caption by " - "; with nothing above, just the
    // caption.
    const QString above = levelPath(parent);
    const QString caption = lineCaption(parent->data());
    return above.isEmpty() ? caption : above + QStringLiteral(" - ") + caption;
}

double spreadsheetDate(const QVariant& value)
{
    // A QDateTime contributes only its date part; the result counts days from the spreadsheet base
    // date, so the day after that base is 1.
    const QDate date = value.metaType() == QMetaType::fromType<QDateTime>() ? value.toDateTime().date() : value.toDate();
    return double(QDate(1899, 12, 30).daysTo(date));
}

std::vector<CoverValue> coverValues(const MitsumoriWorkingSet& ws, const ClientDataset& company,
                                    const EstimateFormat& format)
{
    std::vector<CoverValue> values;
    // These lambdas repeat the header and company lookups of EstimateValues, because this free
    // function works from the working set and company dataset directly.
    const auto header = [&](const QString& name) {
        const int field = ws.CDS_MITSUMORI.fieldIndex(name);
        return field < 0 ? QVariant() : ws.CDS_MITSUMORI.value(field);
    };
    const auto headerText = [&](const QString& name) { return header(name).toString(); };
    const auto coverValue = [&](const QString& marker, const QVariant& value) { values.push_back({marker, value}); };
    const auto text = [&](const char* marker, const QString& value) { coverValue(QLatin1String(marker), value); };
    // Amounts go in as Money, not double, so fillCover can tell a null amount and clear its cell.
    const auto money = [&](const char* marker, const QString& field) {
        coverValue(QLatin1String(marker), QVariant::fromValue(moneyOf(header(field))));
    };
    const auto h = [&](const char* field) { return headerText(QLatin1String(field)); };
    const auto companyText = [&](const QString& name) {
        const int field = company.fieldIndex(name);
        return field < 0 || company.rowCount() == 0 ? QString() : company.valueAt(0, field).toString();
    };
    const auto c = [&](const char* field) { return companyText(QLatin1String(field)); };

    text("**M_NO", h("M_NO"));   // as text, so an estimate number keeps its leading zeros
    const QVariant date = header(QStringLiteral("M_DATE"));
    // When the header date is missing, no date marker entry is added at all.
    if (!date.isNull() && date.isValid())
        coverValue(QStringLiteral("**M_DATE"), spreadsheetDate(date));
    text("**M_TITLE", h("M_TITLE"));
    text("**K_YUBIN", QStringLiteral("〒") + h("YUBIN"));
    const QString address[5] = {h("ADDRESS1"), h("ADDRESS2"), h("ADDRESS3"), h("ADDRESS4"), h("ADDRESS5")};
    for (int i = 0; i < 5; ++i)
        coverValue(QStringLiteral("**K_ADDRESS%1").arg(i + 1), address[i]);
    // The digits in a marker name the address parts joined without a separator: K_ADDRESS2345 is
    // parts 2 to 5, indices 1 to 4.
    const std::pair<const char*, std::pair<int, int>> joined[] = {
        {"**K_ADDRESS12", {0, 1}}, {"**K_ADDRESS123", {0, 2}}, {"**K_ADDRESS1234", {0, 3}},
        {"**K_ADDRESS12345", {0, 4}}, {"**K_ADDRESS2345", {1, 4}}, {"**K_ADDRESS345", {2, 4}},
        {"**K_ADDRESS45", {3, 4}}};
    for (const auto& [marker, span] : joined) {
        QString value;
        for (int i = span.first; i <= span.second; ++i)
            value += address[i];
        text(marker, value);
    }
    text("**K_TEL", h("TEL"));
    text("**K_FAX", h("FAX"));
    text("**KOKYAKU", h("CUST_NAME") + QStringLiteral("　") + h("KEISYO"));
    text("**TANTOSYA", h("M_SAKI"));
    text("**KOJI", h("KOJI_NAME"));
    // With taxFlg the cover gets tax-excluded, tax and tax-included figures, and the total markers
    // take the tax-included fields; without it the total markers take the tax-excluded fields and
    // ZEI gets the company's tax text.
    if (format.taxFlg) {
        money("**M_AF_NEBIKI", QStringLiteral("M_AF_NEBIKI"));
        money("**M_NUKI", QStringLiteral("M_KEI"));
        money("**Y_NUKI", QStringLiteral("NET_KEI1"));
        money("**RIEKI_NUKI", QStringLiteral("KEI_RIEKI1"));
        money("**RIEKI_RITSU_NUKI", QStringLiteral("KEI_RIEKI_RITSU1"));
        money("**M_TAX", QStringLiteral("M_TAX"));
        money("**Y_TAX", QStringLiteral("NET_TAX1"));
        money("**M_KEI", QStringLiteral("M_KEI_KOMI"));
        money("**Y_KEI", QStringLiteral("NET_KEI_KOMI1"));
        money("**RIEKI", QStringLiteral("KEI_KOMI_RIEKI1"));
        money("**RIEKI_RITSU", QStringLiteral("KEI_KOMI_RIEKI_RITSU1"));
    } else {
        text("**ZEI", c("ZEI_STR"));
        money("**M_KEI", QStringLiteral("M_KEI"));
        money("**Y_KEI", QStringLiteral("NET_KEI1"));
        money("**RIEKI", QStringLiteral("KEI_RIEKI1"));
        money("**RIEKI_RITSU", QStringLiteral("KEI_RIEKI_RITSU1"));
    }
    // The labels come from the company row and their values from the estimate header.
    text("**YUKOKIGEN_STR", c("YUKOKIGEN_STR"));
    text("**NONYU_KIJITSU_STR", c("NONYU_KIJITSU_STR"));
    text("**NONYU_BASYO_STR", c("NONYU_BASYO_STR"));
    text("**SHIHARAI_JOKEN_STR", c("PAY_JOKEN_STR"));
    text("**BIKOU_STR", c("M_BIKOU_STR"));
    text("**YUKOKIGEN", h("YUKOKIGEN"));
    text("**NONYU_KIJITSU", h("NONYU_KIJITSU"));
    text("**NONYU_BASYO", h("NONYU_BASYO"));
    text("**SHIHARAI_JOKEN", h("PAY_JOKEN"));
    for (int i = 1; i <= 6; ++i)
        coverValue(QStringLiteral("**BIKOU%1").arg(i), headerText(QStringLiteral("M_BIKOU%1").arg(i)));
    text("**KAISYA", c("KAISYA_NAME"));
    text("**DAIHYOSYA", c("DAIHYOSYA"));
    text("**ADDRESS", QStringLiteral("〒") + c("YUBIN") + QLatin1Char(' ') + c("ADDRESS"));
    text("**TELFAX", QStringLiteral("TEL ") + c("TEL") + QStringLiteral(" FAX ") + c("FAX"));
    text("**MAIL", QStringLiteral("E-mail ") + c("MAIL"));
    text("**URL", c("URL"));
    text("**SYAIN", h("TANTO_NAME"));
    text("**SYAIN_TEL", h("TANTO_TEL"));
    text("**SYAIN_MAIL", h("TANTO_MAIL"));
    text("**MEMO", h("M_BIKOU"));
    for (int i = 1; i <= 3; ++i)
        coverValue(QStringLiteral("**FURIKOMISAKI%1").arg(i), companyText(QStringLiteral("FURIKOMISAKI%1").arg(i)));
    text("**TOUROKU_NO", companyRegistrationNumber(company));
    return values;
}

std::vector<SummaryRow> summaryRows(const EstimateValues& values, bool discounts, bool tax)
{
    const QString discount = QStringLiteral("[値　　　引]");
    // Fixed print order: discount before tax, total, tax, discount after tax, total with tax.
    // Empty budget, rate or profit names leave those columns blank.
    const std::vector<SummaryRow> all = {
        {SummaryKind::DiscountBeforeTax, discount, QStringLiteral("M_BE_NEBIKI"), {}, {}, {}},
        {SummaryKind::Total, formulas::kTotalLabel, QStringLiteral("M_KEI"), QStringLiteral("NET_KEI1"),
         QStringLiteral("KEI_RIEKI_RITSU1"), QStringLiteral("KEI_RIEKI1")},
        {SummaryKind::Tax, QStringLiteral("[消　費　税]"), QStringLiteral("M_TAX"), QStringLiteral("NET_TAX1"), {}, {}},
        {SummaryKind::DiscountAfterTax, discount, QStringLiteral("M_AF_NEBIKI"), {}, {}, {}},
        {SummaryKind::TotalWithTax, QStringLiteral("[税込み合計]"), QStringLiteral("M_KEI_KOMI"),
         QStringLiteral("NET_KEI_KOMI1"), QStringLiteral("KEI_KOMI_RIEKI_RITSU1"), QStringLiteral("KEI_KOMI_RIEKI1")},
    };
    std::vector<SummaryRow> rows;
    for (const SummaryRow& row : all) {
        // Discount rows need the discounts switch, every row except the first two needs tax, and
        // any row whose quoted header amount is null is dropped. With tax off and discounts on, at
        // most the first two rows remain.
        const bool isDiscount = row.kind == SummaryKind::DiscountBeforeTax || row.kind == SummaryKind::DiscountAfterTax;
        const bool needsTax = row.kind != SummaryKind::DiscountBeforeTax && row.kind != SummaryKind::Total;
        if ((isDiscount && !discounts) || (needsTax && !tax) || values.headerMoney(row.quoted).isNull())
            continue;
        rows.push_back(row);
    }
    return rows;
}

}  // namespace molvik
