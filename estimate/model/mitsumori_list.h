#pragma once

#include "db/firebird.h"
#include "db/text_condition.h"

#include <QString>

#include <optional>
#include <vector>

namespace molvik {

// The estimate register: every stored estimate with the short name of its
// person in charge (TANTO_NAME, empty when there is none), as the list
// window and the command line read it.

// The ORDER BY column for the "SortOrder" setting: registration order
// ("登録順", the default) sorts by M_ID, any other value by M_NO.
QString mitsumoriListSortClause(const QString& sortOrder);

// The full list, ordered by `sortClause`.
QString mitsumoriListSql(const QString& sortClause);

// What the estimate pick list narrows the register to. The estimate being
// edited is never listed; the dates are the boxes' texts; the customer's
// name must contain `customer`.
struct MitsumoriPickFilter {
    QString excludedMId;
    QString fromDate;
    QString toDate;
    QString customer;
    QString sortClause;   // column, and " DESC" when descending
};

// The pick list's query with its parameters, and the customer test each
// row read must pass again (CUST_NAME); nothing when a date box holds
// something that is not a date (the list then stays empty).
struct PickListQuery {
    QString sql;
    Params params;
    std::optional<TextCondition> customer;
};
std::optional<PickListQuery> mitsumoriPickListQuery(const MitsumoriPickFilter& filter);

// An estimate as a reader names it.
struct MitsumoriName {
    QString M_ID;
    QString M_NO;
    QString KOJI_NAME;
};
// The estimates whose number is exactly `number`.
std::vector<MitsumoriName> estimatesNumbered(Transaction& transaction, const QString& number);

}  // namespace molvik
