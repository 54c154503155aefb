/*
 * Tests the breakdown page's bulk tools: the unit-price dialog under Ctrl+T checked against a full
 * recalculation and a single undo, the bulk menu with its keys and hints, the rate check in the
 * quantity and unit-price dialogs, and how the three dialogs keep their choices in the window
 * store. The dialogs run modally, so each test queues its key presses with whenShown before the
 * key that opens them. Those steps run only once the dialog is visible, active and has a focused
 * widget.
 */
#include "editor/tests/editor_fixture.h"
#include "estimate/model/tests/estimate_fixture.h"

#include "editor/breakdown_page.h"
#include "editor/bulk_dialogs.h"
#include "editor/line_grid.h"
#include "estimate/model/line_tools.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace molvik::test {
namespace {

// The exact question that Ctrl+Z asks; the first test answers it Yes.
const QString kUndoQuestion = QStringLiteral("直前の操作を行単位で元に戻しますか？\r\n\r\n※やり直し（リドゥ）はできません。");

class BulkToolsTest : public EditorTest {
protected:
    BulkToolsTest() { setCompanyRounding(QStringLiteral("四捨五入")); }

    void setCompanyRounding(const QString& mode)
    {
        ClientDataset& company = lookup.CDS_T_KAISYA;
        company.edit();
        company.setValue(QStringLiteral("TAX_KUBUN"), mode);
        company.post();
    }
    QPushButton* button(QDialog& dialog, const QString& text)
    {
        // Returns the first push button with exactly this text, or null when there is none.
        for (QPushButton* b : dialog.findChildren<QPushButton*>())
            if (b->text() == text)
                return b;
        return nullptr;
    }
    // Runs `user` once the modal dialog is shown and active, as a person
    // would start typing into it.
    void whenShown(QDialog& dialog, std::function<void()> user)
    {
        // The timer is a child of the dialog, so it goes with the dialog even if it never fires;
        // it polls every 20 ms because the dialog can be visible before it is active and focused.
        auto* poll = new QTimer(&dialog);
        QObject::connect(poll, &QTimer::timeout, &dialog, [&dialog, poll, user] {
            if (!dialog.isVisible() || !dialog.isActiveWindow() || !QApplication::focusWidget())
                return;
            // deleteLater stops any further ticks, so user runs once.
            poll->deleteLater();
            user();
        });
        poll->start(20);
    }
    // Enter from field to field up to OK, and Enter on it.
    void enterUpToOk(QDialog& dialog)
    {
        QPushButton* ok = button(dialog, QStringLiteral("OK"));
        // At most 30 Returns, so a focus chain that never reaches OK ends at the assertion instead
        // of looping on.
        for (int i = 0; i < 30 && QApplication::focusWidget() && QApplication::focusWidget() != ok; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), ok);
        QTest::keyClick(ok, Qt::Key_Return);
    }

    const WindowContext context{settings, store, prompter};
};

TEST_F(BulkToolsTest, UnitPricesTypedIntoTheDialogUnderCtrlTMatchAFullRecalculationAndUndoAsOne)
{
    prompter.answers[kUndoQuestion] = Answer::Yes;
    // A stored MARUME of 10 must show as 10円未満, and it becomes the change's unit 10 below.
    store.writeWindowValue(QStringLiteral("F_mitsumori_tanka"), QStringLiteral("MARUME"), 10);
    auto editor = openEditor(storedEstimate(), OpenMode::Modify);
    // The stored sample carries no amounts: give it every amount first.
    module->calc.recalculateAll();
    editor->showBreakdown();
    BreakdownPage* page = editor->breakdownPage();
    const std::vector<MitsumoriNode*> level = ws().tree.topLevel();
    page->showLine(level.at(1)->data().M_SUB_ID);
    const auto before = lineTexts();
    QStringList costs;
    // Costs are taken before the change, since each new unit price is checked against its line's
    // cost.
    for (MitsumoriNode* node : level)
        costs << node->data().NET_TANKA1.toString();

    TF_mitsumori_tanka& dialog = page->unitPriceDialog();
    whenShown(dialog, [&] {
        EXPECT_EQ(dialog.CB_MARUME->currentText(), QStringLiteral("10円未満"));
        EXPECT_EQ(dialog.CB_TAX_KUBUN->currentText(), QStringLiteral("四捨五入"));
        // Return on the first focused field moves on to the first rate field, where 25 is typed.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), dialog.E_RITSU[0]);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("25"));
        enterUpToOk(dialog);
    });
    ASSERT_EQ(QApplication::focusWidget(), page->DBGrid1);
    // Ctrl+T in the grid opens the dialog, and the queued steps fill it and press OK.
    QTest::keyClick(page->DBGrid1, Qt::Key_T, Qt::ControlModifier);
    ASSERT_FALSE(dialog.isVisible());

    UnitPriceChange change;
    change.rate = Money::fromInt(25);
    change.unit = 10;
    int changed = 0;
    for (size_t i = 0; i < level.size(); ++i) {
        const TMitsumoriTreeData& d = level[i]->data();
        // Only lines that take the bulk change are checked; each must equal bulkUnitPrice of its
        // cost at rate 25 and unit 10.
        if (!MitsumoriLineTools::takesBulkChange(level[i]))
            continue;
        const std::optional<Money> expected = bulkUnitPrice(change, *Money::parse(costs[int(i)]));
        EXPECT_EQ(d.M_TANKA, *expected) << d.KOMOKU_NAME.toStdString();
        ++changed;
    }
    EXPECT_GT(changed, 1);
    const auto lines = lineTexts();
    const auto header = headerTexts();
    // A full recalculation after the change must alter no line or header text, showing the dialog
    // left nothing out of date.
    module->calc.recalculateAll();
    EXPECT_EQ(lineTexts(), lines);
    EXPECT_EQ(headerTexts(), header);
    EXPECT_EQ(nodesLaggingBehind(ws()), QStringList());

    // Back in the editor, Ctrl+Z takes the whole change back.
    editor->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    // Ctrl+Z, with the undo question answered Yes, brings back every line text from before the
    // dialog.
    QTest::keyClick(page->DBGrid1, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(lineTexts(), before);
}

TEST_F(BulkToolsTest, TheBulkMenuOffersNumberQuantityAndUnitPriceOnTheirKeys)
{
    settings.ShowHint = QStringLiteral("True");
    auto editor = openEditor(placeholder(), OpenMode::New);
    editor->showBreakdown();
    BreakdownPage* page = editor->breakdownPage();
    ASSERT_NE(page->A_IKKATSU->menu(), nullptr);
    const QList<QAction*> items = page->A_IKKATSU->menu()->actions();
    ASSERT_EQ(items, (QList<QAction*>{page->A_KOMOKU_NO, page->A_SU_CHANGE, page->A_TANKA_CHANGE}));
    // The text, key and hint that each of the three items must show, in menu order.
    const char* expected[][3] = {{"No", "Ctrl+N", "Noに連番を振ります。"},
                                 {"数量", "Ctrl+Q", "数量を一括設定します。"},
                                 {"単価", "Ctrl+T", "利益率を指定して単価、NET単価を一括設定します。"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(items[i]->text(), QString::fromUtf8(expected[i][0]));
        EXPECT_EQ(items[i]->shortcut().toString(), QLatin1String(expected[i][1]));
        EXPECT_EQ(items[i]->toolTip(), QString::fromUtf8(expected[i][2]));
        EXPECT_TRUE(items[i]->isEnabled());
    }
    EXPECT_TRUE(page->A_IKKATSU->isEnabled());

    // Ctrl+N shows the numbering dialog with the focused line's level, counted from 0.
    TF_mitsumori_komoku_no& numbering = page->numberingDialog();
    QString level;
    whenShown(numbering, [&] {
        level = numbering.L_LEVEL->text();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::ControlModifier);
    // The focused line is on the top level, which the dialog shows as 0.
    EXPECT_EQ(level, QStringLiteral("0"));
    EXPECT_FALSE(numbering.isVisible());
}

TEST_F(BulkToolsTest, ARateMustBeGivenForTheChosenOption)
{
    TF_mitsumori_su quantities(context, RoundingMode::HalfAwayFromZero);
    TF_mitsumori_tanka unitPrices(context, RoundingMode::HalfAwayFromZero);
    for (BulkRateDialog* dialog : std::initializer_list<BulkRateDialog*>{&quantities, &unitPrices}) {
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        // Choosing the third option enables only its own rate field.
        dialog->RB_OPTION[2]->click();
        EXPECT_FALSE(dialog->E_RITSU[0]->isEnabled());
        EXPECT_TRUE(dialog->E_RITSU[2]->isEnabled());
        // A rate in the first field does not count for the third option, so OK warns and focuses
        // the third rate field.
        dialog->E_RITSU[0]->setText(QStringLiteral("10"));
        prompter.shown.clear();
        dialog->accept();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(prompter.shown, QStringList{QStringLiteral("warning: 率を設定してください。")});
        EXPECT_EQ(QApplication::focusWidget(), dialog->E_RITSU[2]);
        // Letters are dropped and at most four decimal places are kept, so 1x05.12345 becomes
        // 105.1234.
        QTest::keyClicks(dialog->E_RITSU[2], QStringLiteral("1x05.12345"));
        EXPECT_EQ(dialog->E_RITSU[2]->text(), QStringLiteral("105.1234"));
        dialog->accept();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->rate(), *Money::parse(QStringLiteral("105.1234")));
        EXPECT_EQ(dialog->option(), BulkOption::C);
    }
}

TEST_F(BulkToolsTest, DialogsStartFromTheirRememberedValuesOrTheDefaults)
{
    const QString su = QStringLiteral("F_mitsumori_su");
    const QString tanka = QStringLiteral("F_mitsumori_tanka");
    const QString no = QStringLiteral("F_mitsumori_komoku_no");
    {
        // Nothing stored: the company's mode, the fifth place, unit 1, the whole level.
        TF_mitsumori_su quantities(context, RoundingMode::Truncate);
        TF_mitsumori_tanka unitPrices(context, RoundingMode::Up);
        TF_mitsumori_komoku_no numbering(context);
        EXPECT_EQ(quantities.CB_TAX_KUBUN->currentText(), QStringLiteral("切捨て"));
        EXPECT_EQ(quantities.CB_MARUME->currentText(), QStringLiteral("5"));
        EXPECT_TRUE(quantities.RB_KAISO->isChecked());
        EXPECT_TRUE(quantities.RB_OPTION[0]->isChecked());
        EXPECT_EQ(unitPrices.CB_TAX_KUBUN->currentText(), QStringLiteral("切上げ"));
        EXPECT_EQ(unitPrices.CB_MARUME->currentText(), QStringLiteral("1円未満"));
        EXPECT_EQ(numbering.series(), NumberingSeries::Decimal);
        EXPECT_EQ(numbering.lines(), NumberedLines::WithQuantity);
        // Chosen now, written when the dialogs go with their editor.
        quantities.E_RITSU[1]->setText(QStringLiteral("105"));
        // Index 0 of the quantity MARUME, stored as 0 and read back below as place 1.
        quantities.CB_MARUME->setCurrentIndex(0);
        quantities.RB_SYOKEI->setChecked(true);
        unitPrices.CB_MARUME->setCurrentIndex(3);
        unitPrices.CB_TAX_KUBUN->setCurrentIndex(1);
        numbering.RB_SERIES[5]->setChecked(true);
        numbering.RB_SKIP[2]->setChecked(true);
    }
    // Each dialog writes its choices as it is destroyed: the second rate as Y_RITSU, the subtotal
    // range as HANI 2, the unit-price MARUME as the unit 1000, and the numbering choices under the
    // names of their radio buttons.
    EXPECT_EQ(store.windowValue(su, QStringLiteral("Y_RITSU")).toString(), QStringLiteral("105"));
    EXPECT_EQ(store.windowInt(su, QStringLiteral("MARUME"), -1), 0);
    EXPECT_EQ(store.windowInt(su, QStringLiteral("HANI"), -1), 2);
    EXPECT_EQ(store.windowInt(tanka, QStringLiteral("MARUME"), -1), 1000);
    EXPECT_EQ(store.windowInt(tanka, QStringLiteral("CB_TAX_KUBUN"), -1), 1);
    EXPECT_EQ(store.windowValue(no, QStringLiteral("RB")).toString(), QStringLiteral("RB_KANA"));
    EXPECT_EQ(store.windowValue(no, QStringLiteral("SKIP")).toString(), QStringLiteral("RB_NO_SKIP"));

    // Stored values come back; a zero rate shows as nothing, unknown values as the defaults.
    store.writeWindowValue(su, QStringLiteral("M_RITSU"), QStringLiteral("0"));
    // 7 is not a known unit, so the unit falls back to 1.
    store.writeWindowValue(tanka, QStringLiteral("MARUME"), 7);
    // A stored HANI of 1 comes back as the current-line range.
    store.writeWindowValue(tanka, QStringLiteral("HANI"), 1);
    // An unknown skip name falls back to the default, numbering lines with a quantity.
    store.writeWindowValue(no, QStringLiteral("SKIP"), QStringLiteral("RB_X"));
    TF_mitsumori_su quantities(context, RoundingMode::Truncate);
    TF_mitsumori_tanka unitPrices(context, RoundingMode::Truncate);
    TF_mitsumori_komoku_no numbering(context);
    EXPECT_EQ(quantities.E_RITSU[0]->text(), QString());
    EXPECT_EQ(quantities.E_RITSU[1]->text(), QStringLiteral("105"));
    EXPECT_EQ(quantities.change().place, 1);
    EXPECT_EQ(quantities.change().range, BulkRange::SubtotalBlock);
    EXPECT_EQ(unitPrices.change().unit, 1);
    // The stored CB_TAX_KUBUN of 1 wins over the Truncate passed in, giving HalfAwayFromZero.
    EXPECT_EQ(unitPrices.change().mode, RoundingMode::HalfAwayFromZero);
    EXPECT_EQ(unitPrices.change().range, BulkRange::CurrentLine);
    // The stored RB_KANA comes back as the katakana series.
    EXPECT_EQ(numbering.series(), NumberingSeries::Katakana);
    EXPECT_EQ(numbering.lines(), NumberedLines::WithQuantity);
}

}  // namespace
}  // namespace molvik::test
