/*
 * Exercises the customer, employee and vendor master windows along with their edit dialogs, pick
 * lists, import, spreadsheet export, previews and postal-code fill. Tests run against a temporary
 * main database and a separate postal database. Every window comes from openWindow, built on one
 * MasterWindowContext that bundles the settings, store, prompter, connection, lookup and postal
 * database. Modal dialogs are driven by test::ModalAnswerer callbacks that receive the dialog, and
 * each test asserts done() afterwards. Rows are inserted directly with addCustomer and addGyosya.
 * Tests read results back from the database with stored() and from the window's client dataset
 * with shown().
 */
#include "masters/ui/tf_cust_list.h"
#include "masters/ui/tf_custmor.h"
#include "masters/ui/tf_custmor_sub.h"
#include "masters/ui/tf_gyosya_list.h"
#include "masters/ui/tf_gyosya_sub.h"
#include "masters/ui/tf_import.h"
#include "masters/ui/tf_syain.h"

#include "common/cp932.h"
#include "db/dm_db_lookup.h"
#include "db/schema.h"
#include "db/upgrade.h"
#include "kit/ui/data_grid.h"
#include "kit/ui/reading_tab_bar.h"
#include "kit/ui/tests/answering_prompter.h"
#include "kit/ui/tests/desktop_stand_in.h"
#include "kit/ui/tests/modal_answerer.h"
#include "kit/ui/tests/typing.h"
#include "postal/ui/tf_zip.h"
#include "postal/zip_update.h"
#include "settings/settings_record.h"
#include "settings/settings_store.h"
#include "testsupport/nationwide_zip_file.h"
#include "testsupport/temp_database.h"
#include "testsupport/temp_env.h"
#include "report/lists/ui/tf_label.h"
#include "report/pages/page.h"
#include "report/ui/tf_preview_vb.h"
#include "report/xlsx/workbook.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace molvik {
namespace {

using test::Shown;

class PeopleWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        createBaseTables(db.connection);
        insertShippedRows(db.connection);
        ASSERT_TRUE(SchemaUpgrade(db.connection, {}).UpgradeSchema().ok);
        // GRIDPass is pointed at a folder of the temporary environment before any window is built.
        settings.GRIDPass = env.path(QStringLiteral("grid"));
    }

    // Each row goes in with its own transaction; reading and yubin default to an empty QString.
    void addCustomer(const QString& id, const QString& code, const QString& name, const QString& reading = {},
                     const QString& yubin = {})
    {
        executeInOwnTransaction(db.connection,
                                QStringLiteral("INSERT INTO T_CUSTMOR (CUST_ID, CUST_CD, CUST_NAME, CUST_NAME_KANA, YUBIN)"
                                               " VALUES (?, ?, ?, ?, ?)"),
                                {id, code, name, reading, yubin});
    }

    // GYOSYA_NAME_S gets the same text as GYOSYA_NAME. SYAIN_FLG is "1" for an employee and "0"
    // for a vendor, and the vendor test selects on that. LIST_FLG and K410 are always "●", and
    // retired defaults to an invalid QVariant.
    void addGyosya(const QString& id, const QString& code, const QString& name, bool employee,
                   const QVariant& retired = {})
    {
        executeInOwnTransaction(db.connection,
                                QStringLiteral("INSERT INTO T_GYOSYA (GYOSYA_ID, GYOSYA_CD, GYOSYA_NAME, GYOSYA_NAME_S,"
                                               " SYAIN_FLG, TAISYOKU, LIST_FLG, K410) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                                {id, code, name, name, employee ? QStringLiteral("1") : QStringLiteral("0"), retired,
                                 QStringLiteral("●"), QStringLiteral("●")});
    }

    // Returns the first column of every fetched row as text, in the order the query yields them;
    // an empty list means no rows.
    QStringList stored(const QString& sql, const Params& params = {})
    {
        Transaction transaction(db.connection);
        Statement statement(transaction, sql);
        statement.open(params);
        QStringList values;
        while (statement.fetch())
            values << statement.value(0).toString();
        return values;
    }

    // Reads the field at every row of the dataset in its present order and narrowing, which is the
    // list as the window shows it.
    static QStringList shown(ClientDataset& dataset, const char* field)
    {
        QStringList values;
        for (int row = 0; row < dataset.rowCount(); ++row)
            values << dataset.valueAt(row, dataset.field(QLatin1String(field))).toString();
        return values;
    }

    template <class Window>
    std::unique_ptr<Window> openWindow()
    {
        // Every window is given the same size, shown, activated and waited for, and then
        // activated() is called directly.
        auto window = std::make_unique<Window>(masters);
        window->resize(900, 500);
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        window->activated();
        return window;
    }

    // Clicks five pixels into the header section of the column bound to field, at half the
    // header's height. sectionViewportPosition is measured in the header's viewport, so the click
    // goes to viewport(). If no column matches, a non-fatal failure is added.
    static void clickTitle(DataGrid* grid, const char* field)
    {
        for (int column = 0; column < grid->model()->columnCount(); ++column) {
            if (grid->fieldOf(column) == QLatin1String(field)) {
                QHeaderView* header = grid->horizontalHeader();
                QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                                  QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
                return;
            }
        }
        ADD_FAILURE() << "no column " << field;
    }

    test::TempDatabase db;
    // A separate database for the postal dictionary; only PostalAddressTest fills it.
    test::TempDatabase zipDb;
    test::TempEnv env;
    SettingsRecord settings;
    SettingsStore store{env.path(QStringLiteral("program"))};
    test::AnsweringPrompter prompter;
    TDM_db_lookup lookup;
    // Built from members declared above it, so it must stay after them.
    MasterWindowContext masters{WindowContext{settings, store, prompter}, db.connection, lookup,
                                ZipDatabase{zipDb.connection, {}}};
};

// F1 on the grid opens the new-customer dialog with the focus in the code. " a1 " is shown
// upper-cased with its spaces and stored as "A1", trimmed. The concatenated query expects
// A1髙橋建設髙橋建設: CUST_NAME_S holds the name too, though only CUST_NAME was typed. The first ID is
// 0000000001, and the shared customer list grows to one row.
TEST_F(PeopleWindowTest, ANewCustomerTypedInTheDialogIsStoredUpperCasedAndTrimmedAndShown)
{
    lookup.Master_Open(db.connection);
    auto window = openWindow<TF_custmor>();
    EXPECT_EQ(window->statusText(1), QStringLiteral("0 件"));
    test::ModalAnswerer<TF_custmor_sub> user({[](TF_custmor_sub& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("顧客登録"));
        auto* code = static_cast<QLineEdit*>(dialog.fieldEditor(QStringLiteral("CUST_CD")));
        EXPECT_EQ(dialog.focusWidget(), code);
        QTest::keyClicks(code, QStringLiteral(" a1 "));
        EXPECT_EQ(code->text(), QStringLiteral(" A1 "));
        test::commitText(dialog.fieldEditor(QStringLiteral("CUST_NAME")), QStringLiteral("髙橋建設"));
        dialog.commitButton()->click();
    }});
    QTest::keyClick(window->grid(), Qt::Key_F1);
    // done() shows that the callback ran while the dialog was up; the checks after it rely on the
    // commit having happened.
    ASSERT_TRUE(user.done());
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_EQ(stored(QStringLiteral("SELECT CUST_CD || CUST_NAME || CUST_NAME_S FROM T_CUSTMOR")),
              QStringList{QStringLiteral("A1髙橋建設髙橋建設")});
    EXPECT_EQ(window->statusText(1), QStringLiteral("1 件"));
    EXPECT_EQ(window->currentId(), QStringLiteral("0000000001"));
    EXPECT_EQ(lookup.CDS_T_CUSTMOR.rowCount(), 1) << "the shared customer list is read again";
}

// The dialog is built directly in New mode, not through the window. Refusals come in a fixed
// order: empty code, empty name, then a code already stored. Each one puts the focus back on the
// field at fault and leaves the dialog open.
TEST_F(PeopleWindowTest, TheDialogRefusesInOrderAndNumbersTheCodeOnF4)
{
    addCustomer(QStringLiteral("0000000001"), QStringLiteral("0009"), QStringLiteral("一"));
    addCustomer(QStringLiteral("0000000002"), QStringLiteral("0010"), QStringLiteral("二"));
    TF_custmor_sub dialog(masters.window, db.connection, masters.zip, QString(), EditMode::New);
    dialog.show();
    auto* code = static_cast<QLineEdit*>(dialog.fieldEditor(QStringLiteral("CUST_CD")));
    QWidget* name = dialog.fieldEditor(QStringLiteral("CUST_NAME"));

    dialog.commitButton()->click();
    EXPECT_EQ(prompter.shown.back(), (Shown{QStringLiteral("warning"), QStringLiteral("コードNoを入力して下さい。")}));
    EXPECT_EQ(dialog.focusWidget(), code);
    QTest::keyClicks(code, QStringLiteral("0010"));
    dialog.commitButton()->click();
    EXPECT_EQ(prompter.shown.back(), (Shown{QStringLiteral("warning"), QStringLiteral("顧客名を入力してください。")}));
    EXPECT_EQ(dialog.focusWidget(), name);
    test::commitText(name, QStringLiteral("三"));
    dialog.commitButton()->click();
    EXPECT_EQ(prompter.shown.back(),
              (Shown{QStringLiteral("warning"), QStringLiteral("No： 0010 はすでに登録されています。")}));
    EXPECT_EQ(dialog.focusWidget(), code);
    EXPECT_TRUE(dialog.isVisible());

    // A Yes answer confirms the numbering question asked by F4.
    prompter.answer = Answer::Yes;
    // With stored codes 0009 and 0010, numbering gives 0011: one past the highest, with the width
    // of four digits kept. The cursor is left at the end, at position 4.
    QTest::keyClick(code, Qt::Key_F4);
    EXPECT_EQ(prompter.shown.back(),
              (Shown{QStringLiteral("question"), QStringLiteral("コードNoを採番します。よろしいですか？")}));
    EXPECT_EQ(code->text(), QStringLiteral("0011"));
    EXPECT_EQ(code->cursorPosition(), 4);
    dialog.commitButton()->click();
    EXPECT_TRUE(dialog.saved());
    EXPECT_EQ(stored(QStringLiteral("SELECT CUST_CD FROM T_CUSTMOR WHERE CUST_ID = ?"), {dialog.savedId()}),
              QStringList{QStringLiteral("0011")});

    // Once a stored code such as "A1" is not all digits, F4 in a second dialog warns and leaves
    // the code empty.
    addCustomer(QStringLiteral("0000000009"), QStringLiteral("A1"), QStringLiteral("英字"));
    TF_custmor_sub other(masters.window, db.connection, masters.zip, QString(), EditMode::New);
    other.show();
    auto* otherCode = static_cast<QLineEdit*>(other.fieldEditor(QStringLiteral("CUST_CD")));
    QTest::keyClick(otherCode, Qt::Key_F4);
    EXPECT_EQ(prompter.shown.back(),
              (Shown{QStringLiteral("warning"), QStringLiteral("コードNoが数字のみでないため、自動採番することができません。")}));
    EXPECT_TRUE(otherCode->text().isEmpty());
}

// Three customers are stored with readings たかはし, ぱーる and ハヤシ and postal codes 300, 100 and 200.
// The first load is ordered by code and stands on the last row. Tab は keeps only ぱーる, since たかはし
// does not start with は and the katakana reading is listed only under 全. F6 brings back all three
// and clears the narrowing mark in status panel 0.
TEST_F(PeopleWindowTest, ReadingTabsAndTitleClicksNarrowAndOrderTheCustomerList)
{
    addCustomer(QStringLiteral("0000000001"), QStringLiteral("1"), QStringLiteral("髙橋建設"), QStringLiteral("たかはし"),
                QStringLiteral("300-0000"));
    addCustomer(QStringLiteral("0000000002"), QStringLiteral("2"), QStringLiteral("㈱パール"), QStringLiteral("ぱーる"),
                QStringLiteral("100-0000"));
    addCustomer(QStringLiteral("0000000003"), QStringLiteral("3"), QStringLiteral("ハヤシ"), QStringLiteral("ハヤシ"),
                QStringLiteral("200-0000"));
    lookup.Master_Open(db.connection);
    auto window = openWindow<TF_custmor>();
    ClientDataset& list = window->list();
    EXPECT_EQ(shown(list, "CUST_CD"), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(list.currentRow(), 2) << "a first load stands on the last row";

    ReadingTabBar* tabs = window->readingTabs();
    // tabRect(6) is the seventh tab; the trailing comment names its reading.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(6).center());   // は
    EXPECT_EQ(shown(list, "CUST_CD"), QStringList{QStringLiteral("2")});
    EXPECT_EQ(window->statusText(0), QStringLiteral("抽出中"));
    QTest::keyClick(window->grid(), Qt::Key_F6);
    EXPECT_EQ(shown(list, "CUST_CD").size(), 3) << "katakana readings only under 全";
    EXPECT_EQ(window->statusText(0), QString());

    // Sorting by the address title orders on YUBIN. Ascending gives 100, 200, 300, so codes 2, 3,
    // 1; the second click reverses that to 1, 3, 2. The name title sorts on the kana reading.
    clickTitle(window->grid(), "ADDRESS");
    EXPECT_EQ(window->sortClause(), QStringLiteral("YUBIN"));
    EXPECT_EQ(shown(list, "CUST_CD"), (QStringList{QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("1")}));
    clickTitle(window->grid(), "ADDRESS");
    EXPECT_EQ(window->sortClause(), QStringLiteral("YUBIN DESC"));
    EXPECT_EQ(shown(list, "CUST_CD"), (QStringList{QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("2")}));
    clickTitle(window->grid(), "CUST_NAME");
    EXPECT_EQ(window->sortClause(), QStringLiteral("CUST_NAME_KANA"));
}

// Excel出力 (F9) writes the list as the window shows it into the file chosen
// in the save dialog, which starts in the Documents folder with the list's
// name and later in the folder written last; the file is opened and the
// list stays on its row. A file open in another program is refused.
TEST_F(PeopleWindowTest, ExcelWritesTheShownListIntoTheChosenFileAndOpensIt)
{
    addCustomer(QStringLiteral("0000000001"), QStringLiteral("1"), QStringLiteral("髙橋建設"), QStringLiteral("たかはし"));
    addCustomer(QStringLiteral("0000000002"), QStringLiteral("2"), QStringLiteral("㈱パール"), QStringLiteral("ぱーる"));
    addCustomer(QStringLiteral("0000000003"), QStringLiteral("3"), QStringLiteral("ハヤシ"), QStringLiteral("ハヤシ"));
    addGyosya(QStringLiteral("0000000011"), QStringLiteral("11"), QStringLiteral("佐藤"), true, QStringLiteral("退"));
    lookup.Master_Open(db.connection);
    test::DesktopStandIn desktop;
    // Returns an answerer for the save dialog that records the folder it opens in and the name it
    // offers, types name over it, and accepts. The pointers are captured by value and written
    // through, so the caller's strings receive the values.
    const auto save = [&](const QString& name, QString* offered, QString* folder) {
        return test::ModalAnswerer<QFileDialog>({[=](QFileDialog& dialog) {
            *folder = dialog.directory().absolutePath();
            auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            *offered = edit->text();
            edit->setText(name);
            static_cast<QDialog&>(dialog).accept();
        }});
    };

    auto customers = openWindow<TF_custmor>();
    ClientDataset& list = customers->list();
    ReadingTabBar* tabs = customers->readingTabs();
    // The list is narrowed and then released, sorted descending by code, and left on customer 2.
    // The export must therefore hold all three rows in 3, 2, 1 order and keep the current row.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(6).center());   // は: ぱーる only
    ASSERT_EQ(shown(list, "CUST_CD"), QStringList{QStringLiteral("2")});
    QTest::keyClick(customers->grid(), Qt::Key_F6);
    clickTitle(customers->grid(), "CUST_CD");
    clickTitle(customers->grid(), "CUST_CD");   // descending
    ASSERT_EQ(shown(list, "CUST_CD"), (QStringList{QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1")}));
    ASSERT_TRUE(list.locate(QStringLiteral("CUST_ID"), QStringLiteral("0000000002")));
    QString offered, folder;
    {
        auto user = save(QStringLiteral("顧客一覧"), &offered, &folder);
        QTest::keyClick(customers->grid(), Qt::Key_F9);
        ASSERT_TRUE(user.done());
    }
    // The offered name is 顧客.xlsx, though the user saves as 顧客一覧. The written path is opened once
    // on the desktop and kept as XlsPath under the F_custmor window.
    EXPECT_EQ(offered, QStringLiteral("顧客.xlsx"));
    EXPECT_EQ(folder, env.path(QStringLiteral("Documents")));
    const QString written = env.path(QStringLiteral("Documents/顧客一覧.xlsx"));
    EXPECT_EQ(desktop.opened, QStringList{written});
    EXPECT_EQ(store.windowValue(QStringLiteral("F_custmor"), QStringLiteral("XlsPath")).toString(), written);
    EXPECT_EQ(customers->currentId(), QStringLiteral("0000000002"));
    {
        Workbook book;
        book.open(written, env.path(QStringLiteral("r.xlsx")));
        // Row 0 carries the titles; rows 1 to 3 follow the descending order, so code 3 comes first
        // and 髙橋建設 (code 1) last.
        EXPECT_EQ(book.readText(0, 1), QStringLiteral("顧客名"));
        EXPECT_EQ(book.readText(1, 0), QStringLiteral("3"));
        EXPECT_EQ(book.readText(2, 1), QStringLiteral("㈱パール"));
        EXPECT_EQ(book.readText(3, 1), QStringLiteral("髙橋建設"));
    }

    // The same file again while another program has it open.
    QDir().mkpath(env.path(QStringLiteral("Documents/out")));
    // A lock file of the form .~lock.<name># beside the target marks it as open elsewhere. The
    // second export to the same name must then warn and open nothing, so desktop.opened stays at
    // one entry.
    QFile lock(env.path(QStringLiteral("Documents/.~lock.顧客一覧.xlsx#")));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.close();
    // The customer window is activated again and waited for, so that F9 reaches its grid.
    customers->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(customers.get()));
    {
        auto user = save(QStringLiteral("顧客一覧.xlsx"), &offered, &folder);
        QTest::keyClick(customers->grid(), Qt::Key_F9);
        ASSERT_TRUE(user.done());
    }
    // The second save dialog starts in the folder written last, Documents, not in out.
    EXPECT_EQ(folder, env.path(QStringLiteral("Documents")));
    EXPECT_EQ(prompter.shown.back(),
              (Shown{QStringLiteral("warning"), written + QStringLiteral("は使用されているので作成できません。")}));
    EXPECT_EQ(desktop.opened.size(), 1);

    // The employee export goes to an absolute path in Documents/out, made earlier. The sheet shows
    // the employee's name and the retired mark 退 in the next column.
    auto employees = openWindow<TF_syain>();
    ASSERT_TRUE(employees->A_EXCEL->isEnabled());
    {
        auto user = save(env.path(QStringLiteral("Documents/out/社員.xlsx")), &offered, &folder);
        employees->A_EXCEL->trigger();
        ASSERT_TRUE(user.done());
    }
    EXPECT_EQ(offered, QStringLiteral("社員.xlsx"));
    Workbook book;
    book.open(env.path(QStringLiteral("Documents/out/社員.xlsx")), env.path(QStringLiteral("r.xlsx")));
    EXPECT_EQ(book.readText(1, 1), QStringLiteral("佐藤"));
    EXPECT_EQ(book.readText(1, 2), QStringLiteral("退"));
}

// 一覧表 (F10) shows the list as the window narrows it in the preview; 宛名ラベル
// (F11) asks for the label sheet and the range, then shows the labels of
// every listed customer; the list stays on its row.
TEST_F(PeopleWindowTest, ListAndLabelsOpenThePreviewOfTheShownList)
{
    addCustomer(QStringLiteral("0000000001"), QStringLiteral("1"), QStringLiteral("髙橋建設"), QStringLiteral("たかはし"));
    addCustomer(QStringLiteral("0000000002"), QStringLiteral("2"), QStringLiteral("㈱パール"), QStringLiteral("ぱーる"));
    addCustomer(QStringLiteral("0000000003"), QStringLiteral("3"), QStringLiteral("ハヤシ"), QStringLiteral("ハヤシ"));
    lookup.Master_Open(db.connection);
    auto customers = openWindow<TF_custmor>();
    // Collects the text of every box on every page of the single preview child, plus "<n> pages".
    // It then closes and deletes that preview so the next call finds only new ones. With no
    // preview, or more than one, the list is empty.
    const auto texts = [&] {
        const QList<TF_preview_vb*> previews = customers->findChildren<TF_preview_vb*>();
        QStringList all;
        if (previews.size() == 1) {
            for (const pages::Page& page : previews[0]->pages())
                for (const pages::TextBox& box : page.texts)
                    all << box.text;
            all << QString::number(previews[0]->pageCount()) + QStringLiteral(" pages");
            previews[0]->close();
            delete previews[0];
        }
        return all;
    };
    ReadingTabBar* tabs = customers->readingTabs();
    // With tab は, the F10 list holds only ㈱パール on one page, and 髙橋建設 must be absent.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(6).center());   // は: ぱーる only
    QTest::keyClick(customers->grid(), Qt::Key_F10);
    const QStringList printed = texts();
    EXPECT_TRUE(printed.contains(QStringLiteral("㈱パール")) && printed.contains(QStringLiteral("1 pages"))) << printed.join(u'|').toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("髙橋建設")));

    QTest::keyClick(customers->grid(), Qt::Key_F6);
    ASSERT_TRUE(customers->list().locate(QStringLiteral("CUST_ID"), QStringLiteral("0000000002")));
    bool asked = false;
    // Replaces the label dialog's execution. The hook records whether the one-selected-customer
    // choice was checked when the dialog opened, then switches to all customers and presses OK,
    // returning the dialog's result.
    customers->execLabelDialog = [&](QDialog& dialog) {
        auto& labels = static_cast<TF_label&>(dialog);
        asked = labels.selectedButton()->isChecked();
        QTest::mouseClick(labels.allButton(), Qt::LeftButton);
        QTest::mouseClick(labels.okButton(), Qt::LeftButton);
        return int(dialog.result());
    };
    QTest::keyClick(customers->grid(), Qt::Key_F11);
    // After F6 the labels cover all three customers, and the list is still on customer 2.
    EXPECT_TRUE(asked);   // 選択している１件 first
    const QString labels = texts().join(u'|');
    for (const char* name : {"髙橋建設", "㈱パール", "ハヤシ"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(name))) << labels.toStdString();
    EXPECT_EQ(customers->currentId(), QStringLiteral("0000000002"));

    // Cancelling the label dialog must open no preview at all.
    customers->execLabelDialog = [](QDialog& dialog) {
        static_cast<TF_label&>(dialog).cancelButton()->click();
        return int(QDialog::Rejected);
    };
    QTest::keyClick(customers->grid(), Qt::Key_F11);
    EXPECT_TRUE(customers->findChildren<TF_preview_vb*>().isEmpty());
}

// The estimate refers to the customer and carries its own copy of the name. Deleting the customer
// after a Yes removes only the T_CUSTMOR row, so the estimate keeps 山田. The emptied list shows 0 件
// and disables delete.
TEST_F(PeopleWindowTest, DeletingACustomerAsksThenRemovesOnlyTheCustomer)
{
    addCustomer(QStringLiteral("0000000001"), QStringLiteral("1"), QStringLiteral("山田"));
    executeInOwnTransaction(db.connection, QStringLiteral("INSERT INTO T_MITSUMORI (M_ID, CUST_ID, CUST_NAME)"
                                                          " VALUES ('0000000001', '0000000001', ?)"),
                            {QStringLiteral("山田")});
    lookup.Master_Open(db.connection);
    auto window = openWindow<TF_custmor>();
    prompter.answer = Answer::Yes;
    QTest::keyClick(window->grid(), Qt::Key_F3);
    const std::vector<Shown> asked{{QStringLiteral("question"), QStringLiteral("選択している顧客を削除してよろしいですか？")}};
    EXPECT_EQ(prompter.shown, asked);
    EXPECT_TRUE(stored(QStringLiteral("SELECT CUST_ID FROM T_CUSTMOR")).isEmpty());
    EXPECT_EQ(stored(QStringLiteral("SELECT CUST_NAME FROM T_MITSUMORI")), QStringList{QStringLiteral("山田")});
    EXPECT_EQ(window->statusText(1), QStringLiteral("0 件"));
    EXPECT_FALSE(window->A_DELETE->isEnabled());
}

// Typing "a" into the code box shows "A" and narrows by code prefix to A1 and A2, with 2 件 in
// status panel 0. Tab は then leaves A2, because はまだ fails the code filter. B_CLEAR empties the
// code but keeps the tab, giving A2 and B1. Down then Return chooses the second row, B1, whose ID
// and name are read back.
TEST_F(PeopleWindowTest, ThePickListNarrowsByCodeAndTabAndChoosesByEnter)
{
    addCustomer(QStringLiteral("0000000001"), QStringLiteral("A1"), QStringLiteral("髙橋建設"), QStringLiteral("たかはし"));
    addCustomer(QStringLiteral("0000000002"), QStringLiteral("A2"), QStringLiteral("㈱パール"), QStringLiteral("ぱーる"));
    addCustomer(QStringLiteral("0000000003"), QStringLiteral("B1"), QStringLiteral("浜田"), QStringLiteral("はまだ"));
    TF_cust_list list(masters.window, db.connection, masters.zip, {});
    ASSERT_TRUE(list.load());
    list.show();
    QTest::keyClicks(list.codeBox(), QStringLiteral("a"));
    EXPECT_EQ(list.codeBox()->text(), QStringLiteral("A"));
    EXPECT_EQ(shown(list.dataset(), "CUST_CD"), (QStringList{QStringLiteral("A1"), QStringLiteral("A2")}));
    EXPECT_EQ(list.statusText(0), QStringLiteral("2 件"));
    QTest::mouseClick(list.readingTabs(), Qt::LeftButton, {}, list.readingTabs()->tabRect(6).center());   // は
    EXPECT_EQ(shown(list.dataset(), "CUST_CD"), QStringList{QStringLiteral("A2")});
    list.findChild<QPushButton*>(QStringLiteral("B_CLEAR"))->click();
    EXPECT_EQ(shown(list.dataset(), "CUST_CD"), (QStringList{QStringLiteral("A2"), QStringLiteral("B1")}));
    list.grid()->setFocus();
    QTest::keyClick(list.grid(), Qt::Key_Down);
    QTest::keyClick(list.grid(), Qt::Key_Return);
    EXPECT_TRUE(list.chosen());
    EXPECT_EQ(list.chosenId(), QStringLiteral("0000000003"));
    EXPECT_EQ(list.chosenValue(QStringLiteral("CUST_NAME")).toString(), QStringLiteral("浜田"));
}

TEST_F(PeopleWindowTest, RetiredEmployeesAreRedAndOneInChargeOfAnEstimateStays)
{
    addGyosya(QStringLiteral("0000000001"), QStringLiteral("1"), QStringLiteral("担当"), true);
    addGyosya(QStringLiteral("0000000002"), QStringLiteral("2"), QStringLiteral("退職者"), true, QStringLiteral("退職"));
    addGyosya(QStringLiteral("0000000003"), QStringLiteral("3"), QStringLiteral("業者"), false);
    executeInOwnTransaction(db.connection,
                            QStringLiteral("INSERT INTO T_MITSUMORI (M_ID, TANTO_ID) VALUES ('0000000001', '0000000001')"));
    lookup.Master_Open(db.connection);
    auto window = openWindow<TF_syain>();
    ClientDataset& list = window->list();
    // The employee window lists only the SYAIN_FLG "1" rows, so the vendor with code 3 is absent.
    EXPECT_EQ(shown(list, "GYOSYA_CD"), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    const auto& colour = window->grid()->rowDelegate().textColor;
    int retired = 0;
    // Finds the TAISYOKU column; if none matched, retired stays 0 and the colour checks read the
    // first column.
    for (int column = 0; column < window->grid()->model()->columnCount(); ++column) {
        if (window->grid()->fieldOf(column) == QLatin1String("TAISYOKU"))
            retired = column;
    }
    // The retired employee's cell is red, while the active employee's colour is invalid, meaning
    // no colour is set.
    EXPECT_EQ(colour(window->grid()->model()->index(1, retired)), QColor(Qt::red));
    EXPECT_FALSE(colour(window->grid()->model()->index(0, retired)).isValid());

    // Employee 1 is TANTO_ID of an estimate, so deleting it after a Yes is refused with a warning,
    // and all three T_GYOSYA rows remain.
    list.setCurrentRow(0);
    prompter.answer = Answer::Yes;
    QTest::keyClick(window->grid(), Qt::Key_F3);
    const std::vector<Shown> refused{{QStringLiteral("warning"), QStringLiteral("見積書で使用されているので削除できません。")}};
    EXPECT_EQ(prompter.shown, refused);
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM T_GYOSYA")), QStringList{QStringLiteral("3")});
}

TEST_F(PeopleWindowTest, ANewVendorTakesTheNextIdAsCodeAndCannotTakeAnEmployeesName)
{
    // Eleven employees take IDs 0000000001 to 0000000011, so the new vendor receives 0000000012.
    // Its code is "12", the ID without leading zeros.
    for (int i = 1; i <= 11; ++i)
        addGyosya(QStringLiteral("%1").arg(i, 10, 10, QChar(u'0')), QStringLiteral("E%1").arg(i),
                  QStringLiteral("社員%1").arg(i), true);
    lookup.Master_Open(db.connection);
    auto window = openWindow<TF_gyosya>();
    test::ModalAnswerer<TF_gyosya_sub> user({[this](TF_gyosya_sub& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("業者登録"));
        EXPECT_EQ(dialog.focusWidget(), dialog.fieldEditor(QStringLiteral("GYOSYA_NAME_KANA")))
            << dialog.focusWidget()->objectName().toStdString();
        // A short name equal to an employee's name is refused with a warning and the focus returns
        // to the short-name field. selectAll then lets the replacement name overwrite it.
        test::commitText(dialog.fieldEditor(QStringLiteral("GYOSYA_NAME_S")), QStringLiteral("社員3"));
        test::commitText(dialog.fieldEditor(QStringLiteral("GYOSYA_NAME")), QStringLiteral("株式会社十二"));
        dialog.findChild<QCheckBox*>(QStringLiteral("CB_K420"))->click();
        dialog.commitButton()->click();
        EXPECT_EQ(prompter.shown.back(), (Shown{QStringLiteral("warning"), QStringLiteral("社員3 はすでに登録されています。")}));
        EXPECT_EQ(dialog.focusWidget(), dialog.fieldEditor(QStringLiteral("GYOSYA_NAME_S")));
        auto* shortName = static_cast<QLineEdit*>(dialog.fieldEditor(QStringLiteral("GYOSYA_NAME_S")));
        shortName->selectAll();
        test::commitText(shortName, QStringLiteral("十二工業"));
        dialog.commitButton()->click();
    }});
    QTest::keyClick(window->grid(), Qt::Key_F1);
    ASSERT_TRUE(user.done());
    // Concatenating ID, code, short name, the K410 and K420 flags, LIST_FLG and KEISYO lets a
    // single string check all of them for the one vendor row.
    EXPECT_EQ(stored(QStringLiteral("SELECT GYOSYA_ID || '|' || GYOSYA_CD || '|' || GYOSYA_NAME_S || '|' ||"
                                    " COALESCE(K410, '') || COALESCE(K420, '') || LIST_FLG || KEISYO FROM T_GYOSYA"
                                    " WHERE SYAIN_FLG = '0'")),
              QStringList{QStringLiteral("0000000012|12|十二工業|●●御中")});
    EXPECT_EQ(window->currentId(), QStringLiteral("0000000012"));
    EXPECT_TRUE(window->A_EXCEL->isEnabled());

    // A vendor pick list loaded with the Subcontracting category finds this vendor; switching to
    // Expenses finds none.
    TF_gyosya_list pick(masters.window, db.connection, masters.zip, {});
    pick.setCategory(CostCategory::Subcontracting);
    ASSERT_TRUE(pick.load());
    EXPECT_EQ(pick.vendorCount(), 1);
    pick.show();
    QTest::mouseClick(pick.categoryButton(CostCategory::Expenses), Qt::LeftButton);
    EXPECT_EQ(pick.vendorCount(), 0);
}


TEST_F(PeopleWindowTest, CustomersAndEmployeesAreImportedFromTheirListWindows)
{
    // One window kind per case: how to open it, how to reach its import action, the CSV columns to
    // map code and name onto, the field to read back, and a pointer to the lookup member that must
    // be reloaded.
    struct Case {
        const char* kind;
        std::function<std::unique_ptr<MasterListWindow>()> open;
        QAction* (*importAction)(MasterListWindow&);
        ImportColumn code;
        ImportColumn name;
        const char* nameField;
        ClientDataset TDM_db_lookup::*lookupList;
    };
    const std::vector<Case> cases{
        {"customers", [this] { return std::unique_ptr<MasterListWindow>(openWindow<TF_custmor>()); },
         [](MasterListWindow& w) { return static_cast<TF_custmor&>(w).A_IMPORT; },
         {10, QStringLiteral("CUST_CD"), QStringLiteral("コードNo"), QStringLiteral("文字列")},
         {11, QStringLiteral("CUST_NAME"), QStringLiteral("顧客名"), QStringLiteral("文字列")}, "CUST_NAME",
         &TDM_db_lookup::CDS_T_CUSTMOR},
        {"employees", [this] { return std::unique_ptr<MasterListWindow>(openWindow<TF_syain>()); },
         [](MasterListWindow& w) { return static_cast<TF_syain&>(w).A_IMPORT; },
         {24, QStringLiteral("GYOSYA_CD"), QStringLiteral("コードNo"), QStringLiteral("文字列")},
         {25, QStringLiteral("GYOSYA_NAME"), QStringLiteral("氏名"), QStringLiteral("文字列")}, "GYOSYA_NAME",
         &TDM_db_lookup::CDS_T_SYAIN},
    };
    // The same CP932-encoded CSV, with a header line and two rows ending in CRLF, is imported by
    // each case into a window that starts empty.
    const QString path = env.path(QStringLiteral("people.csv"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(cp932::encode(QStringLiteral("コード,名前\r\nI1,髙橋建設\r\nI2,㈱山田\r\n")));
    }
    lookup.Master_Open(db.connection);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::unique_ptr<MasterListWindow> window = c.open();
        QAction* import = c.importAction(*window);
        ASSERT_TRUE(import->isEnabled());
        EXPECT_TRUE(window->menu()->actions().contains(import));

        // キャンセル leaves the list as it was.
        test::ModalAnswerer<TF_import> cancels({[](TF_import& dialog) { dialog.reject(); }});
        import->trigger();
        ASSERT_TRUE(cancels.done());
        EXPECT_EQ(window->list().rowCount(), 0);

        // After the file is chosen, import rows 0 and 1 are mapped onto the case's code and name
        // columns and OK is pressed. Both names must then be listed, shown as 2 件 and present in
        // the shared list, with no message shown.
        test::ModalAnswerer<TF_import> user({[&](TF_import& dialog) {
            dialog.chooseFile(path);
            dialog.CDS_IMPORT_COLUMN.setCurrentRow(0);
            dialog.mapCurrentTo(c.code);
            dialog.CDS_IMPORT_COLUMN.setCurrentRow(1);
            dialog.mapCurrentTo(c.name);
            dialog.okButton()->click();
        }});
        import->trigger();
        ASSERT_TRUE(user.done());
        EXPECT_EQ(shown(window->list(), c.nameField), (QStringList{QStringLiteral("髙橋建設"), QStringLiteral("㈱山田")}));
        EXPECT_EQ(window->statusText(1), QStringLiteral("2 件"));
        EXPECT_EQ((lookup.*c.lookupList).rowCount(), 2) << "the shared list is read again";
        EXPECT_TRUE(prompter.shown.empty()) << ::testing::PrintToString(prompter.shown);
    }
}

// The postal-code dictionary of the address tests: 100-0005 has two rows.
class PostalAddressTest : public PeopleWindowTest {
protected:
    // Builds the postal tables and imports a four-row nationwide-format file. Code 1000005 has two
    // rows, first 丸の内 and then 丸の内ＪＰタワー.
    void SetUp() override
    {
        PeopleWindowTest::SetUp();
        createZipTables(zipDb.connection);
        const QString path = env.path(QStringLiteral("KEN_ALL.CSV"));
        ASSERT_TRUE(test::writeBytes(
            path, test::nationwideFile({
                      {QStringLiteral("0600042"), QStringLiteral("北海道"), QStringLiteral("札幌市中央区"),
                       QStringLiteral("大通西")},
                      {QStringLiteral("1000005"), QStringLiteral("東京都"), QStringLiteral("千代田区"),
                       QStringLiteral("丸の内")},
                      {QStringLiteral("1000005"), QStringLiteral("東京都"), QStringLiteral("千代田区"),
                       QStringLiteral("丸の内ＪＰタワー")},
                      {QStringLiteral("9960000"), QStringLiteral("山形県"), QStringLiteral("髙畠町"),
                       QStringLiteral("髙畠")},
                  })));
        ZipUpdate update(zipDb.connection);
        update.open(path);
        update.run();
    }

    // Both helpers cast to QLineEdit, so the address fields they read must be line edits; parts
    // gives ADDRESS1 to ADDRESS4 in order.
    static QString textOf(const MasterEditDialog& dialog, const char* field)
    {
        return static_cast<QLineEdit*>(dialog.fieldEditor(QLatin1String(field)))->text();
    }
    static QStringList parts(const MasterEditDialog& dialog)
    {
        return {textOf(dialog, "ADDRESS1"), textOf(dialog, "ADDRESS2"), textOf(dialog, "ADDRESS3"),
                textOf(dialog, "ADDRESS4")};
    }
};

TEST_F(PostalAddressTest, APostalCodeTypedOrSearchedFillsTheAddressInEveryMasterDialog)
{
    // Each case holds a way to build the edit dialog, the fields that must be filled before
    // saving, the table and ID field to read the row back from, the town expected after the
    // search, and whether the search is opened by the button or by F4.
    struct Case {
        const char* kind;
        std::function<std::unique_ptr<MasterEditDialog>()> open;
        std::vector<std::pair<const char*, QString>> required;   // typed before anything else
        const char* table;
        const char* idField;
        QString searchedTown;   // after choosing the second row of 100-0005
        bool byButton;          // the search opened by the button beside 〒, not F4
    };
    const ZipDatabase zip{zipDb.connection, {}};
    const WindowContext& window = masters.window;
    Connection& connection = db.connection;
    const std::vector<Case> cases{
        {"customer",
         [&] { return std::make_unique<TF_custmor_sub>(window, connection, zip, QString(), EditMode::New); },
         {{"CUST_CD", QStringLiteral("K1")}, {"CUST_NAME", QStringLiteral("顧客")}},
         "T_CUSTMOR", "CUST_ID", QStringLiteral("丸の内"), false},
        {"employee", [&] { return std::make_unique<TF_syain_sub>(window, connection, zip, QString(), EditMode::New); },
         {{"GYOSYA_CD", QStringLiteral("E1")}, {"GYOSYA_NAME", QStringLiteral("社員")}},
         "T_GYOSYA", "GYOSYA_ID", QStringLiteral("丸の内"), true},
        // A vendor takes the chosen row itself, not the code's first row.
        {"vendor", [&] { return std::make_unique<TF_gyosya_sub>(window, connection, zip, QString(), EditMode::New); },
         {{"GYOSYA_NAME_S", QStringLiteral("業者")}, {"GYOSYA_NAME", QStringLiteral("株式会社業者")}},
         "T_GYOSYA", "GYOSYA_ID", QStringLiteral("丸の内ＪＰタワー"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Cleared for each case, since every case ends by checking that no message was shown.
        prompter.shown.clear();
        const std::unique_ptr<MasterEditDialog> dialog = c.open();
        dialog->show();
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        for (const auto& [field, text] : c.required) {
            QWidget* editor = dialog->fieldEditor(QLatin1String(field));
            editor->setFocus();
            test::commitText(editor, text);
        }
        auto* postal = static_cast<QLineEdit*>(dialog->fieldEditor(QStringLiteral("YUBIN")));
        QWidget* number = dialog->fieldEditor(QStringLiteral("ADDRESS4"));
        number->setFocus();
        // The house number in ADDRESS4 is typed first; every fill that follows must leave it as
        // "1-2-3".
        QTest::keyClicks(number, QStringLiteral("1-2-3"));

        // Typed, then left with Enter.
        postal->setFocus();
        QTest::keyClicks(postal, QStringLiteral("060-0042"));
        QTest::keyClick(postal, Qt::Key_Return);
        // 060-0042 confirmed with Return fills prefecture, city and town, leaving ADDRESS4
        // untouched.
        EXPECT_EQ(parts(*dialog), (QStringList{QStringLiteral("北海道"), QStringLiteral("札幌市中央区"),
                                               QStringLiteral("大通西"), QStringLiteral("1-2-3")}));
        // The dictionary holds codes with the hyphen: without it nothing changes.
        postal->setFocus();
        postal->selectAll();
        QTest::keyClicks(postal, QStringLiteral("0600042"));
        QTest::keyClick(postal, Qt::Key_Tab);
        EXPECT_EQ(textOf(*dialog, "ADDRESS1"), QStringLiteral("北海道"));

        // F4: the address search; the second of two rows is chosen.
        test::ModalAnswerer<TF_zip> user({[](TF_zip& search) {
            QTest::keyClicks(search.E_ZIPCODE, QStringLiteral("100-0005"));
            search.search();
            QTest::keyClick(search.grid(), Qt::Key_Down);
            QTest::keyClick(search.grid(), Qt::Key_Return);
        }});
        // In the search, Down and Return choose the second 100-0005 row. The customer and employee
        // dialogs still show the code's first town, 丸の内, while the vendor shows the chosen one. In
        // every case the focus then moves to the house number.
        postal->setFocus();
        if (c.byButton)
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("B_YUBIN")), Qt::LeftButton);
        else
            QTest::keyClick(postal, Qt::Key_F4);
        ASSERT_TRUE(user.done());
        EXPECT_EQ(postal->text(), QStringLiteral("100-0005"));
        EXPECT_EQ(parts(*dialog), (QStringList{QStringLiteral("東京都"), QStringLiteral("千代田区"), c.searchedTown,
                                               QStringLiteral("1-2-3")}));
        EXPECT_EQ(dialog->focusWidget(), number);

        // 登録 by its key with the focus still in 〒 fills first.
        dialog->activateWindow();   // the window manager's part once the search has closed
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        postal->setFocus();
        postal->selectAll();
        // 996-0000 is typed and F11, the register shortcut, is pressed with the focus still in the
        // postal field. The saved row must therefore already carry the 山形県 address, with ADDRESS4
        // kept.
        QTest::keyClicks(postal, QStringLiteral("996-0000"));
        QTest::keyClick(postal, Qt::Key_F11);
        // A button's shortcut presses it visibly: the click comes a moment later.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }));
        ASSERT_TRUE(dialog->saved()) << ::testing::PrintToString(prompter.shown);
        EXPECT_EQ(stored(QStringLiteral("SELECT YUBIN || '|' || ADDRESS1 || '|' || ADDRESS2 || '|' || ADDRESS3 || '|'"
                                        " || ADDRESS4 FROM %1 WHERE %2 = ?")
                             .arg(QLatin1String(c.table), QLatin1String(c.idField)),
                         {dialog->savedId()}),
                  QStringList{QStringLiteral("996-0000|山形県|髙畠町|髙畠|1-2-3")});
        EXPECT_TRUE(prompter.shown.empty());
    }
}

}  // namespace
}  // namespace molvik
