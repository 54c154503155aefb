/*
 * Writes estimates straight into the estimate tables for the tests and benchmarks, and prepares an
 * empty main database the way the program does. writeSampleEstimate opens one transaction, lets
 * EstimateWriter insert the header in its constructor, then calls writeLevel from depth 0, which
 * recurses into each heading right after writing it, and commits at the end. Because each line
 * takes its M_SUB_ID from the procedure at the moment it is written, a parent always gets a lower
 * id than its children and siblings come in ascending order. storedTexts turns one dataset row
 * into comparable "NAME=value" texts.
 */
#include "estimate/model/sample_estimate.h"

#include "common/money.h"
#include "db/dataset.h"
#include "db/firebird.h"
#include "db/schema.h"
#include "db/upgrade.h"
#include "estimate/model/ids.h"
#include "estimate/model/line_kind.h"

#include <random>

namespace molvik {
namespace {

// Holds one transaction, three statements prepared on it and a random generator seeded once; with
// the same seed and build, the same sequence of calls draws the same values.
class EstimateWriter {
public:
    EstimateWriter(Transaction& transaction, unsigned seed)
        : transaction_(transaction),
          subId_(transaction, QStringLiteral("EXECUTE PROCEDURE STR_GET_M_SUB_ID")),
          linkId_(transaction, QStringLiteral("EXECUTE PROCEDURE STR_GET_M_LINK_ID")),
          insert_(transaction, QStringLiteral(
              "INSERT INTO T_MITSUMORI_SUB (M_ID, M_SUB_ID, M_LINK_ID, P_M_LINK_ID, NODE_LEVEL, CHILD_COUNT,"
              " PAGE_KUBUN, KUBUN_FLG, KOMOKU_NO, KOMOKU_NAME, M_SU, NET_SU1, TANI, M_TANKA, NET_TANKA1,"
              " TENKI_KUBUN, KEIHI_RITSU, KEIHI_RIEKI_RITSU, KEIHI_MARUME, KEIHI_HASU_SYORI, M_PRINT_FLG)"
              " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")),
          random_(seed)
    {
        // The header goes in before any line, so every line inserted later can carry its M_ID; its
        // number is "G" plus the seed, so two samples written with one seed share a number.
        mId_ = MitsumoriIds::newMId(transaction);
        Statement header(transaction, QStringLiteral(
            "INSERT INTO T_MITSUMORI (M_ID, M_NO, KOJI_NAME, JYOKYO_FLG, TAX_RITSU, TAX_KUBUN, M_BE_NEBIKI)"
            " VALUES (?, ?, ?, ?, ?, ?, ?)"));
        header.execute({mId_, QStringLiteral("G%1").arg(seed), QStringLiteral("生成された見積"),
                        QStringLiteral("見積"), 10.0, QStringLiteral("四捨五入"), -1000.0});
    }

    const QString& mId() const { return mId_; }

    void writeLevel(const std::vector<LevelShape>& shape, bool kinds, int depth, const QString& parent)
    {
        const LevelShape& level = shape[size_t(depth)];
        const bool lower = depth + 1 < int(shape.size());
        for (int i = 0; i < level.lines; ++i) {
            // The subtotal pair goes before line lines / 2: before index 3 of 6 lines, before
            // index 0 of 1 line.
            if (kinds && i == level.lines / 2) {
                line(depth, parent, 0, kubun::kExpenseSubtotalRange);
                line(depth, parent, 0, kubun::kSubtotal);
            }
            // A level with nothing below it makes no headings, however many shape asks for.
            const bool heading = lower && i < level.headings;
            // Below the top, each level holds its lines and four more with kinds.
            const int children = heading ? shape[size_t(depth + 1)].lines + (kinds ? 4 : 0) : 0;
            const QString id = line(depth, parent, children, QString());
            if (heading)
                writeLevel(shape, kinds, depth + 1, id);
        }
        if (kinds) {
            line(depth, parent, 0, kubun::kExpenseLevelRange);
            if (depth > 0)
                line(depth, parent, 0, kubun::kTotal);
        }
    }

private:
    // Null one time in nullOneIn when nullOneIn is non-zero; otherwise a random multiple of 10^(4
    // − decimals) units below maxWhole wholes. Example: decimals 2, maxWhole 50 gives step 100 and
    // pick(5000) × 100, that is 0 to 49.99 in steps of 0.01.
    QVariant money(int maxWhole, int decimals, int nullOneIn)
    {
        if (nullOneIn && pick(nullOneIn) == 0)
            return {};
        int step = 1;
        for (int d = decimals; d < 4; ++d)
            step *= 10;
        return QVariant::fromValue(Money::fromUnits(qint64(pick(maxWhole * 10000 / step)) * step));
    }

    // Uniform over 0 … bound − 1, so bound must be at least 1.
    int pick(int bound) { return int(std::uniform_int_distribution<int>(0, bound - 1)(random_)); }

    QString nextId(Statement& procedure)
    {
        procedure.execute();
        return MitsumoriIds::format(procedure.value(0).toLongLong());
    }

    // Writes one row and returns its link id, which the children of a heading take as their
    // P_M_LINK_ID. Ordinary lines are named 項目 plus a running count; kind lines keep the last
    // count as their KOMOKU_NO. Headings get quantities below 3 and no unit prices, leaves get
    // both, and every computed amount stays empty.
    QString line(int depth, const QString& parent, int children, const QString& kind)
    {
        const QString linkId = nextId(linkId_);
        const bool expense = kind == kubun::kExpenseLevelRange || kind == kubun::kExpenseSubtotalRange;
        const bool ordinary = kind.isEmpty();
        static const QStringList modes{QStringLiteral("四捨五入"), QStringLiteral("切捨て"), QStringLiteral("切上げ")};
        static const QVariantList units{1.0, 10.0, 100.0, 1000.0, QVariant()};
        QString name = ordinary ? QStringLiteral("項目%1").arg(++count_) : kind;
        if (kind == kubun::kSubtotal)
            name = kubun::kSubtotalName;
        else if (kind == kubun::kTotal)
            name = kubun::kTotalName;
        // The braced list is evaluated left to right, so the random draws follow the column order:
        // reordering these values changes every value a seed gives. Expense lines alone get a rate
        // of 1–15, a profit rate of 0–99, a unit from the list (one chance in five of null) and a
        // rounding mode.
        insert_.execute({
            mId_, nextId(subId_), linkId, depth ? QVariant(parent) : QVariant(), depth, children, kubun::kBreakdown,
            ordinary ? QVariant() : QVariant(kind), QString::number(count_ % 1000), name,
            ordinary ? money(children ? 3 : 50, 2, 8) : QVariant(),
            ordinary ? money(children ? 3 : 50, 2, 5) : QVariant(), QStringLiteral("式"),
            ordinary && !children ? money(20000, 2, 10) : QVariant(),
            ordinary && !children ? money(15000, 2, 6) : QVariant(),
            children ? QVariant(pick(2) ? kubun::kUnitPriceMode : kubun::kAmountMode) : QVariant(),
            expense ? QVariant(double(1 + pick(15))) : QVariant(), expense ? QVariant(double(pick(100))) : QVariant(),
            expense ? units.at(pick(int(units.size()))) : QVariant(), expense ? QVariant(modes.at(pick(3))) : QVariant(),
            ordinary && pick(20) == 0 ? QVariant(QStringLiteral("*")) : QVariant(),
        });
        return linkId;
    }

    Transaction& transaction_;
    Statement subId_;
    Statement linkId_;
    Statement insert_;
    std::mt19937 random_;
    QString mId_;
    // Counts ordinary lines over the whole estimate, so their names are unique within it.
    int count_ = 0;
};

}  // namespace

// The upgrade runs after the base tables and shipped rows exist; a failed step throws Error with
// the step's text followed by the upgrade's message.
void prepareMainDatabase(Connection& connection, const QString& templatesFolder)
{
    createBaseTables(connection);
    insertShippedRows(connection);
    const UpgradeResult upgraded = SchemaUpgrade(connection, {QString(), templatesFolder}).UpgradeSchema();
    if (!upgraded.ok)
        throw Error(upgraded.stepErrorText() + upgraded.message);
}

// Nothing is committed until the whole tree is written.
QString writeSampleEstimate(Connection& connection, const std::vector<LevelShape>& shape, bool kinds, unsigned seed)
{
    Transaction transaction(connection);
    EstimateWriter writer(transaction, seed);
    writer.writeLevel(shape, kinds, 0, QString());
    transaction.commit();
    return writer.mId();
}

QStringList storedTexts(const ClientDataset& dataset, const std::function<QVariant(int field)>& valueOf,
                        const QStringList& skipped)
{
    // Invalid and null values, and Money values that are null inside a valid QVariant, all read
    // "null", so the two kinds of empty compare equal.
    const auto text = [](const QVariant& value) {
        if (!value.isValid() || value.isNull())
            return QStringLiteral("null");
        if (value.metaType() == QMetaType::fromType<Money>())
            return value.value<Money>().isNull() ? QStringLiteral("null") : value.value<Money>().toString();
        return value.toString();
    };
    QStringList values;
    for (int i = 0; i < int(dataset.fields().size()); ++i) {
        const FieldDef& def = dataset.fields()[size_t(i)];
        // Computed fields are left out, so a row recalculated and a row only loaded can be
        // compared on what was typed.
        if (!def.computed && !skipped.contains(def.name))
            values << def.name + QLatin1Char('=') + text(valueOf(i));
    }
    return values;
}

}  // namespace molvik
