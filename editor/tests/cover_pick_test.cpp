/*
 * Checks the cover page's F4 pick lists against the real test database. Two customers and one
 * employee are inserted, the lookup masters are refreshed and a stored estimate is opened. Each
 * list window is then answered by a scripted ModalAnswerer, and the header values and cover
 * widgets are checked. Saving, closing and reopening shows that the picked values were written and
 * read back.
 */
#include "editor/tests/editor_fixture.h"

#include "editor/cover_page.h"

#include "db/firebird.h"
#include "kit/ui/data_grid.h"
#include "kit/ui/tests/modal_answerer.h"
#include "masters/ui/tf_cust_list.h"
#include "masters/ui/tf_syain_list.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace molvik {
namespace {

using test::EditorTest;

// The header fields a customer pick fills, in the same order as the expected `customer` list, so
// that headerValues can be compared with it position by position. CUST_ID is not among them
// because the estimate keeps its own.
const char* const kCopied[] = {"CUST_NAME", "KEISYO", "YUBIN", "ADDRESS1", "ADDRESS2",
                               "ADDRESS3",  "ADDRESS4", "ADDRESS5", "TEL", "FAX"};

// Reads each kCopied field of the header's current row as text; a null value gives an empty
// string.
QStringList headerValues(ClientDataset& header)
{
    QStringList values;
    for (const char* field : kCopied)
        values << header.value(QLatin1String(field)).toString();
    return values;
}

// The cover page's pick lists: the customer's name, honorific and address
// are copied into the estimate (which keeps them as its own), the person in
// charge becomes the picked employee.
TEST_F(EditorTest, PickingACustomerAndAPersonInChargeFillsTheCoverAndSavingKeepsIt)
{
    // The picked customer's values in kCopied order, used both to fill the inserted row and as the
    // header values expected after the pick.
    const QStringList customer{QStringLiteral("髙橋建設㈱"), QStringLiteral("御中"), QStringLiteral("100-0001"),
                               QStringLiteral("東京都"), QStringLiteral("千代田区"), QStringLiteral("千代田"),
                               QStringLiteral("1-1"), QStringLiteral("第一ビル"), QStringLiteral("03-1111-2222"),
                               QStringLiteral("03-1111-3333")};
    executeInOwnTransaction(db.connection,
                            QStringLiteral("INSERT INTO T_CUSTMOR (CUST_ID, CUST_CD, CUST_NAME, KEISYO, YUBIN, ADDRESS1,"
                                           " ADDRESS2, ADDRESS3, ADDRESS4, ADDRESS5, TEL, FAX)"
                                           " VALUES ('0000000001', 'C1', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                            {customer[0], customer[1], customer[2], customer[3], customer[4], customer[5], customer[6],
                             customer[7], customer[8], customer[9]});
    // A second customer with only a name. It makes the list hold two rows, and since it comes
    // first, the Down key below is what reaches C1.
    executeInOwnTransaction(db.connection,
                            QStringLiteral("INSERT INTO T_CUSTMOR (CUST_ID, CUST_CD, CUST_NAME) VALUES ('0000000002', 'B1', ?)"),
                            {QStringLiteral("別の顧客")});
    executeInOwnTransaction(db.connection,
                            QStringLiteral("INSERT INTO T_GYOSYA (GYOSYA_ID, GYOSYA_CD, GYOSYA_NAME, GYOSYA_NAME_S, SYAIN_FLG)"
                                           " VALUES ('0000000009', 'E9', ?, ?, '1')"),
                            {QStringLiteral("山田太郎"), QStringLiteral("山田太郎")});
    // The rows were inserted in their own transactions; refreshing the masters is what lets the
    // lists and code lookups see them.
    lookup.Master_Refresh(db.connection);

    const QString id = storedEstimate();
    auto editor = openEditor(id, OpenMode::Modify);
    ClientDataset& header = ws().CDS_MITSUMORI;
    // Taken before the pick, so the check after it can show that picking a customer did not
    // overwrite the estimate's id.
    const QString customerId = header.value(QStringLiteral("CUST_ID")).toString();
    const auto field = [&](const char* name) { return editor->coverPage()->findChild<QWidget*>(QLatin1String(name)); };

    // The answerer must exist before F4 is pressed, because the list opens modally. Its script
    // checks the title and row count and picks the second row.
    test::ModalAnswerer<TF_cust_list> customerList({[](TF_cust_list& list) {
        EXPECT_EQ(list.windowTitle(), QStringLiteral("顧客リスト"));
        EXPECT_EQ(list.dataset().rowCount(), 2);
        list.grid()->setFocus();
        QTest::keyClick(list.grid(), Qt::Key_Down);   // B1 first, then C1
        QTest::keyClick(list.grid(), Qt::Key_Return);
    }});
    QWidget* name = field("CUST_NAME");
    name->setFocus();
    QTest::keyClick(name, Qt::Key_F4);
    // ASSERT, so nothing below is checked against a header the pick never reached.
    ASSERT_TRUE(customerList.done());
    EXPECT_EQ(headerValues(header), customer);
    EXPECT_EQ(header.value(QStringLiteral("CUST_ID")).toString(), customerId) << "the estimate keeps its own id";
    EXPECT_EQ(static_cast<QLineEdit*>(name)->text(), customer[0]);
    EXPECT_NE(QApplication::focusWidget(), name) << "the focus moves on";

    test::ModalAnswerer<TF_syain_list> employeeList({[](TF_syain_list& list) {
        EXPECT_EQ(list.windowTitle(), QStringLiteral("社員リスト"));
        QTest::keyClick(list.grid(), Qt::Key_Return);
    }});
    QWidget* person = field("TANTO_ID");
    person->setFocus();
    QTest::keyClick(person, Qt::Key_F4);
    ASSERT_TRUE(employeeList.done());
    // The employee's GYOSYA_ID is stored, not the typed or listed code.
    EXPECT_EQ(header.value(QStringLiteral("TANTO_ID")).toString(), QStringLiteral("0000000009"));
    EXPECT_EQ(static_cast<QLineEdit*>(field("TANTO_NAME"))->text(), QStringLiteral("山田太郎"));

    // The editor is saved, closed and destroyed before the reopen, so the values checked next are
    // loaded again from the database.
    editor->save();
    editor->close();
    editor.reset();
    auto reopened = openEditor(id, OpenMode::Modify);
    EXPECT_EQ(headerValues(ws().CDS_MITSUMORI), customer);
    EXPECT_EQ(ws().CDS_MITSUMORI.value(QStringLiteral("TANTO_ID")).toString(), QStringLiteral("0000000009"));
    reopened->close();
}

}  // namespace
}  // namespace molvik
