/*
 * Tests the postal-code dictionary loader and its lookups against a temporary database. Each test
 * starts from empty zip tables, writes a generated nationwide CSV into a temporary folder, and
 * loads it with ZipUpdate: open first, then run. T_ZIP is read back as pipe-joined rows, so whole
 * dictionaries can be compared before and after a load. The cases cover block sizes, reloading,
 * bad lines, cancelling and missing files, then lookupZip, the ZIP_SERCH fill, searchZip with
 * CP932 extension characters, and one load through a running server.
 */
#include "postal/zip_dictionary.h"
#include "postal/zip_update.h"

#include "common/cp932.h"
#include "db/dataset.h"
#include "db/schema.h"
#include "testsupport/firebird_server.h"
#include "testsupport/nationwide_zip_file.h"
#include "testsupport/temp_database.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace molvik {
namespace {

using test::ZipLine;

// The dictionary in stored order, one text per row.
QStringList dictionary(Connection& zip)
{
    Transaction transaction(zip);
    Statement statement(transaction, QStringLiteral("SELECT ZIPCODE, TODOUHUKEN, SIKUTYOUSON, TYOUIKI FROM T_ZIP"));
    statement.open();
    QStringList rows;
    // Each row becomes "code|prefecture|city|town". For the first sample line that is
    // "060-0000|北海道|札幌市中央区|以下に掲載がない場合".
    while (statement.fetch())
        rows << QStringList{statement.value(0).toString(), statement.value(1).toString(), statement.value(2).toString(),
                            statement.value(3).toString()}
                    .join(QLatin1Char('|'));
    return rows;
}

// Reduces search results to "code town" so the expected lists stay short. Prefecture and city are
// left out.
QStringList codesOf(const std::vector<ZipRow>& rows)
{
    QStringList codes;
    for (const ZipRow& row : rows)
        codes << row.code + QLatin1Char(' ') + row.town;
    return codes;
}

// Ten lines in file order. The first test checks rows 6 to 8 by their position, so inserting a
// line here shifts those expectations.
const std::vector<ZipLine> kSample = {
    {QStringLiteral("0600000"), QStringLiteral("北海道"), QStringLiteral("札幌市中央区"), QStringLiteral("以下に掲載がない場合")},
    {QStringLiteral("0600042"), QStringLiteral("北海道"), QStringLiteral("札幌市中央区"), QStringLiteral("大通西（１～１９丁目）")},
    // One code over three lines: a long town name and its continuation.
    {QStringLiteral("0640941"), QStringLiteral("北海道"), QStringLiteral("札幌市中央区"), QStringLiteral("旭ケ丘")},
    {QStringLiteral("0640941"), QStringLiteral("北海道"), QStringLiteral("札幌市中央区"), QStringLiteral("旭ケ丘（１丁目）")},
    {QStringLiteral("0640941"), QStringLiteral("北海道"), QStringLiteral("札幌市中央区"), QStringLiteral("旭ケ丘（２丁目）")},
    {QStringLiteral("1006090"), QStringLiteral("東京都"), QStringLiteral("千代田区"), QStringLiteral("霞が関霞が関ビル")},
    // IBM extension and NEC special characters beside ordinary rows.
    {QStringLiteral("9960000"), QStringLiteral("山形県"), QStringLiteral("髙畠町"), QStringLiteral("髙畠")},
    {QStringLiteral("9960060"), QStringLiteral("山形県"), QStringLiteral("高畠町"), QStringLiteral("㈱団地")},
    {QStringLiteral("9960070"), QStringLiteral("山形県"), QStringLiteral("高畠町"), QStringLiteral("①番地")},
    {QStringLiteral("5300001"), QStringLiteral("大阪府"), QStringLiteral("大阪市北区"), QStringLiteral("梅田")},
};

class ZipTest : public ::testing::Test {
protected:
    // Each test starts with empty zip tables in its own temporary database, so no dictionary
    // carries over between tests.
    void SetUp() override { createZipTables(db.connection); }

    QString file(const QByteArray& bytes, const QString& name = QStringLiteral("KEN_ALL.CSV"))
    {
        // With the default name every call overwrites KEN_ALL.CSV in the same folder. A later
        // file() call therefore replaces the earlier content.
        const QString path = dir.filePath(name);
        EXPECT_TRUE(test::writeBytes(path, bytes));
        return path;
    }

    // A new ZipUpdate is made on each call. open throws on a path it cannot read, and run returns
    // false when the progress callback asks to stop.
    bool load(const QString& path, const ZipUpdate::Progress& progress = {})
    {
        ZipUpdate update(db.connection);
        update.open(path);
        return update.run(progress);
    }

    // The message of a load that must fail.
    QString failure(const QString& path)
    {
        // A load that returns instead of throwing fails the test, even when it returns false.
        try {
            load(path);
        } catch (const Error& e) {
            return e.message();
        }
        ADD_FAILURE() << "the load succeeded";
        return {};
    }

    QTemporaryDir dir;
    test::TempDatabase db;
};

TEST_F(ZipTest, EveryLineBecomesOneRowWithTheCodeHyphenated)
{
    EXPECT_EQ(zipCodeOf(QStringLiteral("0600000")), QStringLiteral("060-0000"));
    ZipUpdate update(db.connection);
    update.open(file(test::nationwideFile(kSample)));
    // estimatedLines counts one more than the data lines: for the 10 sample lines it reports 11.
    EXPECT_EQ(update.estimatedLines(), int(kSample.size()) + 1);
    ASSERT_TRUE(update.run());
    EXPECT_EQ(update.rowsLoaded(), int(kSample.size()));
    const QStringList rows = dictionary(db.connection);
    ASSERT_EQ(rows.size(), int(kSample.size()));
    EXPECT_EQ(rows.first(), QStringLiteral("060-0000|北海道|札幌市中央区|以下に掲載がない場合"));
    // Index 6 is the seventh sample line. Its 髙 survives the CP932 round trip unchanged.
    EXPECT_EQ(rows.at(6), QStringLiteral("996-0000|山形県|髙畠町|髙畠"));
    EXPECT_EQ(rows.at(7), QStringLiteral("996-0060|山形県|高畠町|㈱団地"));
    EXPECT_EQ(rows.at(8), QStringLiteral("996-0070|山形県|高畠町|①番地"));
}

TEST_F(ZipTest, LoadingTheSameFileTwiceLeavesTheSameRowsAndBlocksOfAnySizeAreWhole)
{
    // 2 full blocks and a partial one.
    const std::vector<ZipLine> lines = test::generatedZipLines(2 * ZipUpdate::kBlockRows + 37);
    const QString path = file(test::nationwideFile(lines));
    ASSERT_TRUE(load(path));
    const QStringList once = dictionary(db.connection);
    // The second load of the same file must give an identical list, so a reload replaces the rows
    // rather than adding to them.
    ASSERT_TRUE(load(path));
    EXPECT_EQ(dictionary(db.connection), once);
    ASSERT_EQ(once.size(), int(lines.size()));
    // The last row proves the partial third block was written. Its code is hyphenated by
    // zipCodeOf, and the four fields are joined as in dictionary().
    EXPECT_EQ(once.last(), zipCodeOf(lines.back().code) + QLatin1Char('|') + lines.back().prefecture
                               + QLatin1Char('|') + lines.back().city + QLatin1Char('|') + lines.back().town);
}

TEST_F(ZipTest, ABadLineFailsTheWholeLoadAndKeepsTheOldDictionary)
{
    ASSERT_TRUE(load(file(test::nationwideFile(kSample))));
    const QStringList before = dictionary(db.connection);

    const std::vector<ZipLine> many = test::generatedZipLines(3 * ZipUpdate::kBlockRows);
    const QByteArray good = test::nationwideFile(many);
    const QByteArray head = test::nationwideFile({many.begin(), many.begin() + 150});
    const QByteArray tail = test::nationwideFile({many.begin() + 150, many.end()});
    // A town of 41 characters serves as the too-long value. Its reason is left empty, so only the
    // common prefix is checked.
    const QString tooLong(41, QChar(u'町'));
    struct Case {
        const char* what;
        QByteArray content;
        QString reason;
    };
    const Case cases[] = {
        {"short line", head + cp932::encode(QStringLiteral("01101,\"060  \",\"0600000\",\"ﾎｯｶｲﾄﾞｳ\",\"a\",\"b\",\"北海道\",\"札幌市\"\r\n")) + tail,
         QStringLiteral("151行目の項目が9個に足りません。")},
        {"not CP932", head + QByteArray("01101,\"060  \",\"0600000\",\"a\",\"b\",\"c\",\"\x81\",\"x\",\"y\",0,0,0,0,0,0\r\n") + tail,
         QStringLiteral("151行目にシフトJISとして読めない文字があります。")},
        {"code not seven digits", head + test::nationwideLine({QStringLiteral("060000"), QStringLiteral("北海道"), QStringLiteral("札幌市"), QStringLiteral("町")}) + tail,
         QStringLiteral("151行目の郵便番号「060000」が7桁の数字ではありません。")},
        {"value too long", head + test::nationwideLine({QStringLiteral("0600000"), QStringLiteral("北海道"), QStringLiteral("札幌市"), tooLong}) + tail,
         QString()},
        {"UTF-8 file", cp932::decode(good).toUtf8(),
         QStringLiteral("ファイルがシフトJIS（CP932）ではありません（UTF-8 のファイルです）。")},
    };
    for (const Case& c : cases) {
        const QString message = failure(file(c.content));
        // Every failure shares this prefix. Where a reason is given, it must end the message.
        EXPECT_TRUE(message.startsWith(QStringLiteral("エラーが発生しました。\n"))) << c.what << message.toStdString();
        if (!c.reason.isEmpty()) {
            EXPECT_TRUE(message.endsWith(c.reason)) << c.what << message.toStdString();
        }
        // After each refused load the table still holds the sample rows read before, so a failure
        // partway through three blocks leaves nothing behind.
        EXPECT_EQ(dictionary(db.connection), before) << c.what;
    }
}

TEST_F(ZipTest, CancellingHalfWayKeepsTheOldDictionaryExactly)
{
    ASSERT_TRUE(load(file(test::nationwideFile(kSample))));
    const QStringList before = dictionary(db.connection);
    const std::vector<ZipLine> lines = test::generatedZipLines(500);
    int calls = 0;
    // The callback receives the count read so far, which must step 1, 2, 3 and so on. Returning
    // false at 250 stops the load, so the callback runs exactly 250 times.
    EXPECT_FALSE(load(file(test::nationwideFile(lines)), [&](int read) {
        EXPECT_EQ(read, ++calls);
        return read < 250;
    }));
    EXPECT_EQ(calls, 250);
    // The cancelled load committed none of the lines it had read, so the sample rows are
    // unchanged.
    EXPECT_EQ(dictionary(db.connection), before);
}

TEST_F(ZipTest, AMissingFileIsRefusedBeforeAnythingChanges)
{
    ASSERT_TRUE(load(file(test::nationwideFile(kSample))));
    ZipUpdate update(db.connection);
    // A path that does not exist and a folder are both refused by open, with the same message.
    for (const QString& path : {dir.filePath(QStringLiteral("none.csv")), dir.path()}) {
        try {
            update.open(path);
            ADD_FAILURE() << path.toStdString();
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), QStringLiteral("CSVファイルを読込むことができません。"));
        }
    }
    // The earlier dictionary keeps all its rows after the refused opens.
    EXPECT_EQ(dictionary(db.connection).size(), int(kSample.size()));
}

TEST_F(ZipTest, TheFillTakesTheFirstRowOfTheExactCodeAndKeepsTheRest)
{
    ASSERT_TRUE(load(file(test::nationwideFile(kSample))));
    // lookupZip takes the hyphenated code and returns every row with that code, in stored order.
    EXPECT_EQ(codesOf(lookupZip(db.connection, QStringLiteral("064-0941"))),
              (QStringList{QStringLiteral("064-0941 旭ケ丘"), QStringLiteral("064-0941 旭ケ丘（１丁目）"),
                           QStringLiteral("064-0941 旭ケ丘（２丁目）")}));

    ClientDataset record;
    std::vector<FieldDef> fields;
    for (const char* name : {"YUBIN", "ADDRESS1", "ADDRESS2", "ADDRESS3", "ADDRESS4", "ADDRESS5"}) {
        FieldDef field;
        field.name = QLatin1String(name);
        fields.push_back(field);
    }
    record.createDataset(fields);
    record.append();
    const QStringList old{QStringLiteral("大阪府"), QStringLiteral("大阪市"), QStringLiteral("梅田"),
                          QStringLiteral("1-2-3"), QStringLiteral("梅田ビル5F")};
    // Column 0 is YUBIN, so index i + 1 fills ADDRESS1 to ADDRESS5 from old.
    for (int i = 0; i < 5; ++i)
        record.setValue(i + 1, old.at(i));
    const auto address = [&] {
        QStringList parts;
        for (int i = 1; i <= 5; ++i)
            parts << record.value(i).toString();
        return parts;
    };

    // Unknown codes, the code without its hyphen among them, change nothing.
    for (const char* code : {"999-9999", "0640941", "064-094", ""}) {
        record.setValue(QStringLiteral("YUBIN"), QString::fromLatin1(code));
        EXPECT_FALSE(ZIP_SERCH(record, db.connection)) << code;
        EXPECT_EQ(address(), old) << code;
    }
    record.setValue(QStringLiteral("YUBIN"), QStringLiteral("064-0941"));
    EXPECT_TRUE(ZIP_SERCH(record, db.connection));
    // Only ADDRESS1 to ADDRESS3 take values from the first 064-0941 row. ADDRESS4 and ADDRESS5
    // keep 1-2-3 and the building name.
    EXPECT_EQ(address(), (QStringList{QStringLiteral("北海道"), QStringLiteral("札幌市中央区"), QStringLiteral("旭ケ丘"),
                                      QStringLiteral("1-2-3"), QStringLiteral("梅田ビル5F")}));
}

// Builds search conditions in the order code, prefecture, city, town. Any part left out stays
// empty.
ZipConditions where(const QString& code, const QString& prefecture = {}, const QString& city = {},
                    const QString& town = {})
{
    return {code, prefecture, city, town};
}

TEST_F(ZipTest, SearchFindsContainedTextOnEveryRowAndNeverTheWrongCharacter)
{
    ASSERT_TRUE(load(file(test::nationwideFile(kSample))));
    struct Case {
        ZipConditions conditions;
        QStringList found;
    };
    const QString center = QStringLiteral("札幌市中央区");
    const Case cases[] = {
        // Anywhere in the code, not only at its start.
        {where(QStringLiteral("060")), {"060-0000 以下に掲載がない場合", "060-0042 大通西（１～１９丁目）", "996-0060 ㈱団地"}},
        {where(QStringLiteral("064-0941")), {"064-0941 旭ケ丘", "064-0941 旭ケ丘（１丁目）", "064-0941 旭ケ丘（２丁目）"}},
        {where({}, {}, {}, QStringLiteral("髙畠")), {"996-0000 髙畠"}},
        {where({}, {}, QStringLiteral("高畠")), {"996-0060 ㈱団地", "996-0070 ①番地"}},
        // LIKE takes every NEC special character for any other.
        {where({}, {}, {}, QStringLiteral("㈱")), {"996-0060 ㈱団地"}},
        {where({}, {}, {}, QStringLiteral("①")), {"996-0070 ①番地"}},
        {where({}, {}, {}, QStringLiteral("㈲")), {}},
        {where({}, QStringLiteral("北海道"), center, QStringLiteral("丁目")), {"060-0042 大通西（１～１９丁目）", "064-0941 旭ケ丘（１丁目）", "064-0941 旭ケ丘（２丁目）"}},
        {where({}, QStringLiteral("東京"), center), {}},
        // Text that only occurs as bytes inside other characters, and LIKE wildcards.
        {where({}, {}, {}, QStringLiteral("P")), {}},   // the second byte of ケ (83 50)
        {where({}, {}, {}, QStringLiteral("%")), {}},
        {where({}, {}, {}, QStringLiteral("_")), {}},
    };
    for (const Case& c : cases) {
        QStringList expected;
        for (const QString& row : c.found)
            expected << row;
        EXPECT_EQ(codesOf(searchZip(db.connection, c.conditions)), expected)
            << c.conditions.code.toStdString() << c.conditions.city.toStdString() << c.conditions.town.toStdString();
    }
}

// The same load, this time through a running database server instead of the temporary database:
// one block plus 5 lines, all stored.
TEST(ZipServer, TheLoadThroughAServerStoresTheSameRows)
{
    test::FirebirdServer server;
    Connection zip = Connection::create(server.params(server.dataFolder() + QStringLiteral("/ZIP.FDB")));
    createZipTables(zip);
    QTemporaryDir dir;
    const std::vector<ZipLine> lines = test::generatedZipLines(ZipUpdate::kBlockRows + 5);
    const QString path = dir.filePath(QStringLiteral("KEN_ALL.CSV"));
    ASSERT_TRUE(test::writeBytes(path, test::nationwideFile(lines)));
    ZipUpdate update(zip);
    update.open(path);
    ASSERT_TRUE(update.run());
    EXPECT_EQ(dictionary(zip).size(), int(lines.size()));
    EXPECT_EQ(codesOf(lookupZip(zip, zipCodeOf(lines.at(9).code))).size(), 2);
}

}  // namespace
}  // namespace molvik
