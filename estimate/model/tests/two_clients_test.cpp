#include "editing_script.h"
#include "estimate_fixture.h"

#include "testsupport/firebird_server.h"
#include "testsupport/temp_database.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <memory>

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

// Two processes create estimates at the same moment, 50 each: every
// proposed number is used once.
TEST(TwoClients, EstimatesCreatedByTwoProcessesAtOnceNeverShareAProposedNumber)
{
    TempDatabase db;
    prepareMainDatabase(db.connection);
    QTemporaryDir folder;
    const QString go = folder.filePath(QStringLiteral("go"));
    std::vector<std::unique_ptr<QProcess>> creators;
    for (int i = 0; i < 2; ++i) {
        creators.push_back(std::make_unique<QProcess>());
        creators.back()->start(QStringLiteral(ESTIMATE_CREATOR), {db.path(), QStringLiteral("50"), go});
    }
    for (auto& creator : creators) {
        ASSERT_TRUE(creator->waitForReadyRead(30000)) << creator->readAllStandardError().toStdString();
        ASSERT_EQ(creator->readLine().trimmed(), QByteArray("ready"));
    }
    QFile(go).open(QIODevice::WriteOnly);
    QSet<QString> ids;
    for (auto& creator : creators) {
        ASSERT_TRUE(creator->waitForFinished(120000));
        ASSERT_EQ(creator->exitCode(), 0) << creator->readAllStandardError().toStdString();
        const QList<QByteArray> made = creator->readAllStandardOutput().trimmed().split('\n');
        EXPECT_EQ(made.size(), 50);
        for (const QByteArray& id : made) {
            EXPECT_NE(QString::fromLatin1(id), MitsumoriRecords::kNoId);
            ids << QString::fromLatin1(id);
        }
    }
    EXPECT_EQ(ids.size(), 100);

    QMap<QString, int> uses;
    {
        Transaction transaction(db.connection);
        Statement numbers(transaction, QStringLiteral("SELECT M_NO FROM T_MITSUMORI"));
        numbers.open();
        while (numbers.fetch())
            ++uses[numbers.value(0).toString()];
    }
    EXPECT_EQ(uses.size(), 100);
    for (auto it = uses.cbegin(); it != uses.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();
    for (int number = 1; number <= 100; ++number)
        EXPECT_TRUE(uses.contains(QString::number(number))) << number;
}

// A save that loses to another client's deletion says so in the user's terms
// and keeps the user's changes pending.
TEST(TwoClients, ASaveThatLosesToAnotherClientSaysWhatHappenedAndKeepsTheChanges)
{
    TempDatabase db;
    prepareMainDatabase(db.connection);
    const QString id = writeSampleEstimate(db.connection, {{3, 0}}, false, 5);
    Connection otherConnection = db.attachAgain();
    Client mine(db.connection);
    Client other(otherConnection);
    mine.module->records.open(id, OpenMode::Modify);
    EditingScript edit(mine);
    for (const char* step : {"go 1", "KOMOKU_NAME 変更した行"})
        edit.run(QString::fromUtf8(step));
    ASSERT_TRUE(other.module->records.MITSUMORI_DELETE(id));

    const CommitResult lost = mine.module->records.MITSUMORI_COMMIT();

    EXPECT_FALSE(lost.ok);
    EXPECT_TRUE(lost.message.startsWith(
        QStringLiteral("他のクライアントがこの見積データを変更または削除したため、保存できませんでした。\n"
                       "入力した内容は画面に残っています。")))
        << lost.message.toStdString();
    EXPECT_TRUE(mine.ws().CDS_MITSUMORI_SUB.hasChanges());
}

}  // namespace
}  // namespace molvik::test
