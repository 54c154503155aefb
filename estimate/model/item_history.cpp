/*
 * Builds the item-history search: the filled boxes become SQL conditions with bound parameters,
 * the joined line and estimate rows are opened, and a client-side filter then tests each text
 * condition again on the fetched values. Conditions collects the SQL text, its parameters in the
 * same order as the placeholders, and each text test with its column name. The column names are
 * turned into field positions only after the dataset is open, because only then are the positions
 * known.
 */
#include "estimate/model/item_history.h"

#include "common/money.h"
#include "db/dataset.h"
#include "db/text_condition.h"
#include "estimate/model/fields.h"

#include <functional>
#include <vector>

namespace molvik {
namespace {

// The WHERE text starts empty and is appended after "S.M_ID IS NOT NULL ", so each piece begins
// with AND.
struct Conditions {
    QString where;
    Params params;
    // Each text test with the dataset field it checks again.
    std::vector<std::pair<QString, TextCondition>> texts;

    void addText(const QString& column, const QString& text, bool exact)
    {
        // A blank box adds a test only for an exact search, with a null text, so it requires the
        // column to be empty or null.
        const bool blank = text.trimmed().isEmpty();
        if (blank && !exact)
            return;
        TextCondition test(QStringLiteral("S.") + column, exact ? TextMatch::Is : TextMatch::Contains,
                           blank ? QString() : text, TextForms::ThreeWidths);
        where += QStringLiteral("AND ") + test.sql(params);
        texts.emplace_back(column, std::move(test));
    }

    void addNumber(const QString& column, const QString& text)
    {
        // Thousands separators are stripped first, so "1,200" is sought as 1200; text that is not
        // a number, or parses as null, adds no condition.
        QString plain = text;
        plain.remove(QLatin1Char(','));
        const std::optional<Money> number = Money::parse(plain.trimmed());
        if (!number || number->isNull())
            return;   // not a number: no condition
        where += QStringLiteral("AND S.%1 = ? ").arg(column);
        params << moneyValue(*number);
    }
};

}  // namespace

bool ItemHistorySearch::searchable() const
{
    return !KOMOKU_NAME.trimmed().isEmpty() || !SHIYO.trimmed().isEmpty();
}

void loadItemHistory(ClientDataset& dataset, Transaction& transaction, const ItemHistorySearch& search)
{
    Conditions c;
    c.addText(QStringLiteral("KOMOKU_NAME"), search.KOMOKU_NAME, search.exact);
    c.addText(QStringLiteral("SHIYO"), search.SHIYO, search.exact);
    c.addText(QStringLiteral("TANI"), search.TANI, search.exact);
    c.addText(QStringLiteral("TEKIYO"), search.TEKIYO, search.exact);
    // Number boxes take part only in an exact search.
    if (search.exact) {
        c.addNumber(QStringLiteral("M_SU"), search.M_SU);
        c.addNumber(QStringLiteral("NET_SU1"), search.NET_SU1);
        c.addNumber(QStringLiteral("M_TANKA"), search.M_TANKA);
        c.addNumber(QStringLiteral("NET_TANKA1"), search.NET_TANKA1);
    }
    dataset.open(transaction,
                 QStringLiteral("SELECT S.*, M.M_NO, M.M_DATE, M.KOJI_NAME FROM T_MITSUMORI_SUB S"
                                " INNER JOIN T_MITSUMORI M ON M.M_ID = S.M_ID WHERE S.M_ID IS NOT NULL ")
                     + c.where + QStringLiteral("ORDER BY M.M_DATE, M.M_NO, S.M_SUB_ID"),
                 c.params);
    // Pairs each text test with the field position of its column in the opened dataset.
    std::vector<std::pair<int, TextCondition>> byField;
    for (const auto& [column, test] : c.texts)
        byField.emplace_back(dataset.field(column), test);
    // With no text test the rows are left unfiltered.
    if (byField.empty())
        return;
    // The tests are captured by value, so the filter keeps working after this function returns.
    dataset.setFilter([byField](const RowView& row) {
        for (const auto& [field, test] : byField)
            if (!test.accepts(row.value(field)))
                return false;
        return true;
    });
}

}  // namespace molvik
