#include "editing_script.h"
#include "estimate_fixture.h"

#include "common/error.h"
#include "output/estimate_workbook.h"
#include "report/templates/template_installer.h"
#include "report/xlsx/cell_address.h"
#include "report/xlsx/workbook.h"
#include "testsupport/libre_office.h"
#include "testsupport/temp_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <xlsxwriter.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace molvik::test {
namespace {

std::string str(const QString& text)
{
    return text.toStdString();
}

// Column set L on both sheets, in the order of the format's items.
constexpr int kColumnsL[kItemCount] = {1, 2, 3, 4, 9, 5, 6, 10, 7, 11, 12, 13, 8};
constexpr int kCoverStart = 9;   // cover detail rows are Excel rows 10..13
constexpr int kCoverRows = 4;
constexpr int kSheetStart = 3;   // breakdown detail rows start at Excel row 4
constexpr int kSheetRows = 10;

// "表紙" with header and total markers and room for four detail rows;
// "内訳" with its header markers and one styled detail row.
void writeTemplate(const QString& path)
{
    lxw_workbook* workbook = workbook_new(QFile::encodeName(path).constData());
    ASSERT_NE(workbook, nullptr);
    lxw_worksheet* cover = workbook_add_worksheet(workbook, "表紙");
    lxw_worksheet* detail = workbook_add_worksheet(workbook, "内訳");
    lxw_format* amount = workbook_add_format(workbook);
    format_set_num_format(amount, "#,##0");
    const char* coverMarkers[][3] = {{"1", "1", "**M_NO"},      {"2", "1", "**KOJI"},  {"3", "1", "**KAISYA"},
                                     {"4", "1", "**M_DATE"},    {"5", "1", "**KOKYAKU"}, {"1", "3", "**M_KEI"},
                                     {"2", "3", "**Y_KEI"},     {"3", "3", "**M_NUKI"}, {"4", "3", "**M_TAX"},
                                     {"5", "3", "**RIEKI"},     {"6", "3", "**ZEI"}};
    for (const auto& m : coverMarkers)
        worksheet_write_string(cover, lxw_row_t(atoi(m[0])), lxw_col_t(atoi(m[1])), m[2], nullptr);
    const char* sheetMarkers[][3] = {{"0", "1", "**MIDASHI"}, {"0", "5", "**KAISYA"}, {"0", "7", "**M_NO"},
                                     {"1", "1", "**KOJI"},    {"1", "5", "**M_DATE"}, {"1", "7", "**KOKYAKU"}};
    for (const auto& m : sheetMarkers)
        worksheet_write_string(detail, lxw_row_t(atoi(m[0])), lxw_col_t(atoi(m[1])), m[2], nullptr);
    const char* titles[] = {"No", "項目", "規格・摘要", "数量", "単位", "単価", "金額", "備考"};
    for (int i = 0; i < 8; ++i)
        worksheet_write_string(detail, 2, lxw_col_t(i + 1), titles[i], nullptr);
    for (int column : {6, 7, 10, 11, 13})
        worksheet_write_blank(detail, kSheetStart, lxw_col_t(column), amount);
    ASSERT_EQ(workbook_close(workbook), LXW_NO_ERROR);
}

// Every line kind the formulas know, under a cover with tax, a discount
// and headings in both transfer modes; the fourth top-level line's name
// is 32 bytes with a double-byte character at byte 31, the fifth hides
// its children.
const char* const kEstimateSteps[] = {
    "company 四捨五入", "header TAX_RITSU 10", "header TAX_KUBUN 切捨て", "header M_BE_NEBIKI -1000",
    "header KOJI_NAME 本社改修工事", "header M_NO 000123",
    "KOMOKU_NO 1", "KOMOKU_NAME 仮設工事", "M_SU 1", "TANI 式", "down 金額",
    "KOMOKU_NAME 諸経費", "KUBUN_FLG 経費(小計)", "KEIHI_RITSU 3", "KEIHI_MARUME 1", "KEIHI_HASU_SYORI 四捨五入",
    "KEIHI_RIEKI_RITSU 100",
    "next", "KOMOKU_NAME 足場", "M_SU 2.5", "TANI m2", "M_TANKA 1000", "NET_TANKA1 800",
    "next", "KOMOKU_NAME 養生", "M_SU 3", "M_TANKA 500", "NET_TANKA1 400",
    "subtotal",
    "next", "KOMOKU_NAME 材料", "M_SU 1", "M_TANKA 2000", "NET_TANKA1 1500",
    "expense 経費(小計) 10 100 切捨て 50",
    "next", "KOMOKU_NAME 運搬", "M_SU 2", "M_TANKA 300", "NET_TANKA1 250",
    "subtotal",
    "expense 経費(階層) 5 1 切上げ 80",
    "up",
    "next", "KOMOKU_NO 2", "KOMOKU_NAME 電気工事", "M_SU 2", "TANI 式", "down 単価",
    "KOMOKU_NAME 配線", "M_SU 10", "M_TANKA 150", "NET_TANKA1 120",
    "next", "KOMOKU_NAME 端数", "M_SU 3", "M_TANKA 333.33", "NET_TANKA1 222.22", "up",
    "next", "KOMOKU_NO 1", "KOMOKU_NAME 仮設工事", "M_SU 3", "down 金額",
    "KOMOKU_NAME 片付け", "M_SU 1", "M_TANKA 100", "NET_TANKA1 90", "up",
    "next", "KOMOKU_NAME ABCDEFGHIJKLMNOPQRSTUVWXYZABCD工事", "M_SU 1", "down 金額",
    "KOMOKU_NAME 清掃", "M_SU 4", "M_TANKA 50", "NET_TANKA1 40", "up",
    "next", "KOMOKU_NAME 隠し", "M_SU 1", "down 金額", "KOMOKU_NAME 内部", "M_SU 1", "M_TANKA 700", "up",
    "HIDE_CHILD_FLG ○",
};

class EstimateWorkbookTest : public ::testing::Test {
protected:
    EstimateWorkbookTest()
    {
        prepareMainDatabase(db.connection);
        client = std::make_unique<Client>(db.connection);
        buildEstimate(QStringLiteral("四捨五入"), QStringLiteral("切捨て"));
        writeTemplate(templatePath());
    }

    // The estimate of kEstimateSteps at the company's and the tax's rounding.
    void buildEstimate(const QString& companyRounding, const QString& taxRounding)
    {
        QStringList steps;
        for (const char* step : kEstimateSteps) {
            QString text = QString::fromUtf8(step);
            if (text.startsWith(QStringLiteral("company ")))
                text = QStringLiteral("company ") + companyRounding;
            else if (text.startsWith(QStringLiteral("header TAX_KUBUN ")))
                text = QStringLiteral("header TAX_KUBUN ") + taxRounding;
            steps << text;
        }
        buildEstimate(steps);
    }

    void buildEstimate(const QStringList& steps)
    {
        client->newEstimate();
        EditingScript script(*client);
        for (const QString& step : steps) {
            SCOPED_TRACE(str(step));
            script.run(step);
        }
        for (ClientDataset* dataset : {&client->ws().CDS_MITSUMORI_SUB, &client->ws().CDS_MITSUMORI})
            if (dataset->state() != DatasetState::Browse)
                dataset->post();
    }

    QString path(const QString& name) const { return dir.filePath(name); }
    QString templatePath() const { return path(QStringLiteral("template.xlsx")); }

    EstimateFormat format(bool coverDetail, bool continuous) const
    {
        EstimateFormat f;
        f.formatName = QStringLiteral("試験");
        f.xlsPath = templatePath();
        f.funcFlg = f.taxFlg = f.sheetNameNo = f.sheetNameKomoku = true;
        f.netFlg = QStringLiteral("○");
        f.dtlOnHyoshiFlg = coverDetail;
        f.dtlNotKaipageFlg = continuous;
        f.dtlStartRow1 = coverDetail ? kCoverStart : 0;
        f.uchiwakeRowCount1 = coverDetail ? kCoverRows : 0;
        f.dtlStartRow2 = kSheetStart;
        f.uchiwakeRowCount2 = kSheetRows;
        for (int i = 0; i < kItemCount; ++i) {
            f.itemFlags[size_t(i)] = true;
            f.columns1[size_t(i)] = f.columns2[size_t(i)] = kColumnsL[i];
        }
        f.suFormat = QStringLiteral("#,##0");
        f.suDecimalFormat = QStringLiteral("#,##0.00");
        f.midashiBold = true;
        return f;
    }

    QString write(const EstimateFormat& f, const QString& name)
    {
        const QString output = path(name);
        EstimateWorkbook(client->ws(), client->lookup.CDS_T_KAISYA, f, 12).write(output);
        return output;
    }

    QTemporaryDir dir;
    TempDatabase db;
    std::unique_ptr<Client> client;
};

// A written workbook read back by the engine.
class Readback {
public:
    explicit Readback(const QString& file, const QString& scratch) { book.open(file, scratch); }

    QStringList sheets() const
    {
        QStringList names;
        for (int i = 0; i < book.sheetCount(); ++i)
            names << book.sheetName(i);
        return names;
    }
    // "sheet!H5"
    void at(const QString& cell, int& row, int& column)
    {
        const QString sheet = cell.section(u'!', 0, 0);
        ASSERT_GE(book.sheetIndex(sheet), 0) << str(sheet);
        book.selectSheet(book.sheetIndex(sheet));
        ASSERT_TRUE(xlsx::parseCellName(cell.section(u'!', 1).toStdString(), row, column)) << str(cell);
    }
    QString formula(const QString& cell)
    {
        int row = 0, column = 0;
        at(cell, row, column);
        return book.formula(row, column);
    }
    QString text(const QString& cell)
    {
        int row = 0, column = 0;
        at(cell, row, column);
        return book.readText(row, column);
    }
    CellStyle style(const QString& cell)
    {
        int row = 0, column = 0;
        at(cell, row, column);
        return book.cellStyle(row, column);
    }

    Workbook book;
};

struct FormulaCase {
    const char* cell;
    const char* formula;   // "" for a plain value
    const char* value;
};

void expectCells(Readback& book, const std::vector<FormulaCase>& cases)
{
    for (const FormulaCase& c : cases) {
        SCOPED_TRACE(c.cell);
        EXPECT_EQ(str(book.formula(QString::fromUtf8(c.cell))), c.formula);
        if (c.value) {
            EXPECT_EQ(str(book.text(QString::fromUtf8(c.cell))), c.value);
        }
    }
}

TEST_F(EstimateWorkbookTest, PagedLayoutWithoutCoverDetail)
{
    Readback book(write(format(false, false), QStringLiteral("paged.xlsx")), path(QStringLiteral("r.xlsx")));
    // Same No and name twice: the second sheet keeps the workbook's own name;
    // the long name is cut before its double-byte character; the hidden level is left out.
    EXPECT_EQ(book.sheets(), (QStringList{QStringLiteral("表紙"), QStringLiteral("内訳一覧"), QStringLiteral("1仮設工事"),
                                          QStringLiteral("2電気工事"), QStringLiteral("内訳 (2)"),
                                          QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZABCD")}));
    expectCells(book, {
        // the expense line at the top of its group has no range: a plain value
        {"1仮設工事!H4", "", "0"},
        {"1仮設工事!H5", "ROUND(E5*G5,0)", "2500"},
        {"1仮設工事!L5", "ROUND(J5*K5,0)", "2000"},
        {"1仮設工事!M5", "(H5-L5)/H5*100", "20"},
        {"1仮設工事!N5", "H5-L5", "500"},
        {"1仮設工事!H7", "SUM(H4:H6)", "4000"},
        // quantity 1 without TANKA_FLG: no unit price, the amount as a number
        {"1仮設工事!G8", "", ""},
        {"1仮設工事!H8", "", "2000"},
        {"1仮設工事!H9", "TRUNC((SUM(H8:H8)-SUMIF(C8:C8,\"=[小　　　計]\",H8:H8))*10/100/100)*100", "200"},
        {"1仮設工事!L9", "TRUNC(H9*50/100)", "100"},
        // a subtotal sums every line since the previous one, expense lines included
        {"1仮設工事!H11", "SUM(H8:H10)", "2800"},
        // 経費(階層) after a subtotal sums from the line after the previous expense line
        {"1仮設工事!H12", "-INT(-((SUM(H10:H11)-SUMIF(C10:C11,\"=[小　　　計]\",H10:H11))*5/100/1))*1", "30"},
        // the heading as the editor's level path shows it
        {"1仮設工事!B1", "", "1. 仮設工事"},
        {"1仮設工事!B2", "'表紙'!B3", "本社改修工事"},
        {"1仮設工事!H1", "'表紙'!B2", "000123"},
        // parents: 金額 mode links the amount, 単価 mode the unit price
        {"内訳一覧!G4", "IF(AND(E4<>0,E4<>1),ROUND(H4/E4,0),\"\")", ""},
        {"内訳一覧!H4", "SUM('1仮設工事'!H4:H12)-SUMIF('1仮設工事'!C4:C12,\"=[小　　　計]\",'1仮設工事'!H4:H12)"
                        "-SUMIF('1仮設工事'!C4:C12,\"=[合　　　計]\",'1仮設工事'!H4:H12)", "6830"},
        {"内訳一覧!G5", "SUM('2電気工事'!H4:H5)-SUMIF('2電気工事'!C4:C5,\"=[小　　　計]\",'2電気工事'!H4:H5)"
                        "-SUMIF('2電気工事'!C4:C5,\"=[合　　　計]\",'2電気工事'!H4:H5)", "2500"},
        {"内訳一覧!H5", "ROUND(E5*G5,0)", "5000"},
        {"内訳一覧!C9", "", "[値　　　引]"},
        {"内訳一覧!H9", "", "-1000"},
        {"内訳一覧!H10", "SUM(H4:H9)-SUMIF(C4:C9,\"=[小　　　計]\",H4:H9)-SUMIF(C4:C9,\"=[合　　　計]\",H4:H9)", nullptr},
        // the tax by the estimate's 切捨て: ROUNDDOWN, with the blank after the comma
        {"内訳一覧!H11", "ROUNDDOWN(H10*10/100, 0)", nullptr},
        {"内訳一覧!H12", "SUM(H4:H11)-SUMIF(C4:C11,\"=[小　　　計]\",H4:H11)-SUMIF(C4:C11,\"=[合　　　計]\",H4:H11)", nullptr},
        {"表紙!D4", "'内訳一覧'!H10", nullptr},
        {"表紙!D5", "'内訳一覧'!H11", nullptr},
        {"表紙!D2", "'内訳一覧'!H12", nullptr},
        {"表紙!B2", "", "000123"},
    });
    EXPECT_EQ(str(book.style(QStringLiteral("1仮設工事!E5")).numberFormat), "#,##0.00");
    EXPECT_EQ(str(book.style(QStringLiteral("1仮設工事!E6")).numberFormat), "#,##0");
    EXPECT_EQ(book.style(QStringLiteral("1仮設工事!H5")).fontColor, 12);
    EXPECT_EQ(book.style(QStringLiteral("1仮設工事!C7")).horizontalAlignment, HorizontalAlignment::Center);
    // padded to the page: the key column of the page's last row holds the copied key
    EXPECT_FALSE(book.text(QStringLiteral("内訳一覧!A13")).isEmpty());
}

TEST_F(EstimateWorkbookTest, ContinuousLayoutOverflowingTheCover)
{
    Readback book(write(format(true, true), QStringLiteral("continuous.xlsx")), path(QStringLiteral("r.xlsx")));
    EXPECT_EQ(book.sheets(), (QStringList{QStringLiteral("表紙"), QStringLiteral("内訳一覧")}));
    expectCells(book, {
        {"表紙!C10", "", "仮設工事"},
        {"表紙!C13", "", "ABCDEFGHIJKLMNOPQRSTUVWXYZABCD工事"},
        // the fifth line continues at the breakdown sheet's first detail row
        {"内訳一覧!C4", "", "隠し"},
        {"内訳一覧!H6", "SUM('表紙'!H10:H13)-SUMIF('表紙'!C10:C13,\"=[小　　　計]\",'表紙'!H10:H13)"
                        "-SUMIF('表紙'!C10:C13,\"=[合　　　計]\",'表紙'!H10:H13)"
                        "+SUM(H4:H5)-SUMIF(C4:C5,\"=[小　　　計]\",H4:H5)-SUMIF(C4:C5,\"=[合　　　計]\",H4:H5)", nullptr},
        {"内訳一覧!H7", "ROUNDDOWN(H6*10/100, 0)", nullptr},
        {"表紙!D4", "'内訳一覧'!H6", nullptr},
        // the sheet's first page padded (its rows only: the cover's are not
        // on it), the separator on its last row, then the heading of the
        // first group and its lines from the second page
        {"内訳一覧!A13", "", "9999999999"},
        {"内訳一覧!A14", "", "-999999999"},
        {"内訳一覧!C14", "", "仮設工事"},
        {"内訳一覧!H16", "ROUND(E16*G16,0)", "2500"},
        {"内訳一覧!H18", "SUM(H15:H17)", "4000"},
        {"表紙!H10", "SUM('内訳一覧'!H15:H23)-SUMIF('内訳一覧'!C15:C23,\"=[小　　　計]\",'内訳一覧'!H15:H23)"
                     "-SUMIF('内訳一覧'!C15:C23,\"=[合　　　計]\",'内訳一覧'!H15:H23)", "6830"},
        {"内訳一覧!B1", "", ""},
    });
    EXPECT_EQ(book.style(QStringLiteral("内訳一覧!C14")).fontStyle, FontBold);
    EXPECT_EQ(book.style(QStringLiteral("内訳一覧!C16")).fontStyle, FontRegular);
}

TEST_F(EstimateWorkbookTest, OnlyHiddenLevelsLeaveOutTheCover)
{
    EstimateFormat f = format(true, false);
    f.hideChildPrintFlg = QStringLiteral("●");
    Readback book(write(f, QStringLiteral("hidden.xlsx")), path(QStringLiteral("r.xlsx")));
    EXPECT_EQ(book.sheets(), QStringList{QStringLiteral("隠し")});
    expectCells(book, {{"隠し!C4", "", "内部"}, {"隠し!B2", "", "本社改修工事"}});
}

TEST_F(EstimateWorkbookTest, WithoutFormulasEveryFormulaBecomesItsValue)
{
    EstimateFormat f = format(true, false);
    f.funcFlg = false;
    Readback book(write(f, QStringLiteral("values.xlsx")), path(QStringLiteral("r.xlsx")));
    for (int sheet = 0; sheet < book.book.sheetCount(); ++sheet) {
        book.book.selectSheet(sheet);
        // Detail rows only: the header markers of the sheets and the cover's
        // profit markers keep their links.
        for (int row = sheet == 0 ? kCoverStart : kSheetStart; row < 40; ++row)
            for (int column = 1; column < 14; ++column) {
                EXPECT_TRUE(book.book.formula(row, column).isEmpty()) << sheet << ' ' << row << ' ' << column;
            }
    }
    expectCells(book, {
        {"1仮設工事!H4", "", ""},   // an amount of 0 leaves the cell empty
        {"1仮設工事!H5", "", "2500"},
        {"1仮設工事!F1", "", str(client->ws().companyValue(QStringLiteral("KAISYA_NAME")).toString()).c_str()},
        {"表紙!D4", "", str(client->ws().CDS_MITSUMORI.value(QStringLiteral("M_KEI")).value<Money>().toString()).c_str()},
    });
    EXPECT_EQ(book.style(QStringLiteral("1仮設工事!H5")).fontColor, 8);
}

TEST_F(EstimateWorkbookTest, AnOutputFileInUseIsLeftAsItIs)
{
    const QString output = path(QStringLiteral("使用中.xlsx"));
    QFile old(output);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    QFile lock(path(QStringLiteral(".~lock.使用中.xlsx#")));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.close();
    try {
        write(format(false, false), QStringLiteral("使用中.xlsx"));
        FAIL() << "wrote a file in use";
    } catch (const Error& e) {
        EXPECT_EQ(str(e.message()), str(output + QStringLiteral("は使用されているので作成できません。")));
    }
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
}

TEST(SheetNameCut, ThirtyOneCp932BytesWithoutSplittingACharacter)
{
    const struct {
        const char* name;
        const char* cut;
    } cases[] = {
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZABCD工事", "ABCDEFGHIJKLMNOPQRSTUVWXYZABCD"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZABC工事", "ABCDEFGHIJKLMNOPQRSTUVWXYZABC工"},
        {"ｱｲｳｴｵｶｷｸｹｺｱｲｳｴｵｶｷｸｹｺｱｲｳｴｵｶｷｸｹｺｱｲ", "ｱｲｳｴｵｶｷｸｹｺｱｲｳｴｵｶｷｸｹｺｱｲｳｴｵｶｷｸｹｺｱ"},
        {"一階\r\n内装", "一階内装"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(str(cutSheetName(QString::fromUtf8(c.name))), c.cut);
}

TEST(EstimateFormatTest, DefaultFileNameByEstimateNumberOrConstructionName)
{
    EstimateFormat f;
    f.formatName = QStringLiteral("見積書　縦");
    f.fileNameKubun = QStringLiteral("見積No");
    EXPECT_EQ(str(f.defaultFileName(QStringLiteral("0012"), QStringLiteral("本社改修"), QStringLiteral(".xlsx"))),
              "見積書　縦 No0012.xlsx");
    f.fileNameKubun = QStringLiteral("工事名");
    EXPECT_EQ(str(f.defaultFileName(QStringLiteral("0012"), QStringLiteral("本社改修"), QStringLiteral(".xlsx"))),
              "見積書　縦 本社改修.xlsx");
    EXPECT_EQ(str(f.defaultFileName(QStringLiteral("0012"), QStringLiteral("A棟/B棟:\"外構\""), QStringLiteral(".xlsx"))),
              "見積書　縦 A棟_B棟__外構_.xlsx");
}

// LibreOffice, made to recalculate every formula on loading, converts the
// workbooks; every formula must come to the figure the program cached.
void expectLibreOfficeAgrees(const QStringList& workbooks, const QString& scratch)
{
    QTemporaryDir converted;
    ASSERT_TRUE(convertWithLibreOffice(workbooks, QStringLiteral("xlsx"), converted.path()));
    for (const QString& workbook : workbooks) {
        SCOPED_TRACE(str(QFileInfo(workbook).fileName()));
        Readback mine(workbook, scratch);
        Readback theirs(QDir(converted.path()).filePath(QFileInfo(workbook).fileName()), scratch);
        ASSERT_EQ(mine.sheets(), theirs.sheets());
        int formulas = 0;
        for (int sheet = 0; sheet < mine.book.sheetCount(); ++sheet) {
            mine.book.selectSheet(sheet);
            theirs.book.selectSheet(sheet);
            for (int row = 0; row < 300; ++row)
                for (int column = 0; column < 120; ++column) {
                    const QString formula = mine.book.formula(row, column);
                    if (formula.isEmpty())
                        continue;
                    ++formulas;
                    const QString cached = mine.book.readText(row, column);
                    const QString recalculated = theirs.book.readText(row, column);
                    bool a = false, b = false;
                    const double x = cached.toDouble(&a), y = recalculated.toDouble(&b);
                    const QString where = mine.sheets().at(sheet) + QLatin1Char('!') + Workbook::cellName(row, column)
                        + QLatin1Char(' ') + formula;
                    if (a && b) {
                        EXPECT_NEAR(x, y, 0.0001) << str(where);
                    } else {
                        EXPECT_EQ(str(cached), str(recalculated)) << str(where);
                    }
                }
        }
        EXPECT_GT(formulas, 0);
    }
}

TEST_F(EstimateWorkbookTest, LibreOfficeRecalculatesTheCachedFigures)
{
    if (!libreOfficeInstalled())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    QStringList written;
    const std::pair<bool, bool> layouts[] = {{false, false}, {true, true}, {true, false}, {false, true}};
    for (const auto& [cover, continuous] : layouts)
        written << write(format(cover, continuous), QStringLiteral("lo_%1_%2.xlsx").arg(int(cover)).arg(int(continuous)));
    // The other rounding modes, for line amounts, derived unit prices and tax.
    const std::pair<const char*, const char*> roundings[] = {{"切捨て", "四捨五入"}, {"切上げ", "切上げ"}};
    for (const auto& [company, tax] : roundings) {
        buildEstimate(QString::fromUtf8(company), QString::fromUtf8(tax));
        for (const auto& [cover, continuous] : layouts)
            written << write(format(cover, continuous),
                             QStringLiteral("lo_%1_%2_%3.xlsx").arg(QString::fromUtf8(company)).arg(int(cover)).arg(int(continuous)));
    }
    expectLibreOfficeAgrees(written, path(QStringLiteral("r.xlsx")));
}

// Every line kind the printed forms meet, with the cases where a formula
// once disagreed with the calculation: a heading without a transfer mode,
// a negative base rounded up, more top-level lines than any cover holds, a
// top-level 合計 followed by an expense line and a subtotal, discounts
// before and after tax.
QStringList fullEstimateSteps()
{
    QStringList steps{
        QStringLiteral("company 四捨五入"), QStringLiteral("header TAX_RITSU 10"), QStringLiteral("header TAX_KUBUN 切捨て"),
        QStringLiteral("header M_BE_NEBIKI -10000"), QStringLiteral("header M_AF_NEBIKI -2000"),
        QStringLiteral("header KOJI_NAME 本社改修工事"), QStringLiteral("header M_NO 000456"),
        QStringLiteral("KOMOKU_NO 1"), QStringLiteral("KOMOKU_NAME 仮設工事"), QStringLiteral("M_SU 1"), QStringLiteral("TANI 式"),
        QStringLiteral("down 金額"),
        QStringLiteral("KOMOKU_NAME 足場"), QStringLiteral("M_SU 120"), QStringLiteral("TANI m2"), QStringLiteral("M_TANKA 850"),
        QStringLiteral("NET_TANKA1 700"),
        QStringLiteral("next"), QStringLiteral("KOMOKU_NAME 養生"), QStringLiteral("M_SU 300.5"), QStringLiteral("TANI m2"),
        QStringLiteral("M_TANKA 120"), QStringLiteral("NET_TANKA1 90"),
        QStringLiteral("subtotal"), QStringLiteral("expense 経費(小計) 5 1 四捨五入 80"), QStringLiteral("up"),
        // quantity 2 without a transfer mode: the children's total is the unit price
        QStringLiteral("next"), QStringLiteral("KOMOKU_NO 2"), QStringLiteral("KOMOKU_NAME 電気工事"), QStringLiteral("M_SU 2"),
        QStringLiteral("TANI 式"), QStringLiteral("down"),
        QStringLiteral("KOMOKU_NAME 配線"), QStringLiteral("M_SU 50"), QStringLiteral("TANI m"), QStringLiteral("M_TANKA 300"),
        QStringLiteral("NET_TANKA1 240"),
        QStringLiteral("next"), QStringLiteral("KOMOKU_NAME 照明器具"), QStringLiteral("M_SU 12"), QStringLiteral("TANI 台"),
        QStringLiteral("M_TANKA 4500"), QStringLiteral("NET_TANKA1 3600"), QStringLiteral("up"),
        // -7000 x 5 % in steps of 100 rounded up: -300, not ROUNDUP's -400
        QStringLiteral("next"), QStringLiteral("KOMOKU_NO 3"), QStringLiteral("KOMOKU_NAME 調整"), QStringLiteral("M_SU 1"),
        QStringLiteral("TANI 式"), QStringLiteral("down 金額"),
        QStringLiteral("KOMOKU_NAME 返金"), QStringLiteral("M_SU 1"), QStringLiteral("M_TANKA -7000"), QStringLiteral("NET_TANKA1 -5000"),
        QStringLiteral("expense 経費(階層) 5 100 切上げ 80"), QStringLiteral("up"),
        QStringLiteral("subtotal"),
    };
    for (int i = 1; i <= 30; ++i)
        steps << QStringLiteral("next") << QStringLiteral("KOMOKU_NAME 資材%1").arg(i, 2, 10, QLatin1Char('0'))
              << QStringLiteral("M_SU %1").arg(i % 4 == 0 ? QStringLiteral("2.5") : QString::number(i % 3 + 1))
              << QStringLiteral("TANI 個") << QStringLiteral("M_TANKA %1").arg(1000 + 37 * i)
              << QStringLiteral("NET_TANKA1 %1").arg(800 + 29 * i);
    // The editor keeps a 合計 last on its level; an imported estimate may
    // go on after one, as this line turned into a 合計 afterwards does.
    steps << QStringLiteral("next") << QStringLiteral("expense 経費(小計) 3 1 四捨五入 100")
          << QStringLiteral("next") << QStringLiteral("KOMOKU_NAME 追加工事") << QStringLiteral("M_SU 1")
          << QStringLiteral("TANI 式") << QStringLiteral("M_TANKA 5000") << QStringLiteral("NET_TANKA1 4000")
          << QStringLiteral("subtotal") << QStringLiteral("expense 経費(階層) 3 1 四捨五入 100")
          << QStringLiteral("go 35") << QStringLiteral("kind 合計")
          << QStringLiteral("expect #36 M_KEI 0") << QStringLiteral("expect #38 M_SYOKEI 5000");
    return steps;
}

// The shipped formats with the shipped templates, chosen as the command
// line chooses them; the selected format's template is not installed yet.
// Each workbook recalculates to the program's figures and prints cleanly:
// no cell too narrow for its number ("###"), no marker, and the totals as
// the program computed them.
TEST_F(EstimateWorkbookTest, DefaultFormatsPrintCleanlyAndRecalculateToTheProgramsFigures)
{
    buildEstimate(fullEstimateSteps());
    const CommitResult saved = client->module->records.MITSUMORI_COMMIT();
    ASSERT_TRUE(saved.ok) << str(saved.message);
    const QString mId = client->ws().mId();
    TDM_db_lookup& lookup = client->lookup;
    try {
        writeEstimateWorkbook(*client->module, lookup, mId, path(QStringLiteral("selected.xlsx")), std::nullopt, 12);
        FAIL() << "wrote without a template";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("テンプレートファイルが見つかりません。"))) << str(e.message());
    }

    const QString folder = path(QStringLiteral("excel"));
    installDefaultTemplates(folder);
    ClientDataset& formats = lookup.CDS_T_FORMAT;
    std::vector<int> ids;
    for (int row = 0; row < formats.rowCount(); ++row) {
        formats.setCurrentRow(row);
        ids.push_back(formats.value(QStringLiteral("FORMAT_ID")).toInt());
        formats.edit();
        formats.setValue(QStringLiteral("XLS_PATH"),
                         QDir(folder).filePath(QFileInfo(formats.value(QStringLiteral("XLS_PATH")).toString()).fileName()));
        formats.post();
    }
    ASSERT_TRUE(formats.applyUpdates(db.connection, {QStringLiteral("T_FORMAT"), {QStringLiteral("FORMAT_ID")}}).ok());
    ASSERT_EQ(ids.size(), 14u);
    const auto figure = [&](const char* field) {
        const Money value = client->ws().CDS_MITSUMORI.value(QLatin1String(field)).value<Money>();
        return QLocale(QLocale::English).toString(value.toDouble(), 'f', 0);
    };
    // The totals each form prints: the budget forms the execution side.
    const QStringList estimateFigures{figure("M_KEI_KOMI"), figure("M_KEI"), figure("M_TAX")};
    const QStringList budgetFigures{figure("NET_KEI_KOMI1"), figure("NET_KEI1"), figure("NET_TAX1")};
    QStringList written;
    std::vector<QStringList> printed;
    for (int id : ids) {
        written << path(QStringLiteral("default_%1.xlsx").arg(id));
        writeEstimateWorkbook(*client->module, lookup, mId, written.back(), id, 12);
        Readback book(written.back(), path(QStringLiteral("r.xlsx")));
        EXPECT_EQ(book.sheets().value(1), QStringLiteral("内訳一覧")) << id;
        if (id == 24) {
            // a copy of the first row, whose unit price is a formula, holds a plain price in the plain colour
            expectCells(book, {{"内訳一覧!G4", "IF(AND(E4<>0,E4<>1),ROUND(H4/E4,0),\"\")", ""}, {"内訳一覧!G8", "", "1037"}});
            EXPECT_EQ(book.style(QStringLiteral("内訳一覧!G4")).fontColor, 12);
            EXPECT_EQ(book.style(QStringLiteral("内訳一覧!G8")).fontColor, 8);
        }
        const EstimateFormat f = EstimateFormat::fromRow(formats, EstimateFormat::rowOfId(formats, id));
        printed.push_back(f.outputs(Item::MKei) ? estimateFigures : budgetFigures);
    }
    writeEstimateWorkbook(*client->module, lookup, mId, path(QStringLiteral("selected.xlsx")), std::nullopt, 12);
    // Without tax the cover shows the total without tax and the company's remark.
    EstimateFormat taxOff = EstimateFormat::fromRow(formats, EstimateFormat::selectedRow(formats));
    taxOff.taxFlg = false;
    written << path(QStringLiteral("tax_off.xlsx"));
    EstimateWorkbook(client->ws(), lookup.CDS_T_KAISYA, taxOff, 12).write(written.back());
    const QString remark = client->ws().companyValue(QStringLiteral("ZEI_STR")).toString();
    ASSERT_FALSE(remark.isEmpty());
    printed.push_back({figure("M_KEI"), remark});

    if (!libreOfficeInstalled())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    expectLibreOfficeAgrees(written, path(QStringLiteral("r.xlsx")));

    const QString pdfs = path(QStringLiteral("pdf"));
    QDir().mkpath(pdfs);
    ASSERT_TRUE(convertWithLibreOffice(written, QStringLiteral("pdf"), pdfs));
    for (int i = 0; i < written.size(); ++i) {
        const QString pdf = QDir(pdfs).filePath(QFileInfo(written[i]).completeBaseName() + QStringLiteral(".pdf"));
        SCOPED_TRACE(str(pdf));
        QProcess process;
        process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        ASSERT_TRUE(process.waitForFinished(60000)) << "pdftotext (poppler-utils) did not run";
        const QString text = QString::fromUtf8(process.readAllStandardOutput());
        ASSERT_FALSE(text.trimmed().isEmpty());
        EXPECT_FALSE(text.contains(u'#')) << str(text);
        EXPECT_FALSE(text.contains(QStringLiteral("**"))) << str(text);
        for (const QString& expected : printed[size_t(i)])
            EXPECT_TRUE(text.contains(expected)) << str(expected);
    }
}

// No marker reaches the workbook: the tax markers stay empty without tax,
// the tax remark with it.
TEST_F(EstimateWorkbookTest, TaxMarkersOrTheTaxRemarkAsTheFormatPrintsTax)
{
    const QString remark = client->ws().companyValue(QStringLiteral("ZEI_STR")).toString();
    ASSERT_FALSE(remark.isEmpty());
    for (const bool tax : {true, false}) {
        SCOPED_TRACE(tax);
        EstimateFormat f = format(false, false);
        f.taxFlg = tax;
        Readback book(write(f, QStringLiteral("tax_%1.xlsx").arg(int(tax))), path(QStringLiteral("r.xlsx")));
        expectCells(book, {
            {"表紙!D2", tax ? "'内訳一覧'!H12" : "'内訳一覧'!H10", nullptr},
            {"表紙!D4", tax ? "'内訳一覧'!H10" : "", tax ? nullptr : ""},
            {"表紙!D5", tax ? "'内訳一覧'!H11" : "", tax ? nullptr : ""},
            {"表紙!D7", "", tax ? "" : str(remark).c_str()},
        });
        for (int sheet = 0; sheet < book.book.sheetCount(); ++sheet) {
            book.book.selectSheet(sheet);
            for (int row = 0; row < 40; ++row)
                for (int column = 0; column < 14; ++column)
                    EXPECT_FALSE(book.book.readText(row, column).startsWith(QStringLiteral("**")))
                        << sheet << ' ' << row << ' ' << column;
        }
    }
}

// "隠し階層のみ" on an estimate that hides nothing: the cover is all there is.
TEST_F(EstimateWorkbookTest, OnlyHiddenLevelsWithoutHiddenLevelsKeepTheCover)
{
    buildEstimate(fullEstimateSteps());
    EstimateFormat f = format(true, false);
    f.hideChildPrintFlg = QStringLiteral("●");
    Readback book(write(f, QStringLiteral("nothing_hidden.xlsx")), path(QStringLiteral("r.xlsx")));
    EXPECT_EQ(book.sheets(), QStringList{QStringLiteral("表紙")});
    expectCells(book, {{"表紙!B3", "", "本社改修工事"}});
}

}  // namespace
}  // namespace molvik::test
