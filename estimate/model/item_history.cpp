#include "estimate/model/item_history.h"

#include "common/cp932.h"
#include "common/money.h"
#include "common/width_conversion.h"
#include "db/dataset.h"
#include "estimate/model/fields.h"

#include <functional>
#include <vector>

namespace molvik {
namespace {

// Room for the longest text column (200 characters of two bytes).
const QString kOctets = QStringLiteral("VARCHAR(400) CHARACTER SET OCTETS");

QStringList formsOf(const QString& text)
{
    QStringList forms{text};
    for (const QString& form : {HANKAKU_TO_ZENKAKU(text), ZENKAKU_TO_HANKAKU(text)})
        if (!forms.contains(form))
            forms << form;
    return forms;
}

// One text box's test, as SQL over bytes and as the check on decoded rows.
struct TextTest {
    QString column;
    QStringList forms;
    bool exact;

    bool accepts(const QString& value) const
    {
        for (const QString& form : forms)
            if (exact ? value == form : value.contains(form))
                return true;
        return false;
    }
};

struct Conditions {
    QString where;
    Params params;
    std::vector<TextTest> texts;

    void addText(const QString& column, const QString& text, bool exact)
    {
        if (text.trimmed().isEmpty()) {
            if (exact)
                where += QStringLiteral("AND (S.%1 IS NULL OR S.%1 = '') ").arg(column);
            return;
        }
        TextTest test{column, formsOf(text), exact};
        const QString byteTest = exact ? QStringLiteral("CAST(S.%2 AS %1) = CAST(? AS %1)")
                                       : QStringLiteral("POSITION(CAST(? AS %1) IN CAST(S.%2 AS %1)) > 0");
        QStringList alternatives;
        for (const QString& form : test.forms) {
            if (!cp932::canEncode(form))
                continue;   // no stored text can hold it
            const QByteArray bytes = cp932::encode(form);
            if (bytes.size() > 400)
                continue;
            alternatives << byteTest.arg(kOctets, column);
            params << bytes;
        }
        where += alternatives.isEmpty() ? QStringLiteral("AND 1 = 0 ")
                                        : QStringLiteral("AND (%1) ").arg(alternatives.join(QStringLiteral(" OR ")));
        texts.push_back(std::move(test));
    }

    void addNumber(const QString& column, const QString& text)
    {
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
    std::vector<std::pair<int, TextTest>> byField;
    for (const TextTest& test : c.texts)
        byField.emplace_back(dataset.field(test.column), test);
    if (byField.empty())
        return;
    dataset.setFilter([byField](const RowView& row) {
        for (const auto& [field, test] : byField)
            if (!test.accepts(row.value(field).toString()))
                return false;
        return true;
    });
}

}  // namespace molvik
