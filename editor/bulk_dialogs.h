#pragma once

#include "estimate/model/line_tools.h"
#include "kit/ui/window_context.h"

#include <QDialog>

#include <array>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace molvik {

// What the quantity and unit-price dialogs share: four options, each with a
// rate box of which only the chosen one takes input, the rounding group and
// the range group. They live as long as the editor window, so what was
// typed stays; the remembered values are read when the dialog is made and
// written when it goes.
class BulkRateDialog : public QDialog {
    Q_OBJECT
public:
    ~BulkRateDialog() override;

    BulkOption option() const;
    // The chosen option's rate; null when it does not read as a number.
    Money rate() const;
    BulkRange range() const;
    RoundingMode mode() const;
    // The check of OK; empty when the values can be taken. The box at
    // fault gets the focus.
    QString check();
    void accept() override;

    std::array<QRadioButton*, 4> RB_OPTION{};
    std::array<QLineEdit*, 4> E_RITSU{};
    QComboBox* CB_MARUME = nullptr;
    QComboBox* CB_TAX_KUBUN = nullptr;
    QRadioButton* RB_GENZAI = nullptr;
    QRadioButton* RB_SYOKEI = nullptr;
    QRadioButton* RB_KAISO = nullptr;

protected:
    struct OptionText {
        const char* before;   // left of the rate box
        const char* after;    // right of it, with the option's mnemonic
        const char* hint;
    };
    // The rounding group: its captions around CB_MARUME, its items, what is
    // stored under "MARUME" for each, and the item taken for anything else.
    struct Marking {
        const char* before;
        const char* between;
        QStringList items;
        std::vector<int> stored;
        int fallback;
    };
    BulkRateDialog(const WindowContext& context, RoundingMode companyMode, const QString& form, const QString& title,
                   const std::array<OptionText, 4>& options, const std::array<QString, 4>& rateNames,
                   const Marking& marking, QWidget* parent);

private:
    void chooseOption(int option);
    void readRemembered(RoundingMode companyMode);
    void writeRemembered();

    WindowContext context_;
    QString form_;
    std::array<QString, 4> rateNames_;
    std::vector<int> markingStored_;
    int markingFallback_ = 0;
};

// 数量一括設定: quantities of the shown level by a rate, rounded at a
// decimal place. Remembered under "F_mitsumori_su".
class TF_mitsumori_su : public BulkRateDialog {
    Q_OBJECT
public:
    TF_mitsumori_su(const WindowContext& context, RoundingMode companyMode, QWidget* parent = nullptr);
    QuantityChange change() const;
};

// 単価一括設定: unit prices by a profit rate or a rate, rounded to a unit of
// yen. Remembered under "F_mitsumori_tanka".
class TF_mitsumori_tanka : public BulkRateDialog {
    Q_OBJECT
public:
    TF_mitsumori_tanka(const WindowContext& context, RoundingMode companyMode, QWidget* parent = nullptr);
    UnitPriceChange change() const;
};

// No 一括設定: a numbering series for the No column of the shown level and
// the lines that get a number. Remembered under "F_mitsumori_komoku_no".
class TF_mitsumori_komoku_no : public QDialog {
    Q_OBJECT
public:
    TF_mitsumori_komoku_no(const WindowContext& context, QWidget* parent = nullptr);
    ~TF_mitsumori_komoku_no() override;

    // The focused line's tree level, counted from 0.
    void setLevel(int level);
    NumberingSeries series() const;
    NumberedLines lines() const;

    // In the order of NumberingSeries and NumberedLines.
    std::array<QRadioButton*, 10> RB_SERIES{};
    std::array<QRadioButton*, 3> RB_SKIP{};
    QLabel* L_LEVEL = nullptr;

private:
    WindowContext context_;
};

}  // namespace molvik
