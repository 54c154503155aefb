/*
 * Builds the main database's oldest-generation schema and the rows it ships with, and the
 * postal-code table. createBaseTables runs the table, index, generator and procedure DDL in that
 * order, each statement in its own transaction with a stop point after it. insertShippedRows then
 * fills the base tables in one transaction using RowWriter. RowWriter prepares one parameterised
 * INSERT per table and executes it once per row. createZipTables runs its DDL the same
 * statement-by-statement way.
 */
#include "db/schema.h"

#include "db/stop_point.h"

namespace molvik {
namespace {

// Text columns take the database's default character set (SJIS_0208), so a
// VARCHAR(5) id column holds the ten single-byte digits of a record id.
const char* const kBaseTables[] = {
    R"(CREATE TABLE T_MITSUMORI (
        M_ID VARCHAR(5) NOT NULL,
        INSERT_DATE TIMESTAMP,
        UPDATE_DATE TIMESTAMP,
        M_NO VARCHAR(20),
        CUST_ID VARCHAR(5),
        M_SAKI VARCHAR(100),
        KEISYO VARCHAR(10),
        KOJI_NAME VARCHAR(100),
        M_DATE TIMESTAMP,
        M_SYOKEI DOUBLE PRECISION,
        M_BE_NEBIKI DOUBLE PRECISION,
        M_KEI DOUBLE PRECISION,
        M_TAX DOUBLE PRECISION,
        M_AF_NEBIKI DOUBLE PRECISION,
        M_KEI_KOMI DOUBLE PRECISION,
        NET_KEI1 DOUBLE PRECISION,
        NET_TAX1 DOUBLE PRECISION,
        NET_KEI_KOMI1 DOUBLE PRECISION,
        NET_KEI2 DOUBLE PRECISION,
        NET_TAX2 DOUBLE PRECISION,
        NET_KEI_KOMI2 DOUBLE PRECISION,
        NET_KEI3 DOUBLE PRECISION,
        NET_TAX3 DOUBLE PRECISION,
        NET_KEI_KOMI3 DOUBLE PRECISION,
        YUKOKIGEN VARCHAR(100),
        NONYU_BASYO VARCHAR(100),
        NONYU_KIJITSU VARCHAR(100),
        PAY_JOKEN VARCHAR(100),
        M_TITLE VARCHAR(50),
        M_BE_NEBIKI_TEKIYO VARCHAR(200),
        M_AF_NEBIKI_TEKIYO VARCHAR(60),
        JYOKYO_FLG VARCHAR(10),
        TANTO_ID VARCHAR(5),
        M_BIKOU1 VARCHAR(100),
        M_BIKOU2 VARCHAR(100),
        M_BIKOU3 VARCHAR(100),
        M_BIKOU4 VARCHAR(100),
        M_BIKOU VARCHAR(200),
        CONSTRAINT PK_T_MITSUMORI PRIMARY KEY (M_ID)))",

    R"(CREATE TABLE T_MITSUMORI_SUB (
        M_ID VARCHAR(5) NOT NULL,
        M_SUB_ID VARCHAR(5) NOT NULL,
        M_LINK_ID VARCHAR(5),
        P_M_LINK_ID VARCHAR(5),
        NODE_LEVEL INTEGER,
        CHILD_COUNT INTEGER,
        PAGE_KUBUN VARCHAR(5),
        KUBUN_FLG VARCHAR(10),
        KOMOKU_NO VARCHAR(5),
        KOMOKU_NAME VARCHAR(200),
        SHIYO VARCHAR(200),
        M_SU DOUBLE PRECISION,
        NET_SU1 DOUBLE PRECISION,
        TANI VARCHAR(10),
        M_TANKA DOUBLE PRECISION,
        M_KEI DOUBLE PRECISION,
        NET_RITSU1 DOUBLE PRECISION,
        NET_TANKA1 DOUBLE PRECISION,
        NET_KEI1 DOUBLE PRECISION,
        M_SU_SYOKEI DOUBLE PRECISION,
        M_SYOKEI DOUBLE PRECISION,
        NET_SYOKEI1 DOUBLE PRECISION,
        TEKIYO VARCHAR(100),
        M_PRINT_FLG VARCHAR(5),
        CONSTRAINT PK_T_MITSUMORI_SUB PRIMARY KEY (M_SUB_ID)))",

    // The one own-company row needs no key.
    R"(CREATE TABLE T_KAISYA (
        KAISYA_NAME VARCHAR(50),
        HOJIN_KUBUN VARCHAR(4),
        DAIHYOSYA VARCHAR(60),
        TEL VARCHAR(12),
        FAX VARCHAR(12),
        URL VARCHAR(100),
        MAIL VARCHAR(100),
        EIGYO_NENDO SMALLINT,
        KISYU TIMESTAMP,
        KIMATSU TIMESTAMP,
        KYOKA_CHIJI VARCHAR(20),
        KYOKA_KEN VARCHAR(10),
        KYOKA_KUBUN VARCHAR(6),
        KYOKA_NEN SMALLINT,
        KYOKA_NO VARCHAR(10),
        YUBIN VARCHAR(8),
        ADDRESS VARCHAR(100),
        TAX_KUBUN VARCHAR(4),
        TAX_RITSU DOUBLE PRECISION,
        BIKOU VARCHAR(200),
        L_PASSWORD VARCHAR(10),
        YUKOKIGEN VARCHAR(100),
        NONYU_BASYO VARCHAR(100),
        NONYU_KIJITSU VARCHAR(100),
        PAY_JOKEN VARCHAR(100),
        M_BIKOU1 VARCHAR(100),
        M_BIKOU2 VARCHAR(100),
        M_BIKOU3 VARCHAR(100),
        M_BIKOU4 VARCHAR(100),
        MEMBER_ID SMALLINT,
        YUKOKIGEN_STR VARCHAR(20),
        NONYU_BASYO_STR VARCHAR(20),
        NONYU_KIJITSU_STR VARCHAR(20),
        PAY_JOKEN_STR VARCHAR(20),
        M_BIKOU_STR VARCHAR(20)))",

    R"(CREATE TABLE T_CUSTMOR (
        CUST_ID VARCHAR(5) NOT NULL,
        CUST_CD VARCHAR(5) NOT NULL,
        CUST_NAME VARCHAR(200),
        CUST_NAME_S VARCHAR(20),
        CUST_NAME_KANA VARCHAR(200),
        SYOZOKU_ID VARCHAR(5),
        YUBIN VARCHAR(8),
        ADDRESS1 VARCHAR(8),
        ADDRESS2 VARCHAR(30),
        ADDRESS3 VARCHAR(40),
        ADDRESS4 VARCHAR(60),
        ADDRESS5 VARCHAR(60),
        TEL VARCHAR(13),
        FAX VARCHAR(13),
        MAIL VARCHAR(50),
        SHIMEBI VARCHAR(4),
        NYUKIN_TSUKI VARCHAR(10),
        NYUKINBI VARCHAR(4),
        NYUKIN_HOU VARCHAR(20),
        TAX_HASU VARCHAR(8),
        CUST_BIKOU VARCHAR(200),
        KEISYO VARCHAR(10),
        TANTO_ID VARCHAR(5),
        LIST_FLG VARCHAR(1),
        CONSTRAINT PK_T_CUSTMOR PRIMARY KEY (CUST_ID)))",

    R"(CREATE TABLE T_C_SYOZOKU (
        SYOZOKU_ID VARCHAR(5) NOT NULL,
        SYOZOKU_CD VARCHAR(5) NOT NULL,
        SYOZOKU_NAME VARCHAR(40),
        CONSTRAINT PK_T_C_SYOZOKU PRIMARY KEY (SYOZOKU_ID),
        CONSTRAINT UQ_T_C_SYOZOKU_CD UNIQUE (SYOZOKU_CD)))",

    // GYOSYA_CD is five characters wide: the lists show codes that long.
    R"(CREATE TABLE T_GYOSYA (
        GYOSYA_ID VARCHAR(5) NOT NULL,
        GYOSYA_CD VARCHAR(5),
        GYOSYA_NAME VARCHAR(100),
        GYOSYA_NAME_S VARCHAR(20),
        GYOSYA_NAME_KANA VARCHAR(100),
        KEISYO VARCHAR(10),
        YUBIN VARCHAR(8),
        ADDRESS1 VARCHAR(8),
        ADDRESS2 VARCHAR(30),
        ADDRESS3 VARCHAR(40),
        ADDRESS4 VARCHAR(60),
        ADDRESS5 VARCHAR(60),
        TEL VARCHAR(13),
        FAX VARCHAR(13),
        MAIL VARCHAR(50),
        GYOSYA_BIKOU VARCHAR(200),
        BIRTH TIMESTAMP,
        TAISYOKU VARCHAR(4),
        SYAIN_FLG VARCHAR(1),
        TAX_HASU VARCHAR(8),
        LIST_FLG VARCHAR(1),
        CONSTRAINT PK_T_GYOSYA PRIMARY KEY (GYOSYA_ID)))",

    R"(CREATE TABLE T_KOMOKU (
        KOMOKU_NAME VARCHAR(100) NOT NULL,
        SORT_ID DOUBLE PRECISION,
        CONSTRAINT PK_T_KOMOKU PRIMARY KEY (KOMOKU_NAME)))",

    R"(CREATE TABLE T_SHIYO (
        SHIYO VARCHAR(100) NOT NULL,
        SORT_ID DOUBLE PRECISION,
        CONSTRAINT PK_T_SHIYO PRIMARY KEY (SHIYO)))",

    R"(CREATE TABLE T_TANI (
        TANI VARCHAR(10) NOT NULL,
        SORT_ID DOUBLE PRECISION,
        CONSTRAINT PK_T_TANI PRIMARY KEY (TANI)))",

    R"(CREATE TABLE T_TEKIYO (
        TEKIYO VARCHAR(100) NOT NULL,
        SORT_ID DOUBLE PRECISION,
        CONSTRAINT PK_T_TEKIYO PRIMARY KEY (TEKIYO)))",

    R"(CREATE TABLE T_LABEL (
        LABEL_ID VARCHAR(5) NOT NULL,
        LABEL_NAME VARCHAR(100),
        LABEL_MAKER VARCHAR(50),
        LABEL_SIZE VARCHAR(10),
        LABEL_COL SMALLINT,
        LABEL_ROW SMALLINT,
        LABEL_WIDTH DOUBLE PRECISION,
        LABEL_HEIGHT DOUBLE PRECISION,
        TOP_MARGIN DOUBLE PRECISION,
        LEFT_MARGIN DOUBLE PRECISION,
        MIDDLE_MARGIN DOUBLE PRECISION,
        WRITE_LEFT SMALLINT,
        WRITE_TOP SMALLINT,
        FONT_SIZE SMALLINT,
        CONSTRAINT PK_T_LABEL PRIMARY KEY (LABEL_ID)))",

    R"(CREATE TABLE T_KAMOKU (
        KAMOKU_ID VARCHAR(5) NOT NULL,
        KAMOKU_NAME VARCHAR(20),
        KAMOKU_BIKOU VARCHAR(200),
        CONSTRAINT PK_T_KAMOKU PRIMARY KEY (KAMOKU_ID)))",

    R"(CREATE TABLE T_TAX (
        TAX_ID VARCHAR(5) NOT NULL,
        TAX_NAME VARCHAR(20),
        TAX_RITSU DOUBLE PRECISION,
        TAX_BIKOU VARCHAR(200),
        CONSTRAINT PK_T_TAX PRIMARY KEY (TAX_ID)))",
};

// Indexes for the lookups the program makes besides by key: an estimate's
// lines, estimates by customer and date, codes typed by users, the split of
// T_GYOSYA into employees and vendors.
const char* const kBaseIndexes[] = {
    "CREATE INDEX IX_T_MITSUMORI_SUB_M_ID ON T_MITSUMORI_SUB (M_ID)",
    "CREATE INDEX IX_T_MITSUMORI_CUST_ID ON T_MITSUMORI (CUST_ID)",
    "CREATE INDEX IX_T_MITSUMORI_M_DATE ON T_MITSUMORI (M_DATE)",
    "CREATE INDEX IX_T_CUSTMOR_CUST_CD ON T_CUSTMOR (CUST_CD)",
    "CREATE INDEX IX_T_GYOSYA_GYOSYA_CD ON T_GYOSYA (GYOSYA_CD)",
    "CREATE INDEX IX_T_GYOSYA_SYAIN_FLG ON T_GYOSYA (SYAIN_FLG)",
};

// There is one generator for each of the first three procedures below, and each of those
// procedures adds one to its generator and returns the new value as NEW_ID.
const char* const kBaseGenerators[] = {
    "CREATE GENERATOR GEN_M_ID",
    "CREATE GENERATOR GEN_M_SUB_ID",
    "CREATE GENERATOR GEN_M_LINK_ID",
};

// Customer and employee/vendor numbers have no generator: callers take the
// highest number in use plus one, so the next number always follows the
// rows actually present.
const char* const kBaseProcedures[] = {
    R"(CREATE PROCEDURE STR_GET_M_ID RETURNS (NEW_ID INTEGER) AS
    BEGIN
        NEW_ID = GEN_ID(GEN_M_ID, 1);
    END)",
    R"(CREATE PROCEDURE STR_GET_M_SUB_ID RETURNS (NEW_ID INTEGER) AS
    BEGIN
        NEW_ID = GEN_ID(GEN_M_SUB_ID, 1);
    END)",
    R"(CREATE PROCEDURE STR_GET_M_LINK_ID RETURNS (NEW_ID INTEGER) AS
    BEGIN
        NEW_ID = GEN_ID(GEN_M_LINK_ID, 1);
    END)",
    R"(CREATE PROCEDURE STR_GET_CUST_ID RETURNS (MAXID INTEGER) AS
    BEGIN
        SELECT MAX(CAST(CUST_ID AS BIGINT)) FROM T_CUSTMOR INTO :MAXID;
    END)",
    R"(CREATE PROCEDURE STR_GET_GYOSYA_ID RETURNS (MAXID INTEGER) AS
    BEGIN
        SELECT MAX(CAST(GYOSYA_ID AS BIGINT)) FROM T_GYOSYA INTO :MAXID;
    END)",
};

// DDL is committed statement by statement. A new database is built under a
// name of its own and takes its real name only when complete, so a stop
// between statements never leaves a half-made database behind.
template <std::size_t N>
void runEach(Connection& connection, const char* const (&statements)[N])
{
    // The stop point comes after each statement's own transaction, so a forced stop at point k
    // falls after k statements of this run have been executed.
    for (const char* sql : statements) {
        // Every DDL string in these arrays is plain ASCII, so decoding it as Latin-1 keeps it
        // unchanged.
        executeInOwnTransaction(connection, QString::fromLatin1(sql));
        stopPoint();
    }
}

// Gives the same ten-digit, zero-padded form as tenDigitId: 3 becomes "0000000003".
QString recordId(int number)
{
    return QStringLiteral("%1").arg(number, 10, 10, QLatin1Char('0'));
}

// Inserts rows into one table; every value travels as a parameter, since
// the server's parser refuses some CP932 characters in literals.
class RowWriter {
public:
    // Prepares the INSERT once from the column list; every add then runs on the given transaction,
    // so the rows commit together with it.
    RowWriter(Transaction& transaction, const QString& table, const QStringList& columns)
        : statement_(transaction, insertSql(table, columns))
    {
    }

    // The values pair with the constructor's columns by position, one value for each ? mark.
    void add(const Params& values) { statement_.execute(values); }

private:
    static QString insertSql(const QString& table, const QStringList& columns)
    {
        QStringList marks;
        // Adds one mark per column: for columns {A, B} on table T the text becomes INSERT INTO T
        // (A, B) VALUES (?, ?).
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    }

    Statement statement_;
};

// A word list's entries in the order offered, SORT_ID counting from 1.
void insertWordList(Transaction& transaction, const QString& table, const QString& column,
                    const QStringList& words)
{
    RowWriter writer(transaction, table, {column, QStringLiteral("SORT_ID")});
    // Pre-incremented, so the first word gets SORT_ID 1 and the fifth gets 5, which keeps the
    // offered order.
    int sortId = 0;
    for (const QString& word : words)
        writer.add({word, ++sortId});
}

// Writes the single T_KAISYA row: the company name, the tax rounding and rate, the default
// estimate terms, and the five *_STR heading texts. Columns left out of the list stay null, since
// the table declares no defaults.
void insertCompany(Transaction& transaction)
{
    RowWriter writer(transaction, QStringLiteral("T_KAISYA"),
                     {QStringLiteral("KAISYA_NAME"), QStringLiteral("TAX_KUBUN"), QStringLiteral("TAX_RITSU"),
                      QStringLiteral("YUKOKIGEN"), QStringLiteral("NONYU_BASYO"), QStringLiteral("NONYU_KIJITSU"),
                      QStringLiteral("PAY_JOKEN"), QStringLiteral("YUKOKIGEN_STR"),
                      QStringLiteral("NONYU_BASYO_STR"), QStringLiteral("NONYU_KIJITSU_STR"),
                      QStringLiteral("PAY_JOKEN_STR"), QStringLiteral("M_BIKOU_STR")});
    // There are twelve values for the twelve columns above, in the same order, so 10.0 lands in
    // TAX_RITSU and the last five strings land in the *_STR columns.
    writer.add({QStringLiteral("株式会社　サンプル建設"), QStringLiteral("四捨五入"), 10.0,
                QStringLiteral("御見積後３ヶ月"), QStringLiteral("御指定場所"), QStringLiteral("別途御打合せ"),
                QStringLiteral("別途御打合せ"), QStringLiteral("有効期限"), QStringLiteral("受渡場所"),
                QStringLiteral("受渡期日"), QStringLiteral("支払条件"), QStringLiteral("備考")});
}

// Each list goes into its own table, where the word itself is the primary key, so a word repeated
// within one list would be refused by that key.
void insertWordLists(Transaction& transaction)
{
    insertWordList(transaction, QStringLiteral("T_KOMOKU"), QStringLiteral("KOMOKU_NAME"),
                   {QStringLiteral("仮設工事"), QStringLiteral("解体工事"), QStringLiteral("土工事"),
                    QStringLiteral("地業工事"), QStringLiteral("基礎工事"), QStringLiteral("鉄筋工事"),
                    QStringLiteral("型枠工事"), QStringLiteral("コンクリート工事"), QStringLiteral("鉄骨工事"),
                    QStringLiteral("木工事"), QStringLiteral("屋根工事"), QStringLiteral("板金工事"),
                    QStringLiteral("防水工事"), QStringLiteral("外壁工事"), QStringLiteral("左官工事"),
                    QStringLiteral("タイル工事"), QStringLiteral("石工事"), QStringLiteral("金属工事"),
                    QStringLiteral("建具工事"), QStringLiteral("ガラス工事"), QStringLiteral("塗装工事"),
                    QStringLiteral("内装工事"), QStringLiteral("断熱工事"), QStringLiteral("雑工事"),
                    QStringLiteral("住宅設備工事"), QStringLiteral("電気設備工事"),
                    QStringLiteral("給排水設備工事"), QStringLiteral("空調設備工事"),
                    QStringLiteral("ガス設備工事"), QStringLiteral("外構工事"),
                    QStringLiteral("産業廃棄物処分"), QStringLiteral("諸経費")});
    insertWordList(transaction, QStringLiteral("T_SHIYO"), QStringLiteral("SHIYO"),
                   {QStringLiteral("材工共"), QStringLiteral("材料のみ"), QStringLiteral("手間のみ"),
                    QStringLiteral("既存撤去共"), QStringLiteral("運搬費共"), QStringLiteral("処分費共"),
                    QStringLiteral("石膏ボード　t12.5"), QStringLiteral("構造用合板　t12"),
                    QStringLiteral("杉　105×105"), QStringLiteral("桧　120×120"),
                    QStringLiteral("ビニルクロス　量産品"), QStringLiteral("クッションフロア　t1.8"),
                    QStringLiteral("複合フローリング　t12"), QStringLiteral("ガルバリウム鋼板　t0.35"),
                    QStringLiteral("硬質塩ビ管　VP20"), QStringLiteral("VVFケーブル　2.0-3C")});
    insertWordList(transaction, QStringLiteral("T_TANI"), QStringLiteral("TANI"),
                   {QStringLiteral("式"), QStringLiteral("人工"), QStringLiteral("日"), QStringLiteral("m"),
                    QStringLiteral("m2"), QStringLiteral("m3"), QStringLiteral("㎡"), QStringLiteral("本"),
                    QStringLiteral("枚"), QStringLiteral("個"), QStringLiteral("台"), QStringLiteral("箇所"),
                    QStringLiteral("ヶ所"), QStringLiteral("坪"), QStringLiteral("kg"), QStringLiteral("t"),
                    QStringLiteral("缶"), QStringLiteral("袋"), QStringLiteral("組"), QStringLiteral("セット"),
                    QStringLiteral("箱"), QStringLiteral("巻"), QStringLiteral("回")});
    insertWordList(transaction, QStringLiteral("T_TEKIYO"), QStringLiteral("TEKIYO"),
                   {QStringLiteral("別途工事"), QStringLiteral("別途御見積"), QStringLiteral("施主支給"),
                    QStringLiteral("材料支給"), QStringLiteral("既存利用"), QStringLiteral("概算"),
                    QStringLiteral("実費精算"), QStringLiteral("追加工事"), QStringLiteral("減額"),
                    QStringLiteral("サービス"), QStringLiteral("夜間作業"), QStringLiteral("休日作業")});
}

// Seeds tax classes, account items and customer groups with ids given here, not drawn from a
// generator.
void insertMasters(Transaction& transaction)
{
    RowWriter taxes(transaction, QStringLiteral("T_TAX"),
                    {QStringLiteral("TAX_ID"), QStringLiteral("TAX_NAME"), QStringLiteral("TAX_RITSU"),
                     QStringLiteral("TAX_BIKOU")});
    // TAX_ID values are the short strings "1" to "3", not the ten-digit form that recordId gives.
    taxes.add({QStringLiteral("1"), QStringLiteral("課税"), 10.0, QStringLiteral("消費税の標準税率")});
    taxes.add({QStringLiteral("2"), QStringLiteral("非課税"), 0.0, QStringLiteral("消費税を課さない取引")});
    taxes.add({QStringLiteral("3"), QStringLiteral("不課税"), 0.0, QStringLiteral("消費税の対象外")});

    // The vendor pick list reads "420" as subcontracting and "450" as
    // expenses; every other account as materials.
    RowWriter accounts(transaction, QStringLiteral("T_KAMOKU"),
                       {QStringLiteral("KAMOKU_ID"), QStringLiteral("KAMOKU_NAME"), QStringLiteral("KAMOKU_BIKOU")});
    accounts.add({QStringLiteral("410"), QStringLiteral("材料費"), QStringLiteral("工事に使う材料の費用")});
    accounts.add({QStringLiteral("420"), QStringLiteral("外注費"), QStringLiteral("協力業者への支払")});
    accounts.add({QStringLiteral("430"), QStringLiteral("労務費"), QStringLiteral("自社作業員の人件費")});
    accounts.add({QStringLiteral("450"), QStringLiteral("経費"), QStringLiteral("現場管理などの諸経費")});

    // SYOZOKU_CD carries a unique constraint, so every group needs its own code.
    RowWriter groups(transaction, QStringLiteral("T_C_SYOZOKU"),
                     {QStringLiteral("SYOZOKU_ID"), QStringLiteral("SYOZOKU_CD"), QStringLiteral("SYOZOKU_NAME")});
    const QStringList groupNames = {QStringLiteral("個人"), QStringLiteral("法人"), QStringLiteral("官公庁"),
                                    QStringLiteral("元請業者"), QStringLiteral("不動産業者")};
    // Group i gets id recordId(i + 1) and a two-digit code, so the third group gets "0000000003"
    // and "03".
    for (int i = 0; i < groupNames.size(); ++i)
        groups.add({recordId(i + 1), QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0')), groupNames[i]});
}

// Describes one label layout. The fields from columns on map in order onto LABEL_COL through
// FONT_SIZE, with gap going to MIDDLE_MARGIN.
struct LabelSheet {
    const char* name;
    // Labels across and down: 2 × 6 gives the twelve labels of the first layout.
    int columns, rows;
    // The sizes add up across the sheet: the first layout gives 18.6 + 86.4 + 0 + 86.4 + 18.6 =
    // 210, and the second gives 7.2 + 3 × 63.5 + 2 × 2.5 + 7.2 = 209.9.
    double width, height, top, left, gap;
    int writeLeft, writeTop, fontSize;
};

// Common A4 sheets, all fitting 210 x 297 mm. The first row is the layout
// the labels print with until the user changes it.
const LabelSheet kLabelSheets[] = {
    {"12面（2列×6行）", 2, 6, 86.4, 42.3, 21.5, 18.6, 0.0, 5, 4, 10},
    {"18面（3列×6行）", 3, 6, 63.5, 46.6, 8.8, 7.2, 2.5, 4, 4, 9},
    {"21面（3列×7行）", 3, 7, 63.5, 38.1, 15.1, 7.2, 2.5, 4, 3, 9},
    {"24面（3列×8行）", 3, 8, 63.5, 33.9, 13.1, 7.2, 2.5, 3, 2, 8},
};

// Writes every layout in kLabelSheets as one T_LABEL row.
void insertLabelSheets(Transaction& transaction)
{
    RowWriter writer(transaction, QStringLiteral("T_LABEL"),
                     {QStringLiteral("LABEL_ID"), QStringLiteral("LABEL_NAME"), QStringLiteral("LABEL_MAKER"),
                      QStringLiteral("LABEL_SIZE"), QStringLiteral("LABEL_COL"), QStringLiteral("LABEL_ROW"),
                      QStringLiteral("LABEL_WIDTH"), QStringLiteral("LABEL_HEIGHT"), QStringLiteral("TOP_MARGIN"),
                      QStringLiteral("LEFT_MARGIN"), QStringLiteral("MIDDLE_MARGIN"), QStringLiteral("WRITE_LEFT"),
                      QStringLiteral("WRITE_TOP"), QStringLiteral("FONT_SIZE")});
    // LABEL_ID counts from 1 in array order, so the layout in first place gets "0000000001".
    int number = 0;
    for (const LabelSheet& sheet : kLabelSheets) {
        // Names are UTF-8 in the source, hence fromUtf8; the maker and paper size are the same for
        // every layout.
        writer.add({recordId(++number), QString::fromUtf8(sheet.name), QStringLiteral("汎用"),
                    QStringLiteral("A4"), sheet.columns, sheet.rows, sheet.width, sheet.height, sheet.top,
                    sheet.left, sheet.gap, sheet.writeLeft, sheet.writeTop, sheet.fontSize});
    }
}

}  // namespace

// The groups run in this order because indexes need their tables and the procedures read
// generators or tables created before them.
void createBaseTables(Connection& connection)
{
    runEach(connection, kBaseTables);
    runEach(connection, kBaseIndexes);
    runEach(connection, kBaseGenerators);
    // Procedures come last: the first three call the generators, and the max-id procedures select
    // from T_CUSTMOR and T_GYOSYA.
    runEach(connection, kBaseProcedures);
}

// Fills the base tables that createBaseTables made; it must run after it.
void insertShippedRows(Connection& connection)
{
    // One transaction for all four writers, committed only after every table's rows have been
    // added.
    Transaction transaction(connection);
    insertCompany(transaction);
    insertWordLists(transaction);
    insertMasters(transaction);
    insertLabelSheets(transaction);
    // A stop here comes before the commit, so none of the shipped rows are committed and the
    // tables stay as createBaseTables left them.
    stopPoint();
    transaction.commit();
    // A stop here falls after the commit, with every shipped row in place.
    stopPoint();
}

// T_ZIP gets no primary key, and its ZIPCODE index is not unique, so a code may appear on several
// rows.
void createZipTables(Connection& connection)
{
    executeInOwnTransaction(connection, QStringLiteral("CREATE TABLE T_ZIP ("
                                                       "ZIPCODE VARCHAR(8), "
                                                       "TODOUHUKEN VARCHAR(8), "
                                                       "SIKUTYOUSON VARCHAR(20), "
                                                       "TYOUIKI VARCHAR(40))"));
    // Stop points follow the table and then the index, so a stop between the two leaves the table
    // without its index.
    stopPoint();
    executeInOwnTransaction(connection, QStringLiteral("CREATE INDEX IX_T_ZIP_ZIPCODE ON T_ZIP (ZIPCODE)"));
    stopPoint();
}

}  // namespace molvik
