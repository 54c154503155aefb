/*
 * Checks that the default templates and the default formats of a new database agree.
 * defaultFormats creates a database, runs the schema upgrade against a freshly installed template
 * folder and reads every T_FORMAT row. Each format's workbook is then opened, and its sheets,
 * markers and detail columns are held against that row and the catalog entry. The other tests
 * cover the installer: only missing files are written, a user's changed file survives, and a
 * folder that cannot be made raises an Error worded for the user.
 */
#include "common/error.h"
#include "db/firebird.h"
#include "db/schema.h"
#include "db/upgrade.h"
#include "report/templates/markers.h"
#include "report/templates/template_catalog.h"
#include "report/templates/template_installer.h"
#include "report/xlsx/workbook.h"
#include "testsupport/temp_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace molvik {
namespace {

using templates::kItemCount;

// Column-name prefixes in the order of templates::Item, so index i names the _FLG, _COL1 and _COL2
// columns of item i. Reordering either list would pair flags with the wrong items.
const char* const kItemNames[kItemCount] = {"NO",   "KOMOKU", "SHIYO",  "M_SU",         "NET_SU1", "TANI",  "M_TANKA",
                                            "NET_TANKA1", "M_KEI", "NET_KEI1", "RIEKI_RITSU1", "RIEKI1", "TEKIYO"};

// One default format as a new database stores it.
struct FormatRow {
    QString templateName;
    bool detailOnCover = false;
    // Set 1 is the detail area on the cover sheet and set 2 the one on the breakdown sheet, as the
    // tests below use them.
    int startRow1 = 0, rowCount1 = 0, startRow2 = 0, rowCount2 = 0;
    std::array<bool, kItemCount> flags{};
    std::array<int, kItemCount> columns1{}, columns2{};
};

std::vector<FormatRow> defaultFormats(const QString& templatesFolder)
{
    test::TempDatabase db;
    createBaseTables(db.connection);
    // The upgrade is given the templates folder so that the formats it inserts refer to the
    // installed files. A failed upgrade is reported, but reading still goes on.
    const UpgradeResult result = SchemaUpgrade(db.connection, {QString(), templatesFolder}).UpgradeSchema();
    EXPECT_TRUE(result.ok) << result.message.toStdString();
    Transaction transaction(db.connection);
    Statement rows(transaction, QStringLiteral("SELECT * FROM T_FORMAT ORDER BY SORT_ID, FORMAT_ID"));
    rows.open();
    std::vector<FormatRow> formats;
    while (rows.fetch()) {
        FormatRow f;
        // Only the file name is kept, so the comparison does not depend on where the temporary
        // folder was made.
        f.templateName = QFileInfo(rows.value(QStringLiteral("XLS_PATH")).toString()).fileName();
        // Flags are stored as the mark ○. Any other text, including empty, reads as false.
        f.detailOnCover = rows.value(QStringLiteral("DTL_ON_HYOSHI_FLG")).toString() == QStringLiteral("○");
        f.startRow1 = rows.value(QStringLiteral("DTL_START_ROW1")).toInt();
        f.rowCount1 = rows.value(QStringLiteral("UCHIWAKE_ROW_COUNT1")).toInt();
        f.startRow2 = rows.value(QStringLiteral("DTL_START_ROW2")).toInt();
        f.rowCount2 = rows.value(QStringLiteral("UCHIWAKE_ROW_COUNT2")).toInt();
        for (int i = 0; i < kItemCount; ++i) {
            const QString item = QLatin1String(kItemNames[i]);
            f.flags[i] = rows.value(item + QStringLiteral("_FLG")).toString() == QStringLiteral("○");
            f.columns1[i] = rows.value(item + QStringLiteral("_COL1")).toInt();
            f.columns2[i] = rows.value(item + QStringLiteral("_COL2")).toInt();
        }
        formats.push_back(f);
    }
    return formats;
}

const templates::TemplateDescription* describedTemplate(const QString& fileName)
{
    // Linear search over the catalog. Returns nullptr when a format names a template the catalog
    // lacks.
    for (const templates::TemplateDescription& t : templates::kDefaultTemplates)
        if (QString::fromUtf8(t.fileName) == fileName)
            return &t;
    return nullptr;
}

// Every output item of a layout has its column title on the row above the
// first detail row, in the very column the format names, and each of the
// `styledRows` detail rows is styled: the output writes into them as they are.
void expectDetailArea(Workbook& book, const QString& sheet, int startRow, int styledRows,
                      const std::array<bool, kItemCount>& flags, const std::array<int, kItemCount>& columns)
{
    book.selectSheet(book.sheetIndex(sheet));
    for (int i = 0; i < kItemCount; ++i) {
        if (!flags[i])
            continue;
        // Titles sit one row above the first detail row. Items that share a title, such as MSu and
        // NetSu1 (both 数量), pass with whichever of the two the format outputs.
        EXPECT_EQ(book.readText(startRow - 1, columns[i]),
                  QString::fromUtf8(templates::columnTitle(static_cast<templates::Item>(i))))
            << sheet.toStdString() << " item " << kItemNames[i];
        for (int row = startRow; row < startRow + styledRows; ++row)
            EXPECT_EQ(book.cellStyle(row, columns[i]).fontName, QStringLiteral("IPAexGothic"))
                << sheet.toStdString() << " item " << kItemNames[i] << " row " << row;
    }
    // Budget forms output NetKei1 instead of MKei, so the amount column is taken from whichever
    // one is flagged. Its last styled row must carry a number format.
    const int amount = flags[templates::MKei] ? columns[templates::MKei] : columns[templates::NetKei1];
    EXPECT_FALSE(book.cellStyle(startRow + styledRows - 1, amount).numberFormat.isEmpty()) << sheet.toStdString();
}

TEST(DefaultTemplates, EveryFormatOfANewDatabaseFindsItsTemplateLaidAsTheFormatSays)
{
    QTemporaryDir folder;
    const QString templatesFolder = folder.filePath(QStringLiteral("Tarvek/excel"));
    installDefaultTemplates(templatesFolder);
    const std::vector<FormatRow> formats = defaultFormats(templatesFolder);
    ASSERT_EQ(formats.size(), templates::kDefaultTemplates.size());

    const char* const coverMarkers[] = {markers::M_NO,    markers::M_DATE,  markers::KOKYAKU,    markers::KOJI,
                                        markers::KAISYA,  markers::DAIHYOSYA, markers::ADDRESS,  markers::TELFAX,
                                        markers::MAIL,    markers::TOUROKU_NO, markers::NONYU_BASYO,
                                        markers::NONYU_KIJITSU, markers::ZEI};
    const char* const sheetMarkers[] = {markers::MIDASHI, markers::M_NO,    markers::M_DATE,
                                        markers::KOJI,    markers::KOKYAKU, markers::KAISYA};
    for (const FormatRow& format : formats) {
        SCOPED_TRACE(format.templateName.toStdString());
        const templates::TemplateDescription* described = describedTemplate(format.templateName);
        ASSERT_NE(described, nullptr);
        EXPECT_EQ(described->sheet.rowCount, format.rowCount2);
        // A format without detail on the cover must match a catalog cover with row count 0, as
        // kNoCoverDetail gives.
        EXPECT_EQ(described->cover.rowCount, format.detailOnCover ? format.rowCount1 : 0);

        QTemporaryDir out;
        Workbook book;
        book.open(QDir(templatesFolder).filePath(format.templateName), out.filePath(QStringLiteral("out.xlsx")));
        // Every default template holds exactly the cover sheet 表紙 followed by the breakdown sheet
        // 内訳.
        ASSERT_EQ(book.sheetCount(), 2);
        EXPECT_EQ(book.sheetName(0), QStringLiteral("表紙"));
        EXPECT_EQ(book.sheetName(1), QStringLiteral("内訳"));

        book.selectSheet(0);
        for (const char* marker : coverMarkers)
            EXPECT_TRUE(book.findMarker(QString::fromUtf8(marker)).isValid()) << marker;
        // Either total marker satisfies this check; a cover need not carry both.
        EXPECT_TRUE(book.findMarker(QString::fromUtf8(markers::M_KEI)).isValid() ||
                    book.findMarker(QString::fromUtf8(markers::Y_NUKI)).isValid());
        book.selectSheet(1);
        for (const char* marker : sheetMarkers)
            EXPECT_TRUE(book.findMarker(QString::fromUtf8(marker)).isValid()) << marker;

        // On the breakdown sheet only the first detail row's style is checked, while a cover
        // detail area is checked over all rowCount1 rows.
        expectDetailArea(book, QStringLiteral("内訳"), format.startRow2, 1, format.flags, format.columns2);
        if (format.detailOnCover)
            expectDetailArea(book, QStringLiteral("表紙"), format.startRow1, format.rowCount1, format.flags,
                             format.columns1);
    }
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(DefaultTemplates, InstallingPutsMissingFilesOnlyAndKeepsTheUsersOwn)
{
    QTemporaryDir folder;
    const QString excel = folder.filePath(QStringLiteral("Tarvek/excel"));
    // On an empty folder every template is written, in the same order defaultTemplateNames lists
    // them.
    EXPECT_EQ(installDefaultTemplates(excel), defaultTemplateNames());

    const QString changed = QDir(excel).filePath(QStringLiteral("見積書_縦.xlsx"));
    const QString removed = QDir(excel).filePath(QStringLiteral("請求書_横.xlsx"));
    const QByteArray original = readAll(removed);
    {
        QFile file(changed);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("the user's own template");
    }
    ASSERT_TRUE(QFile::remove(removed));

    // The second install restores only the removed file, byte for byte, and leaves the overwritten
    // one alone. A third install finds nothing missing.
    EXPECT_EQ(installDefaultTemplates(excel), QStringList{QStringLiteral("請求書_横.xlsx")});
    EXPECT_EQ(readAll(changed), QByteArray("the user's own template"));
    EXPECT_EQ(readAll(removed), original);
    EXPECT_TRUE(installDefaultTemplates(excel).isEmpty());
}

TEST(DefaultTemplates, AFolderThatCannotBeMadeIsToldInTheUsersWords)
{
    QTemporaryDir folder;
    // A plain file named Tarvek blocks the creation of Tarvek/excel, so mkpath fails and install
    // throws before writing anything.
    const QString blocker = folder.filePath(QStringLiteral("Tarvek"));
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    try {
        installDefaultTemplates(blocker + QStringLiteral("/excel"));
        FAIL() << "no error";
    } catch (const Error& e) {
        // Only the trailing Japanese full stop is checked, as a sign that the message is a
        // sentence meant for the user.
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("。")));
    }
}

}  // namespace
}  // namespace molvik
