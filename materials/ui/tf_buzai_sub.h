#pragma once

#include "kit/ui/edit_dialog_frame.h"
#include "materials/catalogue.h"
#include "materials/records.h"

#include <QVariantMap>

#include <memory>
#include <vector>

class QComboBox;
class QLineEdit;

namespace molvik {

// The material dialog "部材登録". Opened with the material id
// ("0000000000" for a new one), for a new material the category to preset
// (empty for none) and the values to copy (empty for none; never the
// code), the categories to choose from, and the mode. F4 in コードNo
// numbers the code, in 単位 shows the unit list. Afterwards the caller asks
// saved() and reads materialId(). One material dialog is open at a time.
class TF_buzai_sub : public EditDialogFrame {
    Q_OBJECT
public:
    TF_buzai_sub(const WindowContext& context, Connection& connection, const QString& buzaiId,
                 const QString& categoryId, const QVariantMap& copyFrom, std::vector<CategoryNode> categories,
                 EditMode mode, QWidget* parent = nullptr);
    ~TF_buzai_sub() override;

    QString materialId() const { return record_->id(); }
    static bool isOpen();
    static QString alreadyOpenMessage();

    QComboBox* categoryBox() const { return DBL_B_KUBUN_ID; }

    // F4 in コードNo: asks, then writes the next code.
    void numberCode();

protected:
    void initNewRecord() override;
    bool validate() override;
    void fillGeneratedValues() override;

private:
    TF_buzai_sub(std::unique_ptr<MaterialRecord> record, const WindowContext& context, Connection& connection,
                 const QString& buzaiId, const QString& categoryId, const QVariantMap& copyFrom,
                 std::vector<CategoryNode> categories, EditMode mode, QWidget* parent);
    void layOut();
    void pickUnit();
    void showCategory();

    std::unique_ptr<MaterialRecord> record_;
    Connection& connection_;
    QString categoryId_;
    QVariantMap copyFrom_;
    std::vector<CategoryNode> categories_;
    QComboBox* DBL_B_KUBUN_ID = nullptr;
};

}  // namespace molvik
