/*
 * Builds and runs the filtered query of the estimate register, and saves and restores its
 * conditions. bindings() ties each condition row to its saved value names, so readSavedSearch and
 * saveSearch walk the same ten rows. EstimateSearch checks the sort clause, then composes the
 * server statement from the ticked rows and keeps each text test it used. load() opens the list
 * with that statement, confirmed() checks every listed row again with the same TextCondition
 * objects on decoded text, and a filter hides the rows that fail.
 */
#include "register/estimate_search.h"

#include "common/date_text.h"
#include "common/error.h"
#include "db/dataset.h"
#include "settings/settings_store.h"

#include <QRegularExpression>

#include <memory>
#include <optional>

namespace molvik {

const QStringList kSearchTextOperators = {QStringLiteral("を含む"), QStringLiteral("である"), QStringLiteral("でない")};
const QStringList kSearchTantoOperators = {QStringLiteral("である"), QStringLiteral("でない")};

const QString kSearchDateMessage = QStringLiteral("日付として認識できません。");
const QString kSearchPeriodMessage = QStringLiteral("集計期間として正しくありません。");
const QString kSearchBadPeriodMessage = QStringLiteral("集計する期間が不正です。");

namespace {

const QString kForm = QStringLiteral("F_mitsumori_sql");

// Operator position 0 is "contains", 1 "is" and 2 "is not"; any other value falls back to
// "contains". The 担当者 row does not come here: its op 0 means である.
TextMatch matchOf(int op)
{
    switch (op) {
    case 1:
        return TextMatch::Is;
    case 2:
        return TextMatch::IsNot;
    default:
        return TextMatch::Contains;
    }
}

// A saved row by its value names: check value, text(s), operator.
struct SavedRow {
    const char* check;
    std::vector<const char*> texts;
    const char* op;   // null for the date row
};

// Pairs a row's saved names with the condition row they fill; the date row has neither an operator
// name nor a row.
struct RowBinding {
    SavedRow names;
    SearchTextRow* row;   // null for the date row
};

// The date row is the one entry whose row pointer is null; this order is also the order in which
// the values are written.
std::vector<RowBinding> bindings(EstimateSearchConditions& c)
{
    return {
        {{"CheckBox7", {"E_M_NO"}, "CB7"}, &c.M_NO},
        {{"CheckBox3", {"E_S_DATE", "E_E_DATE"}, nullptr}, nullptr},
        {{"CheckBox2", {"E_CUST_NAME"}, "CB2"}, &c.CUST_NAME},
        {{"CheckBox1", {"E_M_SAKI"}, "CB1"}, &c.M_SAKI},
        {{"CheckBox4", {"E_KOJI_NAME"}, "CB4"}, &c.KOJI_NAME},
        {{"CheckBox5", {"E_TANTO_CD"}, "CB5"}, &c.TANTO},
        {{"CheckBox6", {"E_BIKOU"}, "CB6"}, &c.M_BIKOU},
        {{"CheckBox9", {"E_KOMOKU_NAME"}, "CB9"}, &c.KOMOKU_NAME},
        {{"CheckBox10", {"E_SHIYO"}, "CB10"}, &c.SHIYO},
        {{"CheckBox11", {"E_TEKIYO"}, "CB11"}, &c.TEKIYO},
    };
}

// An integer value as saved; nothing when missing or not an integer.
std::optional<int> savedInt(const SettingsStore& store, const char* name)
{
    // The value goes through text, so a stored 1 and "1" both read as 1, while "1.0" reads as
    // nothing.
    const QVariant value = store.windowValue(kForm, QLatin1String(name));
    bool ok = false;
    const int n = value.toString().toInt(&ok);
    return value.isValid() && ok ? std::optional<int>(n) : std::nullopt;
}

std::optional<QString> savedText(const SettingsStore& store, const char* name)
{
    const QVariant value = store.windowValue(kForm, QLatin1String(name));
    return value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
}

}  // namespace

void readSavedSearch(const SettingsStore& store, EstimateSearchConditions& conditions)
{
    for (const RowBinding& binding : bindings(conditions)) {
        // A missing value is nullopt, which is not equal to 1, so that row is skipped as well.
        if (savedInt(store, binding.names.check) != 1)
            continue;
        if (!binding.row) {
            conditions.dateUsed = true;
            const std::optional<QString> start = savedText(store, binding.names.texts[0]);
            // The end date is read only when there is a start date, and both are needed; otherwise
            // the old dates stay, although dateUsed is already set.
            const std::optional<QString> end = start ? savedText(store, binding.names.texts[1]) : std::nullopt;
            if (start && end) {
                conditions.startDate = *start;
                conditions.endDate = *end;
            }
            continue;
        }
        // Set before the text is read, so a ticked row whose text is missing stays ticked with its
        // old text.
        binding.row->used = true;
        const std::optional<QString> text = savedText(store, binding.names.texts[0]);
        if (!text)
            continue;
        binding.row->text = *text;
        // The valid range depends on the row: 0 to 1 for 担当者, 0 to 2 otherwise. A saved 2 on 担当者
        // is ignored and op keeps its previous value.
        const int operators = binding.row == &conditions.TANTO ? int(kSearchTantoOperators.size())
                                                               : int(kSearchTextOperators.size());
        const std::optional<int> op = savedInt(store, binding.names.op);
        if (op && *op >= 0 && *op < operators)
            binding.row->op = *op;
    }
}

void saveSearch(SettingsStore& store, const EstimateSearchConditions& conditions)
{
    // A copy, because bindings() needs a non-const reference.
    EstimateSearchConditions copy = conditions;
    std::vector<std::pair<QString, QVariant>> values;
    for (const RowBinding& binding : bindings(copy)) {
        const bool used = binding.row ? binding.row->used : copy.dateUsed;
        // Writes 1 or 0 for every row, and writes its text and operator whether or not it is
        // ticked.
        values.emplace_back(QLatin1String(binding.names.check), used ? 1 : 0);
        if (!binding.row) {
            values.emplace_back(QLatin1String(binding.names.texts[0]), copy.startDate);
            values.emplace_back(QLatin1String(binding.names.texts[1]), copy.endDate);
            continue;
        }
        values.emplace_back(QLatin1String(binding.names.texts[0]), binding.row->text);
        values.emplace_back(QLatin1String(binding.names.op), binding.row->op);
    }
    store.write(kForm, values);
}

bool isRegisterSortClause(const QString& clause)
{
    // An optional one-letter alias with a dot, an upper-case identifier, and an optional " DESC":
    // "M.M_DATE DESC" passes, while "M_DATE ASC" or "m.m_date" does not.
    static const QRegularExpression pattern(QStringLiteral("^([A-Z]\\.)?[A-Z][A-Z0-9_]*( DESC)?$"));
    return pattern.match(clause).hasMatch();
}

EstimateSearch::EstimateSearch(const EstimateSearchConditions& c, const QString& sortClause)
{
    if (!isRegisterSortClause(sortClause))
        throw Error(QStringLiteral("並び順「%1」は使えません。").arg(sortClause));
    // The always-true M_ID test lets every later condition start with "AND ".
    sql_ = QStringLiteral("SELECT M.*, G.GYOSYA_NAME_S AS TANTO_NAME FROM T_MITSUMORI M"
                          " LEFT OUTER JOIN T_GYOSYA G ON M.TANTO_ID = G.GYOSYA_ID WHERE M.M_ID IS NOT NULL ");
    // Each ticked row adds its server test and keeps the same TextCondition, under the list's
    // column name, for the check in confirmed().
    const auto headerText = [&](const char* field, const SearchTextRow& row) {
        if (!row.used)
            return;
        const QString name = QLatin1String(field);
        TextCondition test(QStringLiteral("M.") + name, matchOf(row.op), row.text);
        sql_ += QStringLiteral("AND ") + test.sql(params_);
        header_.push_back({name, std::move(test)});
    };
    headerText("M_SAKI", c.M_SAKI);
    headerText("M_NO", c.M_NO);
    if (c.dateUsed) {
        // Both ends must parse; the range includes both days.
        const std::optional<QDate> start = parseShortDate(c.startDate);
        const std::optional<QDate> end = parseShortDate(c.endDate);
        if (!start || !end)
            throw Error(kSearchBadPeriodMessage);
        sql_ += QStringLiteral("AND M.M_DATE >= ? AND M.M_DATE <= ? ");
        params_ << *start << *end;
    }
    headerText("KOJI_NAME", c.KOJI_NAME);
    headerText("CUST_NAME", c.CUST_NAME);
    // 担当者 is compared exactly on the id, outside TextCondition, so confirmed() does not check it
    // again.
    if (c.TANTO.used) {
        const bool is = c.TANTO.op == 0;
        // An empty tantoId means no employee has the typed code, so the test becomes "has no
        // employee" for である and "has one" for でない.
        if (!c.tantoId.isEmpty()) {
            sql_ += is ? QStringLiteral("AND M.TANTO_ID = ? ") : QStringLiteral("AND M.TANTO_ID <> ? ");
            params_ << c.tantoId;
        } else {
            // Compared as text: a blank id compared with the number 0 would
            // fail the whole statement.
            sql_ += is ? QStringLiteral("AND (M.TANTO_ID IS NULL OR M.TANTO_ID = '' OR M.TANTO_ID = '0000000000') ")
                       : QStringLiteral("AND M.TANTO_ID IS NOT NULL AND M.TANTO_ID <> '' AND M.TANTO_ID <> '0000000000' ");
        }
    }
    headerText("M_BIKOU", c.M_BIKOU);

    if (c.anyLineRow()) {
        QString tests;
        Params testParams;
        // Breakdown tests use TextForms::ThreeWidths, while the header tests keep TextCondition's
        // default forms.
        const auto lineText = [&](const char* field, const SearchTextRow& row) {
            if (!row.used)
                return;
            lines_.emplace_back(QStringLiteral("MS.") + QLatin1String(field), matchOf(row.op), row.text,
                                TextForms::ThreeWidths);
            tests += QStringLiteral("AND ") + lines_.back().sql(testParams);
        };
        lineText("KOMOKU_NAME", c.KOMOKU_NAME);
        lineText("SHIYO", c.SHIYO);
        lineText("TEKIYO", c.TEKIYO);
        // All breakdown tests sit inside one EXISTS, so they must hold on the same line; their
        // values go after the header values, in placeholder order.
        sql_ += QStringLiteral("AND EXISTS(SELECT M_ID FROM T_MITSUMORI_SUB MS WHERE MS.M_ID = M.M_ID ") + tests
            + QStringLiteral(") ");
        params_ += testParams;
        QStringList columns;
        for (const TextCondition& line : lines_)
            columns << line.column();
        // Selects only the tested columns, in lines_ order, so value(i) in confirmed() belongs to
        // lines_[i]; the M_ID parameter comes first.
        linesSql_ = QStringLiteral("SELECT %1 FROM T_MITSUMORI_SUB MS WHERE MS.M_ID = ? ")
                        .arg(columns.join(QStringLiteral(", ")))
            + tests;
        linesParams_ = testParams;
    }
    sql_ += QStringLiteral("ORDER BY ") + sortClause;
}

QSet<QString> EstimateSearch::confirmed(Transaction& transaction, const ClientDataset& list) const
{
    std::vector<std::pair<int, const TextCondition*>> fields;
    for (const HeaderTest& h : header_)
        fields.emplace_back(list.field(h.field), &h.test);
    const int id = list.field(QStringLiteral("M_ID"));
    std::unique_ptr<Statement> lines;
    // Prepared once, then reopened for each listed estimate.
    if (!linesSql_.isEmpty())
        lines = std::make_unique<Statement>(transaction, linesSql_);

    QSet<QString> ids;
    for (int row = 0; row < list.rowCount(); ++row) {
        const bool headerPasses = std::all_of(fields.begin(), fields.end(), [&](const auto& f) {
            return f.second->accepts(list.valueAt(row, f.first));
        });
        if (!headerPasses)
            continue;
        const QString mId = list.valueAt(row, id).toString();
        // Without breakdown tests, only the header check decides.
        bool linePasses = !lines;
        if (lines) {
            // The first candidate line that passes every test on its decoded
            // texts is enough; the others are not read.
            lines->open(Params{mId} + linesParams_);
            while (!linePasses && lines->fetch()) {
                linePasses = true;
                for (size_t i = 0; i < lines_.size() && linePasses; ++i)
                    linePasses = lines_[i].accepts(lines->value(int(i)));
            }
            lines->close();
        }
        if (linePasses)
            ids.insert(mId);
    }
    return ids;
}

void EstimateSearch::load(Connection& connection, ClientDataset& list) const
{
    Transaction transaction(connection);
    list.open(transaction, sql_, params_);
    const QSet<QString> ids = confirmed(transaction, list);
    transaction.commit();
    // When every row passes, no filter is set.
    if (ids.size() == list.rowCount())
        return;
    const int id = list.field(QStringLiteral("M_ID"));
    // The filter holds its own copy of the id set and the column index.
    list.setFilter([ids, id](const RowView& row) { return ids.contains(row.value(id).toString()); });
}

}  // namespace molvik
