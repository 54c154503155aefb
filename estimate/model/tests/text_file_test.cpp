/*
 * Tests exporting an estimate to a text file and importing one back. The file is encoded in CP932
 * and has a cover section and a lines section, each made of a quoted header row and quoted value
 * rows ending in CRLF. The fixture writes and reads files in a temporary directory and turns the
 * working set into comparable text with the id columns filtered out, because an import gives lines
 * new node ids. The tests cover an export and re-import round trip, a file in an older column
 * layout, and broken or foreign files, for which both the error message and the unchanged memory
 * and database state are checked.
 */
#include "estimate_fixture.h"

#include "common/cp932.h"
#include "testsupport/temp_database.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace molvik::test {
namespace {

// Each test gets its own prepared database and its own temporary directory, which is removed
// together with the fixture.
class TextFile : public ::testing::Test {
protected:
    TextFile() { prepareMainDatabase(db.connection); }

    // Every file lives in the temporary directory, so names such as 見積No1.txt never touch the
    // working directory.
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    void writeFile(const QString& file, const QByteArray& bytes)
    {
        QFile out(file);
        // ASSERT_TRUE in a void helper leaves only this helper. The calling test goes on and then
        // fails on the file it expected.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }

    static QByteArray readFile(const QString& file)
    {
        QFile in(file);
        // A file that cannot be opened reads as empty, so a missing export shows up as failed
        // content checks rather than as an exception.
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    // Every line in tree order: its level and stored values, ids left out.
    static QStringList treeRows(MitsumoriWorkingSet& ws)
    {
        // Id columns are dropped because an import issues fresh ids. Each value reads
        // "name=value", so the field name is the text before the first '='.
        static const QStringList ids{QStringLiteral("M_ID"), QStringLiteral("M_SUB_ID"), QStringLiteral("M_LINK_ID"),
                                     QStringLiteral("P_M_LINK_ID")};
        const RowTexts rows = lineTexts(ws.CDS_MITSUMORI_SUB);
        QStringList result;
        for (MitsumoriNode* node : ws.tree.inTreeOrder()) {
            QStringList values;
            // Rows are looked up by the node's M_SUB_ID, so the result follows tree order rather
            // than dataset order.
            for (const QString& value : rows.value(node->data().M_SUB_ID))
                if (!ids.contains(value.section(QLatin1Char('='), 0, 0)))
                    values << value;
            // For example, a top-level line gives "0 " followed by its remaining values joined
            // with '|'.
            result << QString::number(node->level()) + QLatin1Char(' ') + values.join(QLatin1Char('|'));
        }
        return result;
    }

    // Drops the named fields from headerTexts, using the same rule that the name is the text
    // before '='.
    static QStringList headerWithout(const ClientDataset& header, const QStringList& names)
    {
        QStringList values;
        for (const QString& value : headerTexts(header))
            if (!names.contains(value.section(QLatin1Char('='), 0, 0)))
                values << value;
        return values;
    }

    // The estimate's header and lines as the database holds them.
    QStringList storedEstimateRows(const QString& id)
    {
        QStringList rows;
        {
            Transaction transaction(db.connection);
            // COALESCE keeps a null date or total from making the whole concatenated row null.
            Statement header(transaction, QStringLiteral("SELECT KOJI_NAME || '|' || COALESCE(CAST(M_DATE AS VARCHAR(30)), '')"
                                                         " || '|' || COALESCE(CAST(M_KEI AS VARCHAR(30)), '')"
                                                         " FROM T_MITSUMORI WHERE M_ID = ?"));
            header.open({id});
            while (header.fetch())
                rows << header.value(0).toString();
        }
        for (const QStringList& line : storedLines(db.connection, id))
            rows << line.join(QLatin1Char('|'));
        return rows;
    }

    // Collects each node's link id, so the round trip can check that the import shares none with
    // the source.
    static QSet<QString> linkIds(MitsumoriWorkingSet& ws)
    {
        QSet<QString> ids;
        for (MitsumoriNode* node : ws.tree.inTreeOrder())
            ids << node->data().M_LINK_ID;
        return ids;
    }

    TempDatabase db;
    QTemporaryDir dir;
};

TEST_F(TextFile, ExportThenImportGivesTheSameEstimateWithNewNodeIds)
{
    // Employee E07 gets id 0000000007 here. Its id changes later, to show that the file carries
    // the employee code rather than the id.
    executeInOwnTransaction(db.connection,
                            QStringLiteral("INSERT INTO T_GYOSYA (GYOSYA_ID, GYOSYA_CD, GYOSYA_NAME_S, SYAIN_FLG)"
                                           " VALUES ('0000000007', 'E07', ?, '1')"),
                            {QStringLiteral("山田")});
    const QString sourceId = writeSampleEstimate(db.connection, {{4, 2}, {3, 1}, {3, 0}}, true, 21);
    Client source(db.connection);
    source.module->records.open(sourceId, OpenMode::Modify);
    MitsumoriWorkingSet& ws = source.ws();
    ws.CDS_MITSUMORI.edit();
    // These values exercise quoting and line breaks: brackets and double quotes in KOJI_NAME, and
    // CRLF in M_BIKOU and in the first line's SHIYO.
    ws.CDS_MITSUMORI.setValue(QStringLiteral("KOJI_NAME"), QStringLiteral("「本社」\"新館\" 工事"));
    ws.CDS_MITSUMORI.setValue(QStringLiteral("M_BIKOU"), QStringLiteral("一行目\r\n二行目"));
    ws.CDS_MITSUMORI.setValue(QStringLiteral("TANTO_ID"), QStringLiteral("0000000007"));
    ws.CDS_MITSUMORI.setValue(QStringLiteral("M_DATE"), QDateTime(QDate(2024, 5, 9), QTime(0, 0)));
    ws.CDS_MITSUMORI.post();
    MitsumoriNode* first = ws.tree.topLevel().front();
    const LineFields& f = ws.lineFields();
    ws.CDS_MITSUMORI_SUB.setValuesAt(ws.rowOf(first), {{f.KOMOKU_NAME, QStringLiteral("H形鋼 200\"x100")},
                                                       {f.SHIYO, QStringLiteral("上段\r\n下段")}});
    ws.TreeData_Set(first, ws.rowOf(first));
    source.module->calc.recalculateAll();
    ASSERT_TRUE(source.module->records.MITSUMORI_COMMIT().ok);
    source.module->textFile.exportTo(path("見積No1.txt"));

    const QByteArray bytes = readFile(path("見積No1.txt"));
    // The file must start with the 【表紙】 mark on its own line and quoted headers beginning with
    // M_ID. Quotes inside a cell are doubled, the CRLF in M_BIKOU is written as #13#10, the
    // employee appears as a SYAIN_CD column holding E07, and the CRLF in SHIYO is dropped. The
    // last check requires every LF to be part of a CRLF.
    EXPECT_TRUE(bytes.startsWith(cp932::encode(QStringLiteral("【表紙】\r\n\"M_ID\",\"INSERT_DATE\","))));
    EXPECT_TRUE(bytes.contains(cp932::encode(QStringLiteral(",\"「本社」\"\"新館\"\" 工事\","))));
    EXPECT_TRUE(bytes.contains(cp932::encode(QStringLiteral(",\"一行目#13#10二行目\","))));
    EXPECT_TRUE(bytes.contains(cp932::encode(QStringLiteral(",\"SYAIN_CD\","))));
    EXPECT_TRUE(bytes.contains(",\"E07\","));
    EXPECT_TRUE(bytes.contains(cp932::encode(QStringLiteral(",\"上段下段\","))));
    EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));

    // The file goes to a database whose employee E07 has another id.
    executeInOwnTransaction(db.connection,
                            QStringLiteral("UPDATE T_GYOSYA SET GYOSYA_ID = '0000000009' WHERE GYOSYA_CD = 'E07'"));
    Client target(db.connection);
    // The file is read into a newly opened estimate, which keeps its own M_ID.
    const QString targetId = target.newEstimate();
    const TextImportResult result = target.module->textFile.importFrom(path("見積No1.txt"));
    EXPECT_EQ(result.taxRateWarning, QString());

    MitsumoriWorkingSet& imported = target.ws();
    EXPECT_EQ(imported.mId(), targetId);
    // M_ID, M_NO, the two dates and TANTO_ID belong to the target or are mapped, so they are left
    // out of the header comparison.
    const QStringList kept{QStringLiteral("M_ID"), QStringLiteral("M_NO"), QStringLiteral("INSERT_DATE"),
                           QStringLiteral("UPDATE_DATE"), QStringLiteral("TANTO_ID")};
    // Empty values of the file leave the new estimate's own cover defaults.
    const QStringList importedHeader = headerWithout(imported.CDS_MITSUMORI, kept);
    for (const QString& value : headerWithout(ws.CDS_MITSUMORI, kept)) {
        // A field that is null in the source is skipped, because the target keeps its own default
        // there.
        if (value.endsWith(QLatin1String("=null")))
            continue;
        EXPECT_TRUE(importedHeader.contains(value)) << value.toStdString();
    }
    EXPECT_EQ(imported.CDS_MITSUMORI.value(QStringLiteral("TANTO_ID")).toString(), QStringLiteral("0000000009"));
    EXPECT_EQ(imported.CDS_MITSUMORI.value(QStringLiteral("M_BIKOU")).toString(), QStringLiteral("一行目\r\n二行目"));

    QStringList expected = treeRows(ws);
    // Only the first tree row differs: its SHIYO lost the CRLF in the file.
    expected.front().replace(QStringLiteral("上段\r\n下段"), QStringLiteral("上段下段"));
    EXPECT_EQ(treeRows(imported), expected);
    EXPECT_EQ(imported.tree.nodeCount(), imported.CDS_MITSUMORI_SUB.rowCount());
    // The imported tree has the same shape and values as the source, but none of its link ids.
    EXPECT_FALSE(linkIds(imported).intersects(linkIds(ws)));
    EXPECT_EQ(nodesLaggingBehind(imported), QStringList());

    ASSERT_TRUE(target.module->records.MITSUMORI_COMMIT().ok);
    EXPECT_EQ(storedLines(db.connection, targetId).size(), imported.CDS_MITSUMORI_SUB.rowCount());
}

TEST_F(TextFile, AFileOfTheOlderLayoutIsReadIntoTheColumnsOfToday)
{
    // A child before its heading, an unknown employee code and the old tax rate.
    const char* text =
        "【表紙】\r\n"
        "\"S_DATE\",\"KOJI_NAME\",\"SYAIN_CD\",\"TAX_RITSU\",\"S_BIKOU\",\"S_BE_NEBIKI\"\r\n"
        "\"2019/3/1\",\"旧形式の見積\",\"NOBODY\",\"8\",\"旧#13#10メモ\",\"-1\"\r\n"
        "【内訳】\r\n"
        "\"S_ID\",\"S_SUB_ID\",\"S_LINK_ID\",\"P_S_LINK_ID\",\"NODE_LEVEL\",\"KOMOKU_NAME\",\"S_SU\",\"S_TANKA\","
        "\"Y_SU\",\"Y_TANKA\",\"TENKI_KUBUN\"\r\n"
        "\"00001\",\"00012\",\"00502\",\"00501\",\"1\",\"足場\",\"120\",\"850\",\"120\",\"700\",\"\"\r\n"
        "\"00001\",\"00011\",\"00501\",\"\",\"0\",\"仮設工事\",\"1\",\"\",\"1\",\"\",\"単価\"\r\n"
        "\"00001\",\"00013\",\"00503\",\"00501\",\"1\",\"養生\",\"1\",\"15000.5\",\"1\",\"12000\",\"\"\r\n"
        "\"00001\",\"00014\",\"00504\",\"\",\"0\",\"解体工事\",\"2\",\"30000\",\"2\",\"25000\",\"\"\r\n";
    // The text is written in UTF-8 in the source and encoded to CP932, the encoding the import
    // reads.
    writeFile(path("old.txt"), cp932::encode(QString::fromUtf8(text)));
    Client client(db.connection);
    client.newEstimate();
    client.ws().CDS_MITSUMORI.edit();
    // TANTO_ID is set before the import so the test can see the unknown code NOBODY clear it.
    client.ws().CDS_MITSUMORI.setValue(QStringLiteral("TANTO_ID"), QStringLiteral("0000000003"));
    client.ws().CDS_MITSUMORI.post();
    const TextImportResult result = client.module->textFile.importFrom(path("old.txt"));
    // The file's TAX_RITSU of 8 draws a warning rather than an error, and the import goes on with
    // 8 as the rate, as the tax checked below shows.
    EXPECT_EQ(result.taxRateWarning, QStringLiteral("消費税率が現在の税率と異なります。\n確認してください。"));

    MitsumoriWorkingSet& ws = client.ws();
    QStringList shape;
    for (MitsumoriNode* node : ws.tree.inTreeOrder()) {
        const TMitsumoriTreeData& d = node->data();
        shape << QStringLiteral("%1 %2 %3x%4=%5 %6x%7=%8")
                     .arg(node->level())
                     .arg(d.KOMOKU_NAME, d.M_SU.toString(), d.M_TANKA.toString(), d.M_KEI.toString(),
                          d.NET_SU1.toString(), d.NET_TANKA1.toString(), d.NET_KEI1.toString());
    }
    // 足場 came before its heading in the file, yet the tree puts 仮設工事 first with both children
    // below it. S_SU, S_TANKA, Y_SU and Y_TANKA land in M_SU, M_TANKA, NET_SU1 and NET_TANKA1.
    // Worked: 120 × 850 = 102000 and 1 × 15000.5 = 15001. The heading, whose price cell is empty,
    // gets 102000 + 15001 = 117001, and its net side gets 84000 + 12000 = 96000.
    EXPECT_EQ(shape, (QStringList{QStringLiteral("0 仮設工事 1x117001=117001 1x96000=96000"),
                                  QStringLiteral("1 足場 120x850=102000 120x700=84000"),
                                  QStringLiteral("1 養生 1x15000.5=15001 1x12000=12000"),
                                  QStringLiteral("0 解体工事 2x30000=60000 2x25000=50000")}));

    const ClientDataset& header = ws.CDS_MITSUMORI;
    // S_DATE "2019/3/1" becomes M_DATE at midnight, and #13#10 in S_BIKOU becomes a CRLF in
    // M_BIKOU.
    EXPECT_EQ(header.value(QStringLiteral("M_DATE")).toDateTime(), QDateTime(QDate(2019, 3, 1), QTime(0, 0)));
    EXPECT_EQ(header.value(QStringLiteral("KOJI_NAME")).toString(), QStringLiteral("旧形式の見積"));
    EXPECT_EQ(header.value(QStringLiteral("M_BIKOU")).toString(), QStringLiteral("旧\r\nメモ"));
    EXPECT_FALSE(header.value(QStringLiteral("TANTO_ID")).isValid());
    // The top-level amounts add up to 117001 + 60000 = 177001, and the expected M_KEI is one
    // lower, matching the file's S_BE_NEBIKI of -1. Tax at 8 gives 14160, and 177000 + 14160 =
    // 191160.
    EXPECT_EQ(moneyOf(header.value(QStringLiteral("M_KEI"))), Money::fromInt(177000));
    EXPECT_EQ(moneyOf(header.value(QStringLiteral("M_TAX"))), Money::fromInt(14160));
    EXPECT_EQ(moneyOf(header.value(QStringLiteral("M_KEI_KOMI"))), Money::fromInt(191160));
}

TEST_F(TextFile, AFileThatCannotBeReadLeavesTheEstimateAsItWas)
{
    // The six lines of cover are the mark, the cover header, the cover values, 【内訳】, the lines
    // header and one line ending in "1". Line numbers in the messages count these lines from 1.
    const QByteArray cover = cp932::encode(QStringLiteral(
        "【表紙】\r\n\"M_ID\",\"KOJI_NAME\",\"M_DATE\"\r\n\"0000000001\",\"別の見積\",\"2024/05/09\"\r\n"
        "【内訳】\r\n\"M_LINK_ID\",\"KOMOKU_NAME\",\"M_SU\"\r\n\"0000000001\",\"一\",\"1\"\r\n"));
    struct Case {
        const char* file;
        QByteArray bytes;
        QString message;
    };
    const QByteArray treeFile = cp932::encode(QStringLiteral(
        "【表紙】\r\n\"M_ID\",\"KOJI_NAME\",\"M_DATE\"\r\n\"0000000001\",\"別の見積\",\"2024/05/09\"\r\n"
        "【内訳】\r\n\"M_LINK_ID\",\"P_M_LINK_ID\",\"NODE_LEVEL\",\"KOMOKU_NAME\",\"M_SU\"\r\n"
        "\"0000000001\",\"\",\"0\",\"一\",\"1\"\r\n"));
    const auto withQuantity = [&cover](const char* quantity) {
        return QByteArray(cover).replace("\"1\"\r\n", "\"" + QByteArray(quantity) + "\"\r\n");
    };
    const auto line = [](const char* text) { return cp932::encode(QString::fromUtf8(text)); };
    const QString cutShort = QStringLiteral("行　でファイルが途切れています。\nファイルの終わりが欠けているため読込めません。");
    // UTF-16 little-endian behind its byte order mark: each character is written low byte first,
    // then high byte.
    QByteArray utf16("\xFF\xFE");
    for (const QChar c : QStringLiteral("【表紙】\r\n\"M_ID\"\r\n\"1\"\r\n")) {
        utf16.append(char(c.unicode() & 0xff));
        utf16.append(char(c.unicode() >> 8));
    }
    const Case cases[] = {
        {"list.txt", cp932::encode(QStringLiteral("見積No,工事名\r\n1,本社\r\n")),
         QStringLiteral("選択したファイルはTarvekデータではありません。")},
        {"picture.png", QByteArray("\x89PNG\r\n\x1a\n\0\0\x80\xff", 12),
         QStringLiteral("選択したファイルはTarvekデータではありません。")},
        {"empty.txt", QByteArray(), QStringLiteral("選択したファイルはTarvekデータではありません。")},
        {"quantity.txt", cover + cp932::encode(QStringLiteral("\"0000000002\",\"二\",\"abc\"\r\n")),
         QStringLiteral("7行　M_SU　のデータを読込めません。")},
        {"date.txt", QByteArray(cover).replace("2024/05/09", "2024/13/45"),
         QStringLiteral("3行　M_DATE　のデータを読込めません。")},
        // Rows that do not have the header's number of cells.
        {"short-row.txt", cover + line("\"0000000002\",\"二\"\r\n"),
         QStringLiteral("7行　のデータを読込めません。\n値の数（2）が見出しの列の数（3）と合いません。")},
        {"long-header.txt", QByteArray(cover).replace("\"2024/05/09\"", line("\"2024/05/09\",\"余分\"")),
         QStringLiteral("3行　のデータを読込めません。\n値の数（4）が見出しの列の数（3）と合いません。")},
        {"rows-before-lines.txt", QByteArray(cover).replace(line("【内訳】\r\n"), ""),
         QStringLiteral("4行　のデータを読込めません。\n「【内訳】」の行がありません。")},
        // Files cut short: after the cover mark, in the header, without
        // lines, inside a cell, right after a comma.
        {"cut-after-mark.txt", line("【表紙】\r\n"), QStringLiteral("2") + cutShort},
        {"cut-in-header.txt", cover.left(cover.indexOf(line("別の"))), QStringLiteral("3") + cutShort},
        {"cut-before-lines.txt", cover.left(cover.indexOf(line("【内訳】"))), QStringLiteral("4") + cutShort},
        {"cut-in-cell.txt", cover.chopped(3), QStringLiteral("6") + cutShort},
        {"cut-after-comma.txt", cover.chopped(5), QStringLiteral("6") + cutShort},
        // Lines that are no tree.
        {"missing-parent.txt", treeFile + line("\"0000000002\",\"0000000099\",\"1\",\"二\",\"1\"\r\n"),
         QStringLiteral("7行　P_M_LINK_ID　のデータを読込めません。\n親の行（0000000099）がファイルにありません。")},
        {"cycle.txt",
         treeFile + line("\"0000000002\",\"0000000003\",\"1\",\"二\",\"1\"\r\n"
                     "\"0000000003\",\"0000000002\",\"2\",\"三\",\"1\"\r\n"),
         QStringLiteral("7行　P_M_LINK_ID　のデータを読込めません。\n親の行をたどると元の行に戻ります。")},
        {"level-minus-one.txt", treeFile + line("\"0000000002\",\"\",\"-1\",\"二\",\"1\"\r\n"),
         QStringLiteral("7行　NODE_LEVEL　のデータを読込めません。\n階層（-1）が親の行と合いません（0 のはずです）。")},
        {"level-off.txt", treeFile + line("\"0000000002\",\"0000000001\",\"2\",\"二\",\"1\"\r\n"),
         QStringLiteral("7行　NODE_LEVEL　のデータを読込めません。\n階層（2）が親の行と合いません（1 のはずです）。")},
        {"same-node-twice.txt", treeFile + line("\"0000000001\",\"\",\"0\",\"二\",\"1\"\r\n"),
         QStringLiteral("7行　M_LINK_ID　のデータを読込めません。\n同じ値が6行にもあります。")},
        // Commas only as thousands separators; amounts the database holds exactly.
        {"comma-decimal.txt", withQuantity("1,5"), QStringLiteral("6行　M_SU　のデータを読込めません。")},
        {"comma-every-digit.txt", withQuantity("1,2,3"), QStringLiteral("6行　M_SU　のデータを読込めません。")},
        {"comma-four-digits.txt", withQuantity("1,0000"), QStringLiteral("6行　M_SU　のデータを読込めません。")},
        {"too-large.txt", withQuantity("922337203685477.5807").replace("\"M_SU\"", "\"KEIHI_RITSU\""),
         QStringLiteral("6行　KEIHI_RITSU　のデータを読込めません。")},
        {"too-large-exponent.txt", withQuantity("1e15"), QStringLiteral("6行　M_SU　のデータを読込めません。")},
        // Amounts whose product is too large: the calculation fails after reading.
        {"overflow.txt",
         QByteArray(cover).replace("\"M_SU\"", "\"M_SU\",\"M_TANKA\"")
             .replace("\"1\"\r\n", "\"900000000\",\"900000000\"\r\n"),
         QStringLiteral("内訳「一」の計算でエラーが発生しました。\n数値が大きすぎるため計算できません。")},
        // Text files in another encoding.
        {"utf8.txt", QStringLiteral("【表紙】\r\n\"M_ID\"\r\n\"1\"\r\n").toUtf8(), QString()},
        {"utf8-bom.txt", "\xEF\xBB\xBF" + QStringLiteral("【表紙】\r\n").toUtf8(), QString()},
        {"utf16.txt", utf16, QString()},
    };
    // Every refused file must leave this committed sample estimate untouched.
    const QString id = writeSampleEstimate(db.connection, {{3, 1}, {2, 0}}, true, 4);
    Client client(db.connection);
    client.module->records.open(id, OpenMode::Modify);
    MitsumoriWorkingSet& ws = client.ws();
    const QStringList header = headerTexts(ws.CDS_MITSUMORI);
    const RowTexts lines = lineTexts(ws.CDS_MITSUMORI_SUB);
    const QStringList tree = treeRows(ws);

    // The import must throw an Error with exactly the given message, and a return without a throw
    // counts as a failure. Either way, the header, lines and tree must still match the snapshot
    // taken before the first case.
    const auto refused = [&](const QString& file, const QString& message) {
        try {
            client.module->textFile.importFrom(file);
            ADD_FAILURE() << file.toStdString() << " was read";
        } catch (const Error& e) {
            EXPECT_EQ(e.message().toStdString(), message.toStdString());
        }
        EXPECT_EQ(headerTexts(ws.CDS_MITSUMORI), header) << file.toStdString();
        EXPECT_EQ(lineTexts(ws.CDS_MITSUMORI_SUB), lines) << file.toStdString();
        EXPECT_EQ(treeRows(ws), tree) << file.toStdString();
    };
    const QStringList storedBefore = storedEstimateRows(id);
    for (const Case& c : cases) {
        writeFile(path(c.file), c.bytes);
        QString message = c.message;
        // An empty message marks a file in another encoding. The expected text names the file with
        // native separators, and says UTF-8 if the file name starts with utf8 and UTF-16
        // otherwise.
        if (message.isEmpty()) {
            message = QStringLiteral("%1 は文字コードが %2 のため読込めません。\nシフトJISで保存したテキストファイルを選んでください。")
                          .arg(QDir::toNativeSeparators(path(c.file)),
                               QString::fromLatin1(c.file).startsWith(QLatin1String("utf8")) ? QStringLiteral("UTF-8")
                                                                                             : QStringLiteral("UTF-16"));
        }
        refused(path(c.file), message);
    }
    // After every refused file, the stored header and lines are still those of the sample.
    EXPECT_EQ(storedEstimateRows(id), storedBefore);
    const QString missing = path("none.txt");
    // A missing file is reported with the same message as a file held by another application.
    refused(missing, QDir::toNativeSeparators(missing) + QStringLiteral("は他のアプリケーションで使用されているので読み込めません。"));

    const QString unwritable = path("no/folder/見積.txt");
    // Exporting into a folder that does not exist must throw. This message uses the path as given,
    // without converting it to native separators.
    try {
        client.module->textFile.exportTo(unwritable);
        ADD_FAILURE() << "written";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), unwritable + QStringLiteral("は他のアプリケーションで使用されているので書き込めません。"));
    }
}

}  // namespace
}  // namespace molvik::test
