#pragma once

#include "kit/ui/window_context.h"
#include "postal/zip_dictionary.h"
#include "register/estimate_search.h"

#include <QDialog>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace molvik {

class Connection;
class FieldKeys;
class TDM_db_lookup;

// The search-condition window "見積書抽出条件" (form F_mitsumori_sql): rows of
// conditions on the estimate header (表紙) and on the breakdown lines (内訳),
// each switched on by its check box. The register creates it with itself and
// shows it modally for 抽出; it keeps what was typed while the register
// lives, and in the settings only through 条件保存. 起動時に表示 is written as
// SQL_FLG of F_mitsumori when the window is destroyed.
//
// Keys: F8 抽出実行, Esc キャンセル, Ctrl+S 条件保存, F4 the focused input's aid
// (calendar, customer, employee or word pick list); Enter, Up and Down move
// between controls, and Enter on an unknown employee code opens the pick list.
class TF_mitsumori_sql : public QDialog {
    Q_OBJECT
public:
    TF_mitsumori_sql(const WindowContext& context, Connection& connection, ZipDatabase zip, TDM_db_lookup& lookup,
                     QWidget* parent = nullptr);
    ~TF_mitsumori_sql() override;

    // The rows as they stand now.
    EstimateSearchConditions conditions() const;
    // Set by 抽出実行, cleared each time the window is shown.
    bool confirmed() const { return confirmed_; }

    // 抽出実行: checks the dates of a ticked 見積日 row, then confirms and closes.
    void execute();
    // 条件保存.
    void saveConditions();

    // The rows' controls, by the names the settings use.
    QCheckBox* CheckBox1;   // 見積先
    QCheckBox* CheckBox2;   // 顧客名
    QCheckBox* CheckBox3;   // 見積日
    QCheckBox* CheckBox4;   // 工事名
    QCheckBox* CheckBox5;   // 担当者
    QCheckBox* CheckBox6;   // メモ
    QCheckBox* CheckBox7;   // 見積No
    QCheckBox* CheckBox9;   // 項目
    QCheckBox* CheckBox10;  // 規格・摘要
    QCheckBox* CheckBox11;  // 備考
    QLineEdit* E_M_NO;
    QLineEdit* E_S_DATE;
    QLineEdit* E_E_DATE;
    QLineEdit* E_CUST_NAME;
    QLineEdit* E_M_SAKI;
    QLineEdit* E_KOJI_NAME;
    QLineEdit* E_TANTO_CD;
    QLineEdit* E_TANTO_NAME;
    QLineEdit* E_BIKOU;
    QLineEdit* E_KOMOKU_NAME;
    QLineEdit* E_SHIYO;
    QLineEdit* E_TEKIYO;
    QComboBox* CB1;
    QComboBox* CB2;
    QComboBox* CB4;
    QComboBox* CB5;
    QComboBox* CB6;
    QComboBox* CB7;
    QComboBox* CB9;
    QComboBox* CB10;
    QComboBox* CB11;
    QCheckBox* CheckSQL;   // 起動時に表示
    QPushButton* executeButton;
    QPushButton* cancelButton;
    QPushButton* saveButton;

    static const QString kForm;   // "F_mitsumori_sql"

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Row {
        QCheckBox* check;
        std::vector<QWidget*> controls;   // inputs, aid buttons, operator
    };
    void build();
    void loadSaved();
    void setTicked(const Row& row, bool ticked);
    void tantoCodeChanged();
    // The input aid of `box`; false when it has none.
    bool runAid(QLineEdit* box);
    void chooseCustomer();
    void chooseEmployee();
    void chooseWord(QLineEdit* box);

    WindowContext context_;
    Connection& connection_;
    TDM_db_lookup& lookup_;
    ZipDatabase zip_;
    FieldKeys* keys_ = nullptr;
    std::vector<Row> rows_;
    QString tantoId_;
    bool confirmed_ = false;
};

}  // namespace molvik
