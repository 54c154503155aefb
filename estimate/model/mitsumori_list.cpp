/*
 * Builds the SQL text for the estimate register and its pick list, and finds estimates by number.
 * The list and the pick list share one SELECT that joins the person in charge. The pick list adds
 * its parameters in the same order as its placeholders.
 */
#include "estimate/model/mitsumori_list.h"

#include "common/date_text.h"

namespace molvik {
namespace {

// The trailing space lets the WHERE and ORDER BY clauses be appended directly.
const QString kSelectList = QStringLiteral("SELECT M.*, G.GYOSYA_NAME_S AS TANTO_NAME FROM T_MITSUMORI M"
                                           " LEFT OUTER JOIN T_GYOSYA G ON M.TANTO_ID = G.GYOSYA_ID ");

}  // namespace

QString mitsumoriListSortClause(const QString& sortOrder)
{
    return sortOrder == QStringLiteral("登録順") ? QStringLiteral("M_ID") : QStringLiteral("M_NO");
}

QString mitsumoriListSql(const QString& sortClause)
{
    return kSelectList + QStringLiteral("ORDER BY ") + sortClause;
}

std::optional<PickListQuery> mitsumoriPickListQuery(const MitsumoriPickFilter& filter)
{
    // The excluded id is always the first parameter, which matches the first placeholder.
    PickListQuery query{kSelectList + QStringLiteral("WHERE M.M_ID <> ? "), {filter.excludedMId}, std::nullopt};
    // An empty box adds no condition. A box that is not empty but does not parse makes the whole
    // query fail.
    const auto dateCondition = [&](const QString& text, const char* test) {
        if (text.trimmed().isEmpty())
            return true;
        const std::optional<QDate> date = parseShortDate(text.trimmed());
        if (!date)
            return false;
        query.sql += QLatin1String(test);
        query.params << *date;
        return true;
    };
    if (!dateCondition(filter.fromDate, "AND M.M_DATE >= ? ") || !dateCondition(filter.toDate, "AND M.M_DATE <= ? "))
        return std::nullopt;
    if (!filter.customer.isEmpty()) {
        // The condition is kept in the query as well as added to the SQL, and its sql call appends
        // its own parameters after the date parameters.
        query.customer.emplace(QStringLiteral("M.CUST_NAME"), TextMatch::Contains, filter.customer);
        query.sql += QStringLiteral("AND ") + query.customer->sql(query.params);
    }
    // The sort clause is added exactly as given.
    query.sql += QStringLiteral("ORDER BY ") + filter.sortClause;
    return query;
}

std::vector<MitsumoriName> estimatesNumbered(Transaction& transaction, const QString& number)
{
    // Only an exact match on M_NO is found, so the result can hold several estimates or none.
    Statement statement(transaction, QStringLiteral("SELECT M_ID, M_NO, KOJI_NAME FROM T_MITSUMORI WHERE M_NO = ?"));
    statement.open({number});
    std::vector<MitsumoriName> found;
    while (statement.fetch())
        found.push_back({statement.value(0).toString(), statement.value(1).toString(), statement.value(2).toString()});
    return found;
}

}  // namespace molvik
