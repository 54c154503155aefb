/*
 * Employee pick list over an employee list dataset, showing code and name. CodePickList drives it:
 * narrow() stores the prefix and reading tab, reload() loads, and runEditor() opens the employee
 * editor, returning the saved id and code.
 */
#include "masters/ui/tf_syain_list.h"

#include "masters/ui/tf_gyosya_sub.h"

namespace molvik {

TF_syain_list::TF_syain_list(const WindowContext& context, Connection& connection, ZipDatabase zip,
                             std::function<void()> refreshLookup, QWidget* parent)
    : CodePickList(context, QStringLiteral("F_syain_list"), QStringLiteral("社員リスト"), QStringLiteral("社員"), parent),
      connection_(connection),
      zip_(std::move(zip)),
      employees_(connection)
{
    // Hands the caller's lookup refresh to CodePickList's member.
    this->refreshLookup = std::move(refreshLookup);
    GridColumn code;
    code.field = QStringLiteral("GYOSYA_CD");
    code.title = QStringLiteral("コードNo");
    code.width = 80;
    code.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    GridColumn name;
    name.field = QStringLiteral("GYOSYA_NAME");
    name.title = QStringLiteral("氏名");
    name.width = 225;
    setUpList(employees_.dataset(), {code, name}, name.field);
}

TF_syain_list::~TF_syain_list() = default;

bool TF_syain_list::moveToId(const QString& id)
{
    return employees_.moveToId(id);
}

void TF_syain_list::reload()
{
    employees_.load();
}

void TF_syain_list::narrow(const QString& prefix, const QString& tab)
{
    employees_.setPrefix(prefix);
    // Only stores the filters; rows change on the next reload().
    employees_.setReadingTab(tab);
}

QString TF_syain_list::currentId() const
{
    return employees_.currentId();
}

// A cancelled or unsaved editor returns an empty Saved.
CodePickList::Saved TF_syain_list::runEditor(const QString& id, bool isNew)
{
    TF_syain_sub dialog(context(), connection_, zip_, id, isNew ? EditMode::New : EditMode::Modify, this);
    dialog.exec();
    if (!dialog.saved())
        return {};
    return {dialog.savedId(), dialog.savedCode()};
}

bool TF_syain_list::editorOpen() const
{
    // Asks for the employee kind in general, not for this list's own dialog.
    return TF_gyosya_base::isOpen(GyosyaKind::Employee);
}

bool TF_syain_list::deleteCurrent()
{
    return confirmAndDeleteGyosya(GyosyaKind::Employee, context(), connection_, currentId());
}

}  // namespace molvik
