#pragma once

#include <QString>

namespace molvik {

// The estimate register: every stored estimate with the short name of its
// person in charge (TANTO_NAME, empty when there is none), as the list
// window and the command line read it.

// The ORDER BY column for the "SortOrder" setting: registration order
// ("登録順", the default) sorts by M_ID, any other value by M_NO.
QString mitsumoriListSortClause(const QString& sortOrder);

// The full list, ordered by `sortClause`.
QString mitsumoriListSql(const QString& sortClause);

}  // namespace molvik
