/*
 * Backs the customer list window, the customer pick list and the customer edit dialog with
 * datasets on T_CUSTMOR. Each list reads all customers in a short transaction and then narrows the
 * rows on the client through nameListFilter, and each can report or locate the current row by
 * CUST_ID. CustomerRecord builds on CodedRecord: it sets defaults for a new row, refuses a save on
 * a missing code, a missing name or a code already in use, and writes the trimmed values and the
 * short name before saving.
 */
#include "masters/customer.h"

#include "common/error.h"
#include "db/firebird.h"
#include "db/list_writes.h"

namespace molvik {
namespace {

const QString kId = QStringLiteral("CUST_ID");
const QString kCode = QStringLiteral("CUST_CD");
const QString kName = QStringLiteral("CUST_NAME");
const QString kReading = QStringLiteral("CUST_NAME_KANA");
// CUST_NAME_S is VARCHAR(20) of a double-byte character set.
constexpr int kShortNameBytes = 40;

}  // namespace

// -------------------------------------------------------------- CustomerList

CustomerList::CustomerList(Connection& connection) : connection_(connection)
{
    CDS_Q_CUSTMOR.setObjectName(QStringLiteral("CDS_Q_CUSTMOR"));
    addComposedAddress(CDS_Q_CUSTMOR);
}

void CustomerList::load(const QString& column, const QString& direction, const QString& readingTab)
{
    // Column and direction pass through checkedSortClause before they are appended to the SQL.
    const QString order = checkedSortClause(column, direction);
    Transaction transaction(connection_);
    // The outer join keeps customers with no affiliation; their SYOZOKU_NAME reads as NULL.
    CDS_Q_CUSTMOR.open(transaction, QStringLiteral("SELECT  T_CUSTMOR. *,  T_C_SYOZOKU. SYOZOKU_NAME FROM  T_CUSTMOR"
                                                   " LEFT OUTER JOIN T_C_SYOZOKU ON  T_CUSTMOR. SYOZOKU_ID ="
                                                   " T_C_SYOZOKU. SYOZOKU_ID ORDER BY ")
                                        + order);
    transaction.commit();
    // The window filters by reading tab only, with no code prefix.
    CDS_Q_CUSTMOR.setFilter(nameListFilter(kCode, QString(), kReading, readingTab));
}

QString CustomerList::sortColumnFor(const QString& clickedField)
{
    // For example, a click on the name title sorts by CUST_NAME_KANA.
    if (clickedField == kName)
        return kReading;
    if (clickedField == QLatin1String("ADDRESS"))
        return QStringLiteral("YUBIN");
    if (clickedField == QLatin1String("SYOZOKU_ID"))
        return QStringLiteral("SYOZOKU_NAME");
    return clickedField;
}

const std::vector<CsvField>& CustomerList::exportFields()
{
    static const std::vector<CsvField> fields{
        {kCode, QStringLiteral("コードNo")},        {kName, QStringLiteral("顧客名")},
        {QStringLiteral("KEISYO"), QStringLiteral("敬称")}, {kReading, QStringLiteral("ふりがな")},
        {QStringLiteral("YUBIN"), QStringLiteral("〒")},     {QStringLiteral("ADDRESS1"), QStringLiteral("都道府県")},
        {QStringLiteral("ADDRESS2"), QStringLiteral("市区町村")}, {QStringLiteral("ADDRESS3"), QStringLiteral("町域")},
        {QStringLiteral("ADDRESS4"), QStringLiteral("番地")},     {QStringLiteral("ADDRESS5"), QStringLiteral("ビル名等")},
        {QStringLiteral("TEL"), QStringLiteral("TEL")},           {QStringLiteral("FAX"), QStringLiteral("FAX")},
        {QStringLiteral("MAIL"), QStringLiteral("E-mail")},       {QStringLiteral("CUST_BIKOU"), QStringLiteral("備考")},
    };
    return fields;
}

QString CustomerList::currentId() const
{
    // Empty when the list is not open or has no current row.
    return CDS_Q_CUSTMOR.isActive() && CDS_Q_CUSTMOR.currentRow() >= 0 ? CDS_Q_CUSTMOR.value(kId).toString()
                                                                        : QString();
}

bool CustomerList::moveToId(const QString& id)
{
    // An empty id fails without searching.
    return CDS_Q_CUSTMOR.isActive() && !id.isEmpty() && CDS_Q_CUSTMOR.locate(kId, id);
}

// ---------------------------------------------------------- CustomerPickList

CustomerPickList::CustomerPickList(Connection& connection) : connection_(connection)
{
    CDS_CUST_LIST.setObjectName(QStringLiteral("CDS_CUST_LIST"));
}

void CustomerPickList::load()
{
    Transaction transaction(connection_);
    CDS_CUST_LIST.open(transaction,
                       QStringLiteral("SELECT  * FROM  T_CUSTMOR WHERE  CUST_ID IS NOT NULL ORDER BY CUST_CD"));
    transaction.commit();
    // Prefix and tab live in members, so a reload applies them again.
    applyFilter();
}

void CustomerPickList::setPrefix(const QString& prefix)
{
    prefix_ = prefix;
    applyFilter();
}

void CustomerPickList::setReadingTab(const QString& tab)
{
    tab_ = tab;
    applyFilter();
}

void CustomerPickList::applyFilter()
{
    // Before the first load this only stores the value; load applies it.
    if (CDS_CUST_LIST.isActive())
        CDS_CUST_LIST.setFilter(nameListFilter(kCode, prefix_, kReading, tab_));
}

QString CustomerPickList::currentId() const
{
    return CDS_CUST_LIST.isActive() && CDS_CUST_LIST.currentRow() >= 0 ? CDS_CUST_LIST.value(kId).toString()
                                                                        : QString();
}

bool CustomerPickList::moveToId(const QString& id)
{
    return CDS_CUST_LIST.isActive() && !id.isEmpty() && CDS_CUST_LIST.locate(kId, id);
}

bool CustomerPickList::deleteCurrent()
{
    // Deletes by CUST_ID alone; other columns are not compared.
    return deleteCurrentRow(CDS_CUST_LIST, connection_, {customerTable().table, {kId}, ApplyMode::KeyOnly});
}

// ------------------------------------------------------------ CustomerRecord

CustomerRecord::CustomerRecord(Connection& connection) : CodedRecord(connection, customerTable())
{
    dataset().setObjectName(QStringLiteral("CDS_CUSTMOR"));
}

void CustomerRecord::initNew()
{
    // A new customer starts with 四捨五入 as its rounding and with LIST_FLG set to "●".
    dataset().setValue(QStringLiteral("TAX_HASU"), QStringLiteral("四捨五入"));
    dataset().setValue(QStringLiteral("LIST_FLG"), QStringLiteral("●"));
}

std::optional<MasterRefusal> CustomerRecord::validate(const QString& previousCode)
{
    // Checks run in this order, and the first failure names the field to focus.
    if (code().isEmpty())
        return MasterRefusal{QStringLiteral("コードNoを入力して下さい。"), kCode};
    if (text(kName).trimmed().isEmpty())
        return MasterRefusal{QStringLiteral("顧客名を入力してください。"), kName};
    // The previous code is passed so the record's own code does not count as taken.
    if (codeIsTaken(previousCode))
        return MasterRefusal{duplicateMessage(), kCode};
    return std::nullopt;
}

void CustomerRecord::fillGeneratedValues()
{
    ClientDataset& record = dataset();
    // Writes back the value code() returns, so the stored code matches the one validate checked.
    record.setValue(kCode, code());
    const QString name = text(kName).trimmed();
    record.setValue(kName, name);
    // The short name is the trimmed name fitted to 40 bytes, as CUST_NAME_S is VARCHAR(20) of a
    // double-byte set.
    record.setValue(QStringLiteral("CUST_NAME_S"), fitToBytes(name, kShortNameBytes));
}

}  // namespace molvik
