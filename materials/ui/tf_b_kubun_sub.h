#pragma once

#include "kit/ui/edit_dialog_frame.h"
#include "materials/records.h"

#include <memory>

class QLineEdit;

namespace molvik {

// The category dialog "分類登録": the one field 分類名. Opened with the
// category id ("-999" for a new one), for a new category its parent's link
// id and its level, and the mode. Afterwards the list asks saved() and
// reselects categoryId().
class TF_b_kubun_sub : public EditDialogFrame {
    Q_OBJECT
public:
    TF_b_kubun_sub(const WindowContext& context, Connection& connection, const QString& kubunId,
                   const QString& parentLinkId, int level, EditMode mode, QWidget* parent = nullptr);
    ~TF_b_kubun_sub() override;

    QString categoryId() const { return record_->id(); }
    QLineEdit* nameEdit() const { return DBE_B_KUBUN_NAME; }

protected:
    void initNewRecord() override;
    bool validate() override;
    void fillGeneratedValues() override;

private:
    TF_b_kubun_sub(std::unique_ptr<CategoryRecord> record, const WindowContext& context, Connection& connection,
                   const QString& kubunId, const QString& parentLinkId, int level, EditMode mode, QWidget* parent);

    std::unique_ptr<CategoryRecord> record_;
    QString parentLinkId_;
    int level_;
    QLineEdit* DBE_B_KUBUN_NAME = nullptr;
};

}  // namespace molvik
