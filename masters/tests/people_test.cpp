/*
 * Exercises the customer and vendor/employee master code against a fresh temporary database in
 * each test. SetUp builds the base tables, inserts the shipped rows and runs the schema upgrade,
 * so every test starts from an upgraded, nearly empty database. Helpers either write rows straight
 * through SQL (exec, addCustomer, addGyosya) or read one column back (column). saveNewCustomer
 * drives CustomerRecord through the sequence a dialog uses: open, append, initNew, validate,
 * fillGeneratedValues, post and apply. The tests then check stored values, refusal messages, list
 * narrowing, pick-list layout and in-use checks.
 */
#include "masters/customer.h"
#include "masters/gyosya.h"

#include "common/error.h"
#include "db/firebird.h"
#include "db/schema.h"
#include "db/upgrade.h"
#include "testsupport/temp_database.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace molvik {
namespace {

class PeopleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        createBaseTables(db.connection);
        insertShippedRows(db.connection);
        // The upgrade runs after the shipped rows are in, so the tests see what it adds. A failed
        // upgrade stops the test here.
        ASSERT_TRUE(SchemaUpgrade(db.connection, {}).UpgradeSchema().ok);
    }

    void exec(const QString& sql, const Params& params = {})
    {
        // Each statement commits in its own transaction, so later reads through other transactions
        // or attachments see it.
        Transaction transaction(db.connection);
        Statement statement(transaction, sql);
        statement.execute(params);
        transaction.commit();
    }

    void addCustomer(const QString& id, const QString& code, const QString& name, const QString& reading = {})
    {
        // An empty reading is stored as NULL rather than as an empty string.
        exec(QStringLiteral("INSERT INTO T_CUSTMOR (CUST_ID, CUST_CD, CUST_NAME, CUST_NAME_KANA) VALUES (?, ?, ?, ?)"),
             {id, code, name, reading.isEmpty() ? QVariant() : QVariant(reading)});
    }

    // listed and k410 default to the marker that puts a vendor in lists and in the account-410
    // category; a null QVariant leaves that flag unset. Both name columns get the same text, and
    // employee becomes SYAIN_FLG '1' or '0'.
    void addGyosya(const QString& id, const QString& code, const QString& name, bool employee,
                   const QVariant& listed = QStringLiteral("●"), const QVariant& k410 = QStringLiteral("●"))
    {
        exec(QStringLiteral("INSERT INTO T_GYOSYA (GYOSYA_ID, GYOSYA_CD, GYOSYA_NAME, GYOSYA_NAME_S, SYAIN_FLG, LIST_FLG, K410)"
                            " VALUES (?, ?, ?, ?, ?, ?, ?)"),
             {id, code, name, name, employee ? QStringLiteral("1") : QStringLiteral("0"), listed, k410});
    }

    // Collects the first column of every row as text, in the order the query returns the rows.
    QStringList column(const QString& sql, const Params& params = {})
    {
        Transaction transaction(db.connection);
        Statement statement(transaction, sql);
        statement.open(params);
        QStringList values;
        while (statement.fetch())
            values << statement.value(0).toString();
        return values;
    }

    // A new customer typed into a fresh record and saved as the dialog does.
    CheckedApply saveNewCustomer(Connection& connection, const QString& code, const QString& name,
                                 std::optional<MasterRefusal>* refusal = nullptr)
    {
        CustomerRecord record(connection);
        record.open(QString());
        record.dataset().append();
        record.initNew();
        record.dataset().setValue(QStringLiteral("CUST_CD"), code);
        record.dataset().setValue(QStringLiteral("CUST_NAME"), name);
        // validate gets an empty original code because the record is new. On a refusal the method
        // returns before anything is generated or posted, with the message in the result and the
        // whole refusal copied out if the caller asked for it.
        const std::optional<MasterRefusal> refused = record.validate(QString());
        if (refusal)
            *refusal = refused;
        if (refused)
            return {{}, refused->message};
        // Generated values are filled before post, because apply writes the posted row.
        record.fillGeneratedValues();
        record.dataset().post();
        return record.apply(QString(), true);
    }

    test::TempDatabase db;
};

TEST_F(PeopleTest, ANewCustomerIsStoredWithTrimmedCodeTenDigitIdAndItsDefaults)
{
    // With 0000000007 already taken, the new customer is expected to get 0000000008, which is the
    // next number padded to ten digits.
    addCustomer(QStringLiteral("0000000007"), QStringLiteral("X"), QStringLiteral("既存"));
    // Both the code and the name have spaces on each side, and the stored code is expected as A1.
    ASSERT_TRUE(saveNewCustomer(db.connection, QStringLiteral(" A1 "), QStringLiteral(" 髙橋建設 ")).ok());
    EXPECT_EQ(column(QStringLiteral("SELECT CUST_ID || '|' || CUST_CD || '|' || TAX_HASU || '|' || LIST_FLG FROM T_CUSTMOR"
                                    " WHERE CUST_ID = '0000000008'")),
              QStringList{QStringLiteral("0000000008|A1|四捨五入|●")});
    // Text with 髙 is read back, never compared on the server.
    CustomerRecord saved(db.connection);
    saved.open(QStringLiteral("0000000008"));
    // The name, and the short name copied from it, come back without the surrounding spaces.
    EXPECT_EQ(saved.dataset().value(QStringLiteral("CUST_NAME")).toString(), QStringLiteral("髙橋建設"));
    EXPECT_EQ(saved.dataset().value(QStringLiteral("CUST_NAME_S")).toString(), QStringLiteral("髙橋建設"));
}

TEST_F(PeopleTest, TheShortNameTakesWhatItsColumnHoldsOfALongName)
{
    // Thirty characters go in, and the short-name column is expected to keep the first twenty.
    const QString name = QString(30, QChar(u'長'));
    ASSERT_TRUE(saveNewCustomer(db.connection, QStringLiteral("1"), name).ok());
    EXPECT_EQ(column(QStringLiteral("SELECT CUST_NAME_S FROM T_CUSTMOR")), QStringList{QString(20, QChar(u'長'))});
}

TEST_F(PeopleTest, ValidationRefusesInOrderAndOnlyAChangedCodeCanBeADuplicate)
{
    addCustomer(QStringLiteral("0000000001"), QStringLiteral("A1"), QStringLiteral("一"));
    addCustomer(QStringLiteral("0000000002"), QStringLiteral("B2"), QStringLiteral("二"));
    std::optional<MasterRefusal> refusal;
    // Both the code and the name are blank, yet only the code refusal is reported, so the code is
    // checked first.
    saveNewCustomer(db.connection, QStringLiteral("  "), QString(), &refusal);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->message, QStringLiteral("コードNoを入力して下さい。"));
    saveNewCustomer(db.connection, QStringLiteral("C3"), QStringLiteral(" "), &refusal);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->message, QStringLiteral("顧客名を入力してください。"));
    // A1 belongs to customer 0000000001, so the new record is refused and the refusal points at
    // the code field.
    saveNewCustomer(db.connection, QStringLiteral("A1"), QStringLiteral("三"), &refusal);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->message, QStringLiteral("No： A1 はすでに登録されています。"));
    EXPECT_EQ(refusal->field, QStringLiteral("CUST_CD"));

    CustomerRecord record(db.connection);
    record.open(QStringLiteral("0000000002"));
    record.dataset().edit();
    record.dataset().setValue(QStringLiteral("CUST_NAME"), QStringLiteral("二号"));
    // Passing B2 as the original code keeps the record's own unchanged code from counting as a
    // duplicate.
    EXPECT_FALSE(record.validate(QStringLiteral("B2")));
    // Once the code differs from the original and matches another customer's code, the duplicate
    // refusal comes back.
    record.dataset().setValue(QStringLiteral("CUST_CD"), QStringLiteral("A1"));
    const auto changed = record.validate(QStringLiteral("B2"));
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->message, QStringLiteral("No： A1 はすでに登録されています。"));
}

TEST_F(PeopleTest, AutomaticNumberingFollowsTheCodeThatSortsLastAndRefusesLetters)
{
    // Each case lists the codes stored before numbering and the code proposeCode is expected to
    // return.
    const struct {
        QStringList codes;
        QString proposed;   // empty: refused
    } cases[] = {
        {{}, QStringLiteral("1")},
        {{QStringLiteral("0009"), QStringLiteral("0010")}, QStringLiteral("0011")},
        {{QStringLiteral("9"), QStringLiteral("0010")}, QStringLiteral("11")},
        {{QStringLiteral("5"), QStringLiteral("A1")}, QString()},
    };
    for (const auto& c : cases) {
        // Each case starts from an empty table, so codes from earlier cases take no part.
        exec(QStringLiteral("DELETE FROM T_CUSTMOR"));
        int id = 1;
        // Ids count up from 1 and are padded to ten digits, so 1 becomes 0000000001.
        for (const QString& code : c.codes)
            addCustomer(QStringLiteral("%1").arg(id++, 10, 10, QChar(u'0')), code, QStringLiteral("名"));
        // The record edited is one of the customers: its own code does not count.
        addCustomer(QStringLiteral("0000000099"), QStringLiteral("ZZZ"), QStringLiteral("自分"));
        CustomerRecord record(db.connection);
        record.open(QStringLiteral("0000000099"));
        if (c.proposed.isEmpty()) {
            try {
                record.proposeCode();
                ADD_FAILURE() << "numbering went through";
            } catch (const Error& e) {
                EXPECT_EQ(e.message(), QStringLiteral("コードNoが数字のみでないため、自動採番することができません。"));
            }
        } else {
            // The stored codes are added to the failure output to show which case failed.
            EXPECT_EQ(record.proposeCode(), c.proposed) << c.codes.join(u',').toStdString();
        }
    }
}

TEST_F(PeopleTest, ReadingTabsAndCodePrefixesNarrowOnTheClientWhateverTheRowsHold)
{
    // The readings mix hiragana, katakana and one that starts with a kanji.
    addCustomer(QStringLiteral("0000000001"), QStringLiteral("A1"), QStringLiteral("髙橋建設"), QStringLiteral("たかはしけんせつ"));
    addCustomer(QStringLiteral("0000000002"), QStringLiteral("A2"), QStringLiteral("㈱パール"), QStringLiteral("ぱーる"));
    addCustomer(QStringLiteral("0000000003"), QStringLiteral("B1"), QStringLiteral("ハヤシ"), QStringLiteral("ハヤシ"));
    addCustomer(QStringLiteral("0000000004"), QStringLiteral("B2"), QStringLiteral("①商会"), QStringLiteral("髙いち"));
    addCustomer(QStringLiteral("0000000005"), QStringLiteral("C1"), QStringLiteral("浜田"), QStringLiteral("はまだ"));

    CustomerList list(db.connection);
    const auto codes = [](ClientDataset& dataset) {
        QStringList shown;
        for (int row = 0; row < dataset.rowCount(); ++row)
            shown << dataset.valueAt(row, dataset.field(QStringLiteral("CUST_CD"))).toString();
        return shown;
    };
    // The all tab shows every customer.
    list.load(QStringLiteral("CUST_NAME_KANA"), QString(), QStringLiteral("全"));
    EXPECT_EQ(codes(list.dataset()).size(), 5);
    // The は tab with a descending reading sort keeps only A2 and C1. B1, whose reading is in
    // katakana, is left out.
    list.load(QStringLiteral("CUST_NAME_KANA"), QStringLiteral(" DESC"), QStringLiteral("は"));
    // In the character set's order ぱ follows は.
    EXPECT_EQ(codes(list.dataset()), (QStringList{QStringLiteral("A2"), QStringLiteral("C1")}));
    list.load(QStringLiteral("CUST_CD"), QString(), QStringLiteral("た"));
    EXPECT_EQ(codes(list.dataset()), QStringList{QStringLiteral("A1")});
    // The one remaining row is current, and its empty address is expected to read back as a single
    // space.
    EXPECT_EQ(list.dataset().value(QStringLiteral("ADDRESS")).toString(), QStringLiteral(" "));

    CustomerPickList pick(db.connection);
    pick.load();
    // Prefix and reading tab combine: prefix A narrows to A1 and A2, and adding the は tab keeps
    // only A2.
    pick.setPrefix(QStringLiteral("A"));
    EXPECT_EQ(codes(pick.dataset()), (QStringList{QStringLiteral("A1"), QStringLiteral("A2")}));
    pick.setReadingTab(QStringLiteral("は"));
    EXPECT_EQ(codes(pick.dataset()), QStringList{QStringLiteral("A2")});
    pick.setPrefix(QString());
    // Clearing the prefix and choosing the all tab brings back all five rows.
    pick.setReadingTab(QStringLiteral("全"));
    EXPECT_EQ(codes(pick.dataset()).size(), 5);
}

TEST_F(PeopleTest, TitleClicksSortNamesByReadingAndTheAddressByPostalCode)
{
    // Clicking a name title sorts by its reading, the address by postal code and the affiliation
    // id by its name. Other columns sort by themselves.
    EXPECT_EQ(CustomerList::sortColumnFor(QStringLiteral("CUST_NAME")), QStringLiteral("CUST_NAME_KANA"));
    EXPECT_EQ(CustomerList::sortColumnFor(QStringLiteral("ADDRESS")), QStringLiteral("YUBIN"));
    EXPECT_EQ(CustomerList::sortColumnFor(QStringLiteral("SYOZOKU_ID")), QStringLiteral("SYOZOKU_NAME"));
    EXPECT_EQ(CustomerList::sortColumnFor(QStringLiteral("TEL")), QStringLiteral("TEL"));
    EXPECT_EQ(GyosyaList::sortColumnFor(QStringLiteral("GYOSYA_NAME")), QStringLiteral("GYOSYA_NAME_KANA"));
    CustomerList list(db.connection);
    // A sort column that is more than a bare column name is refused with Error.
    EXPECT_THROW(list.load(QStringLiteral("CUST_CD; DROP TABLE T_CUSTMOR"), QString(), QString()), Error);
}

TEST_F(PeopleTest, TwoClientsSavingTheSameNewCodeAtOnceStoreItOnce)
{
    // A second attachment acts as the other client, so the two saves run on separate connections.
    Connection other = db.attachAgain();
    // The other client is inside its saving transaction: its customer is
    // written and checked, not yet committed.
    Transaction first(other, {QStringLiteral("T_CUSTMOR")});
    {
        Statement insert(first, QStringLiteral("INSERT INTO T_CUSTMOR (CUST_ID, CUST_CD, CUST_NAME) VALUES (?, ?, ?)"));
        insert.execute({QStringLiteral("0000000001"), QStringLiteral("K1"), QStringLiteral("先")});
    }
    CheckedApply second;
    std::optional<MasterRefusal> refusal;
    // The save runs on its own thread because it is expected to wait on the uncommitted insert.
    std::thread client([&] { second = saveNewCustomer(db.connection, QStringLiteral("K1"), QStringLiteral("後"), &refusal); });
    // Whatever the timing, the second client's check cannot pass before the
    // first one has ended.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Committing releases the waiting save, which then finds K1 taken and refuses.
    first.commit();
    client.join();
    EXPECT_FALSE(second.ok());
    EXPECT_EQ(second.refusal, QStringLiteral("No： K1 はすでに登録されています。"));
    // Only the first client's row holds K1.
    EXPECT_EQ(column(QStringLiteral("SELECT CUST_NAME FROM T_CUSTMOR WHERE CUST_CD = ?"), {QStringLiteral("K1")}),
              QStringList{QStringLiteral("先")});
}

TEST_F(PeopleTest, DeletingACustomerLeavesTheEstimatesThatNameIt)
{
    addCustomer(QStringLiteral("0000000001"), QStringLiteral("A1"), QStringLiteral("山田"));
    // An estimate row that carries the customer's id and name.
    exec(QStringLiteral("INSERT INTO T_MITSUMORI (M_ID, CUST_ID, CUST_NAME) VALUES ('0000000001', '0000000001', ?)"),
         {QStringLiteral("山田")});
    // The customer row goes, while the estimate keeps both of the values it carries.
    deleteRecord(db.connection, customerTable(), QStringLiteral("0000000001"));
    EXPECT_TRUE(column(QStringLiteral("SELECT CUST_ID FROM T_CUSTMOR")).isEmpty());
    EXPECT_EQ(column(QStringLiteral("SELECT CUST_ID || CUST_NAME FROM T_MITSUMORI")),
              QStringList{QStringLiteral("0000000001山田")});
}

TEST_F(PeopleTest, EmployeesAndVendorsShareOneCodeSpace)
{
    // Employee code 7 with id 0000000001, set up to collide with the vendor later.
    addGyosya(QStringLiteral("0000000001"), QStringLiteral("7"), QStringLiteral("社員一"), true);
    GyosyaRecord vendor(GyosyaKind::Vendor, db.connection);
    vendor.open(QString());
    vendor.dataset().append();
    vendor.initNew();
    // The new id follows the employee's, and the vendor code is expected to be that number
    // unpadded: 0000000002 gives 2.
    vendor.assignNewVendorId();
    EXPECT_EQ(vendor.dataset().value(QStringLiteral("GYOSYA_ID")).toString(), QStringLiteral("0000000002"));
    EXPECT_EQ(vendor.code(), QStringLiteral("2"));
    // A vendor short name that matches an employee's is refused, and the refusal points at the
    // short-name field.
    vendor.dataset().setValue(QStringLiteral("GYOSYA_NAME_S"), QStringLiteral("社員一"));
    vendor.dataset().setValue(QStringLiteral("GYOSYA_NAME"), QStringLiteral("株式会社社員一"));
    auto refusal = vendor.validate(QString());
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->message, QStringLiteral("社員一 はすでに登録されています。"));
    EXPECT_EQ(refusal->field, QStringLiteral("GYOSYA_NAME_S"));

    // Code 7 belongs to the employee, so the vendor's refusal adds a note that codes are shared
    // with employees.
    vendor.dataset().setValue(QStringLiteral("GYOSYA_CD"), QStringLiteral("7"));
    refusal = vendor.validate(QString());
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->message, QStringLiteral("No： 7 はすでに登録されています。\r\n\r\n※ コードNoは社員と共用です。"));

    vendor.dataset().setValue(QStringLiteral("GYOSYA_CD"), QStringLiteral("2"));
    vendor.dataset().setValue(QStringLiteral("GYOSYA_NAME_S"), QStringLiteral("業者二"));
    // With a free code and a free short name there is no refusal, and the save goes through.
    ASSERT_FALSE(vendor.validate(QString()));
    vendor.fillGeneratedValues();
    vendor.dataset().post();
    ASSERT_TRUE(vendor.apply(QString(), true).ok());
    // The vendor defaults are expected as honorific 御中, listed, TAX_HASU 四捨五入 and SYAIN_FLG 0.
    EXPECT_EQ(column(QStringLiteral("SELECT GYOSYA_CD || KEISYO || LIST_FLG || TAX_HASU || SYAIN_FLG FROM T_GYOSYA"
                                    " WHERE GYOSYA_ID = '0000000002'")),
              QStringList{QStringLiteral("2御中●四捨五入0")});

    GyosyaRecord employee(GyosyaKind::Employee, db.connection);
    employee.open(QString());
    employee.dataset().append();
    employee.initNew();
    // Code 2 now belongs to the vendor, so the employee is refused with the plain duplicate
    // message and no shared-code note.
    employee.dataset().setValue(QStringLiteral("GYOSYA_CD"), QStringLiteral("2"));
    employee.dataset().setValue(QStringLiteral("GYOSYA_NAME"), QStringLiteral("社員三"));
    refusal = employee.validate(QString());
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->message, QStringLiteral("No： 2 はすでに登録されています。"));
    employee.dataset().setValue(QStringLiteral("GYOSYA_CD"), QStringLiteral("8"));
    ASSERT_FALSE(employee.validate(QString()));
    employee.fillGeneratedValues();
    employee.dataset().post();
    ASSERT_TRUE(employee.apply(QString(), true).ok());
    // The employee gets the next id, 0000000003, a short name taken from the name, honorific 様 and
    // SYAIN_FLG 1.
    EXPECT_EQ(column(QStringLiteral("SELECT GYOSYA_ID || GYOSYA_NAME_S || KEISYO || SYAIN_FLG FROM T_GYOSYA"
                                    " WHERE GYOSYA_CD = '8'")),
              QStringList{QStringLiteral("0000000003社員三様1")});
}

TEST_F(PeopleTest, SevenVendorsOfACategoryMakeThreePickRowsAndUnlistedOnesNeverShow)
{
    // Seven listed vendors in the account-410 category, with ids and codes 1 to 7.
    for (int i = 1; i <= 7; ++i)
        addGyosya(QStringLiteral("%1").arg(i, 10, 10, QChar(u'0')), QString::number(i), QStringLiteral("業者%1").arg(i), false);
    // A null LIST_FLG keeps vendor 8 out of the pick list.
    addGyosya(QStringLiteral("0000000008"), QStringLiteral("8"), QStringLiteral("隠す"), false, QVariant());
    // Vendor 9 has no K410 mark but gets K420, so it shows only in the 420 category.
    addGyosya(QStringLiteral("0000000009"), QStringLiteral("9"), QStringLiteral("外注"), false, QStringLiteral("●"), QVariant());
    exec(QStringLiteral("UPDATE T_GYOSYA SET K420 = ? WHERE GYOSYA_ID = '0000000009'"), {QStringLiteral("●")});

    VendorPickList pick(db.connection);
    pick.load(CostCategory::Materials, QStringLiteral("全"));
    EXPECT_EQ(pick.vendorCount(), 7);
    ClientDataset& table = pick.table();
    // Vendors are laid out three to a row, so seven make rows 1-2-3, 4-5-6, and 7 followed by two
    // empty cells.
    ASSERT_EQ(table.rowCount(), 3);
    const auto row = [&](int r) {
        QStringList cells;
        for (int c = 1; c <= 3; ++c)
            cells << table.valueAt(r, table.field(QStringLiteral("G_CD%1").arg(c))).toString();
        return cells.join(u'-');
    };
    EXPECT_EQ(row(0), QStringLiteral("1-2-3"));
    EXPECT_EQ(row(1), QStringLiteral("4-5-6"));
    EXPECT_EQ(row(2), QStringLiteral("7--"));
    EXPECT_EQ(table.currentRow(), 0);
    // Moving to vendor 5 makes its row current, and idAt(2) reads the id in that row's second
    // cell.
    EXPECT_TRUE(pick.moveToVendor(QStringLiteral("0000000005")));
    EXPECT_EQ(table.currentRow(), 1);
    EXPECT_EQ(pick.idAt(2), QStringLiteral("0000000005"));
    // The unlisted vendor is on no row, so moveToVendor reports false.
    EXPECT_FALSE(pick.moveToVendor(QStringLiteral("0000000008")));

    // Account 420 maps to a category that holds only vendor 9.
    pick.load(costCategoryOfAccount(QStringLiteral("420")), QStringLiteral("全"));
    EXPECT_EQ(pick.vendorCount(), 1);
    EXPECT_EQ(pick.idAt(1), QStringLiteral("0000000009"));
    EXPECT_EQ(costCategoryOfAccount(QStringLiteral("450")), CostCategory::Expenses);
    EXPECT_EQ(costCategoryOfAccount(QStringLiteral("410")), CostCategory::Materials);

    GyosyaList vendors(GyosyaKind::Vendor, db.connection);
    vendors.load(QStringLiteral("GYOSYA_CD"), QString(), QStringLiteral("全"));
    // The vendor master list shows all nine vendors, including the unlisted one and the one from
    // the other category.
    EXPECT_EQ(vendors.dataset().rowCount(), 9);
}

TEST_F(PeopleTest, AnEmployeeOrVendorNamedAsPersonInChargeCannotBeDeleted)
{
    addGyosya(QStringLiteral("0000000001"), QStringLiteral("1"), QStringLiteral("担当"), true);
    addGyosya(QStringLiteral("0000000002"), QStringLiteral("2"), QStringLiteral("暇"), true);
    addGyosya(QStringLiteral("0000000003"), QStringLiteral("3"), QStringLiteral("業者"), false);
    // Employee 1 and vendor 3 are each named as the person in charge of an estimate; employee 2 is
    // not.
    exec(QStringLiteral("INSERT INTO T_MITSUMORI (M_ID, TANTO_ID) VALUES ('0000000001', '0000000001')"));
    exec(QStringLiteral("INSERT INTO T_MITSUMORI (M_ID, TANTO_ID) VALUES ('0000000002', '0000000003')"));
    EXPECT_EQ(employeeInUse(db.connection, QStringLiteral("0000000001")),
              QStringLiteral("見積書で使用されているので削除できません。"));
    // An employee with no use gives an empty string.
    EXPECT_EQ(employeeInUse(db.connection, QStringLiteral("0000000002")), QString());
    EXPECT_EQ(vendorInUse(db.connection, QStringLiteral("0000000003")),
              QStringLiteral("見積書で使用されているので削除できません。"));
    // Once an order row names vendor 3, the order message is reported instead of the estimate
    // message.
    exec(QStringLiteral("CREATE TABLE T_TYUMON (TYUMON_ID VARCHAR(5), GYOSYA_ID VARCHAR(5))"));
    exec(QStringLiteral("INSERT INTO T_TYUMON VALUES ('1', '0000000003')"));
    EXPECT_EQ(vendorInUse(db.connection, QStringLiteral("0000000003")),
              QStringLiteral("注文書で使用されているので削除できません。"));
}

}  // namespace
}  // namespace molvik
