#include "estimate/model/mitsumori_list.h"

namespace molvik {

QString mitsumoriListSortClause(const QString& sortOrder)
{
    return sortOrder == QStringLiteral("登録順") ? QStringLiteral("M_ID") : QStringLiteral("M_NO");
}

QString mitsumoriListSql(const QString& sortClause)
{
    return QStringLiteral("SELECT M.*, G.GYOSYA_NAME_S AS TANTO_NAME FROM T_MITSUMORI M"
                          " LEFT OUTER JOIN T_GYOSYA G ON M.TANTO_ID = G.GYOSYA_ID ORDER BY ")
        + sortClause;
}

}  // namespace molvik
