/*
 * Builds the print dialog and checks its fields on OK. It reads the typed text of each spin box
 * rather than its value, so a cleared field is refused with a warning and the focus moves to that
 * field. setPages must run before exec(): it sets the page count, the page shown and the default
 * range. A valid choice stores the first and last page and the copies and sets chosen_; Cancel
 * clears it. A typed range is clamped to the pages by pages::clampPrintRange.
 */
#include "report/ui/tf_printout.h"

#include "common/prompter.h"
#include "report/pages/print_job.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace molvik {
namespace {

// Every field starts at 1. The upper bounds are fixed, so a range may go past the report's pages
// until OK clamps it.
QSpinBox* spin(int maximum)
{
    auto* box = new QSpinBox;
    box->setRange(1, maximum);
    return box;
}

// The number typed in a field; false when it is none.
bool typedNumber(const QSpinBox* box, int* value)
{
    // cleanText drops any prefix and suffix; empty text fails toInt, and a number outside the
    // box's range is refused as well.
    bool ok = false;
    *value = box->cleanText().trimmed().toInt(&ok);
    return ok && *value >= box->minimum() && *value <= box->maximum();
}

}  // namespace

TF_printout::TF_printout(Prompter& prompter, QWidget* parent)
    : QDialog(parent),
      RB_ALL(new QRadioButton(QStringLiteral("すべて(&A)"))),
      RB_CURRENT(new QRadioButton(QStringLiteral("表示しているページ(&V)"))),
      RB_RANGE(new QRadioButton(QStringLiteral("ページ指定(&G)"))),
      SE_START(spin(10000)),
      SE_END(spin(10000)),
      SE_COPIES(spin(9999)),
      B_OK(new QPushButton(QStringLiteral("OK"))),
      B_CANCEL(new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"))),
      prompter_(prompter)
{
    setWindowTitle(QStringLiteral("印刷"));
    auto* range = new QGroupBox(QStringLiteral("印刷範囲"));
    auto* rangeLayout = new QGridLayout(range);
    rangeLayout->addWidget(RB_ALL, 0, 0, 1, 4);
    rangeLayout->addWidget(RB_CURRENT, 1, 0, 1, 4);
    rangeLayout->addWidget(RB_RANGE, 2, 0);
    rangeLayout->addWidget(SE_START, 2, 1);
    rangeLayout->addWidget(new QLabel(QStringLiteral("～")), 2, 2);
    rangeLayout->addWidget(SE_END, 2, 3);
    // The group keeps the three choices exclusive.
    auto* group = new QButtonGroup(this);
    for (QRadioButton* b : {RB_ALL, RB_CURRENT, RB_RANGE})
        group->addButton(b);
    RB_ALL->setChecked(true);
    // Runs on every toggle, so the range fields are on exactly while ページ指定 is checked.
    connect(group, &QButtonGroup::buttonToggled, this, [this] { updateRange(); });

    auto* copies = new QGroupBox(QStringLiteral("印刷部数"));
    auto* copiesLayout = new QHBoxLayout(copies);
    copiesLayout->addWidget(new QLabel(QStringLiteral("部数")));
    copiesLayout->addWidget(SE_COPIES);
    copiesLayout->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(B_OK);
    buttons->addWidget(B_CANCEL);
    B_OK->setDefault(true);
    connect(B_OK, &QPushButton::clicked, this, &TF_printout::accept);
    connect(B_CANCEL, &QPushButton::clicked, this, &TF_printout::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(range);
    layout->addWidget(copies);
    layout->addLayout(buttons);
    // Sets the initial state: 全て is checked, so the range fields start off.
    updateRange();
}

void TF_printout::setPages(int pageCount, int currentPage)
{
    // At least one page, which keeps the clamp's bounds ordered and the default range 1–1 for no
    // pages.
    pageCount_ = std::max(1, pageCount);
    currentPage_ = std::clamp(currentPage, 1, pageCount_);
    // The default range covers all pages.
    SE_START->setValue(1);
    SE_END->setValue(pageCount_);
}

void TF_printout::updateRange()
{
    SE_START->setEnabled(RB_RANGE->isChecked());
    SE_END->setEnabled(RB_RANGE->isChecked());
}

void TF_printout::accept()
{
    // All pages unless another choice applies.
    int first = 1, last = pageCount_;
    if (RB_CURRENT->isChecked()) {
        first = last = currentPage_;
    } else if (RB_RANGE->isChecked()) {
        // The start is checked before the end, so with both fields wrong the warning names the
        // start.
        if (!typedNumber(SE_START, &first)) {
            prompter_.message(MessageKind::Warning, QStringLiteral("開始ページが正しくありません。"));
            SE_START->setFocus();
            return;
        }
        if (!typedNumber(SE_END, &last)) {
            prompter_.message(MessageKind::Warning, QStringLiteral("終了ページが正しくありません。"));
            SE_END->setFocus();
            return;
        }
        // Typed values are clamped to the page count; 12–15 over 10 pages becomes 10–10.
        std::tie(first, last) = pages::clampPrintRange(first, last, pageCount_);
    }
    int copies = 1;
    // Copies are checked for every choice of range.
    if (!typedNumber(SE_COPIES, &copies)) {
        prompter_.message(MessageKind::Warning, QStringLiteral("部数が正しくありません。"));
        SE_COPIES->setFocus();
        return;
    }
    // The results are stored only after every check has passed, so a refused OK leaves the earlier
    // values.
    first_ = first;
    last_ = last;
    copies_ = copies;
    chosen_ = true;
    QDialog::accept();
}

void TF_printout::reject()
{
    // chosen() is false after Cancel, even if an earlier OK had set it.
    chosen_ = false;
    QDialog::reject();
}

}  // namespace molvik
