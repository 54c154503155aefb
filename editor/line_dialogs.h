#pragma once

#include "common/money.h"
#include "estimate/model/line_commands.h"
#include "estimate/model/line_display.h"

#include <QDialog>

#include <utility>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace molvik {

class Connection;
class SettingsStore;
struct WindowContext;

// 設定: where a heading takes its lines' amounts, and whether its level is
// hidden. Remembers the last transfer choice under "F_tenki". Enter presses OK.
class TF_tenki : public QDialog {
    Q_OBJECT
public:
    TF_tenki(const WindowContext& context, QWidget* parent = nullptr);
    ~TF_tenki() override;

    void setChoice(const QString& tenkiKubun, bool hiddenLevel);
    QString tenkiKubun() const;
    bool hiddenLevel() const;

    QRadioButton* RB_TANKA = nullptr;
    QRadioButton* RB_KINGAKU = nullptr;
    QCheckBox* CB_HIDE = nullptr;

private:
    SettingsStore& store_;
};

// ツリーの表示項目: which texts the tree nodes show. Enter presses OK.
class TF_mitsumori_tree_komoku : public QDialog {
    Q_OBJECT
public:
    TF_mitsumori_tree_komoku(const WindowContext& context, const TreeTextFlags& flags, QWidget* parent = nullptr);
    TreeTextFlags flags() const;

    QCheckBox* CB_KOMOKU = nullptr;
    QCheckBox* CB_SHIYO = nullptr;
    QCheckBox* CB_M_SU = nullptr;
    QCheckBox* CB_M_KEI = nullptr;
};

// 丸め処理: a value from the calculator rounded to a unit by a mode, the
// result shown as the choices change. Remembers the mode under "F_marume";
// without a remembered one it starts from `companyMode`. Enter presses OK,
// Up and Down move between the fields.
class TF_marume : public QDialog {
    Q_OBJECT
public:
    TF_marume(const WindowContext& context, RoundingMode companyMode, QWidget* parent = nullptr);
    ~TF_marume() override;

    void setValue(const Money& value);
    // 0 なし, 1 "1 未満" ... 5 "10,000 未満".
    void setUnitIndex(int index);
    Money result() const;

    QComboBox* CB_UNIT = nullptr;
    QComboBox* CB_TAX_KUBUN = nullptr;

private:
    void showResult();

    SettingsStore& store_;
    Money value_;
    QLabel* L_VALUE = nullptr;
    QLabel* L_RESULT = nullptr;
};

// 諸経費行: the values of an expense line, new (insert mode, starting from
// the last one entered, kept under "F_mitsumori_keihi") or from the line.
class TF_mitsumori_keihi : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Insert, Edit };
    TF_mitsumori_keihi(Mode mode, const WindowContext& context, Connection* connection, QWidget* parent = nullptr);

    void setValues(const ExpenseLineValues& values);
    ExpenseLineValues values() const;
    // The checks of OK; empty when the values can be taken.
    QString check();

    void accept() override;

    QLineEdit* E_NO = nullptr;
    QLineEdit* E_KOMOKU_NAME = nullptr;
    QLineEdit* E_SHIYO = nullptr;
    QLineEdit* E_SU = nullptr;
    QLineEdit* E_TANI = nullptr;
    QLineEdit* E_KEIHI_RITSU = nullptr;
    QLineEdit* E_KEIHI_RIEKI_RITSU = nullptr;
    QLineEdit* E_BIKOU = nullptr;
    QRadioButton* RB_SYOKEI = nullptr;
    QRadioButton* RB_KAISO = nullptr;
    QComboBox* CB_MARUME = nullptr;
    QComboBox* CB_TAX_KUBUN = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void readRemembered();
    void writeRemembered();
    void pickWord(QLineEdit* box);

    Mode mode_;
    const WindowContext& context_;
    Connection* connection_;
};

// The rounding modes in the order every dialog lists them.
QStringList roundingModeItems();
// The item a dialog without a stored choice starts from: the company's mode.
int roundingModeIndex(RoundingMode mode);
// Writes a dialog's remembered choices. They are a convenience: a store
// that cannot be written loses them and nothing else, so a dialog may call
// this from its destructor.
void rememberChoices(SettingsStore& store, const QString& form, const std::vector<std::pair<QString, QVariant>>& values);
// The company's mode as the dialogs start from it: "四捨五入" and "切捨て"
// name theirs, anything else, empty included, starts on "切上げ".
RoundingMode companyDialogMode(const QVariant& companyTaxKubun);

}  // namespace molvik
