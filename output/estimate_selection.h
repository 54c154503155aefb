#pragma once

#include "common/money.h"
#include "output/estimate_format.h"

#include <QString>
#include <QVariant>

#include <vector>

namespace molvik {

class ClientDataset;
class MitsumoriNode;
class MitsumoriWorkingSet;
struct LineFields;
struct RowId;

// The values of an estimate's breakdown lines.
class LineValues {
public:
    explicit LineValues(const MitsumoriWorkingSet& workingSet) : ws_(workingSet) {}

    QVariant line(RowId row, int field) const;
    Money lineMoney(RowId row, int field) const;
    QString lineText(RowId row, int field) const;

protected:
    const MitsumoriWorkingSet& ws_;
};

// The values an estimate output reads: the header's, the own company's
// (`company`, one row) and the breakdown lines'.
class EstimateValues : public LineValues {
public:
    EstimateValues(const MitsumoriWorkingSet& workingSet, const ClientDataset& company)
        : LineValues(workingSet), company_(company)
    {
    }

    QVariant header(const QString& name) const;
    QString headerText(const QString& name) const { return header(name).toString(); }
    Money headerMoney(const QString& name) const;
    QString companyText(const QString& name) const;

protected:
    const ClientDataset& company_;
};

// What an estimate output prints, by the format's rules: the groups of
// breakdown lines (nullptr stands for the top level) and each group's lines.
// The workbook and the printed pages both go by it.
class EstimateSelection : private LineValues {
public:
    EstimateSelection(const MitsumoriWorkingSet& workingSet, const EstimateFormat& format);

    // The parents whose children make a group, in tree order.
    std::vector<const MitsumoriNode*> groups() const;
    // The lines of one group that are printed, in tree order.
    std::vector<RowId> lines(const MitsumoriNode* parent) const;

private:
    bool netAmountsMissing(const MitsumoriNode* parent) const;
    bool keepWithoutNetFlag(RowId row) const;

    const EstimateFormat& f_;
    const LineFields& lf_;
};

// The rows below the top-level breakdown that sum the estimate up.
enum class SummaryKind { DiscountBeforeTax, Total, Tax, DiscountAfterTax, TotalWithTax };
struct SummaryRow {
    SummaryKind kind;
    QString label;   // in the item column: "[合　　　計]"
    // The header fields of its quoted and budget amounts, profit rate and
    // profit; empty where the row has none.
    QString quoted, budget, rate, profit;
};

// The summary rows in their order, each only when its quoted amount is set:
// the discounts only where `discounts` (the format prints the quoted
// amount), the tax, the discount after tax and the total with tax only
// where `tax` (the format prints tax).
std::vector<SummaryRow> summaryRows(const EstimateValues& values, bool discounts, bool tax);

// The heading of a group: its parent and the parent's ancestors from the
// top as the editor's level path shows them ("1. 仮設工事 - 2. 足場"),
// joined by " - ".
QString groupBreadcrumb(const MitsumoriNode* parent);

// A value for a cover marker: text (QString), an amount (Money, null for an
// empty cell) or a date as a spreadsheet serial number (double).
struct CoverValue {
    QString marker;
    QVariant value;
};

// The cover markers and their values from the estimate header and the
// own-company record (`company`, one row); the estimate date only when set.
std::vector<CoverValue> coverValues(const MitsumoriWorkingSet& workingSet, const ClientDataset& company,
                                    const EstimateFormat& format);

// A date (QDate or QDateTime) as a spreadsheet serial number.
double spreadsheetDate(const QVariant& value);

}  // namespace molvik
