/*
 * Category dialog whose one field, the name, is bound to B_KUBUN_NAME on a CategoryRecord's
 * dataset. The public constructor makes the record and passes it to the private one, so the record
 * already exists when the EditDialogFrame base is built on its dataset. The three overrides are
 * the frame's hooks: a new record receives the stored parent link id and level, a blank name is
 * refused with the name field named, and values are trimmed before saving.
 */
#include "materials/ui/tf_b_kubun_sub.h"

#include "common/prompter.h"
#include "kit/ui/title_label.h"

#include <QHBoxLayout>
#include <QLineEdit>

namespace molvik {

TF_b_kubun_sub::TF_b_kubun_sub(const WindowContext& context, Connection& connection, const QString& kubunId,
                               const QString& parentLinkId, int level, EditMode mode, QWidget* parent)
    : TF_b_kubun_sub(std::make_unique<CategoryRecord>(connection), context, connection, kubunId, parentLinkId, level,
                     mode, parent)
{
}

// The record is made before the frame, which edits it, and outlives it.
TF_b_kubun_sub::TF_b_kubun_sub(std::unique_ptr<CategoryRecord> record, const WindowContext& context,
                               Connection& connection, const QString& kubunId, const QString& parentLinkId, int level,
                               EditMode mode, QWidget* parent)
    : EditDialogFrame(context, record->dataset(), connection, CategoryRecord::applyTarget(), parent),
      record_(std::move(record)),
      parentLinkId_(parentLinkId),
      level_(level)
{
    setObjectName(QStringLiteral("F_b_kubun_sub"));
    setWindowTitle(QStringLiteral("分類登録"));
    DBE_B_KUBUN_NAME = new QLineEdit(fieldArea());
    DBE_B_KUBUN_NAME->setObjectName(QStringLiteral("DBE_B_KUBUN_NAME"));
    DBE_B_KUBUN_NAME->setToolTip(QStringLiteral("分類名を入力します。"));
    DBE_B_KUBUN_NAME->setMinimumWidth(260);
    auto* row = new QHBoxLayout(fieldArea());
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new TitleLabel(QStringLiteral("分類名"), TitleColors::of(context.settings), fieldArea()));
    row->addWidget(DBE_B_KUBUN_NAME, 1);
    bindField(DBE_B_KUBUN_NAME, QStringLiteral("B_KUBUN_NAME"));
    // In New mode an empty id is opened, so the placeholder id the caller passes for a new
    // category is never looked up.
    record_->open(mode == EditMode::New ? QString() : kubunId);
    // Called last, once the field is bound and the record is open.
    start(mode);
}

// Defined here, where CategoryRecord is a complete type, as the unique_ptr member requires.
TF_b_kubun_sub::~TF_b_kubun_sub() = default;

void TF_b_kubun_sub::initNewRecord()
{
    record_->fillNew(parentLinkId_, level_);
}

bool TF_b_kubun_sub::validate()
{
    if (!record_->nameIsBlank())
        return true;
    // refuse receives the field name along with the message, so the blank name field can be
    // pointed out.
    return refuse(QStringLiteral("分類名を入力してください。"), QStringLiteral("B_KUBUN_NAME"));
}

void TF_b_kubun_sub::fillGeneratedValues()
{
    record_->trimForSave();
}

}  // namespace molvik
