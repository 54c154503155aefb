/*
 * Brings a Firebird database's schema up to the current layout through an ordered list of numbered
 * steps, each made of DDL statements and an optional routine that writes rows. UpgradeSchema reads
 * the schema objects present and the record of completed steps, starting that record from the
 * present objects when there is none. It then runs every step that is not both recorded and fully
 * present. runStep applies the absent DDL in one transaction, then writes rows and records the
 * step, along with the later steps it covers, in a second transaction, and drops that run's DDL if
 * the second one fails. The known objects are read again after each step so that later steps see
 * the new schema.
 */
#include "db/upgrade.h"

#include "common/money.h"
#include "db/stop_point.h"

#include <QFile>
#include <QSet>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace molvik {
namespace {

// The value written into T_FORMAT's yes/no flag columns and into NET_FLG by step 13; a flag that
// is off is written as NULL (see DefaultFormatWriter::flag).
const QString kYes = QStringLiteral("○");
// The IN_FLG and OUT_FLG value of the column map rows, a different mark from kYes.
const QString kColumnMapYes = QStringLiteral("●");

// ------------------------------------------------------------------ DDL

// One DDL statement, the schema object it creates ("TABLE T_FORMAT",
// "COLUMN T_FORMAT.NET_FLG", "GENERATOR GEN_FORMAT_ID", "PROCEDURE
// STR_GET_FORMAT_ID") and the statement that takes it back. A statement that
// only changes its object (a column's position) names that object and has no
// undo: it runs exactly when the object is made in the same run. `covers`
// names what else the statement makes: a new table's columns.
struct Ddl {
    QString sql;
    // Compared with the strings readKnownObjects builds, so the spelling must agree exactly: the
    // type word, one space, the upper-case name, and a dot between table and column.
    QString object;
    // Empty for moveColumn, in which case runStep adds nothing to the undo list.
    QString undo;
    QStringList covers = {};
};

Ddl createTable(const QString& table, const QStringList& columns)
{
    QStringList covers;
    for (const QString& column : columns) {
        // The first word of a column definition is its name, but a CONSTRAINT line makes no
        // column; for example, "FORMAT_ID SMALLINT NOT NULL" in T_FORMAT yields COLUMN
        // T_FORMAT.FORMAT_ID.
        const QString name = column.section(QLatin1Char(' '), 0, 0);
        if (name != QLatin1String("CONSTRAINT"))
            covers << QStringLiteral("COLUMN %1.%2").arg(table, name);
    }
    return {QStringLiteral("CREATE TABLE %1 (%2)").arg(table, columns.join(QStringLiteral(", "))),
            QStringLiteral("TABLE ") + table, QStringLiteral("DROP TABLE %1").arg(table), covers};
}

Ddl createGenerator(const QString& generator)
{
    return {QStringLiteral("CREATE GENERATOR %1").arg(generator), QStringLiteral("GENERATOR ") + generator,
            QStringLiteral("DROP GENERATOR %1").arg(generator)};
}

// An executable procedure handing out the generator's next value as NEW_ID.
Ddl createIdProcedure(const QString& procedure, const QString& generator)
{
    // GEN_ID(generator, 1) increments the generator and returns the new value, so each call hands
    // out the next number. Because the procedure uses the generator, the steps list the
    // generator's DDL before it.
    return {QStringLiteral("CREATE PROCEDURE %1 RETURNS (NEW_ID INTEGER) AS BEGIN NEW_ID = GEN_ID(%2, 1); END")
                .arg(procedure, generator),
            QStringLiteral("PROCEDURE ") + procedure, QStringLiteral("DROP PROCEDURE %1").arg(procedure)};
}

Ddl addColumn(const QString& table, const QString& column, const QString& type)
{
    // The object string has the same shape as the COLUMN rows of readKnownObjects, which is how a
    // column that is already there gets skipped.
    return {QStringLiteral("ALTER TABLE %1 ADD %2 %3").arg(table, column, type),
            QStringLiteral("COLUMN %1.%2").arg(table, column), QStringLiteral("ALTER TABLE %1 DROP %2").arg(table, column)};
}

// Positions count from 1, as ALTER COLUMN takes them.
Ddl moveColumn(const QString& table, const QString& column, int position)
{
    // This names the column's own object, so runStep sends it only when that column is absent,
    // which means only right after the add that precedes it in the same list. Once the column
    // exists, neither the add nor the move is sent again.
    return {QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 POSITION %3").arg(table, column).arg(position),
            QStringLiteral("COLUMN %1.%2").arg(table, column), QString()};
}

void execute(Transaction& transaction, const QString& sql, const Params& params = {})
{
    // Builds a fresh statement for each call; fills that write many rows prepare one Statement
    // instead and execute it repeatedly.
    Statement(transaction, sql).execute(params);
}

// Runs statements in one transaction: all of them take effect or none.
// Firebird takes several DDL statements in one transaction (a procedure may
// use a generator made just before it), but no DML may use a table or column
// before its DDL is committed, so rows always follow in a later transaction.
void runInOneTransaction(Connection& connection, const QStringList& statements)
{
    Transaction transaction(connection);
    for (const QString& sql : statements) {
        execute(transaction, sql);
        stopPoint();
    }
    transaction.commit();
    stopPoint();
}

// ---------------------------------------------------------- column map

struct ColumnMapRow {
    int id;
    const char* name;
    const char* caption;
    const char* kind;
    const char* table;
};

// The T_COLUMN rows, with ids 1 to 37. Rows are picked by id, and the ranges used by steps 3, 11
// and 26 (1–8, 9 and 10–37) write each id exactly once, so ids must stay unique.
const std::array<ColumnMapRow, 37> kColumnMap{{
    {1, "BUZAI_CD", "CodeNo", "文字列", "部材"},
    {2, "KOMOKU_NAME", "項目", "文字列", "部材"},
    {3, "SHIYO", "規格・摘要", "文字列", "部材"},
    {4, "M_SU", "見積数量", "数値", "部材"},
    {5, "NET_SU1", "実行数量", "数値", "部材"},
    {6, "TANI", "単位", "文字列", "部材"},
    {7, "M_TANKA", "見積単価", "数値", "部材"},
    {8, "NET_TANKA1", "実行単価", "数値", "部材"},
    {9, "TEKIYO", "備考", "文字列", "部材"},
    {10, "CUST_CD", "コードNo", "文字列", "顧客"},
    {11, "CUST_NAME", "顧客名", "文字列", "顧客"},
    {12, "CUST_NAME_KANA", "ふりがな", "文字列", "顧客"},
    {13, "KEISYO", "敬称", "文字列", "顧客"},
    {14, "TEL", "TEL", "文字列", "顧客"},
    {15, "FAX", "FAX", "文字列", "顧客"},
    {16, "MAIL", "E-mail", "文字列", "顧客"},
    {17, "YUBIN", "〒", "文字列", "顧客"},
    {18, "ADDRESS1", "都道府県", "文字列", "顧客"},
    {19, "ADDRESS2", "市区町村", "文字列", "顧客"},
    {20, "ADDRESS3", "町域", "文字列", "顧客"},
    {21, "ADDRESS4", "番地", "文字列", "顧客"},
    {22, "ADDRESS5", "ビル名等", "文字列", "顧客"},
    {23, "CUST_BIKOU", "備考", "文字列", "顧客"},
    {24, "GYOSYA_CD", "コードNo", "文字列", "社員"},
    {25, "GYOSYA_NAME", "氏名", "文字列", "社員"},
    {26, "GYOSYA_NAME_KANA", "ふりがな", "文字列", "社員"},
    {27, "BIRTH", "生年月日", "日付", "社員"},
    {28, "TEL", "TEL", "文字列", "社員"},
    {29, "FAX", "FAX", "文字列", "社員"},
    {30, "MAIL", "E-mail", "文字列", "社員"},
    {31, "YUBIN", "〒", "文字列", "社員"},
    {32, "ADDRESS1", "都道府県", "文字列", "社員"},
    {33, "ADDRESS2", "市区町村", "文字列", "社員"},
    {34, "ADDRESS3", "町域", "文字列", "社員"},
    {35, "ADDRESS4", "番地", "文字列", "社員"},
    {36, "ADDRESS5", "ビル名等", "文字列", "社員"},
    {37, "GYOSYA_BIKOU", "備考", "文字列", "社員"},
}};

// Rows first..last of the column map. Rows written before `TABLE_NAME`
// exists get it later, when the column is added.
void insertColumnMapRows(Transaction& transaction, int first, int last, bool withTableName)
{
    // There are two statement texts because steps 3 and 11 write before TABLE_NAME exists; step 26
    // later sets TABLE_NAME on those earlier rows with an UPDATE.
    Statement insert(transaction,
                     withTableName ? QStringLiteral("INSERT INTO T_COLUMN (COL_ID, COL_NAME, COL_CAPTION, COL_KUBUN,"
                                                    " IN_FLG, OUT_FLG, TABLE_NAME) VALUES (?, ?, ?, ?, ?, ?, ?)")
                                   : QStringLiteral("INSERT INTO T_COLUMN (COL_ID, COL_NAME, COL_CAPTION, COL_KUBUN,"
                                                    " IN_FLG, OUT_FLG) VALUES (?, ?, ?, ?, ?, ?)"));
    for (const ColumnMapRow& row : kColumnMap) {
        // Rows are filtered by id rather than by array position, so reordering the array would not
        // change which rows a range writes.
        if (row.id < first || row.id > last)
            continue;
        // Parameter order follows the insert's column list: id, name, caption, kind, then IN_FLG
        // and OUT_FLG, both set on.
        Params params{row.id, QString::fromUtf8(row.name), QString::fromUtf8(row.caption),
                      QString::fromUtf8(row.kind), kColumnMapYes, kColumnMapYes};
        if (withTableName)
            params << QString::fromUtf8(row.table);
        insert.execute(params);
    }
}

// ------------------------------------------------------- default formats

// The breakdown items a format places, in the order of its flag and
// position columns.
const std::array<const char*, 13> kFormatItems{"NO",      "KOMOKU",     "SHIYO",    "M_SU",  "NET_SU1",
                                               "TANI",    "M_TANKA",    "NET_TANKA1", "M_KEI", "NET_KEI1",
                                               "RIEKI_RITSU1", "RIEKI1", "TEKIYO"};

using Positions = std::array<int, 13>;

// Number format strings for the four columns step 17 adds, bound in the order SU_DECIMAL_FORMAT,
// TANKA_DECIMAL_FORMAT, SU_FORMAT, TANKA_FORMAT.
struct NumberFormats {
    const char* quantityDecimal;
    const char* unitPriceDecimal;
    const char* quantity;
    const char* unitPrice;
};

// A trailing quoted blank keeps the figures clear of the cell border; the
// aligned format pads whole numbers by as many blanks as the decimals take.
const NumberFormats kPlainNumberFormats{
    R"(#,##0.####" ";[赤]-#,##0.####" ")",
    R"(#,##0.##" ";[赤]-#,##0.##" ")",
    R"(#,###" ";[赤]-#,###" ")",
    R"(#,###" ";[赤]-#,###" ")",
};
// Each ? keeps a digit's width as a blank so that decimal points line up. The whole-number formats
// pad by six and four blanks, which is the trailing blank plus the point plus four or two decimal
// places.
const NumberFormats kAlignedNumberFormats{
    R"(#,##0.????" ";[赤]-#,##0.????" ")",
    R"(#,##0.??" ";[赤]-#,##0.??" ")",
    R"(#,###"      ";[赤]-#,###"      ")",
    R"(#,###"    ";[赤]-#,###"    ")",
};

// One default row of T_FORMAT; DefaultFormatWriter::write turns its fields into the parameters of
// the insert.
struct DefaultFormat {
    int id;                      // the formats added later count on from the highest id then
    const char* name;
    const char* templateName;    // file name without extension
    int sort;                    // likewise counted on from the highest sort key
    bool selected;
    bool budget;                 // TANKA_FLG: execution-budget prices instead of quoted ones
    bool detailOnCover;
    int startRow1, rowCount1;    // 0: the cover has no breakdown
    int startRow2, rowCount2;
    bool hideChildren;
    bool noPageBreak;
    // Must hold exactly 13 letters in kFormatItems order. For example, "oooo-oo-o---o" shows NO,
    // KOMOKU, SHIYO, M_SU, TANI, M_TANKA, M_KEI and TEKIYO.
    const char* itemFlags;       // one letter per item: 'o' shown, '-' not
    Positions positions1;
    Positions positions2;
    const NumberFormats* numberFormats;
};

// Positions for the 13 items in kFormatItems order, written to the _COL1 or _COL2 columns.
constexpr Positions kLandscape{1, 2, 3, 4, 9, 5, 6, 10, 7, 11, 12, 13, 8};
// Both M_KEI and NET_KEI1 sit at 58; in every format that uses this layout, only M_KEI is flagged
// as shown.
constexpr Positions kPortrait{1, 4, 22, 38, 9, 44, 49, 10, 58, 58, 12, 13, 68};
constexpr Positions kWide{1, 6, 33, 58, 9, 67, 73, 10, 83, 58, 12, 13, 94};

// Written by step 8 with the ids and sort keys given here; the array order is only the order of
// insertion. The generator is set to 30 afterwards, which is above the highest id here (26).
const std::array<DefaultFormat, 11> kFirstFormats{{
    {12, "見積書　横　内訳備考なし", "見積書_横_備考なし", 15, false, false, false, 0, 0, 3, 30, false, false,
     "oooo-oo-o----", kLandscape, kLandscape, nullptr},
    {19, "請求書　横", "請求書_横", 25, false, false, false, 0, 0, 3, 30, false, false, "oooo-oo-o---o", kLandscape,
     kLandscape, nullptr},
    {14, "見積書　縦", "見積書_縦", 16, true, false, true, 20, 31, 4, 46, false, true, "oooo-oo-o---o", kPortrait,
     kPortrait, nullptr},
    {15, "見積書　横　ロゴマークあり", "見積書_横_ロゴあり", 12, false, false, false, 0, 0, 3, 30, false, false,
     "oooo-oo-o---o", kLandscape, kLandscape, nullptr},
    {21, "請求書　縦", "請求書_縦", 26, false, false, true, 20, 31, 4, 46, false, true, "oooo-oo-o---o", kPortrait,
     {1, 4, 22, 38, 9, 44, 49, 10, 58, 42, 12, 13, 68}, nullptr},
    {22, "実行予算書　縦", "実行予算書_縦", 24, false, true, false, 0, 0, 4, 46, true, true, "ooo-oo-o-o--o",
     {1, 4, 22, 38, 38, 44, 49, 49, 58, 58, 12, 13, 68}, {1, 4, 22, 38, 38, 44, 49, 49, 58, 58, 12, 13, 68}, nullptr},
    {24, "見積書　横", "見積書_横", 13, false, false, false, 0, 0, 3, 30, false, false, "oooo-oo-o---o", kLandscape,
     kLandscape, nullptr},
    {25, "見積書　縦　カラー（グリーン）", "見積書_縦_緑", 17, false, false, true, 20, 31, 4, 46, false, true,
     "oooo-oo-o---o", kPortrait, kPortrait, nullptr},
    {26, "見積書　縦　カラー（ブルー）", "見積書_縦_青", 18, false, false, true, 20, 31, 4, 46, false, true,
     "oooo-oo-o---o", kPortrait, kPortrait, nullptr},
    {18, "見積書　縦　内訳備考なし", "見積書_縦_明細備考なし", 19, false, false, true, 20, 31, 4, 46, false, true,
     "oooo-oo-o----", {1, 5, 27, 46, 9, 53, 58, 10, 67, 58, 12, 13, 68},
     {1, 5, 27, 46, 9, 53, 58, 10, 67, 42, 12, 13, 52}, nullptr},
    {16, "実行予算書　横", "実行予算書_横", 21, false, true, false, 0, 0, 3, 30, true, true, "ooo-oo-o-o--o",
     kLandscape, {1, 2, 3, 4, 4, 5, 6, 6, 7, 7, 12, 13, 8}, nullptr},
}};

// Written by step 17 with ids and sort keys offset by the highest ones already in the table, so 1,
// 2 and 3 become lastId+1 to lastId+3. These formats, and only these, carry number formats.
const std::array<DefaultFormat, 3> kLaterFormats{{
    {1, "見積書　横　表紙なし", "見積書_横_表紙なし", 1, true, false, true, 18, 13, 4, 23, false, true,
     "oooo-oo-o---o", kWide, kWide, &kPlainNumberFormats},
    {2, "見積書　横　表紙なし　備考なし", "見積書_横_表紙なし_備考なし", 2, false, false, true, 13, 16, 4, 23, false,
     true, "oooo-oo-o---o", kWide, kWide, &kPlainNumberFormats},
    {3, "見積書　横　小数点位置合わせ", "見積書_横_小数点位置合わせ", 3, false, false, false, 0, 0, 3, 30, false, false,
     "oooo-oo-o---o", kLandscape, kLandscape, &kAlignedNumberFormats},
}};

// The columns of T_FORMAT as step 8 creates it: the fixed columns, then 13 _FLG, 13 _COL1 and 13
// _COL2 columns, then the columns that steps 13 and 16 otherwise add. Because a fresh table
// already has those, coveredSteps records steps 13 and 16 together with step 8.
QStringList formatTableColumns()
{
    QStringList columns{QStringLiteral("FORMAT_ID SMALLINT NOT NULL"),   QStringLiteral("FORMAT_NAME VARCHAR(50)"),
                        QStringLiteral("XLS_PATH VARCHAR(254)"),         QStringLiteral("KOJI_NAME_FLG VARCHAR(2)"),
                        QStringLiteral("FUNC_FLG VARCHAR(2)"),           QStringLiteral("TANKA_FLG VARCHAR(2)"),
                        QStringLiteral("TAX_FLG VARCHAR(2)"),            QStringLiteral("FILE_NAME_KUBUN VARCHAR(10)"),
                        QStringLiteral("SHEET_NAME_NO VARCHAR(2)"),      QStringLiteral("SHEET_NAME_KOMOKU VARCHAR(2)"),
                        QStringLiteral("SHEET_NAME_KIKAKU VARCHAR(2)"),  QStringLiteral("DTL_ON_HYOSHI_FLG VARCHAR(2)"),
                        QStringLiteral("DTL_START_ROW1 INTEGER"),        QStringLiteral("DTL_START_COL1 INTEGER"),
                        QStringLiteral("UCHIWAKE_ROW_COUNT1 INTEGER"),   QStringLiteral("DTL_START_ROW2 INTEGER"),
                        QStringLiteral("DTL_START_COL2 INTEGER"),        QStringLiteral("UCHIWAKE_ROW_COUNT2 INTEGER")};
    // Three loops, so the table lists all flags first, then all first positions, then all second
    // positions.
    for (const char* item : kFormatItems)
        columns << QStringLiteral("%1_FLG VARCHAR(2)").arg(QLatin1String(item));
    for (const char* item : kFormatItems)
        columns << QStringLiteral("%1_COL1 SMALLINT").arg(QLatin1String(item));
    for (const char* item : kFormatItems)
        columns << QStringLiteral("%1_COL2 SMALLINT").arg(QLatin1String(item));
    columns << QStringLiteral("SELECT_FLG VARCHAR(2)") << QStringLiteral("SORT_ID SMALLINT")
            << QStringLiteral("NET_FLG VARCHAR(2)") << QStringLiteral("HIDE_CHILD_PRINT_FLG VARCHAR(2)")
            << QStringLiteral("DTL_NOT_KAIPAGE_FLG VARCHAR(2)")
            << QStringLiteral("CONSTRAINT T_FORMAT PRIMARY KEY (FORMAT_ID)");
    return columns;
}

// Writes default formats into `T_FORMAT`, each pointing at its template in
// the templates folder.
class DefaultFormatWriter {
public:
    // Prepares the insert once for all writes; withNumberFormats must be false before step 17,
    // because the four number-format columns do not exist until then.
    DefaultFormatWriter(Transaction& transaction, const QString& templatesFolder, bool withNumberFormats)
        : templatesFolder_(templatesFolder), withNumberFormats_(withNumberFormats),
          insert_(transaction, insertSql(withNumberFormats))
    {
    }

    void write(const DefaultFormat& format, int id, int sort)
    {
        // The parameters follow insertSql's column order exactly; any change in count or order
        // would bind values to the wrong columns. XLS_PATH becomes the templates folder, a slash,
        // the template name and ".xlsx".
        Params params{id,
                      QString::fromUtf8(format.name),
                      templatesFolder_ + QLatin1Char('/') + QString::fromUtf8(format.templateName) +
                          QStringLiteral(".xlsx"),
                      kYes,
                      flag(format.budget),
                      kYes,
                      QStringLiteral("見積No"),
                      kYes,
                      kYes,
                      flag(format.detailOnCover),
                      number(format.startRow1),
                      number(format.rowCount1),
                      number(format.startRow2),
                      number(format.rowCount2)};
        // Appends one flag per letter until the terminating NUL, so a flag string of any length
        // other than 13 shifts every later parameter.
        for (const char* f = format.itemFlags; *f; ++f)
            params << flag(*f == 'o');
        for (int position : format.positions1)
            params << position;
        for (int position : format.positions2)
            params << position;
        // NET_FLG is always kYes here, the same value step 13 writes into existing rows.
        params << flag(format.selected) << sort << kYes << flag(format.hideChildren) << flag(format.noPageBreak);
        if (withNumberFormats_) {
            // A format with no number formats gets NULL in all four columns.
            const NumberFormats* n = format.numberFormats;
            params << text(n ? n->quantityDecimal : nullptr) << text(n ? n->unitPriceDecimal : nullptr)
                   << text(n ? n->quantity : nullptr) << text(n ? n->unitPrice : nullptr);
        }
        insert_.execute(params);
    }

private:
    static QString insertSql(bool withNumberFormats)
    {
        // Columns left out of this list, such as KOJI_NAME_FLG, SHEET_NAME_KIKAKU and the
        // DTL_START_COL columns, stay NULL in the rows written.
        QStringList columns{QStringLiteral("FORMAT_ID"),         QStringLiteral("FORMAT_NAME"),
                            QStringLiteral("XLS_PATH"),          QStringLiteral("FUNC_FLG"),
                            QStringLiteral("TANKA_FLG"),         QStringLiteral("TAX_FLG"),
                            QStringLiteral("FILE_NAME_KUBUN"),   QStringLiteral("SHEET_NAME_NO"),
                            QStringLiteral("SHEET_NAME_KOMOKU"), QStringLiteral("DTL_ON_HYOSHI_FLG"),
                            QStringLiteral("DTL_START_ROW1"),    QStringLiteral("UCHIWAKE_ROW_COUNT1"),
                            QStringLiteral("DTL_START_ROW2"),    QStringLiteral("UCHIWAKE_ROW_COUNT2")};
        for (const char* suffix : {"_FLG", "_COL1", "_COL2"})
            for (const char* item : kFormatItems)
                columns << QLatin1String(item) + QLatin1String(suffix);
        columns << QStringLiteral("SELECT_FLG") << QStringLiteral("SORT_ID") << QStringLiteral("NET_FLG")
                << QStringLiteral("HIDE_CHILD_PRINT_FLG") << QStringLiteral("DTL_NOT_KAIPAGE_FLG");
        if (withNumberFormats)
            columns << QStringLiteral("SU_DECIMAL_FORMAT") << QStringLiteral("TANKA_DECIMAL_FORMAT")
                    << QStringLiteral("SU_FORMAT") << QStringLiteral("TANKA_FORMAT");
        QStringList marks;
        // One ? per column, so the number of marks always equals the number of columns.
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        return QStringLiteral("INSERT INTO T_FORMAT (%1) VALUES (%2)")
            .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    }

    // Flags that are off, zero row numbers and absent texts are all bound as NULL; for example, a
    // startRow1 of 0 leaves DTL_START_ROW1 NULL.
    static QVariant flag(bool on) { return on ? QVariant(kYes) : QVariant(); }
    static QVariant number(int value) { return value ? QVariant(value) : QVariant(); }
    static QVariant text(const char* value) { return value ? QVariant(QString::fromUtf8(value)) : QVariant(); }

    QString templatesFolder_;
    bool withNumberFormats_;
    Statement insert_;
};

// ------------------------------------------------------------ the steps

// Letter name of a spreadsheet column counted from 1 ("A", ..., "Z", "AA").
QString spreadsheetColumnName(int column)
{
    QString name;
    // Bijective base 26. For 28, (28-1)%26 is 1, giving B, and (28-1)/26 is 1, giving A, so the
    // result is AB. For 26 the result is Z and the loop stops at 0. Zero or a negative number
    // gives an empty name.
    for (; column > 0; column = (column - 1) / 26)
        name.prepend(QChar(u'A' + (column - 1) % 26));
    return name;
}

// Editor grid layouts saved before the breakdown grid changed its columns.
const QStringList kBreakdownGridLayouts{QStringLiteral("F_mitsumori_sub_GRID2_UCHWAKE_A.grd"),
                                        QStringLiteral("F_mitsumori_sub_GRID2_UCHWAKE_M.grd")};

// The schema objects of the database's own tables, named as Ddl::object
// names them, read in one query.
using KnownObjects = QSet<QString>;

// Builds strings in the exact form of Ddl::object from the system tables, skipping system objects.
// TRIM removes the blanks with which Firebird pads the names stored there.
KnownObjects readKnownObjects(Connection& connection)
{
    KnownObjects known;
    Transaction transaction(connection);
    Statement objects(transaction,
                      QStringLiteral("SELECT 'TABLE ' || TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS"
                                     " WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"
                                     " UNION ALL SELECT 'COLUMN ' || TRIM(RDB$RELATION_NAME) || '.' || TRIM(RDB$FIELD_NAME)"
                                     " FROM RDB$RELATION_FIELDS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"
                                     " UNION ALL SELECT 'GENERATOR ' || TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS"
                                     " WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"
                                     " UNION ALL SELECT 'PROCEDURE ' || TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES"
                                     " WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    objects.open();
    while (objects.fetch())
        known.insert(objects.value(0).toString());
    return known;
}

// One upgrade step. Its number is both its place in the order and the value stored in
// T_SCHEMA_STEP, so renumbering a step would make databases that recorded it treat it as not done.
struct Step {
    int number;
    // For a step that makes no schema object: whether it has nothing to do.
    std::function<bool(Connection&)> isApplied;
    // Saved grid layout files deleted each time the step runs, before its DDL.
    QStringList staleGridLayouts;
    // All of it in one transaction.
    std::vector<Ddl> ddl;
    // The step's rows, in one transaction after its DDL is committed.
    std::function<void(Transaction&)> fill;
};

// Step numbers increase along the vector. UpgradeSchema applies the steps in vector order, and
// coveredSteps compares numbers to find the later steps.
std::vector<Step> upgradeSteps(const UpgradeEnvironment& environment)
{
    // Captured by value in the fills of steps 8 and 17, because those lambdas run after this
    // function has returned.
    const QString templates = environment.templatesFolder;
    const QString varchar2 = QStringLiteral("VARCHAR(2)");
    const QString varchar100 = QStringLiteral("VARCHAR(100)");
    const QString doublePrecision = QStringLiteral("DOUBLE PRECISION");
    const QString mitsumori = QStringLiteral("T_MITSUMORI");
    const QString lines = QStringLiteral("T_MITSUMORI_SUB");
    const QString kaisya = QStringLiteral("T_KAISYA");
    const QString format = QStringLiteral("T_FORMAT");

    std::vector<Step> steps;
    // Adds the category table with its id generators and procedures. The fill writes one root row
    // at NODE_LEVEL 0 with no parent.
    steps.push_back({1, {}, {},
                     {createTable(QStringLiteral("T_B_KUBUN"),
                                  {QStringLiteral("B_KUBUN_ID VARCHAR(5) NOT NULL PRIMARY KEY"),
                                   QStringLiteral("B_LINK_ID VARCHAR(5)"), QStringLiteral("P_B_LINK_ID VARCHAR(5)"),
                                   QStringLiteral("NODE_LEVEL INTEGER"), QStringLiteral("B_KUBUN_CD VARCHAR(5)"),
                                   QStringLiteral("B_KUBUN_NAME VARCHAR(200)")}),
                      createGenerator(QStringLiteral("GEN_B_KUBUN_ID")),
                      createGenerator(QStringLiteral("GEN_B_LINK_ID")),
                      createIdProcedure(QStringLiteral("STR_GET_B_KUBUN_ID"), QStringLiteral("GEN_B_KUBUN_ID")),
                      createIdProcedure(QStringLiteral("STR_GET_B_LINK_ID"), QStringLiteral("GEN_B_LINK_ID"))},
                     [](Transaction& t) {
                         execute(t,
                                 QStringLiteral("INSERT INTO T_B_KUBUN (B_KUBUN_ID, B_LINK_ID, P_B_LINK_ID, NODE_LEVEL,"
                                                " B_KUBUN_CD, B_KUBUN_NAME) VALUES (?, ?, NULL, 0, NULL, ?)"),
                                 {QStringLiteral("0000000000"), QStringLiteral("0000000000"),
                                  QStringLiteral("<すべて>")});
                     }});
    steps.push_back({2, {}, {},
                     {createTable(QStringLiteral("T_BUZAI"),
                                  {QStringLiteral("BUZAI_ID VARCHAR(5) NOT NULL PRIMARY KEY"),
                                   QStringLiteral("B_KUBUN_ID VARCHAR(5)"), QStringLiteral("BUZAI_CD VARCHAR(5)"),
                                   QStringLiteral("KOMOKU_NAME VARCHAR(200)"), QStringLiteral("SHIYO VARCHAR(200)"),
                                   QStringLiteral("M_SU DOUBLE PRECISION"), QStringLiteral("NET_SU1 DOUBLE PRECISION"),
                                   QStringLiteral("TANI VARCHAR(10)"), QStringLiteral("M_TANKA DOUBLE PRECISION"),
                                   QStringLiteral("M_KEI DOUBLE PRECISION"),
                                   QStringLiteral("NET_RITSU1 DOUBLE PRECISION"),
                                   QStringLiteral("NET_TANKA1 DOUBLE PRECISION"),
                                   QStringLiteral("NET_KEI1 DOUBLE PRECISION")}),
                      createGenerator(QStringLiteral("GEN_BUZAI_ID")),
                      createIdProcedure(QStringLiteral("STR_GET_BUZAI_ID"), QStringLiteral("GEN_BUZAI_ID"))},
                     {}});
    // T_COLUMN starts without TABLE_NAME. Rows 1–8 are written now, row 9 with step 11, and rows
    // 10–37 with step 26 once TABLE_NAME exists.
    steps.push_back({3, {}, {},
                     {createTable(QStringLiteral("T_COLUMN"),
                                  {QStringLiteral("COL_ID SMALLINT NOT NULL"), QStringLiteral("COL_NAME VARCHAR(30)"),
                                   QStringLiteral("COL_CAPTION VARCHAR(30)"), QStringLiteral("COL_KUBUN VARCHAR(10)"),
                                   QStringLiteral("IN_FLG VARCHAR(2)"), QStringLiteral("OUT_FLG VARCHAR(2)"),
                                   QStringLiteral("CONSTRAINT T_COLUMN PRIMARY KEY (COL_ID)")})},
                     [](Transaction& t) { insertColumnMapRows(t, 1, 8, false); }});
    // The moves are sent only together with their adds; on a database that already has both
    // columns, neither the adds nor the moves are sent.
    steps.push_back({4, {}, {},
                     {addColumn(kaisya, QStringLiteral("M_BIKOU5"), varchar100),
                      addColumn(kaisya, QStringLiteral("M_BIKOU6"), varchar100),
                      moveColumn(kaisya, QStringLiteral("M_BIKOU5"), 30),
                      moveColumn(kaisya, QStringLiteral("M_BIKOU6"), 31)},
                     {}});
    steps.push_back({5, {}, {},
                     {addColumn(mitsumori, QStringLiteral("M_BIKOU5"), varchar100),
                      addColumn(mitsumori, QStringLiteral("M_BIKOU6"), varchar100),
                      moveColumn(mitsumori, QStringLiteral("M_BIKOU5"), 38),
                      moveColumn(mitsumori, QStringLiteral("M_BIKOU6"), 39)},
                     {}});
    steps.push_back({6, {}, {},
                     {addColumn(lines, QStringLiteral("KEIHI_RITSU"), doublePrecision),
                      addColumn(lines, QStringLiteral("KEIHI_RIEKI_RITSU"), doublePrecision)},
                     {}});
    // Deletes the two saved breakdown grid layout files, then adds ZEI_STR and sets the same note
    // on every company row.
    steps.push_back({7, {}, kBreakdownGridLayouts,
                     {addColumn(kaisya, QStringLiteral("ZEI_STR"), varchar100)}, [](Transaction& t) {
                         execute(t, QStringLiteral("UPDATE T_KAISYA SET ZEI_STR = ?"),
                                 {QStringLiteral("見積金額に消費税は含まれておりません。")});
                     }});
    // Creates T_FORMAT already holding the columns that steps 13 and 16 add, so on a database
    // without the table those two steps are recorded together with this one.
    steps.push_back({8, {}, {},
                     {createTable(format, formatTableColumns()), createGenerator(QStringLiteral("GEN_FORMAT_ID")),
                      createIdProcedure(QStringLiteral("STR_GET_FORMAT_ID"), QStringLiteral("GEN_FORMAT_ID"))},
                     [templates](Transaction& t) {
                         DefaultFormatWriter writer(t, templates, false);
                         for (const DefaultFormat& f : kFirstFormats)
                             writer.write(f, f.id, f.sort);
                         // 30 lies above the highest id written here (26), so the next
                         // STR_GET_FORMAT_ID call gives 31.
                         execute(t, QStringLiteral("SET GENERATOR GEN_FORMAT_ID TO 30"));
                     }});
    steps.push_back({9, {}, {},
                     {createTable(QStringLiteral("T_XLS_COL"), {QStringLiteral("COL_I SMALLINT NOT NULL PRIMARY KEY"),
                                                                QStringLiteral("COL_A VARCHAR(2)")})},
                     [](Transaction& t) {
                         // COL_I counts the columns after "A".
                         Statement insert(t, QStringLiteral("INSERT INTO T_XLS_COL (COL_I, COL_A) VALUES (?, ?)"));
                         // COL_I 1 maps to B, 25 to Z, 26 to AA and 255 to IV.
                         for (int i = 1; i <= 255; ++i)
                             insert.execute({i, spreadsheetColumnName(i + 1)});
                     }});
    steps.push_back({10, {}, {},
                     {addColumn(lines, QStringLiteral("TENKI_KUBUN"), QStringLiteral("VARCHAR(4)"))},
                     [](Transaction& t) {
                         // Only lines with children get the value; every other line keeps NULL.
                         execute(t, QStringLiteral("UPDATE T_MITSUMORI_SUB SET TENKI_KUBUN = ? WHERE CHILD_COUNT > 0"),
                                 {QStringLiteral("金額")});
                     }});
    // Removes the saved material list layout, adds TEKIYO to T_BUZAI, and writes column map row 9,
    // which is the TEKIYO row.
    steps.push_back({11, {},
                     {QStringLiteral("F_buzai_list.grd")},
                     {addColumn(QStringLiteral("T_BUZAI"), QStringLiteral("TEKIYO"), varchar100)},
                     [](Transaction& t) { insertColumnMapRows(t, 9, 9, false); }});
    steps.push_back({12, {}, {},
                     {createTable(QStringLiteral("T_TMP"), {QStringLiteral("TMP_ID SMALLINT NOT NULL"),
                                                            QStringLiteral("CONSTRAINT T_TMP PRIMARY KEY (TMP_ID)")})},
                     {}});
    // Existing formats get NET_FLG on; formats written later by DefaultFormatWriter set it
    // themselves.
    steps.push_back({13, {}, {},
                     {addColumn(format, QStringLiteral("NET_FLG"), varchar2)},
                     [](Transaction& t) { execute(t, QStringLiteral("UPDATE T_FORMAT SET NET_FLG = ?"), {kYes}); }});
    steps.push_back({14, {}, {},
                     {addColumn(mitsumori, QStringLiteral("CUST_NAME"), QStringLiteral("VARCHAR(200)")),
                      moveColumn(mitsumori, QStringLiteral("CUST_NAME"), 6)},
                     [](Transaction& t) {
                         // Each estimate keeps a copy of its customer's name; none
                         // without a customer.
                         std::vector<std::pair<QVariant, QString>> names;
                         {
                             // All pairs are read inside their own block, so the reading statement
                             // is closed before the updates on T_MITSUMORI begin.
                             Statement read(t, QStringLiteral("SELECT M.M_ID, C.CUST_NAME FROM T_MITSUMORI M"
                                                              " LEFT OUTER JOIN T_CUSTMOR C ON M.CUST_ID = C.CUST_ID"
                                                              " ORDER BY 1"));
                             read.open();
                             while (read.fetch())
                                 names.emplace_back(read.value(0), read.value(1).toString());
                         }
                         Statement update(t, QStringLiteral("UPDATE T_MITSUMORI SET CUST_NAME = ? WHERE M_ID = ?"));
                         for (const auto& [id, name] : names)
                             update.execute({name, id});
                     }});
    // Deletes the same breakdown grid layout files as step 7 before adding HIDE_CHILD_FLG.
    steps.push_back({15, {},
                     kBreakdownGridLayouts, {addColumn(lines, QStringLiteral("HIDE_CHILD_FLG"), varchar2)}, {}});
    steps.push_back({16, {}, {},
                     {addColumn(format, QStringLiteral("HIDE_CHILD_PRINT_FLG"), varchar2),
                      addColumn(format, QStringLiteral("DTL_NOT_KAIPAGE_FLG"), varchar2)},
                     {}});
    steps.push_back({17, {}, {},
                     {addColumn(format, QStringLiteral("SU_DECIMAL_FORMAT"), QStringLiteral("VARCHAR(50)")),
                      addColumn(format, QStringLiteral("TANKA_DECIMAL_FORMAT"), QStringLiteral("VARCHAR(50)")),
                      addColumn(format, QStringLiteral("SU_FORMAT"), QStringLiteral("VARCHAR(50)")),
                      addColumn(format, QStringLiteral("TANKA_FORMAT"), QStringLiteral("VARCHAR(50)"))},
                     [templates](Transaction& t) {
                         // The new formats go after whatever formats the user has.
                         const int lastId = queryValue(t, QStringLiteral("SELECT MAX(FORMAT_ID) FROM T_FORMAT")).toInt();
                         // MAX over an empty table yields NULL, which toInt turns into 0, so the
                         // new formats then get ids and sort keys 1 to 3.
                         const int lastSort = queryValue(t, QStringLiteral("SELECT MAX(SORT_ID) FROM T_FORMAT")).toInt();
                         DefaultFormatWriter writer(t, templates, true);
                         // For example, with lastId 26 the new ids are 27, 28 and 29, and the
                         // generator is then set to lastId + 4 = 30, so the next id handed out is
                         // 31.
                         for (const DefaultFormat& f : kLaterFormats)
                             writer.write(f, lastId + f.id, lastSort + f.sort);
                         // A generator value cannot be a parameter; this is our own number.
                         execute(t, QStringLiteral("SET GENERATOR GEN_FORMAT_ID TO %1").arg(lastId + 4));
                     }});
    steps.push_back({18, {}, {},
                     {addColumn(format, QStringLiteral("MIDASHI_B_FLG"), varchar2),
                      addColumn(format, QStringLiteral("MIDASHI_I_FLG"), varchar2),
                      addColumn(format, QStringLiteral("MIDASHI_U_FLG"), varchar2),
                      addColumn(format, QStringLiteral("MIDASHI_FONT"), QStringLiteral("VARCHAR(50)"))},
                     {}});
    steps.push_back({19, {}, {},
                     {addColumn(mitsumori, QStringLiteral("TAX_RITSU"), doublePrecision)}, [](Transaction& t) {
                         // Existing estimates were made at the company's rate.
                         QVariant rate = queryValue(t, QStringLiteral("SELECT TAX_RITSU FROM T_KAISYA"));
                         // When the company query gives no valid value, the estimates get a rate
                         // of zero.
                         if (!rate.isValid())
                             rate = QVariant::fromValue(Money::fromInt(0));
                         execute(t, QStringLiteral("UPDATE T_MITSUMORI SET TAX_RITSU = ?"), {rate});
                     }});
    steps.push_back({20, {}, {},
                     {addColumn(kaisya, QStringLiteral("FURIKOMISAKI1"), varchar100),
                      addColumn(kaisya, QStringLiteral("FURIKOMISAKI2"), varchar100),
                      addColumn(kaisya, QStringLiteral("FURIKOMISAKI3"), varchar100)},
                     {}});
    steps.push_back({21, {}, {},
                     {addColumn(mitsumori, QStringLiteral("TAX_KUBUN"), QStringLiteral("VARCHAR(4)"))}, {}});
    steps.push_back({22, {}, {},
                     {addColumn(mitsumori, QStringLiteral("YUBIN"), QStringLiteral("VARCHAR(8)")),
                      addColumn(mitsumori, QStringLiteral("ADDRESS1"), QStringLiteral("VARCHAR(8)")),
                      addColumn(mitsumori, QStringLiteral("ADDRESS2"), QStringLiteral("VARCHAR(30)")),
                      addColumn(mitsumori, QStringLiteral("ADDRESS3"), QStringLiteral("VARCHAR(40)")),
                      addColumn(mitsumori, QStringLiteral("ADDRESS4"), QStringLiteral("VARCHAR(60)")),
                      addColumn(mitsumori, QStringLiteral("ADDRESS5"), QStringLiteral("VARCHAR(60)"))},
                     {}});
    steps.push_back({23, {}, {},
                     {addColumn(mitsumori, QStringLiteral("TEL"), QStringLiteral("VARCHAR(13)")),
                      addColumn(mitsumori, QStringLiteral("FAX"), QStringLiteral("VARCHAR(13)"))},
                     {}});
    steps.push_back({24, {}, {},
                     {addColumn(lines, QStringLiteral("KEIHI_MARUME"), doublePrecision),
                      addColumn(lines, QStringLiteral("KEIHI_HASU_SYORI"), QStringLiteral("VARCHAR(4)"))},
                     [](Transaction& t) {
                         // Expense lines round the way the company rounds its tax.
                         QString rounding = queryValue(t, QStringLiteral("SELECT TAX_KUBUN FROM T_KAISYA")).toString();
                         // An empty or NULL company setting falls back to 四捨五入 for the expense
                         // lines.
                         if (rounding.isEmpty())
                             rounding = QStringLiteral("四捨五入");
                         // Sets KEIHI_MARUME to 1 and touches only lines of the two expense kinds.
                         execute(t,
                                 QStringLiteral("UPDATE T_MITSUMORI_SUB SET KEIHI_MARUME = 1, KEIHI_HASU_SYORI = ?"
                                                " WHERE KUBUN_FLG = ? OR KUBUN_FLG = ?"),
                                 {rounding, QStringLiteral("経費(階層)"), QStringLiteral("経費(小計)")});
                     }});
    // Rows written before TABLE_NAME existed are all 部材 rows, so one UPDATE sets them all; rows
    // 10–37 then go in with their own table names.
    steps.push_back({26, {}, {},
                     {addColumn(QStringLiteral("T_COLUMN"), QStringLiteral("TABLE_NAME"), QStringLiteral("VARCHAR(10)"))},
                     [](Transaction& t) {
                         execute(t, QStringLiteral("UPDATE T_COLUMN SET TABLE_NAME = ? WHERE TABLE_NAME IS NULL"),
                                 {QStringLiteral("部材")});
                         insertColumnMapRows(t, 10, 37, true);
                     }});
    // Databases upgraded by an earlier generation may hold a misspelt column
    // name; renaming is safe only while the correct name is not there too.
    steps.push_back({27,
                     [](Connection& connection) {
                         // The step runs only when exactly one misspelt row exists; a count of
                         // zero or of two or more counts as nothing to do. A failing query makes
                         // the step run.
                         try {
                             Transaction t(connection);
                             return queryValue(t, QStringLiteral("SELECT COUNT(*) AS SU FROM T_COLUMN"
                                                                 " WHERE COL_NAME = 'CUST_NAME_KAKA'"))
                                        .toLongLong() != 1;
                         } catch (const Error&) {
                             return false;
                         }
                     },
                     {},
                     {},
                     [](Transaction& t) {
                         // Because this step has no DDL, it is never written to T_SCHEMA_STEP, and
                         // isApplied decides on every run whether it runs.
                         execute(t, QStringLiteral("UPDATE T_COLUMN SET COL_NAME = 'CUST_NAME_KANA'"
                                                   " WHERE COL_NAME = 'CUST_NAME_KAKA'"));
                     }});
    // Estimates become qualified invoices: the firm's invoice registration
    // number, "T" and 13 digits.
    steps.push_back({28, {}, {},
                     {addColumn(kaisya, QStringLiteral("TOUROKU_NO"), QStringLiteral("VARCHAR(14)"))}, {}});
    // The cost categories a vendor serves ("●" each), which the vendor pick
    // list of a breakdown line selects by; the vendor dialog edits them.
    const QString gyosya = QStringLiteral("T_GYOSYA");
    // Adds three one-character vendor columns; existing vendors keep NULL in them.
    steps.push_back({29, {}, {},
                     {addColumn(gyosya, QStringLiteral("K410"), QStringLiteral("VARCHAR(1)")),
                      addColumn(gyosya, QStringLiteral("K420"), QStringLiteral("VARCHAR(1)")),
                      addColumn(gyosya, QStringLiteral("K450"), QStringLiteral("VARCHAR(1)"))},
                     {}});
    return steps;
}

void removeGridLayouts(const QString& gridFolder, const QStringList& files)
{
    // An empty folder setting skips the removal. QFile::remove returns false for a file that is
    // not there, and that result is ignored, so running a step again just removes nothing.
    if (gridFolder.isEmpty())
        return;
    for (const QString& file : files)
        QFile::remove(gridFolder + QLatin1Char('/') + file);
}

// The record of completed steps: a step's row is written in the transaction
// that writes its rows, so a step whose DDL was committed but whose rows were
// not is finished by the next run. Row 0 says the record is kept; the steps
// found complete when it began were entered with it.
const QString kStepTable = QStringLiteral("T_SCHEMA_STEP");

QString recordStepSql()
{
    // UPDATE OR INSERT ... MATCHING leaves exactly one row per number, so recording a step a
    // second time raises no primary key error; both startRecord and runStep depend on this.
    return QStringLiteral("UPDATE OR INSERT INTO %1 (STEP_NO) VALUES (?) MATCHING (STEP_NO)").arg(kStepTable);
}

bool objectsPresent(const Step& step, const KnownObjects& known)
{
    // Also true for a step with no DDL, since all_of over nothing is true, which is why every
    // caller checks ddl.empty() first.
    return std::all_of(step.ddl.begin(), step.ddl.end(),
                       [&known](const Ddl& ddl) { return known.contains(ddl.object); });
}

// The steps recorded as complete, nothing when the database keeps no record.
std::optional<QSet<int>> readCompletedSteps(Connection& connection, const KnownObjects& known)
{
    // A table without row 0 also counts as having no record. startRecord commits the table before
    // its rows, so a failure in between leaves the table empty.
    if (!known.contains(QStringLiteral("TABLE ") + kStepTable))
        return std::nullopt;
    QSet<int> steps;
    Transaction transaction(connection);
    Statement read(transaction, QStringLiteral("SELECT STEP_NO FROM %1").arg(kStepTable));
    read.open();
    while (read.fetch())
        steps.insert(read.value(0).toInt());
    if (!steps.contains(0))
        return std::nullopt;
    return steps;
}

// Begins the record on a database made or upgraded before it was kept: there
// the objects decide, as they always did, which steps are complete.
QSet<int> startRecord(Connection& connection, const KnownObjects& known, const std::vector<Step>& steps)
{
    if (!known.contains(QStringLiteral("TABLE ") + kStepTable)) {
        // The table is committed on its own first, because rows may not use a table until its DDL
        // has been committed.
        runInOneTransaction(connection, {QStringLiteral("CREATE TABLE %1 (STEP_NO SMALLINT NOT NULL,"
                                                        " CONSTRAINT PK_%1 PRIMARY KEY (STEP_NO))")
                                             .arg(kStepTable)});
    }
    // Row 0 marks the record as started. Every step with DDL whose objects all exist is taken as
    // complete.
    QSet<int> complete{0};
    for (const Step& step : steps) {
        // Steps without DDL are not entered; their isApplied judges them on every run.
        if (!step.ddl.empty() && objectsPresent(step, known))
            complete.insert(step.number);
    }
    Transaction transaction(connection);
    Statement record(transaction, recordStepSql());
    for (int number : complete)
        record.execute({number});
    stopPoint();
    transaction.commit();
    stopPoint();
    return complete;
}

// Runs what is missing of one step: its DDL in one transaction, then its rows
// with its record in the next. Returns the failure's text when it failed; a
// failed step leaves nothing of itself behind.
// The later steps whose every object `step` makes too (columns of a table
// it creates that an older generation added later): complete with it.
QList<int> coveredSteps(const Step& step, const std::vector<Step>& steps)
{
    // Collects each statement's object plus the columns a new table brings. For example, step 8
    // makes COLUMN T_FORMAT.NET_FLG, so step 13, whose only object that is, is covered.
    QSet<QString> made;
    for (const Ddl& ddl : step.ddl) {
        made.insert(ddl.object);
        for (const QString& object : ddl.covers)
            made.insert(object);
    }
    QList<int> covered;
    // Only later steps that have DDL can be covered; a step never records an earlier one.
    for (const Step& later : steps) {
        if (later.number > step.number && !later.ddl.empty() &&
            std::all_of(later.ddl.begin(), later.ddl.end(), [&made](const Ddl& ddl) { return made.contains(ddl.object); }))
            covered << later.number;
    }
    return covered;
}

std::optional<QString> runStep(Connection& connection, const UpgradeEnvironment& environment, const Step& step,
                               const KnownObjects& known, bool recorded, const QList<int>& covered)
{
    // Grid layouts are removed first, however much of the step's DDL is still needed.
    removeGridLayouts(environment.gridFolder, step.staleGridLayouts);
    QStringList missing;
    QStringList undo;
    QSet<QString> objects;
    QSet<QString> absent;
    // Only the statements for absent objects are sent, so a rerun resumes where the previous run
    // stopped. Undo is built in reverse order so that drops run before what they depend on; in
    // step 1, for example, the procedures are dropped before their generators and the table.
    for (const Ddl& ddl : step.ddl) {
        objects.insert(ddl.object);
        if (known.contains(ddl.object))
            continue;
        absent.insert(ddl.object);
        missing << ddl.sql;
        if (!ddl.undo.isEmpty())
            undo.prepend(ddl.undo);
    }
    // On a DDL failure the function returns at once; the DDL list was never committed, so there is
    // nothing to undo.
    try {
        if (!missing.isEmpty())
            runInOneTransaction(connection, missing);
    } catch (const Error& e) {
        return e.message();
    }
    // A step made again from nothing writes its rows again; one that only
    // lost some objects gets them back without its rows written twice.
    const bool fill = step.fill && (!recorded || absent.size() == objects.size());
    try {
        Transaction transaction(connection);
        if (fill) {
            step.fill(transaction);
            stopPoint();
        }
        // Steps without DDL write no record, so isApplied remains their only test. Covered steps
        // are recorded in the same transaction as this step.
        if (!step.ddl.empty()) {
            Statement record(transaction, recordStepSql());
            for (int number : QList<int>{step.number} + covered)
                record.execute({number});
            stopPoint();
        }
        transaction.commit();
        stopPoint();
        return std::nullopt;
    } catch (const Error& e) {
        // The rows are rolled back already; the DDL of this run goes too.
        // Should that fail, the missing record still has the next run finish
        // the step.
        QStringList failures{e.message()};
        // The undo list holds only objects this run created, so objects that already existed are
        // never dropped.
        if (!undo.isEmpty()) {
            try {
                runInOneTransaction(connection, undo);
            } catch (const Error& undoFailure) {
                failures << undoFailure.message();
            }
        }
        return failures.join(QLatin1Char('\n'));
    }
}

}  // namespace

QString UpgradeResult::stepErrorText() const
{
    // A failedStep of 0 gives an empty text; step numbers start at 1.
    return failedStep ? QStringLiteral("更新エラー (%1)").arg(failedStep) : QString();
}

SchemaUpgrade::SchemaUpgrade(Connection& connection, UpgradeEnvironment environment)
    : connection_(connection), environment_(std::move(environment))
{
}

UpgradeResult SchemaUpgrade::UpgradeSchema()
{
    UpgradeResult result;
    bool working = false;
    const std::vector<Step> steps = upgradeSteps(environment_);
    // Read once here and again after each step that ran.
    KnownObjects known = readKnownObjects(connection_);
    std::optional<QSet<int>> completed = readCompletedSteps(connection_, known);
    // Without a usable record, one is started from the objects present, so an older database does
    // not rerun steps it already has.
    if (!completed)
        completed = startRecord(connection_, known, steps);
    for (const Step& step : steps) {
        const bool recorded = completed->contains(step.number);
        // A step with DDL is skipped only when it is recorded and all its objects are present. If
        // it is recorded but has lost an object, it runs again, and runStep then rebuilds the
        // object without rewriting the rows.
        if (step.ddl.empty() ? step.isApplied(connection_) : recorded && objectsPresent(step, known))
            continue;
        // started fires once, just before the first step that does any work; finished fires only
        // if some step ran.
        if (!working) {
            working = true;
            if (started)
                started();
        }
        const QList<int> covered = coveredSteps(step, steps);
        const std::optional<QString> failure = runStep(connection_, environment_, step, known, recorded, covered);
        // The first failure stops the loop; later steps are not tried, and appliedSteps lists only
        // the steps that finished before it.
        if (failure) {
            result.ok = false;
            result.failedStep = step.number;
            result.message = *failure;
            break;
        }
        result.appliedSteps << step.number;
        // Covered steps are marked complete here so that later iterations skip them, once the
        // re-read objects show them present.
        for (int number : covered)
            completed->insert(number);
        // Read again so that objectsPresent and runStep see this step's objects; without this, a
        // covered step would still look absent.
        known = readKnownObjects(connection_);
    }
    if (working && finished)
        finished();
    return result;
}

}  // namespace molvik
