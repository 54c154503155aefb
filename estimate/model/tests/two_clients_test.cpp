#include "editing_script.h"
#include "estimate_fixture.h"

#include "testsupport/firebird_server.h"

#include <QSet>

#include <gtest/gtest.h>

namespace molvik::test {
namespace {

QString name(const RowTexts& lines, const QString& subId)
{
    for (const QString& value : lines.value(subId))
        if (value.startsWith(QLatin1String("KOMOKU_NAME=")))
            return value.mid(12);
    return {};
}

TEST(TwoClients, SavingTheSameEstimateTheLaterSaveWinsRowByRowAndIdsNeverCollide)
{
    FirebirdServer server;
    const ConnectParams params = server.params(server.dataFolder() + QStringLiteral("/MAIN.FDB"));
    Connection setup = Connection::create(params);
    prepareMainDatabase(setup);
    const QString id = writeSampleEstimate(setup, {{4, 0}}, false, 11);

    Connection firstConnection = Connection::attach(params);
    Connection secondConnection = Connection::attach(params);
    Client first(firstConnection);
    Client second(secondConnection);
    first.module->records.open(id, OpenMode::Modify);
    second.module->records.open(id, OpenMode::Modify);
    const std::vector<MitsumoriNode*> lines = first.ws().tree.topLevel();

    EditingScript a(first);
    for (const char* step : {"go 1", "KOMOKU_NAME 一方1", "go 2", "KOMOKU_NAME 一方2", "go 4", "next",
                             "KOMOKU_NAME 一方の追加"})
        a.run(QString::fromUtf8(step));
    EditingScript b(second);
    for (const char* step : {"go 2", "KOMOKU_NAME 他方2", "go 3", "KOMOKU_NAME 他方3", "go 4", "next",
                             "KOMOKU_NAME 他方の追加"})
        b.run(QString::fromUtf8(step));
    ASSERT_TRUE(first.module->records.MITSUMORI_COMMIT().ok);
    ASSERT_TRUE(second.module->records.MITSUMORI_COMMIT().ok);

    const RowTexts stored = storedLines(setup, id);
    EXPECT_EQ(name(stored, lines[0]->data().M_SUB_ID), QStringLiteral("一方1"));
    EXPECT_EQ(name(stored, lines[1]->data().M_SUB_ID), QStringLiteral("他方2"));
    EXPECT_EQ(name(stored, lines[2]->data().M_SUB_ID), QStringLiteral("他方3"));
    QStringList added;
    QSet<QString> linkIds;
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        for (const QString& value : it.value())
            if (value.startsWith(QLatin1String("M_LINK_ID=")))
                linkIds << value;
        if (name(stored, it.key()).endsWith(QStringLiteral("の追加")))
            added << name(stored, it.key());
    }
    added.sort();
    EXPECT_EQ(added, QStringList({QStringLiteral("一方の追加"), QStringLiteral("他方の追加")}));
    EXPECT_EQ(linkIds.size(), stored.size());

    // Estimates created by both at once get ids of their own.
    const QString firstNew = first.module->records.INSERT_T_MITSUMORI();
    const QString secondNew = second.module->records.INSERT_T_MITSUMORI();
    EXPECT_NE(firstNew, MitsumoriRecords::kNoId);
    EXPECT_NE(secondNew, MitsumoriRecords::kNoId);
    EXPECT_NE(firstNew, secondNew);
}

}  // namespace
}  // namespace molvik::test
