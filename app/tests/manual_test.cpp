#include "app/session.h"
#include "app/ui/tf_main.h"
#include "editor/tf_mitsumori_sub.h"
#include "estimate/model/mitsumori_module.h"
#include "kit/ui/manual.h"
#include "kit/ui/tests/answering_prompter.h"
#include "kit/ui/window_context.h"
#include "materials/ui/tf_buzai_list.h"
#include "testsupport/temp_env.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

namespace molvik {
namespace {

using test::Shown;

QString readText(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

// One row of the manual's key map: the window (its object name), the key
// as the manual shows it, and the key Qt reads from it.
struct KeyRow {
    QString window;
    QString shown;
    QKeySequence key;
};

// The rows of the table marked class="keymap": <tr data-window="F_..."> with
// the key in <kbd>; arrows are written ↑ ↓ ← →.
std::vector<KeyRow> keyMap(const QString& html)
{
    static const QRegularExpression table(QStringLiteral(R"re(<table class="keymap">(.*?)</table>)re"),
                                          QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression row(QStringLiteral(R"re(<tr data-window="([^"]+)">.*?<kbd>([^<]+)</kbd>)re"),
                                        QRegularExpression::DotMatchesEverythingOption);
    std::vector<KeyRow> rows;
    for (const QRegularExpressionMatch& t : table.globalMatch(html)) {
        for (const QRegularExpressionMatch& r : row.globalMatch(t.captured(1))) {
            QString portable = r.captured(2);
            portable.replace(QStringLiteral("↑"), QStringLiteral("Up"))
                .replace(QStringLiteral("↓"), QStringLiteral("Down"))
                .replace(QStringLiteral("←"), QStringLiteral("Left"))
                .replace(QStringLiteral("→"), QStringLiteral("Right"));
            rows.push_back({r.captured(1), r.captured(2), QKeySequence::fromString(portable, QKeySequence::PortableText)});
        }
    }
    return rows;
}

class ManualTest : public ::testing::Test {
protected:
    std::unique_ptr<TF_main> start()
    {
        session = std::make_unique<Session>(env.path("program"));
        auto window = std::make_unique<TF_main>(*session, prompter, QStringList());
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // The first activation unlocks the actions and opens the register.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->mdiArea()->subWindowList().isEmpty(); }, 5000));
        return window;
    }

    WindowContext windowContext() { return {session->settings(), session->store(), prompter}; }

    test::TempEnv env;
    test::AnsweringPrompter prompter;
    std::unique_ptr<Session> session;
};

// The build writes the manual beside the programs, one file holding its
// pictures and the key map.
TEST_F(ManualTest, TheBuildWritesTheManualWithItsPicturesInside)
{
    const QString manual = readText(QStringLiteral(MOLVIK_MANUAL));
    EXPECT_TRUE(manual.contains(QStringLiteral("<table class=\"keymap\">")));
    EXPECT_FALSE(manual.contains(QStringLiteral("src=\"images/")));
    EXPECT_TRUE(manual.contains(QStringLiteral("src=\"data:image/png;base64,")));
    EXPECT_EQ(QFileInfo(QStringLiteral(MOLVIK_MANUAL)).fileName(), kManualFileName);
}

// A picture the source names but nobody made fails the build and leaves
// no manual behind.
TEST_F(ManualTest, AMissingPictureFailsTheBuild)
{
    QDir(env.path()).mkpath(QStringLiteral("source/images"));
    QFile source(env.path("source/manual.html"));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write("<p><img src=\"images/gone.png\"></p>");
    source.close();

    QProcess build;
    build.start(QStringLiteral(MOLVIK_MANUAL_BUILD), {source.fileName(), env.path("out.html")});
    ASSERT_TRUE(build.waitForFinished(10000));
    EXPECT_EQ(build.exitCode(), 1);
    EXPECT_TRUE(build.readAllStandardError().contains("gone.png"));
    EXPECT_FALSE(QFile::exists(env.path("out.html")));
}

// ヘルプ > マニュアル hands the manual beside the program to the desktop;
// without it, or when the desktop cannot open it, the user is told where
// it should be.
TEST_F(ManualTest, TheManualActionOpensTheManualBesideTheProgramOrSaysWhy)
{
    auto window = start();
    std::vector<QUrl> opened;
    bool openerWorks = true;
    window->openUrl = [&](const QUrl& url) {
        opened.push_back(url);
        return openerWorks;
    };
    QAction* manual = window->action(QStringLiteral("A_MANUAL"));
    const QString installed = QDir(env.path("program")).filePath(kManualFileName);

    prompter.shown.clear();
    manual->trigger();
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(prompter.shown, (std::vector<Shown>{{QStringLiteral("error"),
                                                   QStringLiteral("マニュアルが見つかりません。\n") + installed}}));

    ASSERT_TRUE(QFile::copy(QStringLiteral(MOLVIK_MANUAL), installed));
    prompter.shown.clear();
    manual->trigger();
    EXPECT_EQ(opened, std::vector<QUrl>{QUrl::fromLocalFile(installed)});
    EXPECT_TRUE(prompter.shown.empty());

    openerWorks = false;
    manual->trigger();
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_TRUE(prompter.shown[0].text.startsWith(QStringLiteral("マニュアルを開けませんでした。")));
}

// Every key the manual's key map lists is the shortcut of an action of the
// window the row names, so the manual cannot promise a key the program
// does not have.
TEST_F(ManualTest, EveryKeyInTheKeyMapIsAShortcutOfItsWindow)
{
    const std::vector<KeyRow> rows = keyMap(readText(QStringLiteral(MOLVIK_MANUAL_SOURCE)));
    ASSERT_GE(rows.size(), 20u);

    auto window = start();
    std::map<QString, std::set<QKeySequence>> keys;
    const auto collect = [&](QWidget* widget, Qt::FindChildOptions options) {
        for (QAction* a : widget->findChildren<QAction*>(QString(), options)) {
            for (const QKeySequence& key : a->shortcuts())
                keys[widget->objectName()].insert(key);
        }
    };
    // The main window's own actions, not those of the windows inside it.
    collect(window.get(), Qt::FindDirectChildrenOnly);
    for (const char* name : {"A_M_CUSTMOR", "A_M_SYAIN", "A_M_GYOSYA"})
        window->action(QLatin1String(name))->trigger();
    for (QMdiSubWindow* child : window->mdiArea()->subWindowList())
        collect(child->widget(), Qt::FindChildrenRecursively);

    MitsumoriModule module(session->DM_db_m.SQLC_DB, session->DM_db_lookup);
    TF_mitsumori_sub editor(MitsumoriSubContext{windowContext(), module, session->DM_db_m.SQLC_DB,
                                                session->DM_db_lookup, session->programFolder(), QString(), nullptr,
                                                ZipDatabase{session->DM_db_m.SQLC_ZIP, nullptr}});
    collect(&editor, Qt::FindChildrenRecursively);
    TF_buzai_list materials(windowContext(), session->DM_db_m.SQLC_DB);
    collect(&materials, Qt::FindChildrenRecursively);

    for (const KeyRow& row : rows) {
        EXPECT_FALSE(row.key.isEmpty()) << row.shown.toStdString();
        ASSERT_TRUE(keys.count(row.window)) << "no such window: " << row.window.toStdString();
        EXPECT_TRUE(keys[row.window].count(row.key))
            << row.window.toStdString() << " has no action on " << row.shown.toStdString();
    }
}

}  // namespace
}  // namespace molvik
