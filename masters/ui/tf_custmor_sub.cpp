/*
 * Builds the customer edit dialog on MasterEditDialog, handing the base a CustomerRecord that
 * master() later returns. The constructor lays out the fields bound to their columns, then
 * openAndStart() loads the given id or starts a new record. The overrides for new-record setup,
 * validation and generated values each forward to that CustomerRecord. A file-wide counter of live
 * dialogs lets isOpen() answer without holding a dialog.
 */
#include "masters/ui/tf_custmor_sub.h"

#include "masters/customer.h"

#include <QLineEdit>

namespace molvik {
namespace {

// Raised at the end of the constructor and lowered in the destructor, so it counts the dialogs
// that exist now.
int openDialogs = 0;

}  // namespace

TF_custmor_sub::TF_custmor_sub(const WindowContext& context, Connection& connection, ZipDatabase zip, const QString& id,
                               EditMode mode, QWidget* parent)
    : MasterEditDialog(std::make_unique<CustomerRecord>(connection), context, connection, std::move(zip), parent)
{
    setObjectName(QStringLiteral("F_custmor_sub"));
    setWindowTitle(QStringLiteral("顧客登録"));
    QLineEdit* code = addLine(QStringLiteral("コードNo"), QStringLiteral("CUST_CD"), FieldKind::Code,
                              QStringLiteral("この顧客のコードNoを入力します。　[F4]キーで自動採番します。"),
                              [this] { proposeCode(); });
    code->setMaximumWidth(120);
    addLine(QStringLiteral("顧客名"), QStringLiteral("CUST_NAME"));
    addLine(QStringLiteral("ふりがな"), QStringLiteral("CUST_NAME_KANA"));
    addCombo(QStringLiteral("敬称"), QStringLiteral("KEISYO"), {QStringLiteral("御中"), QStringLiteral("様")}, true);
    addAddressRows(QStringLiteral("住所の郵便番号を入力します。　[F4]キーで住所検索フォームを表示します。"),
                   ChosenAddress::Code);
    addMemo(QStringLiteral("備考"), QStringLiteral("CUST_BIKOU"));
    setMinimumWidth(460);
    openAndStart(id, mode);
    // Counted only after openAndStart() returns; if that throws, the destructor never runs, so the
    // count stays balanced.
    ++openDialogs;
}

TF_custmor_sub::~TF_custmor_sub()
{
    --openDialogs;
}

bool TF_custmor_sub::isOpen()
{
    return openDialogs > 0;
}

CustomerRecord& TF_custmor_sub::customer() const
{
    // The cast holds because the constructor gave the base a CustomerRecord.
    return static_cast<CustomerRecord&>(master());
}

void TF_custmor_sub::initNewRecord()
{
    customer().initNew();
}

bool TF_custmor_sub::validate()
{
    return passes(customer().validate(previousCode()));
}

void TF_custmor_sub::fillGeneratedValues()
{
    customer().fillGeneratedValues();
}

}  // namespace molvik
