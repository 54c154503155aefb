/*
 * Drives the estimate register window TF_mitsumori against a temporary database. It covers the
 * first load position, sorting by title clicks, new and copied estimates through the editor, red
 * cells, the amount column, menu merging, CSV export and the search window opened with F5.
 * RegisterTest seeds three estimates whose persons in charge have short names and readings that
 * sort in opposite orders. openRegister builds the window from the fixture's settings, store,
 * scripted prompter, lookup and databases, and waits for its first load. Modal windows are
 * answered by polling timers or ModalAnswerer, while the prompter returns scripted answers and
 * records each message shown. RegisterSearchTest adds construction names, a line and employee
 * codes for the condition window; two rule tests call obtainNewEstimateId and rowAfterFullLoad
 * directly.
 */
#include "register/ui/tf_mitsumori.h"

#include "settings/settings_record.h"
#include "settings/settings_store.h"
#include "common/cp932.h"
#include "common/error.h"
#include "kit/ui/data_grid.h"
#include "db/dm_db_lookup.h"
#include "kit/csv_export.h"
#include "db/firebird.h"
#include "kit/ui/tests/scripted_prompter.h"
#include "editor/tf_mitsumori_sub.h"
#include "estimate/model/mitsumori_module.h"
#include "estimate/model/sample_estimate.h"
#include "kit/ui/tests/modal_answerer.h"
#include "kit/ui/tf_calendar.h"
#include "kit/ui/tests/typing.h"
#include "register/mitsumori_register_rules.h"
#include "register/ui/tf_mitsumori_sql.h"
#include "testsupport/temp_database.h"
#include "testsupport/temp_env.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCalendarWidget>
#include <QPushButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace molvik {
namespace {

// Must match the editor's question exactly, CR LF included, because it is the key for the
// prompter's scripted answer.
const QString kCancelQuestion = QStringLiteral("中止してよろしいですか？\r\n\r\n※現在編集中の内容は破棄されます。");

// Three estimates, each with its own person in charge; the short names sort
// the other way round from the readings.
class RegisterTest : public ::testing::Test {
protected:
    // store is built from env's path in the initializer list; this works because env is declared
    // before store.
    RegisterTest() : store(env.path(QStringLiteral("program")))
    {
        prepareMainDatabase(db.connection);
        settings.GRIDPass = env.path(QStringLiteral("grids"));
        store.writeWindowValue(TF_mitsumori_sub::kForm, QStringLiteral("AUTO_SAVE_INI"), QStringLiteral("True"));
        // Sorted by reading (アイダ, イイダ, ウエダ) the short names come out い田, う田, あ田, the opposite of
        // sorting the short names.
        db.run({QStringLiteral("INSERT INTO T_GYOSYA (GYOSYA_ID, GYOSYA_NAME_S, GYOSYA_NAME_KANA) "
                               "VALUES ('90001', 'あ田', 'ウエダ')"),
                QStringLiteral("INSERT INTO T_GYOSYA (GYOSYA_ID, GYOSYA_NAME_S, GYOSYA_NAME_KANA) "
                               "VALUES ('90002', 'い田', 'アイダ')"),
                QStringLiteral("INSERT INTO T_GYOSYA (GYOSYA_ID, GYOSYA_NAME_S, GYOSYA_NAME_KANA) "
                               "VALUES ('90003', 'う田', 'イイダ')")});
        // Numbers B, C, A make M_NO order differ from registration order.
        const char* const numbers[] = {"B", "C", "A"};
        for (int i = 0; i < 3; ++i) {
            ids << writeSampleEstimate(db.connection, {{2, 0}}, false, unsigned(i + 1));
            // For i = 0 this sets M_NO B, TANTO_ID 90001, M_KEI 1000 and M_KEI_KOMI 1100; for i =
            // 2 it sets A, 90003, 3000 and 3300.
            db.run({QStringLiteral("UPDATE T_MITSUMORI SET M_NO = '%1', TANTO_ID = '9000%2', M_KEI = %3, "
                                   "M_KEI_KOMI = %4 WHERE M_ID = '%5'")
                        .arg(QLatin1String(numbers[i]))
                        .arg(i + 1)
                        .arg(1000 * (i + 1))
                        .arg(1100 * (i + 1))
                        .arg(ids.last())});
        }
        // Opened after the rows exist; if it fails, the thrown Error stops the test at once.
        if (!lookup.Master_Open(db.connection))
            throw Error(QStringLiteral("マスタを読み込めません。"));
    }

    // The window shown and its first load done.
    std::unique_ptr<TF_mitsumori> openRegister()
    {
        // Every window opened in one test shares the fixture's settings, store and prompter; the
        // callback passed does nothing.
        const MitsumoriRegisterContext context{WindowContext{settings, store, prompter}, db.connection, lookup,
                                               env.path(), env.path(QStringLiteral("Documents/Tarvek/excel")), [](QWidget*) {},
                                               ZipDatabase{zipDb.connection, {}}};
        auto window = std::make_unique<TF_mitsumori>(context);
        window->resize(1000, 500);
        window->show();
        // The first load may finish after show returns, so events are processed for up to three
        // seconds until the list is active.
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->list().isActive(); }, 3000));
        return window;
    }

    // `act` runs on the editor once it has opened its estimate.
    static void whenEditorOpens(TF_mitsumori& window, std::function<void(TF_mitsumori_sub&)> act)
    {
        // The single-shot connection gives act only to the next editor. Because the editor may not
        // have its estimate open when the signal fires, a 20 ms timer, parented to the editor so
        // it goes with it, polls isOpen.
        QObject::connect(&window, &TF_mitsumori::editorOpening, &window, [act](TF_mitsumori_sub& editor) {
            auto* poll = new QTimer(&editor);
            QObject::connect(poll, &QTimer::timeout, &editor, [poll, act, &editor] {
                if (!editor.isOpen())
                    return;
                poll->stop();
                act(editor);
            });
            poll->start(20);
        }, Qt::SingleShotConnection);
    }

    static void clickTitle(TF_mitsumori& window, const QString& field)
    {
        QHeaderView* header = window.grid()->horizontalHeader();
        for (int column = 0; column < header->count(); ++column) {
            if (window.grid()->fieldOf(column) == field) {
                // Clicks five pixels into the section, halfway down the header, using the viewport
                // position so a scrolled header still hits the right title.
                const QPoint at(header->sectionViewportPosition(column) + 5, header->height() / 2);
                QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
                return;
            }
        }
        ADD_FAILURE() << "no column for " << field.toStdString();
    }

    QStringList column(TF_mitsumori& window, const QString& field) const
    {
        QStringList values;
        // Read from the list's dataset, so values come in list order rather than grid order.
        ClientDataset& list = window.list();
        for (int row = 0; row < list.rowCount(); ++row)
            values << list.valueAt(row, list.field(field)).toString();
        return values;
    }

    // The text colour of the current row's cell in the column of `field`.
    static QColor textColor(TF_mitsumori& window, const QString& field)
    {
        // Returns an invalid QColor when the delegate sets no colour; the tests use isValid for
        // the uncoloured case.
        for (int column = 0; column < window.grid()->model()->columnCount(); ++column) {
            if (window.grid()->fieldOf(column) == field)
                return window.grid()->rowDelegate().textColor(
                    window.grid()->model()->index(window.list().currentRow(), column));
        }
        ADD_FAILURE() << "no column for " << field.toStdString();
        return {};
    }

    // Counts estimates whose 工事名 is the placeholder name, that is, estimates still being created;
    // tests expect 0 after a cancel or delete.
    int placeholders()
    {
        Transaction transaction(db.connection);
        Statement count(transaction, QStringLiteral("SELECT COUNT(*) FROM T_MITSUMORI WHERE KOJI_NAME = ?"));
        count.open({MitsumoriRecords::kPlaceholderName});
        count.fetch();
        return count.value(0).toInt();
    }

    test::TempEnv env;
    test::TempDatabase db;
    test::TempDatabase zipDb;   // the postal-code database, never opened here
    SettingsStore store;
    SettingsRecord settings;
    test::ScriptedPrompter prompter;
    TDM_db_lookup lookup;
    QStringList ids;
};

// The first load stands on the last estimate registered and the status shows 3 件.
TEST_F(RegisterTest, FirstLoadStandsOnNewestAndTitleClicksToggleOncePerWindow)
{
    auto window = openRegister();
    EXPECT_EQ(window->currentId(), ids.last());
    EXPECT_EQ(window->statusText(1), QStringLiteral("3 件"));
    EXPECT_TRUE(window->A_LOAD->isEnabled());
    EXPECT_TRUE(window->A_INS_COPY->isEnabled());
    EXPECT_TRUE(window->A_SQL->isEnabled());

    // The direction alternates with every click in the window, whatever column is clicked:
    // ascending, descending, ascending, descending. The 工事名 click's order goes unchecked.
    const struct {
        const char* field;
        const char* clause;
        QStringList order;   // of the clicked column
    } clicks[] = {
        {"M_NO", "M.M_NO", {"A", "B", "C"}},
        {"M_NO", "M.M_NO DESC", {"C", "B", "A"}},
        // Another column continues the one toggle: descending.
        {"KOJI_NAME", "M.KOJI_NAME", {}},
        // 担当者 by reading: アイダ (い田), イイダ (う田), ウエダ (あ田).
        {"TANTO_NAME", "G.GYOSYA_NAME_KANA DESC", {"あ田", "う田", "い田"}},
    };
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.clause);
        clickTitle(*window, QString::fromUtf8(click.field));
        EXPECT_EQ(window->sortClause(), QString::fromUtf8(click.clause));
        // After every click, the current row is the first one.
        EXPECT_EQ(window->list().currentRow(), 0);
        if (!click.order.isEmpty()) {
            EXPECT_EQ(column(*window, QString::fromUtf8(click.field)), click.order);
        }
    }
}

TEST_F(RegisterTest, NewEstimateSavedIsShownAndCancelledLeavesNothing)
{
    auto window = openRegister();
    // The new estimate must become current even though another row was current before.
    window->list().setCurrentRow(0);

    // The handler is set up before trigger, and the checks after trigger rely on it returning only
    // once the editor has closed.
    whenEditorOpens(*window, [](TF_mitsumori_sub& editor) { editor.saveAndClose(); });
    window->A_INSERT->trigger();
    ASSERT_EQ(window->list().rowCount(), 4);
    const QString created = window->currentId();
    EXPECT_FALSE(ids.contains(created));
    EXPECT_NE(window->list().value(QStringLiteral("KOJI_NAME")).toString(), MitsumoriRecords::kPlaceholderName);

    // Yes confirms the cancel. The list stays at four rows and no placeholder is left, so the
    // placeholder made for the new estimate is removed.
    prompter.answers.insert(kCancelQuestion, Answer::Yes);
    whenEditorOpens(*window, [](TF_mitsumori_sub& editor) { editor.cancelEditing(); });
    window->A_INSERT->trigger();
    EXPECT_EQ(window->list().rowCount(), 4);
    EXPECT_EQ(placeholders(), 0);
}

TEST_F(RegisterTest, CopyCancelledKeepsTheListOnTheSource)
{
    auto window = openRegister();
    window->list().setCurrentRow(0);
    const QString source = window->currentId();
    prompter.answers.insert(kCancelQuestion, Answer::Yes);
    whenEditorOpens(*window, [](TF_mitsumori_sub& editor) { editor.cancelEditing(); });
    // Cancelling a copy returns to the source row and adds neither a row nor a placeholder.
    window->A_INS_COPY->trigger();
    EXPECT_EQ(window->currentId(), source);
    EXPECT_EQ(window->list().rowCount(), 3);
    EXPECT_EQ(placeholders(), 0);
}

TEST_F(RegisterTest, PlaceholderOfAnotherClientIsRedAndCanBeDeleted)
{
    auto window = openRegister();
    // A second connection stands for another client making a placeholder estimate that this window
    // did not create.
    Connection other = db.attachAgain();
    MitsumoriModule otherClient(other, lookup);
    const QString foreign = otherClient.records.INSERT_T_MITSUMORI();
    ASSERT_NE(foreign, MitsumoriRecords::kNoId);

    // activated reads the list again, so the row made on the other connection appears as the
    // fourth row.
    window->activated();
    ASSERT_EQ(window->list().rowCount(), 4);
    ASSERT_TRUE(window->list().locate(QStringLiteral("M_ID"), ids.first()));
    // An ordinary estimate has no colour; the foreign placeholder's M_NO cell is red.
    EXPECT_FALSE(textColor(*window, QStringLiteral("M_NO")).isValid());
    ASSERT_TRUE(window->list().locate(QStringLiteral("M_ID"), foreign));
    EXPECT_EQ(textColor(*window, QStringLiteral("M_NO")), QColor(Qt::red));

    prompter.answers.insert(QStringLiteral("選択している見積書を削除してよろしいですか？"), Answer::Yes);
    window->A_DELETE->trigger();
    EXPECT_EQ(window->list().rowCount(), 3);
    EXPECT_EQ(placeholders(), 0);
}

TEST_F(RegisterTest, AmountColumnFollowsTheSetting)
{
    auto window = openRegister();
    // Finds the amount column by its 見積金額 title, because the field behind it changes with the
    // setting.
    const auto amountField = [&] {
        for (int column = 0; column < window->grid()->model()->columnCount(); ++column) {
            if (window->grid()->model()->headerData(column, Qt::Horizontal).toString() == QStringLiteral("見積金額"))
                return window->grid()->fieldOf(column);
        }
        return QString();
    };
    // With KingakuKubun not yet set the column shows the total including tax; 税抜き switches it to
    // M_KEI and 税込み switches it back.
    EXPECT_EQ(amountField(), QStringLiteral("M_KEI_KOMI"));
    settings.KingakuKubun = QStringLiteral("税抜き");
    window->applySettings();
    EXPECT_EQ(amountField(), QStringLiteral("M_KEI"));
    settings.KingakuKubun = QStringLiteral("税込み");
    window->applySettings();
    EXPECT_EQ(amountField(), QStringLiteral("M_KEI_KOMI"));

}

TEST_F(RegisterTest, NegativeAmountsAreRed)
{
    // Only M_KEI_KOMI of the first estimate turns negative (1100 to -5), so only that cell, not
    // its M_NO and not another row, is red.
    db.run({QStringLiteral("UPDATE T_MITSUMORI SET M_KEI_KOMI = -5 WHERE M_ID = '%1'").arg(ids.first())});
    auto window = openRegister();
    ASSERT_TRUE(window->list().locate(QStringLiteral("M_ID"), ids.first()));
    EXPECT_EQ(textColor(*window, QStringLiteral("M_KEI_KOMI")), QColor(Qt::red));
    EXPECT_FALSE(textColor(*window, QStringLiteral("M_NO")).isValid());
    ASSERT_TRUE(window->list().locate(QStringLiteral("M_ID"), ids.last()));
    EXPECT_FALSE(textColor(*window, QStringLiteral("M_KEI_KOMI")).isValid());
}

TEST_F(RegisterTest, MenuJoinsTheMenuBarWhileActive)
{
    auto window = openRegister();
    QMenuBar bar;
    bar.addMenu(QStringLiteral("処理(&S)"));
    bar.addMenu(QStringLiteral("ウインドウ(&W)"));
    const auto titles = [&] {
        QStringList texts;
        for (const QAction* a : bar.actions())
            texts << a->text();
        return texts;
    };
    // While active, 見積書(&A) is inserted before ウインドウ(&W); with false it is removed again.
    window->mergeMenu(&bar, true);
    EXPECT_EQ(titles(), (QStringList{"処理(&S)", "見積書(&A)", "ウインドウ(&W)"}));
    window->mergeMenu(&bar, false);
    EXPECT_EQ(titles(), (QStringList{"処理(&S)", "ウインドウ(&W)"}));

    QStringList rightClick;
    for (const QAction* a : window->gridMenu()->actions())
        rightClick << a->text();
    EXPECT_EQ(rightClick, (QStringList{"新規", "編集", "削除", "コピー"}));
}

TEST_F(RegisterTest, CsvExportWritesTheMarkedFieldsInOrder)
{
    auto window = openRegister();
    const QString path = env.path(QStringLiteral("見積書.csv"));
    ASSERT_TRUE(window->exportCsv(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // Splitting on LF leaves an empty piece after the final CR LF, so three rows give five pieces
    // and each piece keeps its CR.
    ASSERT_EQ(lines.size(), 5);   // header, three rows, nothing after the last CR LF
    QStringList labels;
    for (const CsvField& field : mitsumoriExportFields())
        labels << QLatin1Char('"') + field.label + QLatin1Char('"');
    // The header is the export labels, each quoted and joined by commas, written in CP932.
    EXPECT_EQ(cp932::decode(lines[0]), labels.join(QLatin1Char(',')) + QLatin1Char('\r'));
    EXPECT_EQ(labels.first(), QStringLiteral("\"見積日\""));
    EXPECT_EQ(labels.last(), QStringLiteral("\"実行予算税込合計\""));
    // The prompter records the kind and text of each message, so exactly one completion notice was
    // shown.
    EXPECT_EQ(prompter.shown, QStringList{QStringLiteral("information: 書込みが完了しました。")});
}

// エクスポート asks where with the save dialog of the list exports; a name
// typed without an extension is written as a .csv file.
TEST_F(RegisterTest, CsvActionAsksWhereAndATypedNameBecomesACsvFile)
{
    auto window = openRegister();
    QString title;
    QString folder;
    QString suggested;
    QStringList filters;
    QTimer answer;
    // Polls every 20 ms until the save dialog is visible as the modal widget, records its
    // settings, then types a name into the line edit named fileNameEdit and accepts.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        answer.stop();
        title = dialog->windowTitle();
        folder = dialog->directory().absolutePath();
        filters = dialog->nameFilters();
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        suggested = name->text();
        name->setText(QStringLiteral("一覧"));
        // Cast to QDialog so accept closes the dialog as if the save button were pressed.
        static_cast<QDialog*>(dialog)->accept();
    });
    answer.start(20);
    // Blocks in the dialog while the timer answers it from inside its event loop.
    window->A_CSV_OUT->trigger();

    EXPECT_EQ(title, QStringLiteral("ファイルの保存"));
    EXPECT_EQ(folder, env.path(QStringLiteral("Documents")));
    EXPECT_EQ(filters, QStringList{QStringLiteral("テキストファイル (*.csv *.txt)")});
    EXPECT_EQ(suggested, QStringLiteral("見積書.csv"));
    // The name 一覧 typed without an extension is saved as 一覧.csv in the suggested Documents folder.
    EXPECT_TRUE(QFile::exists(env.path(QStringLiteral("Documents/一覧.csv"))));
    EXPECT_EQ(prompter.shown, QStringList{QStringLiteral("information: 書込みが完了しました。")});
}

// create is called once per entry of answers. An id at once means no wait; kNoId then an id means
// one wait of 1000 ms; kNoId twice gives an empty id after still only one wait.
TEST(RegisterRules, NewEstimateIdIsAskedOnceMoreAfterASecond)
{
    const struct {
        QStringList answers;
        QString id;
        int waits;
    } cases[] = {
        {{QStringLiteral("00012")}, QStringLiteral("00012"), 0},
        {{MitsumoriRecords::kNoId, QStringLiteral("00013")}, QStringLiteral("00013"), 1},
        {{MitsumoriRecords::kNoId, MitsumoriRecords::kNoId}, QString(), 1},
    };
    for (const auto& c : cases) {
        int asked = 0;
        QList<int> waits;
        const QString id = obtainNewEstimateId([&] { return c.answers.at(asked++); },
                                               [&](int ms) { waits << ms; });
        EXPECT_EQ(id, c.id);
        EXPECT_EQ(waits.size(), c.waits);
        if (!waits.isEmpty()) {
            EXPECT_EQ(waits.first(), 1000);
        }
    }
}

TEST(RegisterRules, FullLoadPosition)
{
    // Five rows and no current row go to row 4, the last; a former current row goes to 0; an empty
    // list gives -1.
    EXPECT_EQ(rowAfterFullLoad(false, 5), 4);
    EXPECT_EQ(rowAfterFullLoad(true, 5), 0);
    EXPECT_EQ(rowAfterFullLoad(false, 0), -1);
}

}  // namespace
}  // namespace molvik

namespace molvik {
namespace {

// The register's search: the condition window driven by keys and clicks.
class RegisterSearchTest : public RegisterTest {
protected:
    // 工事名 goes to ids in order: ㈱本社改修, ①号棟新築, 髙橋邸. コンクリート打設 is a line of ids[2], and codes 001,
    // 102, 201 go to 90001 to 90003 as employees.
    RegisterSearchTest()
    {
        // Construction names and a line that the server's own text tests
        // would fail on or confuse; employee codes for the 担当者 row.
        const char* const names[] = {"㈱本社改修", "①号棟新築", "髙橋邸"};
        Transaction tx(db.connection);
        for (int i = 0; i < 3; ++i)
            Statement(tx, QStringLiteral("UPDATE T_MITSUMORI SET KOJI_NAME = ? WHERE M_ID = ?"))
                .execute({QString::fromUtf8(names[i]), ids[i]});
        Statement(tx, QStringLiteral("UPDATE T_MITSUMORI_SUB SET KOMOKU_NAME = ? WHERE M_ID = ?"))
            .execute({QStringLiteral("コンクリート打設"), ids[2]});
        const char* const codes[] = {"001", "102", "201"};
        for (int i = 0; i < 3; ++i)
            Statement(tx, QStringLiteral("UPDATE T_GYOSYA SET GYOSYA_CD = ?, SYAIN_FLG = '1' WHERE GYOSYA_ID = ?"))
                .execute({QString::fromUtf8(codes[i]), QStringLiteral("9000%1").arg(i + 1)});
        tx.commit();
        // Refreshed so the lookup knows the new codes; the 担当者 row shows い田 for 102 from it.
        lookup.Master_Refresh(db.connection);
    }

    // F5 in the list, then `act` in the condition window.
    static void search(TF_mitsumori& window, std::function<void(TF_mitsumori_sql&)> act)
    {
        // Set up before F5 so the answerer is waiting when the condition window opens; done
        // confirms that it ran.
        test::ModalAnswerer<TF_mitsumori_sql> answer({act});
        // The list's keys work in the active window, as the user has it.
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(window.grid(), Qt::Key_F5);
        EXPECT_TRUE(answer.done());
    }

    static void tick(QCheckBox* box, bool on = true)
    {
        // Clicks only when the state differs, five pixels from the left where the indicator is.
        if (box->isChecked() != on)
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    }

    static void retype(QLineEdit* box, const QString& text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        // Only ASCII text gives equal Latin-1 and UTF-8 bytes; such text is typed key by key, and
        // any other text goes through test::commitText.
        if (text.toLatin1() == text.toUtf8())
            QTest::keyClicks(box, text);
        else
            test::commitText(box, text);
    }
};

TEST_F(RegisterSearchTest, NoRowTickedListsEveryEstimateButShowsTheFilter)
{
    auto window = openRegister();
    search(*window, [](TF_mitsumori_sql& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("見積書抽出条件"));
        QTest::keyClick(&w, Qt::Key_F8);
    });
    // No ticked row still counts as a search: the status shows 抽出中 beside all 3 件.
    EXPECT_EQ(window->statusText(0), QStringLiteral("抽出中"));
    EXPECT_EQ(window->statusText(1), QStringLiteral("3 件"));
    EXPECT_EQ(window->currentId(), ids.last());
}

// The searches run in sequence and each condition window keeps what the previous one left. 工事名 を含む
// ㈱ finds ids[0]; でない ㈱本社改修 finds ids[1] and ids[2]; 髙 with half-width ｺﾝｸﾘｰﾄ finds ids[2]; code
// 102 finds ids[1]; でない 102 finds ids[0] and ids[2].
TEST_F(RegisterSearchTest, TypedConditionsFindExactlyTheirEstimatesAndStayOnTheFormerOne)
{
    auto window = openRegister();
    const struct {
        const char* what;
        std::function<void(TF_mitsumori_sql&)> act;
        QStringList expected;   // indexes into ids
    } searches[] = {
        {"工事名 ㈱ is not ①", [](TF_mitsumori_sql& w) {
             tick(w.CheckBox4);
             // Ticking a row puts the focus in its text box.
             EXPECT_TRUE(w.E_KOJI_NAME->hasFocus());
             test::commitText(w.E_KOJI_NAME, QStringLiteral("㈱"));
         }, {"0"}},
        {"工事名 でない ㈱本社改修", [](TF_mitsumori_sql& w) {
             retype(w.E_KOJI_NAME, QStringLiteral("㈱本社改修"));
             w.CB4->setCurrentIndex(2);
         }, {"1", "2"}},
        {"項目 half-width and 工事名 髙", [](TF_mitsumori_sql& w) {
             w.CB4->setCurrentIndex(0);
             retype(w.E_KOJI_NAME, QStringLiteral("髙"));
             tick(w.CheckBox9);
             test::commitText(w.E_KOMOKU_NAME, QStringLiteral("ｺﾝｸﾘｰﾄ"));
         }, {"2"}},
        {"担当者 by code", [](TF_mitsumori_sql& w) {
             tick(w.CheckBox4, false);
             tick(w.CheckBox9, false);
             tick(w.CheckBox5);
             QTest::keyClicks(w.E_TANTO_CD, QStringLiteral("102"));
             EXPECT_EQ(w.E_TANTO_NAME->text(), QStringLiteral("い田"));
         }, {"1"}},
        {"担当者 でない, unticked rows kept", [](TF_mitsumori_sql& w) {
             EXPECT_EQ(w.E_KOJI_NAME->text(), QStringLiteral("髙"));
             w.CB5->setCurrentIndex(1);
         }, {"0", "2"}},
    };
    for (const auto& s : searches) {
        SCOPED_TRACE(s.what);
        const QString former = window->currentId();
        search(*window, [&](TF_mitsumori_sql& w) {
            s.act(w);
            // F8 is sent to whatever holds the focus, so execution works from any field.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
        });
        QStringList expected;
        for (const QString& index : s.expected)
            expected << ids[index.toInt()];
        EXPECT_EQ(column(*window, QStringLiteral("M_ID")), expected);
        EXPECT_EQ(window->statusText(0), QStringLiteral("抽出中"));
        // The list stays on the former estimate when it is still listed, and otherwise stands on
        // the last row.
        EXPECT_EQ(window->currentId(), expected.contains(former) ? former : expected.last());
    }
    // A title click sorts the filtered list, still filtered.
    clickTitle(*window, QStringLiteral("M_NO"));
    EXPECT_EQ(column(*window, QStringLiteral("M_NO")), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(window->statusText(0), QStringLiteral("抽出中"));
}

TEST_F(RegisterSearchTest, UnreadableDatesWarnAndKeepTheWindowOpen)
{
    auto window = openRegister();
    bool stayedOpen = false;
    search(*window, [&](TF_mitsumori_sql& w) {
        tick(w.CheckBox3);
        // Letters are refused, so the text is the preset that ticking the row put there, a date
        // ending in /01.
        QTest::keyClicks(w.E_S_DATE, QStringLiteral("ab"));   // only digits and "/"
        const QString preset = w.E_S_DATE->text();
        EXPECT_TRUE(preset.endsWith(QStringLiteral("/01")));
        retype(w.E_S_DATE, QStringLiteral("2026/13/01"));
        // Month 13 gives the first warning, and the focus stays in the start date.
        QTest::keyClick(w.E_S_DATE, Qt::Key_F8);
        EXPECT_TRUE(w.E_S_DATE->hasFocus());
        retype(w.E_S_DATE, QStringLiteral("2026/05/01"));
        retype(w.E_E_DATE, QStringLiteral("2026/04/30"));
        // A start after the end gives the period warning and returns the focus to the start date.
        QTest::keyClick(w.E_E_DATE, Qt::Key_F8);
        EXPECT_TRUE(w.E_S_DATE->hasFocus());
        stayedOpen = w.isVisible();
        // F4: the calendar titled 見積日 writes the chosen day.
        test::ModalAnswerer<TF_calendar> calendar({[](TF_calendar& c) {
            EXPECT_EQ(c.windowTitle(), QStringLiteral("見積日"));
            c.calendar()->setSelectedDate(QDate(2026, 4, 1));
            QTest::mouseClick(c.okButton(), Qt::LeftButton);
        }});
        QTest::keyClick(w.E_S_DATE, Qt::Key_F4);
        EXPECT_TRUE(calendar.done());
        EXPECT_EQ(w.E_S_DATE->text(), QStringLiteral("2026/04/01"));
        // Escape closes without searching, so the status has no 抽出中 and all three estimates
        // remain.
        QTest::keyClick(w.E_S_DATE, Qt::Key_Escape);
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(prompter.shown, (QStringList{QStringLiteral("warning: 日付として認識できません。"),
                                           QStringLiteral("warning: 集計期間として正しくありません。")}));
    EXPECT_TRUE(window->statusText(0).isEmpty());
    EXPECT_EQ(window->statusText(1), QStringLiteral("3 件"));
}

TEST_F(RegisterSearchTest, SavedConditionsWithShowAtStartOpenTickedAtTheNextRegister)
{
    {
        auto window = openRegister();
        search(*window, [](TF_mitsumori_sql& w) {
            tick(w.CheckBox4);
            test::commitText(w.E_KOJI_NAME, QStringLiteral("①"));
            tick(w.CheckSQL);
            // Ctrl+S saves the conditions together with the ticked CheckSQL; Escape then closes
            // without searching.
            QTest::keyClick(w.E_KOJI_NAME, Qt::Key_S, Qt::ControlModifier);
            QTest::keyClick(w.E_KOJI_NAME, Qt::Key_Escape);
        });
        EXPECT_TRUE(window->statusText(0).isEmpty());
    }
    EXPECT_EQ(store.windowValue(QStringLiteral("F_mitsumori"), QStringLiteral("SQL_FLG")).toString(),
              QStringLiteral("True"));
    bool ticked = false;
    QString text;
    // Set up before openRegister, because the saved flag makes the condition window open during
    // the register's first showing.
    test::ModalAnswerer<TF_mitsumori_sql> atFirstShowing({[&](TF_mitsumori_sql& w) {
        ticked = w.CheckBox4->isChecked() && w.CheckSQL->isChecked() && !w.CheckBox9->isChecked();
        text = w.E_KOJI_NAME->text();
        QTest::mouseClick(w.executeButton, Qt::LeftButton);
    }});
    auto window = openRegister();
    EXPECT_TRUE(atFirstShowing.done());
    EXPECT_TRUE(ticked);
    EXPECT_EQ(text, QStringLiteral("①"));
    // Running the saved 工事名 を含む ① lists only ids[1], whose name is ①号棟新築.
    EXPECT_EQ(column(*window, QStringLiteral("M_ID")), QStringList{ids[1]});
    EXPECT_EQ(window->statusText(0), QStringLiteral("抽出中"));
}

}  // namespace
}  // namespace molvik
