/*
 * Tests SettingsStore against a throwaway home: each test gets a fresh TempEnv, which points
 * QSettings at its own config folder, and a store built on that environment's "program" folder.
 * The tests cover the defaults an empty store gives and the few keys it writes back, stored values
 * overriding defaults, unreadable integers falling back without being rewritten, and window and
 * main-window placement round trips. They also cover colour write-back and the settings file being
 * kept at, or returned to, owner-only permissions. raw() opens the native user settings under
 * fixed names, so assertions see what is really stored rather than what the store returns.
 */
#include "settings/settings_store.h"
#include "testsupport/temp_env.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace molvik {
namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    // A fresh QSettings on each call, independent of the store. It lets a test list or read keys
    // exactly as they sit in the settings file.
    QSettings raw() const {
        return QSettings(QSettings::NativeFormat, QSettings::UserScope, "ORVANE", "MOLVIK_PKG");
    }

    // Declared before store, so the temporary environment and the QSettings paths exist before the
    // store is built, and are restored only after it is gone.
    test::TempEnv env;
    // The program folder is where the default database paths are built: DBPath becomes program +
    // "/data/DATA.FDB".
    SettingsStore store{env.path("program")};
};

TEST_F(SettingsStoreTest, EmptySettingsGiveEveryDefaultAndWriteBackOnlyTheDatabasePaths) {
    const SettingsRecord s = store.ReadSettings();
    const QString program = env.path("program");
    const QString documents = env.path("Documents");

    // Each field name pairs with a pointer to member. The name is used only as the failure
    // message. Entry i is checked against expectedText[i], so both tables must stay in the same
    // order.
    const std::pair<const char*, QString SettingsRecord::*> textFields[] = {
        {"DBPath", &SettingsRecord::DBPath}, {"ZIPPath", &SettingsRecord::ZIPPath},
        {"BACKUPPath", &SettingsRecord::BACKUPPath}, {"GRIDPass", &SettingsRecord::GRIDPass},
        {"SV_IP1", &SettingsRecord::SV_IP1}, {"SV_IP2", &SettingsRecord::SV_IP2},
        {"SV_IP3", &SettingsRecord::SV_IP3}, {"SV_IP4", &SettingsRecord::SV_IP4},
        {"SV_NAME", &SettingsRecord::SV_NAME}, {"SV_CONNECT", &SettingsRecord::SV_CONNECT},
        {"SV_PROTOCOL", &SettingsRecord::SV_PROTOCOL}, {"OS_BIT", &SettingsRecord::OS_BIT},
        {"Server", &SettingsRecord::Server}, {"ShowHint", &SettingsRecord::ShowHint},
        {"GridSave", &SettingsRecord::GridSave}, {"AutoBackUp", &SettingsRecord::AutoBackUp},
        {"AutoBackUpDisplay", &SettingsRecord::AutoBackUpDisplay}, {"AutoRefresh", &SettingsRecord::AutoRefresh},
        {"EnterKeyCopyFlg", &SettingsRecord::EnterKeyCopyFlg}, {"ExcelPreviewFlg", &SettingsRecord::ExcelPreviewFlg},
        {"SortOrder", &SettingsRecord::SortOrder}, {"KingakuKubun", &SettingsRecord::KingakuKubun},
        {"BuzaiList", &SettingsRecord::BuzaiList}, {"AutoSaveFlg", &SettingsRecord::AutoSaveFlg},
        {"PR_NAME", &SettingsRecord::PR_NAME}, {"DBUser", &SettingsRecord::DBUser},
        {"DBPassword", &SettingsRecord::DBPassword},
    };
    // Database paths sit under the program folder, and the backup and grids folders under
    // Documents. The rest are literal defaults, with PR_NAME empty.
    const QString expectedText[] = {
        program + "/data/DATA.FDB", program + "/data/ZIP/ZIP.FDB",
        documents + "/Tarvek/backup", documents + "/Tarvek/grids",
        "127", "0", "0", "1", "localhost", "IP", "TCP", "32bit",
        "True", "True", "True", "True", "最小化", "True", "True", "True",
        "登録順", "税込み", "True", "しない", "", "SYSDBA", "plumcrate",
    };
    // Catches tables of different lengths at compile time. Two entries swapped within a table
    // still compile.
    static_assert(std::size(textFields) == std::size(expectedText));
    for (size_t i = 0; i < std::size(textFields); ++i)
        EXPECT_EQ(s.*textFields[i].second, expectedText[i]) << textFields[i].first;

    // Name, member and expected default in one tuple, so no second table has to be kept aligned.
    const std::tuple<const char*, int SettingsRecord::*, int> intFields[] = {
        {"BackUpCountMax", &SettingsRecord::BackUpCountMax, 50},
        {"AUTO_SAVE_INTERVAL", &SettingsRecord::AUTO_SAVE_INTERVAL, 10},
        {"TitleFromColor", &SettingsRecord::TitleFromColor, 8421504},
        {"TitleColor", &SettingsRecord::TitleColor, 5066061},
        {"TitleFontColor", &SettingsRecord::TitleFontColor, 16777215},
        {"ReadOnlyColor", &SettingsRecord::ReadOnlyColor, 14671839},
        {"GridColor", &SettingsRecord::GridColor, 15007456},
        {"EnterColor", &SettingsRecord::EnterColor, 11927032},
        {"InsRecColor", &SettingsRecord::InsRecColor, 14217470},
        {"RecSumColor", &SettingsRecord::RecSumColor, 16638945},
        {"SuColor", &SettingsRecord::SuColor, 14737916},
        {"SelectGridColor", &SettingsRecord::SelectGridColor, 16771281},
        {"SelectGridBorderColor", &SettingsRecord::SelectGridBorderColor, 15247206},
        {"LINK_COLOR", &SettingsRecord::LINK_COLOR, 12},
    };
    for (const auto& [name, field, expected] : intFields) EXPECT_EQ(s.*field, expected) << name;

    // Sixteen custom colours, ColorA to ColorP, each "Name=RRGGBB". The first eight are set and
    // the rest are FFFFFF.
    EXPECT_EQ(s.customColors, QStringList({"ColorA=E0E1FC", "ColorB=FDE3E1", "ColorC=EEEEEE", "ColorD=E1FFE2",
                                           "ColorE=B5FDF8", "ColorF=DFDFDF", "ColorG=E4FEE0", "ColorH=D8E7FE",
                                           "ColorI=FFFFFF", "ColorJ=FFFFFF", "ColorK=FFFFFF", "ColorL=FFFFFF",
                                           "ColorM=FFFFFF", "ColorN=FFFFFF", "ColorO=FFFFFF", "ColorP=FFFFFF"}));
    // These values come from accessors on the store rather than from the record.
    EXPECT_EQ(store.FirstTime(), "True");
    EXPECT_EQ(store.BackUpCount(), 1);
    EXPECT_EQ(store.GBAKPath(), "");
    EXPECT_EQ(store.PreviewSize(), 0);
    EXPECT_EQ(store.ZIPURL(), "https://www.post.japanpost.jp/zipcode/download.html");

    // After reading an empty store, only the two database paths have been written back. No other
    // default is stored.
    EXPECT_EQ(raw().allKeys(), QStringList({"Path/DBPath", "Path/ZIPPath"}));
    // The default backup folder exists, so the settings dialog accepts it.
    EXPECT_TRUE(QFileInfo(documents + "/Tarvek/backup").isDir());
    // The file's raw bytes are searched, so the default database password must not be written in
    // any form.
    QFile file(store.fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("plumcrate"));
}

TEST_F(SettingsStoreTest, StoredValuesWinAndABadIntegerGivesItsDefaultWithoutWritingIt) {
    // A path with spaces and parentheses must come back unchanged.
    store.write("Path", "DBPath", "/opt/Program Files (x86)/Tarvek/data/DATA.FDB");
    store.write("Kankyo", "Server", "False");
    store.write("Kankyo", "AUTO_SAVE_INTERVAL", 30);
    // A non-numeric value for an integer key, and an empty one for BackUpCount, exercise the
    // fallback to defaults.
    store.write("Kankyo", "BackUpCountMax", "abc");
    store.write("Kankyo", "BackUpCount", "");
    store.write("PColor", "ColorC", "123456");

    const SettingsRecord s = store.ReadSettings();
    EXPECT_EQ(s.DBPath, "/opt/Program Files (x86)/Tarvek/data/DATA.FDB");
    // With this DBPath the expected OS_BIT is "64bit", against "32bit" for the default path.
    EXPECT_EQ(s.OS_BIT, "64bit");
    EXPECT_EQ(s.Server, "False");
    EXPECT_FALSE(isTrue(s.Server));
    EXPECT_EQ(s.AUTO_SAVE_INTERVAL, 30);
    // "abc" does not parse, so the default 50 is returned.
    EXPECT_EQ(s.BackUpCountMax, 50);
    EXPECT_EQ(store.BackUpCount(), 1);
    EXPECT_EQ(s.customColors.at(2), "ColorC=123456");
    // The bad values are still in the file as written: falling back to a default does not
    // overwrite them.
    EXPECT_EQ(raw().value("Kankyo/BackUpCountMax").toString(), "abc");
    EXPECT_EQ(raw().value("Kankyo/BackUpCount").toString(), "");
}

// In contrast to the empty-store test, a chosen backup folder is left alone. The default one under
// Documents is not created either.
TEST_F(SettingsStoreTest, AChosenBackupFolderIsNeverCreated) {
    const QString chosen = env.path("elsewhere/backup");
    store.write("Path", "BACKUPPath", chosen);
    EXPECT_EQ(store.ReadSettings().BACKUPPath, chosen);
    EXPECT_FALSE(QFileInfo::exists(chosen));
    EXPECT_FALSE(QFileInfo::exists(env.path("Documents/Tarvek/backup")));
}

TEST_F(SettingsStoreTest, WindowValuesAndMainPlacementRoundTrip) {
    // An unset window value is an invalid QVariant. windowInt returns the caller's fallback, 120
    // here, until a value is stored.
    EXPECT_FALSE(store.windowValue("F_password", "VISIBLE").isValid());
    store.writeWindowValue("F_password", "VISIBLE", "True");
    EXPECT_EQ(store.windowValue("F_password", "VISIBLE").toString(), "True");
    EXPECT_EQ(store.windowInt("F_cust_list", "Top", 120), 120);
    store.writeWindowValue("F_cust_list", "Top", 33);
    EXPECT_EQ(store.windowInt("F_cust_list", "Top", 120), 33);

    // geometry converts to false when no placement is stored.
    EXPECT_FALSE(store.mainPlacement().geometry);
    store.writeMainPlacement(QRect(10, 20, 800, 600), false);
    EXPECT_EQ(store.mainPlacement().geometry, QRect(10, 20, 800, 600));
    EXPECT_FALSE(store.mainPlacement().maximized);

    // Maximized keeps the last normal geometry for the next start.
    store.writeMainPlacement(QRect(0, 0, 1920, 1080), true);
    EXPECT_EQ(store.mainPlacement().geometry, QRect(10, 20, 800, 600));
    EXPECT_TRUE(store.mainPlacement().maximized);

    // One non-numeric coordinate drops the whole geometry, rather than giving a partial rectangle.
    store.write("Fmain", "Width", "wide");
    EXPECT_FALSE(store.mainPlacement().geometry);
}

TEST_F(SettingsStoreTest, ColoursAreWrittenBack) {
    SettingsRecord s = store.ReadSettings();
    s.EnterColor = 0x123456;
    s.LINK_COLOR = 8;
    // Index 15 is ColorP, the last of the sixteen entries.
    s.customColors[15] = "ColorP=ABCDEF";
    store.writeColors(s);

    // A second store reads the file anew, so what is checked is what writeColors stored, not state
    // held in `store`.
    const SettingsRecord again = SettingsStore(env.path("program")).ReadSettings();
    EXPECT_EQ(again.EnterColor, 0x123456);
    EXPECT_EQ(again.LINK_COLOR, 8);
    EXPECT_EQ(again.customColors, s.customColors);
}

TEST_F(SettingsStoreTest, LoginIsAnInstallationSettingAndTheFileStaysPrivate) {
    store.write("Database", "Password", "secret");
    const SettingsRecord s = store.ReadSettings();
    // The user stays at its default while the stored password is returned.
    EXPECT_EQ(s.DBUser, "SYSDBA");
    EXPECT_EQ(s.DBPassword, "secret");

    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(store.fileName()).constData(), &info), 0);
    // Masking with 0777 keeps only the permission bits. 0600 is read and write for the owner only.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// A file opened to others by hand (a copy, a careless chmod) is made private
// again by the next reading, before the password is read from it.
TEST_F(SettingsStoreTest, ReadingMakesAFileOthersCanReadPrivateAgain) {
    store.write("Database", "Password", "secret");
    const QByteArray file = QFile::encodeName(store.fileName());
    // Every mode lets group or others read the file, and 0666 also lets them write it.
    for (const mode_t loose : {mode_t(0644), mode_t(0666), mode_t(0640), mode_t(0604)}) {
        ASSERT_EQ(chmod(file.constData(), loose), 0);
        // Each pass reads through a new store, so the permission check runs on every reading.
        EXPECT_EQ(SettingsStore(env.path("program")).ReadSettings().DBPassword, "secret");
        struct stat info {};
        ASSERT_EQ(stat(file.constData(), &info), 0);
        // std::oct prints the loosened mode in octal in a failure message, e.g. 644.
        EXPECT_EQ(info.st_mode & 0777, 0600u) << std::oct << loose;
        // The fixture's store is asked, and it is expected to have no permission notice to show
        // after the repair.
        EXPECT_TRUE(store.permissionNotice().isEmpty());
    }
}

}  // namespace
}  // namespace molvik
