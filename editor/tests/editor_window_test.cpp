#include "editor/tests/editor_fixture.h"

#include "editor/breakdown_page.h"
#include "editor/totals_footer.h"

#include <QAction>
#include <QMenuBar>
#include <QTest>

namespace molvik {
namespace {

using test::EditorTest;

TEST_F(EditorTest, MenusStandInTheirOrder)
{
    auto editor = openEditor(storedEstimate(), OpenMode::Modify);
    auto* bar = editor->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    QStringList titles;
    for (const QAction* menu : bar->actions())
        titles << menu->text();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("ファイル(&F)"), QStringLiteral("編集(&E)"), QStringLiteral("移動(&M)"),
                                   QStringLiteral("表示(&V)"), QStringLiteral("ヘルプ(&H)")}));
}

// Maximised on a 1366 x 768 screen the client area is about 1366 x 700:
// the window fits it, on either page, with the whole footer in view.
TEST_F(EditorTest, WindowFitsASmallScreenWithTheWholeFooter)
{
    auto editor = openEditor(storedEstimate(), OpenMode::Modify);
    const QSize screen(1366, 700);
    EXPECT_LE(editor->minimumSizeHint().height(), screen.height());
    EXPECT_LE(editor->minimumSizeHint().width(), screen.width());
    editor->showBreakdown();
    editor->resize(screen);
    QTest::qWait(50);
    EXPECT_EQ(editor->size(), screen);
    TotalsFooter* footer = editor->footer();
    ASSERT_TRUE(footer->isVisible());
    const QRect shown(footer->mapTo(editor.get(), QPoint(0, 0)), footer->size());
    EXPECT_TRUE(editor->rect().contains(shown)) << shown.bottom() << " of " << editor->height();
    EXPECT_GE(footer->height(), footer->minimumSizeHint().height());
}

// The tree pane is hidden along with its page while the cover shows: what
// is kept is the user's choice, whichever page the editor closes on.
TEST_F(EditorTest, TreeChoiceIsKeptWhenClosingFromTheCover)
{
    const QString id = storedEstimate();
    for (const bool hide : {false, true, false}) {
        SCOPED_TRACE(hide ? "hidden" : "shown");
        auto editor = openEditor(id, OpenMode::Modify);
        editor->showBreakdown();
        BreakdownPage* page = editor->breakdownPage();
        if (hide == page->A_TREE_VISIBLE->isChecked())
            page->A_TREE_VISIBLE->trigger();
        EXPECT_EQ(page->A_TREE_VISIBLE->isChecked(), !hide);
        editor->showCover();
        editor->close();
        EXPECT_EQ(store.windowValue(TF_mitsumori_sub::kForm, QStringLiteral("Tree")).toString(),
                  hide ? QStringLiteral("False") : QStringLiteral("True"));

        auto reopened = openEditor(id, OpenMode::Modify);
        reopened->showBreakdown();
        EXPECT_EQ(reopened->breakdownPage()->treeShown(), !hide);
        reopened->close();
    }
}

}  // namespace
}  // namespace molvik
