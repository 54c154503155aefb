#include "editing_script.h"
#include "estimate_fixture.h"

#include "output/estimate_pages.h"
#include "output/estimate_workbook.h"
#include "report/pages/number_format.h"
#include "report/pages/renderer.h"
#include "report/templates/template_installer.h"
#include "report/xlsx/book.h"
#include "report/xlsx/package.h"
#include "report/xlsx/shared_strings.h"
#include "report/xlsx/styles.h"
#include "report/xlsx/worksheet.h"
#include "report/xlsx/xml.h"
#include "testsupport/pdf_text.h"
#include "testsupport/temp_database.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

// Every default format, as workbook and as PDF, on one estimate of every
// shape: the printed pages must hold what the workbook of the same format
// shows, page by page.
namespace molvik::test {
namespace {

using test::withoutBlanks;

std::string str(const QString& text)
{
    return text.toStdString();
}

QString yen(const QString& amount)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(qlonglong(std::llround(amount.toDouble())));
}

constexpr int kFillerLines = 42;

// Several levels, both transfer modes, subtotals, a total, expense lines of
// every range, a hidden level, both discounts, and more top-level lines than
// any cover or first breakdown page holds. Quantities with three, one and no
// decimals; a unit price with two.
QStringList everyShape()
{
    QStringList steps{
        "company 四捨五入", "header TAX_RITSU 10", "header TAX_KUBUN 切捨て", "header KOJI_NAME 本社ビル改修工事",
        "header M_NO 000123", "header CUST_NAME 株式会社髙橋建設", "header KEISYO 御中", "header M_BE_NEBIKI -1000",
        "header M_AF_NEBIKI -500",
        "KOMOKU_NO 1", "KOMOKU_NAME 仮設工事", "M_SU 1", "NET_SU1 1", "TANI 式", "down 金額",
        "KOMOKU_NAME 足場", "SHIYO 枠組", "M_SU 120", "NET_SU1 120", "TANI m2", "M_TANKA 850", "NET_TANKA1 700",
        "next", "KOMOKU_NAME 養生", "M_SU 3", "NET_SU1 3", "TANI 式", "M_TANKA 12000", "NET_TANKA1 9000",
        "expense 経費(小計) 10 100 切捨て 50",
        "subtotal",
        "next", "KOMOKU_NO 1-3", "KOMOKU_NAME 仮囲い", "M_SU 1", "NET_SU1 1", "TANI 式", "down 単価",
        "KOMOKU_NAME 鋼板", "M_SU 40", "NET_SU1 40", "TANI m", "M_TANKA 3200", "NET_TANKA1 2500",
        "next", "KOMOKU_NAME 基礎", "M_SU 8", "NET_SU1 8", "TANI 箇所", "M_TANKA 4500", "NET_TANKA1 3600",
        "up",
        "expense 経費(階層) 5 1 切上げ 80",
        "total",
        "up",
        "next", "KOMOKU_NAME 鉄骨", "M_SU 0.856", "NET_SU1 0.856", "TANI t", "M_TANKA 128000", "NET_TANKA1 110000",
        "TEKIYO 現場搬入",
        "next", "KOMOKU_NAME 内装", "M_SU 12.5", "NET_SU1 12.5", "TANI m2", "M_TANKA 2480.55", "NET_TANKA1 1980.25",
        "next", "KOMOKU_NO 2", "KOMOKU_NAME 電気工事", "M_SU 3", "NET_SU1 3", "TANI 式", "down 単価",
        "KOMOKU_NAME 配線", "M_SU 10", "NET_SU1 10", "TANI m", "M_TANKA 150", "NET_TANKA1 120",
        "next", "KOMOKU_NAME 照明", "M_SU 6", "NET_SU1 6", "TANI 台", "M_TANKA 4800", "NET_TANKA1 3900",
        "up",
        "next", "KOMOKU_NO 3", "KOMOKU_NAME 撤去工事", "M_SU 1", "NET_SU1 1", "TANI 式", "down 金額",
        "KOMOKU_NAME 解体", "M_SU 1", "NET_SU1 1", "TANI 式", "M_TANKA 77000", "NET_TANKA1 61000",
        "up", "HIDE_CHILD_FLG ○",
    };
    for (int i = 1; i <= kFillerLines; ++i)
        steps << QStringLiteral("next") << QStringLiteral("KOMOKU_NAME 雑工事%1").arg(i) << QStringLiteral("M_SU 2")
              << QStringLiteral("NET_SU1 2") << QStringLiteral("TANI 式")
              << QStringLiteral("M_TANKA %1").arg(1000 + 113 * i) << QStringLiteral("NET_TANKA1 %1").arg(800 + 91 * i);
    steps << QStringLiteral("subtotal") << QStringLiteral("expense 経費(階層) 3 1000 四捨五入 90");
    return steps;
}

// A cell as the workbook shows it.
struct Shown {
    int row, column;
    QString text;
};

// The cells of each sheet with a value, as their number formats show them
// (a formula by its stored value); the hidden key column left out.
std::vector<std::pair<QString, std::vector<Shown>>> shownCells(const QString& path)
{
    const xlsx::Book book(xlsx::Package::read(path));
    std::vector<std::pair<QString, std::vector<Shown>>> sheets;
    for (int s = 0; s < book.sheetCount(); ++s) {
        std::vector<Shown> cells;
        for (const xlsx::Row& row : book.sheet(s).rows())
            for (const xlsx::Cell& cell : row.cells) {
                if (cell.column == 0)
                    continue;
                const QString code = QString::fromStdString(book.styles().describe(cell.style).numberFormat);
                QString text;
                switch (cell.type) {
                case xlsx::Cell::Type::Number:
                case xlsx::Cell::Type::Date:
                    if (!cell.value.empty())
                        text = pages::formatNumber(std::atof(cell.value.c_str()), code).text;
                    break;
                case xlsx::Cell::Type::SharedString:
                    text = pages::formatText(QString::fromStdString(book.strings().text(cell.sharedString)), code).text;
                    break;
                case xlsx::Cell::Type::String:
                    text = pages::formatText(QString::fromStdString(xlsx::decodeSpreadsheetText(cell.value)), code).text;
                    break;
                default:
                    break;
                }
                if (!withoutBlanks(text).isEmpty())
                    cells.push_back({row.index, cell.column, text});
            }
        sheets.emplace_back(book.sheetName(s), std::move(cells));
    }
    return sheets;
}

// One printed page of the workbook: its sheet and what it shows.
struct WorkbookPage {
    QString sheet;
    QStringList texts;
};

// The pages the workbook prints: the cover as one page, every other sheet
// in pages of the format's rows below its heading rows, which each page
// repeats.
std::vector<WorkbookPage> workbookPages(const QString& path, const EstimateFormat& f)
{
    std::vector<WorkbookPage> pages;
    for (const auto& [name, cells] : shownCells(path)) {
        if (name == QStringLiteral("表紙")) {
            WorkbookPage& page = pages.emplace_back(WorkbookPage{name, {}});
            for (const Shown& cell : cells)
                page.texts << cell.text;
            continue;
        }
        const int start = f.dtlStartRow2, rows = f.uchiwakeRowCount2;
        int last = start;
        for (const Shown& cell : cells)
            last = std::max(last, cell.row);
        const int count = (last - start) / rows + 1;
        for (int k = 0; k < count; ++k) {
            WorkbookPage& page = pages.emplace_back(WorkbookPage{name, {}});
            for (const Shown& cell : cells)
                if (cell.row < start || (cell.row >= start + k * rows && cell.row < start + (k + 1) * rows))
                    page.texts << cell.text;
        }
    }
    return pages;
}

// The page's text after taking out one occurrence of each expected text,
// longest first; the texts not found go to `missing`.
QString takeOut(QString page, QStringList expected, QStringList* missing)
{
    std::stable_sort(expected.begin(), expected.end(),
                     [](const QString& a, const QString& b) { return withoutBlanks(a).size() > withoutBlanks(b).size(); });
    for (const QString& text : expected) {
        const int at = page.indexOf(withoutBlanks(text));
        if (at < 0)
            *missing << text;
        else
            page.remove(at, withoutBlanks(text).size());
    }
    return page;
}

class DefaultFormatsTest : public ::testing::Test {
protected:
    DefaultFormatsTest()
    {
        installDefaultTemplates(dir.filePath(QStringLiteral("excel")));
        prepareMainDatabase(db.connection, dir.filePath(QStringLiteral("excel")));
        client = std::make_unique<Client>(db.connection);
        client->newEstimate();
        EditingScript script(*client);
        for (const QString& step : everyShape()) {
            SCOPED_TRACE(str(step));
            script.run(step);
        }
        for (ClientDataset* dataset : {&client->ws().CDS_MITSUMORI_SUB, &client->ws().CDS_MITSUMORI})
            if (dataset->state() != DatasetState::Browse)
                dataset->post();
    }

    std::vector<EstimateFormat> formats() const
    {
        std::vector<EstimateFormat> all;
        const ClientDataset& rows = client->lookup.CDS_T_FORMAT;
        for (int row = 0; row < rows.rowCount(); ++row)
            all.push_back(EstimateFormat::fromRow(rows, row));
        return all;
    }

    // The format's workbook and PDF; the PDF's path.
    QString write(const EstimateFormat& f, QString* workbook) const
    {
        const QString base = dir.filePath(QString::number(f.formatId));
        *workbook = base + QStringLiteral(".xlsx");
        EstimateWorkbook(client->ws(), client->lookup.CDS_T_KAISYA, f, 12).write(*workbook);
        const EstimatePages estimate(client->ws(), client->lookup.CDS_T_KAISYA, f);
        pages::writePdf(estimate.build(), base + QStringLiteral(".pdf"), estimate.title());
        if (qEnvironmentVariableIsSet("MOLVIK_KEEP_PDF"))
            for (const QString& file : {*workbook, base + QStringLiteral(".pdf")})
                QFile::copy(file, qEnvironmentVariable("MOLVIK_KEEP_PDF") + u'/' + QFileInfo(file).fileName());
        return base + QStringLiteral(".pdf");
    }

    QString header(const char* name) const
    {
        return client->ws().CDS_MITSUMORI.value(client->ws().CDS_MITSUMORI.fieldIndex(QLatin1String(name))).toString();
    }

    // The amounts of the top-level lines in the column the format prints.
    QStringList topLevelAmounts(bool budget) const
    {
        QStringList amounts;
        const ClientDataset& lines = client->ws().CDS_MITSUMORI_SUB;
        const LineFields& lf = client->ws().lineFields();
        for (const MitsumoriNode* node : client->ws().tree.topLevel()) {
            const RowId row = client->ws().rowOf(node);
            const QString kind = lines.valueOf(row, lf.KUBUN_FLG).toString();
            const bool sums = kind == QStringLiteral("小計") || kind == QStringLiteral("合計");
            const int field = budget ? (sums ? lf.NET_SYOKEI1 : lf.NET_KEI1) : (sums ? lf.M_SYOKEI : lf.M_KEI);
            const QVariant amount = lines.valueOf(row, field);
            if (!moneyOf(amount).isNull())
                amounts << yen(amount.toString());

        }
        return amounts;
    }

    QTemporaryDir dir;
    TempDatabase db;
    std::unique_ptr<Client> client;
};

// Page by page, the PDF shows the cells the workbook shows and nothing else
// (but the page number); the cover carries the totals and the tax, the
// top-level pages each top-level amount once and the summary rows; no text
// is written over another, and no date or amount reads absurdly.
TEST_F(DefaultFormatsTest, EveryFormatPrintsWhatItsWorkbookShows)
{
    const std::vector<EstimateFormat> all = formats();
    ASSERT_EQ(all.size(), 14u);
    const int year = QDate::currentDate().year();
    const double largest = 10 * header("M_KEI_KOMI").toDouble();
    const auto check = [&](const EstimateFormat& f) {
        QString workbook;
        const QString pdf = write(f, &workbook);
        const std::vector<WorkbookPage> expected = workbookPages(workbook, f);
        const std::vector<QString> printed = pdfPageTexts(pdf);
        ASSERT_EQ(printed.size(), expected.size());

        for (size_t i = 0; i < printed.size(); ++i) {
            const QString number = QString::number(i + 1);
            QStringList missing;
            QString rest = takeOut(withoutBlanks(printed[i]), expected[i].texts, &missing);
            rest.remove(QStringLiteral("-") + number + QStringLiteral("-"));   // the footer's page number
            EXPECT_TRUE(missing.isEmpty()) << "page " << i + 1 << " (" << str(expected[i].sheet) << ") lacks "
                                           << str(missing.join(u'|'));
            EXPECT_TRUE(rest.isEmpty()) << "page " << i + 1 << " shows what its workbook does not: " << str(rest);
        }

        // The cover's totals and tax; a budget's cover its own total.
        const bool budget = f.outputs(Item::NetKei) && !f.outputs(Item::MKei);
        const QString cover = withoutBlanks(printed.front());
        if (budget) {
            EXPECT_TRUE(cover.contains(yen(header("NET_KEI1")))) << str(cover);
        } else {
            EXPECT_TRUE(cover.contains(yen(header("M_KEI_KOMI")))) << str(cover);
            EXPECT_TRUE(cover.contains(yen(header("M_TAX")))) << str(cover);
        }

        // The top-level group: the pages up to the one with the summary rows.
        QString topLevel;
        for (const QString& page : printed) {
            topLevel += page + u'\n';
            if (page.contains(QStringLiteral("税込み合計")))
                break;
        }
        for (const QString& amount : topLevelAmounts(budget)) {
            const QRegularExpression alone(QStringLiteral("(?<![\\d,.])") + QRegularExpression::escape(amount)
                                           + QStringLiteral("(?![\\d,])"));
            EXPECT_EQ(topLevel.count(alone), 1) << str(amount);
        }
        const QStringList summary = budget
            ? QStringList{QStringLiteral("[合計]"), QStringLiteral("[消費税]"), QStringLiteral("[税込み合計]")}
            : QStringList{QStringLiteral("[値引]"), QStringLiteral("[合計]"), QStringLiteral("[消費税]"),
                          QStringLiteral("[税込み合計]")};
        for (const QString& label : summary)
            EXPECT_EQ(withoutBlanks(topLevel).count(label), label == QStringLiteral("[値引]") ? 2 : 1) << str(label);

        // A group's page headed by its level path as the editor shows it.
        if (!f.dtlNotKaipageFlg) {
            const QString heading = withoutBlanks(QStringLiteral("1. 仮設工事 - 1-3. 仮囲い"));
            EXPECT_TRUE(std::any_of(printed.begin(), printed.end(),
                                    [&](const QString& page) { return withoutBlanks(page).startsWith(heading); }));
        }

        // Nothing written over anything else.
        const std::vector<PdfWord> words = pdfWords(pdf);
        for (size_t a = 0; a < words.size(); ++a)
            for (size_t b = a + 1; b < words.size() && words[b].page == words[a].page; ++b) {
                const double w = std::min(words[a].xMax, words[b].xMax) - std::max(words[a].xMin, words[b].xMin);
                const double h = std::min(words[a].yMax, words[b].yMax) - std::max(words[a].yMin, words[b].yMin);
                EXPECT_FALSE(w > 1 && h > 1) << "page " << words[a].page << ": " << str(words[a].text) << " over "
                                             << str(words[b].text);
            }

        // Dates of this year or near it, amounts below ten times the total.
        static const QRegularExpression date(QStringLiteral("(\\d{4})年"));
        static const QRegularExpression amount(QStringLiteral("\\d{1,3}(,\\d{3})+"));
        for (const QString& page : printed) {
            for (auto it = date.globalMatch(page); it.hasNext();) {
                const int y = it.next().captured(1).toInt();
                EXPECT_TRUE(y >= year - 1 && y <= year + 1) << y;
            }
            for (auto it = amount.globalMatch(page); it.hasNext();) {
                const QString text = it.next().captured(0);
                EXPECT_LE(QString(text).remove(u',').toDouble(), largest) << str(text);
            }
        }
    };
    for (const EstimateFormat& f : all) {
        SCOPED_TRACE(str(QStringLiteral("%1 %2").arg(f.formatId).arg(f.formatName)));
        check(f);
    }
}

// Quantities keep up to four decimals and unit prices up to two in every
// format, without trailing zeros or a lone point: 0.856 t beside its amount
// 109,568, 12.5 m2 at 2,480.55, a whole 3. The workbook's cells and the
// printed row read alike.
TEST_F(DefaultFormatsTest, QuantitiesAndUnitPricesKeepTheirDecimals)
{
    struct Row {
        const char* name;
        const char* quantity;
        const char* unit;
        const char* quoted[2];   // unit price, amount
        const char* budget[2];
    };
    const Row rows[] = {
        {"鉄骨", "0.856", "t", {"128,000", "109,568"}, {"110,000", "94,160"}},
        {"内装", "12.5", "m2", {"2,480.55", "31,007"}, {"1,980.25", "24,753"}},
        {"電気工事", "3", "式", {"30,300", "90,900"}, {"24,600", "73,800"}},
    };
    for (const EstimateFormat& f : formats()) {
        SCOPED_TRACE(str(QStringLiteral("%1 %2").arg(f.formatId).arg(f.formatName)));
        const bool budget = f.outputs(Item::NetKei) && !f.outputs(Item::MKei);
        const Item su = budget ? Item::NetSu : Item::MSu, tanka = budget ? Item::NetTanka : Item::MTanka;
        QString workbook;
        const QString pdf = write(f, &workbook);
        QString printed;
        for (const QString& page : pdfPageTexts(pdf))
            printed += withoutBlanks(page);
        for (const Row& r : rows) {
            const char* const* values = budget ? r.budget : r.quoted;
            SCOPED_TRACE(r.name);
            EXPECT_TRUE(printed.contains(withoutBlanks(QString::fromUtf8(r.name) + r.quantity + QString::fromUtf8(r.unit)
                                                 + values[0] + values[1])));
            // The line's first row: a heading row of its group may follow.
            bool found = false;
            for (const auto& [sheet, cells] : shownCells(workbook)) {
                const auto& columns = sheet == QStringLiteral("表紙") ? f.columns1 : f.columns2;
                for (const Shown& name : cells) {
                    if (found || name.text != QString::fromUtf8(r.name))
                        continue;
                    found = true;
                    const auto at = [&](Item item) {
                        for (const Shown& cell : cells)
                            if (cell.row == name.row && cell.column == columns[size_t(item)])
                                return withoutBlanks(cell.text);
                        return QString();
                    };
                    EXPECT_EQ(str(at(su)), r.quantity);
                    EXPECT_EQ(str(at(tanka)), values[0]);
                }
            }
            EXPECT_TRUE(found);
        }
    }
}

}  // namespace
}  // namespace molvik::test
