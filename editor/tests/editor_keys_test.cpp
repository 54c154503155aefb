/*
 * Drives the editor as a user does. EditorKeysTest sends key and mouse events to whatever widget
 * holds the focus, after open has made every breakdown-page dialog return Accepted. Reading
 * helpers give a value from the working set (header, line) or as committed in the database
 * (storedHeader, storedLine). expectInStep checks the invariants that tie totals, node copies,
 * tree, grids and cursor together. The tests cover leaving a typed row by keys and clicks, saving,
 * closing and exporting while typing, Tab order, column widths, cover shortcuts, employee codes
 * and a 400-step seeded random run.
 */
#include "editor/tests/editor_fixture.h"
#include "estimate/model/tests/estimate_fixture.h"

#include "editor/breakdown_page.h"
#include "editor/cover_page.h"
#include "editor/line_grid.h"
#include "editor/line_tree_model.h"
#include "editor/totals_footer.h"
#include "estimate/model/line_display.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <random>

namespace molvik::test {
namespace {

// Prompt texts used as prompter.answers keys. kLowerLevelQuestion is only the tail: the full
// prompt is the focused line's caption followed by it.
const QString kSaveQuestion = QStringLiteral("変更を保存しますか？");
const QString kUndoQuestion = QStringLiteral("直前の操作を行単位で元に戻しますか？\r\n\r\n※やり直し（リドゥ）はできません。");
const QString kDeleteQuestion = QStringLiteral("選択しているデータを削除してよろしいですか？");
const QString kLowerLevelQuestion = QStringLiteral("　の\n\n内訳（下位の階層）を作成しますか？");

// The whole editor driven as a user drives it: keys go to whatever has the
// focus, rows and tree nodes are clicked with the mouse. Every dialog of the
// breakdown page is answered with OK.
class EditorKeysTest : public EditorTest {
protected:
    void open(const QString& id, OpenMode mode)
    {
        editor = openEditor(id, mode);
        // runDialog is replaced before the breakdown is shown, so any dialog the page runs is
        // accepted without appearing.
        page()->runDialog = [](QDialog&) { return int(QDialog::Accepted); };
        editor->showBreakdown();
    }
    BreakdownPage* page() const { return editor->breakdownPage(); }
    QWidget* focus() const { return QApplication::focusWidget(); }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // An ASSERT in this helper returns from it only; for that reason the random test checks
        // HasFatalFailure after each step.
        ASSERT_NE(focus(), nullptr);
        QTest::keyClick(focus(), k, modifiers);
    }
    // One key at a time to whatever has the focus: in a grid the first key
    // opens the cell editor, which then takes the rest.
    void typeText(const QString& text)
    {
        // The focus is read again for each character, because the first key moves it from the grid
        // into the cell editor.
        for (const QChar c : text) {
            ASSERT_NE(focus(), nullptr);
            QTest::keyClicks(focus(), QString(c));
        }
    }
    void enter(const QString& text)
    {
        typeText(text);
        key(Qt::Key_Return);
    }
    void clickRow(LineGrid* grid, int row, int column)
    {
        const QModelIndex index = grid->model()->index(row, column);
        // Scrolled first so visualRect lies inside the viewport; the click goes to the cell's
        // centre in viewport coordinates.
        grid->scrollTo(index);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualRect(index).center());
    }
    void clickNode(MitsumoriNode* node)
    {
        const QModelIndex index = page()->treeModel->indexOf(node);
        page()->treeView->scrollTo(index);
        QTest::mouseClick(page()->treeView->viewport(), Qt::LeftButton, Qt::NoModifier,
                          page()->treeView->visualRect(index).center());
    }
    MitsumoriNode* top(int i) { return ws().tree.topLevel().at(size_t(i)); }
    QString header(const char* field) { return moneyOf(ws().CDS_MITSUMORI.value(QLatin1String(field))).toString(); }
    QString line(MitsumoriNode* node, const char* field)
    {
        const QVariant value = ws().CDS_MITSUMORI_SUB.valueOf(ws().rowOf(node), ws().CDS_MITSUMORI_SUB.field(QLatin1String(field)));
        // Money values are shown through moneyOf, everything else through QVariant's text.
        return value.metaType() == QMetaType::fromType<Money>() ? moneyOf(value).toString() : value.toString();
    }
    // One value as the database holds it now.
    QString stored(const QString& sql, const Params& params)
    {
        // A transaction of its own, committed at once, so the value is what the database holds and
        // not what the working set shows.
        Transaction transaction(db.connection);
        ClientDataset rows;
        rows.open(transaction, sql, params);
        transaction.commit();
        // Anything but exactly one row comes back as a count, e.g. "0 rows", which then shows in a
        // failed comparison.
        if (rows.rowCount() != 1)
            return QStringLiteral("%1 rows").arg(rows.rowCount());
        const QVariant value = rows.valueAt(0, 0);
        return value.metaType() == QMetaType::fromType<Money>() ? moneyOf(value).toString() : value.toString();
    }
    QString storedHeader(const char* column)
    {
        // The column name is formatted into the SQL; only the id is bound as a parameter.
        return stored(QStringLiteral("SELECT %1 FROM T_MITSUMORI WHERE M_ID = ?").arg(QLatin1String(column)),
                      {editor->EditM_ID});
    }
    QString storedLine(const QString& subId, const char* column)
    {
        return stored(QStringLiteral("SELECT %1 FROM T_MITSUMORI_SUB WHERE M_SUB_ID = ?").arg(QLatin1String(column)),
                      {subId});
    }

    // Computed amounts as they are counted: an empty one is 0 (a heading
    // whose last child is deleted keeps an empty amount; a recalculation
    // writes 0 there).
    static std::string counted(const std::string& values)
    {
        // Matches a listed computed field whose value is null, at the start or after a comma. The
        // replacement keeps that prefix, so "A=1,M_KEI=null" becomes "A=1,M_KEI=0".
        static const QRegularExpression empty(QStringLiteral(
            "(^|,)(M_SYOKEI|M_KEI|M_TAX|M_KEI_KOMI|NET_KEI1|NET_TAX1|NET_KEI_KOMI1|NET_SYOKEI1|M_SU_SYOKEI)=null"));
        return QString::fromStdString(values).replace(empty, QStringLiteral("\\1\\2=0")).toStdString();
    }
    static std::vector<std::string> counted(std::vector<std::string> rows)
    {
        for (std::string& row : rows)
            row = counted(row);
        return rows;
    }

    // The invariants every step must keep: a full recalculation of the
    // lines as they stand changes nothing, every node's copy matches its
    // row, and tree, grids and cursor show the same line of the same level.
    void expectInStep(const QStringList& steps)
    {
        // The last 12 steps, joined, printed with any failure.
        const auto trace = [&] { return steps.mid(std::max(0, int(steps.size()) - 12)).join(QStringLiteral(" | ")).toStdString(); };
        MitsumoriWorkingSet& w = ws();
        const auto lines = counted(lineTexts());
        const std::string headerValues = counted(headerTexts());
        // Both sides go through counted, so an empty amount that the recalculation turns into 0
        // still compares equal. Any other change it makes is a failure.
        module->calc.recalculateAll();
        ASSERT_EQ(counted(lineTexts()), lines) << trace();
        ASSERT_EQ(counted(headerTexts()), headerValues) << trace();
        // Every node's copy must match its row: the list must be empty.
        ASSERT_EQ(nodesLaggingBehind(w), QStringList()) << trace();
        // While the cover is shown, the grids are not checked.
        if (editor->coverShown())
            return;
        MitsumoriNode* focused = w.tree.focused();
        ASSERT_NE(focused, nullptr) << trace();
        const auto& level = focused->siblings();
        const ClientDataset& rows = w.CDS_MITSUMORI_SUB;
        // The line dataset holds exactly the focused node's level, one row per sibling, in the
        // same order as the grid's nodes.
        ASSERT_EQ(rows.rowCount(), int(level.size())) << trace();
        for (int row = 0; row < rows.rowCount(); ++row)
            ASSERT_EQ(page()->DBGrid1->lineModel()->nodeAt(row), level[size_t(row)]) << trace();
        // The dataset cursor, both grids' current rows and the tree's current node must all point
        // at the focused line.
        ASSERT_EQ(rows.currentRow(), focused->index()) << trace();
        ASSERT_EQ(page()->DBGrid1->currentIndex().row(), focused->index()) << trace();
        ASSERT_EQ(page()->DBGrid2->currentIndex().row(), focused->index()) << trace();
        ASSERT_EQ(LineTreeModel::nodeOf(page()->treeView->currentIndex()), focused) << trace();
    }

    // Owned by the test; tests close it, and reset it before opening another.
    std::unique_ptr<TF_mitsumori_sub> editor;
};

// Line 1 and line 2 typed as an estimator types them, then Up at once: the
// row just typed is posted into its own node before the cursor moves.
TEST_F(EditorKeysTest, UpRightAfterTypingALineKeepsBothLinesAndTheirTotal)
{
    open(placeholder(), OpenMode::New);
    // No, 項目, 規格 (empty), 見積数量, 実行数量 (follows), 単位, 見積単価, 実行単価.
    for (const char* typed : {"1", "AAA", "", "10", "", "m", "100", "80"})
        enter(QString::fromUtf8(typed));
    key(Qt::Key_F2);
    clickRow(page()->DBGrid1, 1, page()->DBGrid1->firstColumn());
    for (const char* typed : {"2", "BBB", "", "5", "", "m", "300", "200"})
        enter(QString::fromUtf8(typed));
    // 10 × 100 + 5 × 300 = 2500 quoted. The execution quantity follows, so 10 × 80 + 5 × 200 =
    // 1800.
    ASSERT_EQ(header("M_KEI"), QStringLiteral("2500"));
    ASSERT_EQ(header("NET_KEI1"), QStringLiteral("1800"));

    key(Qt::Key_Up);
    enter(QStringLiteral("memo"));

    // The footer shows the same totals with thousands separators.
    EXPECT_EQ(editor->footer()->field(QStringLiteral("M_KEI"))->text(), QStringLiteral("2,500"));
    EXPECT_EQ(editor->footer()->field(QStringLiteral("NET_KEI1"))->text(), QStringLiteral("1,800"));
    EXPECT_EQ(top(0)->data().KOMOKU_NAME, QStringLiteral("AAA"));
    EXPECT_EQ(top(1)->data().KOMOKU_NAME, QStringLiteral("BBB"));
    EXPECT_EQ(line(top(0), "TEKIYO"), QStringLiteral("memo"));
    EXPECT_EQ(line(top(1), "TEKIYO"), QString());
    const QString first = top(0)->data().M_SUB_ID;
    const QString second = top(1)->data().M_SUB_ID;

    // After Ctrl+S the database must hold the same totals and each line's own amount: 10 × 100 =
    // 1000 and 5 × 300 = 1500.
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(storedHeader("M_KEI"), QStringLiteral("2500"));
    EXPECT_EQ(storedHeader("NET_KEI1"), QStringLiteral("1800"));
    EXPECT_EQ(storedLine(first, "M_KEI"), QStringLiteral("1000"));
    EXPECT_EQ(storedLine(second, "M_KEI"), QStringLiteral("1500"));
    EXPECT_EQ(storedLine(first, "KOMOKU_NAME"), QStringLiteral("AAA"));
    editor->close();
}

// The other ways of leaving a typed row: a mouse click on another row and
// on another tree node.
TEST_F(EditorKeysTest, ClickingAnotherRowOrNodeRightAfterTypingKeepsTheTypedRow)
{
    // Neither BBB nor CCC is ended by Enter: the click on a right-grid row and the click on a tree
    // node are what must post them.
    open(placeholder(), OpenMode::New);
    enter(QStringLiteral("1"));
    enter(QStringLiteral("AAA"));
    key(Qt::Key_F2);
    key(Qt::Key_Right);
    typeText(QStringLiteral("BBB"));
    clickRow(page()->DBGrid2, 0, page()->DBGrid2->firstColumn());
    key(Qt::Key_Down);
    key(Qt::Key_Left);
    key(Qt::Key_Left);
    typeText(QStringLiteral("CCC"));
    clickNode(top(0));

    // Both each node's own copy and its dataset row are checked, and the clicked node keeps the
    // focus.
    EXPECT_EQ(top(0)->data().KOMOKU_NAME, QStringLiteral("AAA"));
    EXPECT_EQ(top(1)->data().KOMOKU_NAME, QStringLiteral("CCC"));
    EXPECT_EQ(line(top(0), "KOMOKU_NAME"), QStringLiteral("AAA"));
    EXPECT_EQ(line(top(1), "KOMOKU_NAME"), QStringLiteral("CCC"));
    EXPECT_EQ(ws().tree.focused(), top(0));
    editor->editing().discard();
    editor->close();
}

// What is still being typed when the user saves or closes is saved: a cell
// editor that is open, and a discount typed into the footer.
TEST_F(EditorKeysTest, SaveAndCloseTakeWhatIsStillBeingTyped)
{
    // Where the text is still being typed (a cell or the footer's discount) and how the window is
    // left (Ctrl+S or the close box).
    struct Case {
        const char* name;
        bool discount;
        bool closeBox;
    };
    for (const Case c : {Case{"cell, Ctrl+S", false, false}, Case{"cell, close box", false, true},
                         Case{"discount, Ctrl+S", true, false}, Case{"discount, close box", true, true}}) {
        SCOPED_TRACE(c.name);
        prompter.shown.clear();
        // Yes to the save question that the close box asks.
        prompter.answers[kSaveQuestion] = Answer::Yes;
        open(storedEstimate(), OpenMode::Modify);
        const QString first = top(0)->data().M_SUB_ID;
        if (c.discount) {
            QLineEdit* discount = editor->footer()->field(QStringLiteral("M_BE_NEBIKI"));
            discount->setFocus();
            // Selected first so the typed text replaces the discount.
            discount->selectAll();
            typeText(QStringLiteral("-500"));
        } else {
            page()->showLine(first);
            // Right to the name column and Delete to empty it. Typing then opens a cell editor
            // that is still open when the window is left.
            key(Qt::Key_Right);
            key(Qt::Key_Delete);
            typeText(QStringLiteral("ABC"));
            ASSERT_TRUE(page()->isCellEditing());
        }
        if (c.closeBox) {
            editor->close();
            // The close box asks once, and the answer Yes saves.
            EXPECT_EQ(prompter.questions(), QStringList{QStringLiteral("question: ") + kSaveQuestion});
        } else {
            key(Qt::Key_S, Qt::ControlModifier);
            EXPECT_FALSE(editor->editing().hasPendingChanges());
        }
        // Checked in the database, so the unfinished text must have reached the save.
        if (c.discount)
            EXPECT_EQ(storedHeader("M_BE_NEBIKI"), QStringLiteral("-500"));
        else
            EXPECT_EQ(storedLine(first, "KOMOKU_NAME"), QStringLiteral("ABC"));
        editor->close();
        // Reset so the next case opens a fresh window.
        editor.reset();
    }
}

TEST_F(EditorKeysTest, TextExportTakesTheCellStillBeingTyped)
{
    open(storedEstimate(), OpenMode::Modify);
    page()->showLine(top(0)->data().M_SUB_ID);
    key(Qt::Key_Right);
    key(Qt::Key_Delete);
    typeText(QStringLiteral("Typed"));
    const QString file = env.path(QStringLiteral("typed.txt"));
    FileDialogAnswerer answerer(file);

    // Export runs while "Typed" sits in an open cell editor: the file must contain it, and the
    // line must hold it afterwards.
    editor->action(QStringLiteral("A_EXPORT"))->trigger();

    ASSERT_EQ(answerer.answered, 1);
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().contains("Typed"));
    EXPECT_EQ(line(top(0), "KOMOKU_NAME"), QStringLiteral("Typed"));
    editor->editing().discard();
    editor->close();
}

// Tab goes from cell to cell, across into the right grid and back with
// Shift+Tab, also out of an open cell editor; never to the footer.
TEST_F(EditorKeysTest, TabMovesToTheNextCellAndAcrossTheGrids)
{
    open(placeholder(), OpenMode::New);
    LineGrid* left = page()->DBGrid1;
    LineGrid* right = page()->DBGrid2;
    // The new estimate opens with the focus in the left grid.
    ASSERT_EQ(focus(), left);
    key(Qt::Key_Tab);
    EXPECT_EQ(focus(), left);
    EXPECT_EQ(left->fieldOf(left->currentIndex().column()), QStringLiteral("KOMOKU_NAME"));
    typeText(QStringLiteral("AB"));
    // Tab out of the open cell editor posts AB and moves on to SHIYO.
    key(Qt::Key_Tab);
    EXPECT_EQ(line(top(0), "KOMOKU_NAME"), QStringLiteral("AB"));
    EXPECT_EQ(left->fieldOf(left->currentIndex().column()), QStringLiteral("SHIYO"));
    // From SHIYO the next Tab crosses into the right grid at M_SU; two Shift+Tabs go back to
    // SHIYO.
    key(Qt::Key_Tab);
    EXPECT_EQ(focus(), right);
    EXPECT_EQ(right->fieldOf(right->currentIndex().column()), QStringLiteral("M_SU"));
    key(Qt::Key_Tab);
    EXPECT_EQ(right->fieldOf(right->currentIndex().column()), QStringLiteral("NET_SU1"));
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focus(), left);
    EXPECT_EQ(left->fieldOf(left->currentIndex().column()), QStringLiteral("SHIYO"));
    editor->editing().discard();
    editor->close();
}

TEST_F(EditorKeysTest, AmountsOfMillionsFitTheirColumnsAndProfitRatesAreWholePercent)
{
    open(placeholder(), OpenMode::New);
    // Quantity 3, quoted price 1,234,567 and execution price 1,000,000, giving amounts of
    // 3,703,701 and 3,000,000 and a profit of 703,701.
    for (const char* typed : {"", "", "", "3", "", "", "1234567", "1000000"})
        enter(QString::fromUtf8(typed));
    LineGrid* grid = page()->DBGrid2;
    // The focus frame's horizontal margin plus one, on each side of the text.
    const int margins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
    for (const char* field : {"M_TANKA", "NET_TANKA1", "M_KEI", "NET_KEI1", "RIEKI1"}) {
        const int column = grid->columnOf(QLatin1String(field));
        const QString text = grid->model()->index(0, column).data().toString();
        // At least 7 characters, so the full amount is what is being measured.
        EXPECT_GE(text.size(), 7) << text.toStdString();
        EXPECT_LE(grid->fontMetrics().horizontalAdvance(text) + margins, grid->columnWidth(column)) << field;
    }
    // 3,703,701 quoted, 3,000,000 execution: 18.99998 percent.
    EXPECT_EQ(editor->footer()->field(QStringLiteral("KEI_RIEKI_RITSU1"))->text(), QStringLiteral("19"));
    // KEI_KOMI_RIEKI_RITSU1 likewise shows no decimal point.
    EXPECT_FALSE(editor->footer()->field(QStringLiteral("KEI_KOMI_RIEKI_RITSU1"))->text().contains(QLatin1Char('.')));
    editor->editing().discard();
    editor->close();
}

TEST_F(EditorKeysTest, LowerLevelOnTheCoverShowsTheBreakdownAndAltAOnTheCoverTypesNothing)
{
    // openEditor and not open(), so the cover stays shown and dialogs are not auto-accepted.
    editor = openEditor(storedEstimate(), OpenMode::Modify);
    ASSERT_TRUE(editor->coverShown());
    auto* customer = qobject_cast<QLineEdit*>(editor->coverPage()->field(QStringLiteral("CUST_NAME")));
    const QString name = customer->text();
    customer->setFocus();
    // Alt+A opens the address window, which is closed again at once.
    QTimer::singleShot(0, [] {
        QWidget* window = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (window = QApplication::activeModalWidget()) != nullptr; }));
        if (window)
            QTest::keyClick(window, Qt::Key_Escape);
    });
    key(Qt::Key_A, Qt::AltModifier);
    // Alt+A must not have typed into the focused field.
    EXPECT_EQ(customer->text(), name);

    // A_VST_DOWN on the cover shows the breakdown.
    editor->breakdownPage()->A_VST_DOWN->trigger();
    EXPECT_FALSE(editor->coverShown());
    editor->close();
}

// Employee codes are typed in any case; an unknown code leaves no person.
TEST_F(EditorKeysTest, EmployeeCodeIsUpperCasedAndAnUnknownOneClearsThePerson)
{
    executeInOwnTransaction(db.connection,
                            QStringLiteral("INSERT INTO T_GYOSYA (GYOSYA_ID, GYOSYA_CD, GYOSYA_NAME_S, SYAIN_FLG)"
                                           " VALUES ('0000000007', 'E07', ?, '1')"),
                            {QStringLiteral("山田")});
    // The masters are loaded again after the insert, so the code lookup knows E07.
    ASSERT_TRUE(lookup.Master_Open(db.connection));
    editor = openEditor(storedEstimate(), OpenMode::Modify);
    auto* code = qobject_cast<QLineEdit*>(editor->coverPage()->field(QStringLiteral("TANTO_ID")));
    auto* person = qobject_cast<QLineEdit*>(editor->coverPage()->field(QStringLiteral("TANTO_NAME")));
    code->setFocus();
    code->clear();
    // Lower-case e07 finds E07. TANTO_ID holds the employee's GYOSYA_ID, the name field shows
    // GYOSYA_NAME_S, and the code field shows the code in upper case.
    enter(QStringLiteral("e07"));
    EXPECT_EQ(ws().CDS_MITSUMORI.value(QStringLiteral("TANTO_ID")).toString(), QStringLiteral("0000000007"));
    EXPECT_EQ(person->text(), QStringLiteral("山田"));
    EXPECT_EQ(code->text(), QStringLiteral("E07"));

    code->setFocus();
    code->clear();
    // An unknown code empties TANTO_ID and the name, and shows no prompt.
    enter(QStringLiteral("x99"));
    EXPECT_TRUE(ws().CDS_MITSUMORI.value(QStringLiteral("TANTO_ID")).isNull());
    EXPECT_EQ(person->text(), QString());
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.shown.join(QLatin1Char('\n')).toStdString();
    editor->editing().discard();
    editor->close();
}

// A few hundred keystrokes and clicks in an order drawn from a fixed seed:
// typing (left open or ended by Enter), Enter, Up, Down, Tab, Shift+Tab,
// row and tree clicks, F1, F2, F3, level moves, undo and save. After every
// one the header totals are what a full recalculation gives, and tree,
// grids and node copies agree.
TEST_F(EditorKeysTest, RandomKeystrokesKeepTotalsTreeAndGridsInStep)
{
    // The delete and undo prompts are answered up front. The lower-level prompt is answered per
    // step, since its text depends on the focused line.
    prompter.answers[kDeleteQuestion] = Answer::Yes;
    prompter.answers[kUndoQuestion] = Answer::Yes;
    open(placeholder(), OpenMode::New);
    // A fixed seed gives the same steps on every run, so a failure can be replayed.
    std::mt19937 random(20261215);
    // Gives 0 to count − 1; count must be at least 1.
    const auto pick = [&](int count) { return int(random() % unsigned(count)); };
    const QStringList numbers{QStringLiteral("1"), QStringLiteral("2.5"), QStringLiteral("10"), QStringLiteral("-3"),
                              QStringLiteral("150"), QStringLiteral("0.333"), QStringLiteral("12000")};
    const QStringList words{QStringLiteral("AB"), QStringLiteral("x"), QStringLiteral("m2"), QStringLiteral("No9")};
    QStringList steps;
    for (int step = 0; step < 400; ++step) {
        // Steps act only on the breakdown, so a shown cover is left first.
        if (editor->coverShown()) {
            steps << QStringLiteral("down from the cover");
            page()->A_VST_DOWN->trigger();
        }
        QWidget* focused = focus();
        // Focus outside the page, or no focus at all, goes back to the left grid so that keys
        // reach the page.
        if (!focused || !page()->isAncestorOf(focused)) {
            page()->DBGrid1->setFocus();
            focused = focus();
        }
        auto* grid = qobject_cast<LineGrid*>(focused);
        // Of 20 picks: 0–5 typing, 6–7 Enter, 8–9 Up/Down, 10 Tab, 11 row click, 12 node click,
        // 13–15 F1–F3, 16–17 level moves, 18 undo, 19 save. A typing pick with no grid focused
        // falls to Enter, as it is also below 8.
        const int choice = pick(20);
        if (choice < 6 && grid) {
            const QString field = grid->fieldOf(grid->currentIndex().column());
            // Quantities and prices get numbers, other fields get words.
            const bool number = field == QLatin1String("M_SU") || field == QLatin1String("NET_SU1")
                || field == QLatin1String("M_TANKA") || field == QLatin1String("NET_TANKA1");
            const QString text = number ? numbers.at(pick(int(numbers.size()))) : words.at(pick(int(words.size())));
            const bool thenEnter = pick(2) == 0;
            steps << QStringLiteral("type %1 into %2%3").arg(text, field, thenEnter ? QStringLiteral(", Enter") : QString());
            typeText(text);
            if (thenEnter)
                key(Qt::Key_Return);
        } else if (choice < 8) {
            steps << QStringLiteral("Enter");
            key(Qt::Key_Return);
        } else if (choice < 10) {
            const bool up = pick(2) == 0;
            steps << (up ? QStringLiteral("Up") : QStringLiteral("Down"));
            key(up ? Qt::Key_Up : Qt::Key_Down);
        } else if (choice < 11) {
            // Shift+Tab one time in three.
            const bool back = pick(3) == 0;
            steps << (back ? QStringLiteral("Shift+Tab") : QStringLiteral("Tab"));
            if (back)
                key(Qt::Key_Backtab, Qt::ShiftModifier);
            else
                key(Qt::Key_Tab);
        } else if (choice < 12) {
            LineGrid* target = pick(2) == 0 ? page()->DBGrid1 : page()->DBGrid2;
            const int row = pick(target->model()->rowCount());
            // A visual position from 0 to 2 mapped to its logical column: one of the first three
            // columns as shown.
            const int column = target->horizontalHeader()->logicalIndex(pick(3));
            steps << QStringLiteral("click row %1 column %2").arg(row).arg(target->fieldOf(column));
            clickRow(target, row, column);
        } else if (choice < 13) {
            const std::vector<MitsumoriNode*> nodes = ws().tree.inTreeOrder();
            MitsumoriNode* node = nodes.at(size_t(pick(int(nodes.size()))));
            steps << QStringLiteral("click node %1").arg(node->data().M_SUB_ID);
            clickNode(node);
        } else if (choice < 16) {
            const Qt::Key keys[] = {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3};
            const int which = pick(3);
            steps << QStringLiteral("F%1").arg(which + 1);
            key(keys[which]);
        } else if (choice < 18) {
            // Shift+Left one time in three. Before Shift+Right, the lower-level question for the
            // focused line is answered Yes.
            const bool up = pick(3) == 0;
            if (MitsumoriNode* node = ws().tree.focused(); node && !up)
                prompter.answers.insert(lineCaption(node->data()) + kLowerLevelQuestion, Answer::Yes);
            steps << (up ? QStringLiteral("Shift+Left") : QStringLiteral("Shift+Right"));
            key(up ? Qt::Key_Left : Qt::Key_Right, Qt::ShiftModifier);
        } else if (choice < 19) {
            steps << QStringLiteral("Ctrl+Z");
            key(Qt::Key_Z, Qt::ControlModifier);
        } else {
            steps << QStringLiteral("Ctrl+S");
            key(Qt::Key_S, Qt::ControlModifier);
        }
        // A fatal failure inside key or typeText only returned from the helper; this stops the run
        // there.
        ASSERT_FALSE(HasFatalFailure());
        expectInStep(steps);
        ASSERT_FALSE(HasFatalFailure()) << "step " << step;
    }
    // A final save must leave nothing pending, with the database's total equal to the working
    // set's.
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(editor->editing().hasPendingChanges());
    EXPECT_EQ(storedHeader("M_KEI"), header("M_KEI"));
    editor->close();
}

}  // namespace
}  // namespace molvik::test
