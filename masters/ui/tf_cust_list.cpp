/*
 * Fits customers into the CodePickList frame. A CustomerPickList owns the dataset and the loading,
 * and most overrides forward to it. Editing opens TF_custmor_sub modally, and deleting asks
 * through the prompter first.
 */
#include "masters/ui/tf_cust_list.h"

#include "common/prompter.h"
#include "masters/ui/tf_custmor_sub.h"

namespace molvik {

TF_cust_list::TF_cust_list(const WindowContext& context, Connection& connection, ZipDatabase zip,
                           std::function<void()> refreshLookup, QWidget* parent)
    : CodePickList(context, QStringLiteral("F_cust_list"), QStringLiteral("顧客リスト"), QStringLiteral("顧客"), parent),
      connection_(connection),
      zip_(std::move(zip)),
      customers_(connection)
{
    // Kept by the base frame, which calls it after a change to re-read the shared customer list.
    this->refreshLookup = std::move(refreshLookup);
    GridColumn code;
    code.field = QStringLiteral("CUST_CD");
    code.title = QStringLiteral("コードNo");
    code.width = 80;
    code.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    GridColumn name;
    name.field = QStringLiteral("CUST_NAME");
    name.title = QStringLiteral("顧客名");
    name.width = 220;
    setUpList(customers_.dataset(), {code, name}, name.field);
}

// The dataset goes before the frame's grid: nothing reads it any more.
TF_cust_list::~TF_cust_list() = default;

bool TF_cust_list::moveToId(const QString& id)
{
    return customers_.moveToId(id);
}

bool TF_cust_list::moveToName(const QString& name)
{
    // An empty name returns false without searching, and so does an inactive dataset; otherwise it
    // locates the name in CUST_NAME.
    return !name.isEmpty() && customers_.dataset().isActive()
           && customers_.dataset().locate(QStringLiteral("CUST_NAME"), name);
}

bool TF_cust_list::loadAt(const QString& name)
{
    if (!load())
        return false;
    // A failed load returns false. An unknown name falls back to row 0 when there are rows, and an
    // empty result still returns true.
    if (!moveToName(name) && dataset().rowCount() > 0)
        dataset().setCurrentRow(0);
    return true;
}

void TF_cust_list::reload()
{
    customers_.load();
}

void TF_cust_list::narrow(const QString& prefix, const QString& tab)
{
    customers_.setPrefix(prefix);
    customers_.setReadingTab(tab);
}

QString TF_cust_list::currentId() const
{
    return customers_.currentId();
}

CodePickList::Saved TF_cust_list::runEditor(const QString& id, bool isNew)
{
    // isNew chooses between New and Modify mode; exec blocks until the dialog closes.
    TF_custmor_sub dialog(context(), connection_, zip_, id, isNew ? EditMode::New : EditMode::Modify, this);
    dialog.exec();
    // A dialog closed without saving yields an empty Saved, so the caller has nothing to move to.
    if (!dialog.saved())
        return {};
    return {dialog.savedId(), dialog.savedCode()};
}

bool TF_cust_list::editorOpen() const
{
    return TF_custmor_sub::isOpen();
}

bool TF_cust_list::deleteCurrent()
{
    // The name is read before asking, so the question names the row that will be deleted.
    const QString name = customers_.dataset().value(QStringLiteral("CUST_NAME")).toString();
    if (!context().prompter.confirm(name + QStringLiteral(" を削除してよろしいですか？")))
        return false;
    // A refusal returns false with nothing deleted. A failed delete shows the error and also
    // returns false.
    if (customers_.deleteCurrent())
        return true;
    context().prompter.message(MessageKind::Error, QStringLiteral("削除エラーが発生しました。"));
    return false;
}

}  // namespace molvik
