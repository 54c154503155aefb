/*
 * Reads and edits T_GYOSYA rows, the one table shared by employees and vendors, for list windows,
 * pick lists and the edit dialog, and reports why a row may not be deleted. GyosyaList and
 * EmployeePickList each run one query in a short transaction, commit it, and then narrow the
 * loaded rows on the client with nameListFilter, so a new prefix or tab does not re-read the
 * database. VendorPickList reads the listed vendors of one cost category and copies them, three to
 * a row, into a second dataset that lives only in memory. GyosyaRecord builds on CodedRecord:
 * initNew sets defaults, assignNewVendorId gives a vendor its id and code, validate and recheck
 * refuse empty or duplicate entries, and fillGeneratedValues rewrites the trimmed values before
 * saving.
 */
#include "masters/gyosya.h"

#include "common/error.h"
#include "db/firebird.h"

namespace molvik {
namespace {

const QString kId = QStringLiteral("GYOSYA_ID");
const QString kCode = QStringLiteral("GYOSYA_CD");
const QString kName = QStringLiteral("GYOSYA_NAME");
const QString kShortName = QStringLiteral("GYOSYA_NAME_S");
const QString kReading = QStringLiteral("GYOSYA_NAME_KANA");
// The marker that initNew writes into LIST_FLG, and that VendorPickList::load requires in both
// LIST_FLG and the category column.
const QString kListed = QStringLiteral("●");
// Returned by employeeInUse and by vendorInUse, where two different checks give this same message.
const QString kInEstimate = QStringLiteral("見積書で使用されているので削除できません。");
// GYOSYA_NAME_S is VARCHAR(20) of a double-byte character set.
constexpr int kShortNameBytes = 40;

// Gives the SYAIN_FLG value of a kind. Any kind other than Employee maps to "0".
QString kindFlag(GyosyaKind kind)
{
    return kind == GyosyaKind::Employee ? QStringLiteral("1") : QStringLiteral("0");
}

// True when the first value of `sql`, run with `id` as its only parameter, is above zero. This
// suits the COUNT(*) queries below. A null result converts to 0 and reads as false.
bool anyRow(Transaction& transaction, const QString& sql, const QString& id)
{
    return queryValue(transaction, sql, {id}).toLongLong() > 0;
}

}  // namespace

// ---------------------------------------------------------------- GyosyaList

GyosyaList::GyosyaList(GyosyaKind kind, Connection& connection) : kind_(kind), connection_(connection)
{
    // The object name is what tells the employee list's dataset apart from the vendor list's.
    dataset_.setObjectName(kind == GyosyaKind::Employee ? QStringLiteral("CDS_Q_SYAIN") : QStringLiteral("CDS_Q_GYOSYA"));
    addComposedAddress(dataset_);
}

void GyosyaList::load(const QString& column, const QString& direction, const QString& readingTab)
{
    // `order` is appended to the SQL text and is not bound, so only the value that
    // checkedSortClause returns goes there.
    const QString order = checkedSortClause(column, direction);
    Transaction transaction(connection_);
    // GYOSYA_ID > 0 leaves out rows with an id of 0 or below. The kind's flag is bound as the only
    // parameter.
    dataset_.open(transaction,
                  QStringLiteral("SELECT  T_GYOSYA. * FROM  T_GYOSYA WHERE  SYAIN_FLG = ? AND  GYOSYA_ID > 0 ORDER BY ")
                      + order,
                  {kindFlag(kind_)});
    transaction.commit();
    // The reading-tab filter is set on the client after the read, with no code prefix.
    dataset_.setFilter(nameListFilter(kCode, QString(), kReading, readingTab));
}

QString GyosyaList::sortColumnFor(const QString& clickedField)
{
    // For example, a click on GYOSYA_NAME sorts by GYOSYA_NAME_KANA and a click on ADDRESS sorts
    // by YUBIN. Any other field sorts by itself.
    if (clickedField == kName)
        return kReading;
    if (clickedField == QLatin1String("ADDRESS"))
        return QStringLiteral("YUBIN");
    return clickedField;
}

void GyosyaList::sortLoaded(const QString& field)
{
    const int index = dataset_.fieldIndex(field);
    // A closed dataset or an unknown field leaves the current order as it is.
    if (!dataset_.isActive() || index < 0)
        return;
    // The id is the second key, so rows with equal values still keep a fixed order.
    dataset_.sort({{index}, {dataset_.field(kId)}});
}

const std::vector<CsvField>& GyosyaList::employeeExportFields()
{
    // Built once on the first call and returned by reference. The order of entries is the column
    // order of the export.
    static const std::vector<CsvField> fields{
        {kCode, QStringLiteral("コードNo")},
        {kName, QStringLiteral("氏名")},
        {kReading, QStringLiteral("ふりがな")},
        {QStringLiteral("BIRTH"), QStringLiteral("生年月日")},
        {QStringLiteral("YUBIN"), QStringLiteral("〒")},
        {QStringLiteral("ADDRESS1"), QStringLiteral("都道府県")},
        {QStringLiteral("ADDRESS2"), QStringLiteral("市区町村")},
        {QStringLiteral("ADDRESS3"), QStringLiteral("町域")},
        {QStringLiteral("ADDRESS4"), QStringLiteral("番地")},
        {QStringLiteral("ADDRESS5"), QStringLiteral("ビル名等")},
        {QStringLiteral("TEL"), QStringLiteral("TEL")},
        {QStringLiteral("FAX"), QStringLiteral("FAX")},
        {QStringLiteral("MAIL"), QStringLiteral("E-mail")},
        {QStringLiteral("GYOSYA_BIKOU"), QStringLiteral("備考")},
    };
    return fields;
}

QString GyosyaList::currentId() const
{
    // Empty when nothing is loaded or no row is current.
    return dataset_.isActive() && dataset_.currentRow() >= 0 ? dataset_.value(kId).toString() : QString();
}

bool GyosyaList::moveToId(const QString& id)
{
    // An empty id never moves the cursor; otherwise locate decides the result.
    return dataset_.isActive() && !id.isEmpty() && dataset_.locate(kId, id);
}

// ---------------------------------------------------------- EmployeePickList

EmployeePickList::EmployeePickList(Connection& connection) : connection_(connection)
{
    CDS_SYAIN_LIST.setObjectName(QStringLiteral("CDS_SYAIN_LIST"));
}

void EmployeePickList::load()
{
    Transaction transaction(connection_);
    // Unlike GyosyaList, this query has no GYOSYA_ID > 0 condition and always orders by code.
    CDS_SYAIN_LIST.open(transaction, QStringLiteral("SELECT  * FROM  T_GYOSYA WHERE  SYAIN_FLG = '1' ORDER BY GYOSYA_CD"));
    transaction.commit();
    // Re-applies the stored prefix and tab, so a reload keeps the same narrowing.
    applyFilter();
}

void EmployeePickList::setPrefix(const QString& prefix)
{
    // The value is stored first, so a later load applies it even if the dataset is not open yet.
    prefix_ = prefix;
    applyFilter();
}

void EmployeePickList::setReadingTab(const QString& tab)
{
    tab_ = tab;
    applyFilter();
}

void EmployeePickList::applyFilter()
{
    // Before the first load the settings are only kept; load applies them afterwards.
    if (CDS_SYAIN_LIST.isActive())
        CDS_SYAIN_LIST.setFilter(nameListFilter(kCode, prefix_, kReading, tab_));
}

QString EmployeePickList::currentId() const
{
    return CDS_SYAIN_LIST.isActive() && CDS_SYAIN_LIST.currentRow() >= 0 ? CDS_SYAIN_LIST.value(kId).toString()
                                                                          : QString();
}

bool EmployeePickList::moveToId(const QString& id)
{
    return CDS_SYAIN_LIST.isActive() && !id.isEmpty() && CDS_SYAIN_LIST.locate(kId, id);
}

// ------------------------------------------------------------ VendorPickList

CostCategory costCategoryOfAccount(const QString& kamokuId)
{
    // Only the exact strings "420" and "450" pick a category. Anything else, empty included, falls
    // through to Materials.
    if (kamokuId == QLatin1String("420"))
        return CostCategory::Subcontracting;
    if (kamokuId == QLatin1String("450"))
        return CostCategory::Expenses;
    return CostCategory::Materials;
}

QString costCategoryColumn(CostCategory category)
{
    switch (category) {
    case CostCategory::Subcontracting:
        return QStringLiteral("K420");
    case CostCategory::Expenses:
        return QStringLiteral("K450");
    case CostCategory::Materials:
        break;
    }
    // Materials leaves the switch with break and reaches this return, as does any value the switch
    // does not name.
    return QStringLiteral("K410");
}

VendorPickList::VendorPickList(Connection& connection) : connection_(connection)
{
    CDS_GYOSYA_LIST.setObjectName(QStringLiteral("CDS_GYOSYA_LIST"));
    CDS_G_LIST.setObjectName(QStringLiteral("CDS_G_LIST"));
}

void VendorPickList::load(CostCategory category, const QString& tab, const QString& prefix)
{
    {
        // The inner block ends the read transaction before the in-memory table is built.
        Transaction transaction(connection_);
        // The category column is inserted into the SQL text with arg. It comes only from
        // costCategoryColumn, so only K410, K420 or K450 can appear there. Both bound parameters
        // are the ● marker.
        CDS_GYOSYA_LIST.open(transaction,
                             QStringLiteral("SELECT  * FROM  T_GYOSYA WHERE  SYAIN_FLG = '0' AND  LIST_FLG = ? AND  %1 = ?"
                                            " ORDER BY GYOSYA_CD")
                                 .arg(costCategoryColumn(category)),
                             {kListed, kListed});
        transaction.commit();
    }
    // The copy loop below reads CDS_GYOSYA_LIST only after this filter has been set.
    CDS_GYOSYA_LIST.setFilter(nameListFilter(kCode, prefix, kReading, tab));

    // Controls are disabled while the table is built row by row; enableControls below turns them
    // back on.
    CDS_G_LIST.disableControls();
    // The table layout is an integer GYOSYA_ID as the row number, followed by G_ID, G_CD and
    // G_NAME for column 1, then column 2, then column 3. That makes ten fields in all.
    std::vector<FieldDef> fields{{kId, FieldType::Integer, {}, {}, 0, false}};
    for (int column = 1; column <= 3; ++column) {
        for (const char* name : {"G_ID%1", "G_CD%1", "G_NAME%1"})
            fields.push_back({QString::fromLatin1(name).arg(column), FieldType::Text, {}, {}, 0, false});
    }
    CDS_G_LIST.createDataset(fields);
    vendorCount_ = CDS_GYOSYA_LIST.rowCount();
    const int id = CDS_GYOSYA_LIST.field(kId);
    const int code = CDS_GYOSYA_LIST.field(kCode);
    // The table shows each vendor's short name, not GYOSYA_NAME.
    const int name = CDS_GYOSYA_LIST.field(kShortName);
    for (int vendor = 0; vendor < vendorCount_; ++vendor) {
        // Worked example: index 3 gives column 3 % 3 + 1 = 1, so it appends row 3 / 3 + 1 = 2.
        // Index 4 gives column 2 and edits that same row.
        const int column = vendor % 3 + 1;
        // Column 1 appends a new row. Columns 2 and 3 edit the current row, which is the one
        // appended for column 1.
        if (column == 1) {
            CDS_G_LIST.append();
            CDS_G_LIST.setValue(kId, vendor / 3 + 1);
        } else {
            CDS_G_LIST.edit();
        }
        CDS_G_LIST.setValue(QStringLiteral("G_ID%1").arg(column), CDS_GYOSYA_LIST.valueAt(vendor, id));
        CDS_G_LIST.setValue(QStringLiteral("G_CD%1").arg(column), CDS_GYOSYA_LIST.valueAt(vendor, code));
        CDS_G_LIST.setValue(QStringLiteral("G_NAME%1").arg(column), CDS_GYOSYA_LIST.valueAt(vendor, name));
        // Each vendor is posted at once, so the next edit or append starts from browse state.
        CDS_G_LIST.post();
    }
    // The table lives in memory only; nothing of it is ever written.
    CDS_G_LIST.mergeChangeLog();
    CDS_G_LIST.enableControls();
    // With no vendors the table stays empty and no row is made current.
    if (CDS_G_LIST.rowCount() > 0)
        CDS_G_LIST.setCurrentRow(0);
}

QString VendorPickList::idAt(int column) const
{
    // Returns empty for a column outside 1..3 or when there is no current row. The last row may
    // hold fewer than three vendors; its unset columns also come back empty.
    if (column < 1 || column > 3 || CDS_G_LIST.currentRow() < 0)
        return {};
    return CDS_G_LIST.value(QStringLiteral("G_ID%1").arg(column)).toString();
}

bool VendorPickList::moveToVendor(const QString& id)
{
    if (id.isEmpty())
        return false;
    // Columns are searched in the order 1, 2, 3, and the first one where locate succeeds ends the
    // search.
    for (int column = 1; column <= 3; ++column) {
        if (CDS_G_LIST.locate(QStringLiteral("G_ID%1").arg(column), id))
            return true;
    }
    return false;
}

// -------------------------------------------------------------- GyosyaRecord

GyosyaRecord::GyosyaRecord(GyosyaKind kind, Connection& connection)
    : CodedRecord(connection, gyosyaTable()), kind_(kind)
{
    dataset().setObjectName(QStringLiteral("CDS_GYOSYA"));
}

void GyosyaRecord::initNew()
{
    ClientDataset& record = dataset();
    record.setValue(QStringLiteral("TAX_HASU"), QStringLiteral("四捨五入"));
    record.setValue(QStringLiteral("SYAIN_FLG"), kindFlag(kind_));
    // Employees get the honorific 様. Vendors get 御中 and are marked as listed, so they appear in
    // the pick list.
    if (kind_ == GyosyaKind::Employee) {
        record.setValue(QStringLiteral("KEISYO"), QStringLiteral("様"));
    } else {
        record.setValue(QStringLiteral("KEISYO"), QStringLiteral("御中"));
        record.setValue(QStringLiteral("LIST_FLG"), kListed);
    }
}

void GyosyaRecord::assignNewVendorId()
{
    // A record in browse state is put into edit state first, so the new id and code can be
    // written.
    if (dataset().state() == DatasetState::Browse)
        dataset().edit();
    // The id is taken and committed in its own transaction, before the record itself is saved.
    Transaction transaction(connection());
    assignNewId(transaction);
    transaction.commit();
}

void GyosyaRecord::assignNewId(Transaction& transaction)
{
    // The base class assigns the id. A vendor's code is then the id's number, so id 0000000012
    // gives code 12.
    CodedRecord::assignNewId(transaction);
    if (kind_ == GyosyaKind::Vendor)
        dataset().setValue(kCode, QString::number(id().toLongLong()));
}

std::optional<MasterRefusal> GyosyaRecord::validate(const QString& previousCode)
{
    // Checks stop at the first failure, and each refusal names the field that should get the
    // focus.
    if (code().isEmpty())
        return MasterRefusal{QStringLiteral("コードNoを入力して下さい。"), kCode};
    if (kind_ == GyosyaKind::Employee) {
        if (text(kName).trimmed().isEmpty())
            return MasterRefusal{QStringLiteral("氏名を入力してください。"), kName};
        // Employees are checked for a duplicate code only, never for a duplicate short name.
        if (codeIsTaken(previousCode))
            return MasterRefusal{duplicateMessage(), kCode};
        return std::nullopt;
    }
    if (text(kShortName).trimmed().isEmpty())
        return MasterRefusal{QStringLiteral("業者名を入力してください。"), kShortName};
    if (text(kName).trimmed().isEmpty())
        return MasterRefusal{QStringLiteral("正式名を入力してください。"), kName};
    // recheck runs inside a transaction scoped to this lambda.
    const QString refusal = [&] {
        Transaction transaction(connection());
        return recheck(transaction, previousCode);
    }();
    if (!refusal.isEmpty())
        return MasterRefusal{refusal, refusal.startsWith(QStringLiteral("No： ")) ? kCode : kShortName};
    return std::nullopt;
}

QString GyosyaRecord::recheck(Transaction& transaction, const QString& previousCode)
{
    if (codeIsTaken(transaction, previousCode)) {
        if (kind_ == GyosyaKind::Employee)
            return duplicateMessage();
        // For vendors the duplicate message adds a note that codes are shared with employees.
        return duplicateMessage() + QStringLiteral("\r\n\r\n※ コードNoは社員と共用です。");
    }
    if (kind_ == GyosyaKind::Vendor && shortNameTaken(transaction))
        return text(kShortName).trimmed() + QStringLiteral(" はすでに登録されています。");
    return {};
}

bool GyosyaRecord::shortNameTaken(Transaction& transaction)
{
    // The trimmed short name is compared with every other row. Employees are included, since the
    // query has no SYAIN_FLG condition. The record's own id is excluded, so an unchanged record
    // does not collide with itself.
    return queryValue(transaction, QStringLiteral("SELECT COUNT(*) FROM T_GYOSYA WHERE GYOSYA_NAME_S = ? AND GYOSYA_ID <> ?"),
                      {text(kShortName).trimmed(), id()})
               .toLongLong()
           > 0;
}

void GyosyaRecord::fillGeneratedValues()
{
    ClientDataset& record = dataset();
    record.setValue(kCode, code());
    const QString name = text(kName).trimmed();
    record.setValue(kName, name);
    if (kind_ == GyosyaKind::Employee) {
        // An employee's short name is the trimmed full name cut to kShortNameBytes (40) by
        // fitToBytes. The honorific is always set to 様.
        record.setValue(kShortName, fitToBytes(name, kShortNameBytes));
        record.setValue(QStringLiteral("KEISYO"), QStringLiteral("様"));
    } else {
        // A vendor keeps its typed short name, only trimmed.
        record.setValue(kShortName, text(kShortName).trimmed());
    }
}

// ------------------------------------------------------------------- usage

QString employeeInUse(Connection& connection, const QString& id)
{
    Transaction transaction(connection);
    // An employee is blocked only when it is the person in charge of an estimate.
    const bool used = anyRow(transaction, QStringLiteral("SELECT COUNT(*) FROM T_MITSUMORI WHERE TANTO_ID = ?"), id);
    transaction.commit();
    return used ? kInEstimate : QString();
}

QString vendorInUse(Connection& connection, const QString& id)
{
    Transaction transaction(connection);
    // Each check runs only where its table or column exists, so older databases without them skip
    // it. The checks run in order, and the first hit returns its message.
    if (tableExists(transaction, QStringLiteral("T_TYUMON"))
        && anyRow(transaction, QStringLiteral("SELECT COUNT(*) FROM T_TYUMON WHERE GYOSYA_ID = ?"), id))
        return QStringLiteral("注文書で使用されているので削除できません。");
    if (columnExists(transaction, QStringLiteral("T_MITSUMORI_SUB"), kId)
        && anyRow(transaction, QStringLiteral("SELECT COUNT(*) FROM T_MITSUMORI_SUB WHERE GYOSYA_ID = ?"), id))
        return kInEstimate;
    // A vendor id is also checked as an estimate's person in charge, last and with the same query
    // that employeeInUse uses.
    const bool inCharge = anyRow(transaction, QStringLiteral("SELECT COUNT(*) FROM T_MITSUMORI WHERE TANTO_ID = ?"), id);
    transaction.commit();
    return inCharge ? kInEstimate : QString();
}

}  // namespace molvik
