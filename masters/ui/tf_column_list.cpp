/*
 * Shows the columns of one import kind that are flagged for import, in COL_ID order, and reports
 * the row chosen.
 */
#include "masters/ui/tf_column_list.h"

#include "db/firebird.h"
#include "kit/ui/data_grid.h"

namespace molvik {

TF_column_list::TF_column_list(const WindowContext& context, Connection& connection, ImportKind kind, QWidget* parent)
    : PickListFrame(context, QStringLiteral("F_column_list"), QSize(230, 230), parent)
{
    setWindowTitle(QStringLiteral("項目リスト"));
    // The rows are read once here, in a transaction committed before the grid is built; the list
    // does not query again.
    Transaction transaction(connection);
    columns_.open(transaction,
                  QStringLiteral("SELECT * FROM T_COLUMN WHERE TABLE_NAME = ? AND IN_FLG = ? ORDER BY COL_ID"),
                  {importKindName(kind), QStringLiteral("●")});
    transaction.commit();
    GridColumn caption;
    caption.field = QStringLiteral("COL_CAPTION");
    caption.title = QStringLiteral("項目");
    caption.width = 120;
    GridColumn kubun;
    kubun.field = QStringLiteral("COL_KUBUN");
    kubun.title = QStringLiteral("区分");
    kubun.width = 80;
    setUpGrid(columns_, {caption, kubun}, QStringLiteral("COL_CAPTION"), QStringLiteral("COL_ID"));
    updateCount();
}

TF_column_list::~TF_column_list() = default;

ImportColumn TF_column_list::chosenColumn() const
{
    // Returns an empty ImportColumn when the dataset is inactive or has no current row. Otherwise
    // it returns id, name, caption and kind from the current row.
    if (!columns_.isActive() || columns_.currentRow() < 0)
        return {};
    return {columns_.value(QStringLiteral("COL_ID")).toInt(), columns_.value(QStringLiteral("COL_NAME")).toString(),
            columns_.value(QStringLiteral("COL_CAPTION")).toString(),
            columns_.value(QStringLiteral("COL_KUBUN")).toString()};
}

}  // namespace molvik
