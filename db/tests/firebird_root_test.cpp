/*
 * Checks FirebirdRoot::privateFolder against each thing that may already sit where the engine's
 * folder belongs under a cache directory: nothing, a folder writable by others, a symbolic link to
 * a folder elsewhere, or a folder of another user. Each case first plants a fake intl library
 * there. The test then expects the fixed path to be a real directory owned by the current user,
 * mode 0700, without the fake library. Refused cases must also give a notice and leave one
 * moved-aside entry. After prepare the folder must hold the real library.
 */
#include "db/firebird_root.h"

#include "testsupport/temp_env.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace molvik;

namespace {

// One parameter case. place builds the situation at the folder's path, and refused says whether
// privateFolder must reject what it finds.
struct FolderCase {
    const char* name;
    // Makes what is found at the folder's place; empty when nothing is.
    std::function<void(const QString& folder, const QString& elsewhere)> place;
    bool refused;
    bool needsRoot = false;   // only root can give a folder to another user
};

// Lets gtest print a case by its name.
void PrintTo(const FolderCase& c, std::ostream* os)
{
    *os << c.name;
}

// A folder holding a library that is not the engine's.
void plantFolder(const QString& folder, mode_t mode)
{
    QDir().mkpath(folder + QStringLiteral("/intl"));
    QFile library(folder + QStringLiteral("/intl/libfbintl.so"));
    ASSERT_TRUE(library.open(QIODevice::WriteOnly));
    library.write("not the engine's");
    library.close();
    // The mode is set after the files are written, so even a 0700 folder already holds the fake
    // library.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), mode), 0);
}

class EngineFolder : public ::testing::TestWithParam<FolderCase> {
protected:
    test::TempEnv env;
};

TEST_P(EngineFolder, OnlyAPrivateFolderOfTheUsersOwnIsUsed)
{
    if (GetParam().needsRoot && ::getuid() != 0)
        GTEST_SKIP() << "only root can give a folder to another user";
    const QString expected = env.path(QStringLiteral("cache/molvik-firebird"));
    GetParam().place(expected, env.path(QStringLiteral("elsewhere")));

    QString notice;
    const QString folder = FirebirdRoot::privateFolder(env.path(QStringLiteral("cache")), &notice);

    EXPECT_EQ(folder, expected);
    struct stat info {};
    // Uses lstat rather than stat, so a link left in place would fail the directory check.
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_uid, ::getuid());
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/intl/libfbintl.so")));
    if (GetParam().refused) {
        EXPECT_TRUE(notice.contains(QStringLiteral("他のユーザーが所有しているか書き込めるため使用しません"))) << notice.toStdString();
        // The refused entry is kept as exactly one sibling whose name starts with
        // molvik-firebird.refused-.
        EXPECT_EQ(QDir(env.path(QStringLiteral("cache"))).entryList({QStringLiteral("molvik-firebird.refused-*")},
                                                                  QDir::Dirs | QDir::System).size(), 1);
    } else {
        EXPECT_EQ(notice, QString());
    }

    // The size check tells a real library from the short planted text.
    FirebirdRoot::prepare(folder);
    QFile library(folder + QStringLiteral("/intl/libfbintl.so"));
    ASSERT_TRUE(library.open(QIODevice::ReadOnly));
    EXPECT_GT(library.size(), 100000);
}

INSTANTIATE_TEST_SUITE_P(
    EngineFolder, EngineFolder,
    ::testing::Values(
        FolderCase{"Missing", [](const QString&, const QString&) {}, false},
        FolderCase{"WritableByEveryone", [](const QString& folder, const QString&) { plantFolder(folder, 0777); }, true},
        FolderCase{"WritableByTheGroup", [](const QString& folder, const QString&) { plantFolder(folder, 0770); }, true},
        FolderCase{"ALinkElsewhere",
                   [](const QString& folder, const QString& elsewhere) {
                       plantFolder(elsewhere, 0700);
                       ASSERT_TRUE(QFile::link(elsewhere, folder));
                   },
                   true},
        FolderCase{"AnotherUsers",
                   [](const QString& folder, const QString&) {
                       plantFolder(folder, 0700);
                       ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
                   },
                   true, true}),
    [](const ::testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

}  // namespace
