/*
 * Two dataset wrappers for the material and category dialogs, plus the shared list of line fields.
 * Each record opens its single row inside a short transaction of its own and commits it once the
 * read is done. New rows take their ids from stored procedures, and those ids are committed before
 * any field is filled. Before saving, callers check the name or item for blanks with the blank
 * checks and then trim it with trimForSave. applyTarget names the table and key column that the
 * dataset's updates are written against.
 */
#include "materials/records.h"

#include "common/codes.h"
#include "db/firebird.h"
#include "db/generated_ids.h"

namespace molvik {

const QStringList& materialLineFields()
{
    // A function-local static, so the list is built on the first call only and every caller shares
    // it, in this field order.
    static const QStringList fields{QStringLiteral("KOMOKU_NAME"), QStringLiteral("SHIYO"),
                                    QStringLiteral("M_SU"),        QStringLiteral("NET_SU1"),
                                    QStringLiteral("TANI"),        QStringLiteral("M_TANKA"),
                                    QStringLiteral("NET_TANKA1"),  QStringLiteral("TEKIYO")};
    return fields;
}

QVariantMap materialValuesOf(const ClientDataset& dataset)
{
    QVariantMap values;
    // With no open dataset or no current row, the map is empty instead of holding invalid values
    // for each field.
    if (!dataset.isActive() || dataset.currentRow() < 0)
        return values;
    for (const QString& field : materialLineFields())
        values.insert(field, dataset.value(field));
    return values;
}

// ------------------------------------------------------------ material

MaterialRecord::MaterialRecord(Connection& connection) : connection_(connection) {}

void MaterialRecord::open(const QString& buzaiId)
{
    Transaction transaction(connection_);
    CDS_BUZAI.open(transaction, QStringLiteral("SELECT * FROM T_BUZAI WHERE BUZAI_ID = ?"), {buzaiId});
    transaction.commit();
}

void MaterialRecord::fillNew(const QString& categoryId, const QVariantMap& copyFrom)
{
    Transaction transaction(connection_);
    // The id is committed before any value is set, so it is taken even if the new row is never
    // posted.
    const QString id = procedureId(transaction, QStringLiteral("STR_GET_BUZAI_ID"));
    transaction.commit();
    CDS_BUZAI.setValue(QStringLiteral("BUZAI_ID"), id);
    // An empty category is stored as an invalid QVariant, which means no category rather than an
    // empty id.
    CDS_BUZAI.setValue(QStringLiteral("B_KUBUN_ID"), categoryId.isEmpty() ? QVariant() : QVariant(categoryId));
    // The copied values are set last, so any key in copyFrom overrides the id or category set just
    // above.
    for (auto it = copyFrom.cbegin(); it != copyFrom.cend(); ++it)
        CDS_BUZAI.setValue(it.key(), it.value());
}

QString MaterialRecord::id() const
{
    // Gives an empty string when the dataset is closed or has no current row, as for a record
    // opened on an id no material has.
    return CDS_BUZAI.isActive() && CDS_BUZAI.currentRow() >= 0 ? CDS_BUZAI.value(QStringLiteral("BUZAI_ID")).toString()
                                                               : QString();
}

bool MaterialRecord::itemIsBlank() const
{
    // A value of only whitespace counts as blank.
    return CDS_BUZAI.value(QStringLiteral("KOMOKU_NAME")).toString().trimmed().isEmpty();
}

void MaterialRecord::trimForSave()
{
    for (const QString& field : {QStringLiteral("BUZAI_CD"), QStringLiteral("KOMOKU_NAME")}) {
        const QVariant value = CDS_BUZAI.value(field);
        // An invalid value (the form fillNew uses for null) is left alone, so it is not turned
        // into an empty string.
        if (value.isValid())
            CDS_BUZAI.setValue(field, value.toString().trimmed());
    }
}

QString MaterialRecord::nextCode()
{
    Transaction transaction(connection_);
    // The record's own row is excluded, so re-numbering a saved material ignores its current code.
    // An empty id excludes nothing.
    Statement statement(transaction, QStringLiteral("SELECT BUZAI_CD FROM T_BUZAI WHERE BUZAI_ID <> ?"));
    statement.open({id()}, Statement::Fetching::Background);
    QStringList codes;
    while (statement.fetch())
        codes << statement.value(0).toString();
    transaction.commit();
    // The namespace qualification is needed, because an unqualified call would resolve to this
    // member function and recurse. For example, codes 0009, 0010 and a blank one give 0011.
    return molvik::nextCode(codes);
}

ApplyTarget MaterialRecord::applyTarget()
{
    return {QStringLiteral("T_BUZAI"), {QStringLiteral("BUZAI_ID")}, ApplyMode::KeyAndOriginal};
}

// ------------------------------------------------------------ category

CategoryRecord::CategoryRecord(Connection& connection) : connection_(connection) {}

void CategoryRecord::open(const QString& kubunId)
{
    Transaction transaction(connection_);
    CDS_B_KUBUN.open(transaction, QStringLiteral("SELECT * FROM T_B_KUBUN WHERE B_KUBUN_ID = ?"), {kubunId});
    transaction.commit();
}

void CategoryRecord::fillNew(const QString& parentLinkId, int level)
{
    Transaction transaction(connection_);
    // Both ids are taken in the same transaction and committed together, before the dataset is
    // touched.
    const QString id = procedureId(transaction, QStringLiteral("STR_GET_B_KUBUN_ID"));
    const QString link = procedureId(transaction, QStringLiteral("STR_GET_B_LINK_ID"));
    transaction.commit();
    CDS_B_KUBUN.setValue(QStringLiteral("B_KUBUN_ID"), id);
    // The code starts out equal to the id.
    CDS_B_KUBUN.setValue(QStringLiteral("B_KUBUN_CD"), id);
    CDS_B_KUBUN.setValue(QStringLiteral("B_LINK_ID"), link);
    CDS_B_KUBUN.setValue(QStringLiteral("P_B_LINK_ID"), parentLinkId);
    CDS_B_KUBUN.setValue(QStringLiteral("NODE_LEVEL"), level);
}

QString CategoryRecord::id() const
{
    return CDS_B_KUBUN.isActive() && CDS_B_KUBUN.currentRow() >= 0
        ? CDS_B_KUBUN.value(QStringLiteral("B_KUBUN_ID")).toString()
        : QString();
}

bool CategoryRecord::nameIsBlank() const
{
    return CDS_B_KUBUN.value(QStringLiteral("B_KUBUN_NAME")).toString().trimmed().isEmpty();
}

void CategoryRecord::trimForSave()
{
    const QVariant name = CDS_B_KUBUN.value(QStringLiteral("B_KUBUN_NAME"));
    if (name.isValid())
        CDS_B_KUBUN.setValue(QStringLiteral("B_KUBUN_NAME"), name.toString().trimmed());
}

ApplyTarget CategoryRecord::applyTarget()
{
    return {QStringLiteral("T_B_KUBUN"), {QStringLiteral("B_KUBUN_ID")}, ApplyMode::KeyAndOriginal};
}

}  // namespace molvik
