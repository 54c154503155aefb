#include "common/program_layout.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace molvik {
namespace {

// A build runs its programs from its own bin folder, which holds the manual
// and, writable, the default databases.
TEST(ProgramLayoutTest, ABuildKeepsEverythingInItsProgramsFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("build/bin")));
    const ProgramLayout layout(root.filePath(QStringLiteral("build/bin")));

    EXPECT_FALSE(layout.installed());
    EXPECT_EQ(layout.shippedFolder(), root.filePath(QStringLiteral("build/bin")));
    EXPECT_EQ(layout.dataFolder(), root.filePath(QStringLiteral("build/bin")));
}

// Installed, the programs sit in <prefix>/bin beside <prefix>/share/tarvek:
// the manual comes from there and the data goes to the user's folder, even
// when the user (root) could write to the programs' folder.
TEST(ProgramLayoutTest, AnInstalledProgramReadsItsShareFolderAndWritesIntoTheUsersFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("usr/bin")));
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("usr/share/tarvek")));
    const ProgramLayout layout(root.filePath(QStringLiteral("usr/bin")));

    EXPECT_TRUE(layout.installed());
    EXPECT_EQ(layout.shippedFolder(), root.filePath(QStringLiteral("usr/share/tarvek")));
    EXPECT_EQ(layout.dataFolder(), QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    EXPECT_FALSE(layout.dataFolder().startsWith(root.path()));
}

}  // namespace
}  // namespace molvik
