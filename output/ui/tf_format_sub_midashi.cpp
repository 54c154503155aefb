/*
 * Builds the heading-decoration dialog from a given Decoration and hands the edited choices back.
 * The constructor fills an editable font combo and three check boxes from its input, and
 * decoration() later collects their current state. OK and Cancel are wired to accept and reject,
 * so the caller learns the outcome from the result of exec.
 */
#include "output/ui/tf_format_sub_midashi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace molvik {

const QString TF_format_sub_midashi::defaultFont = QStringLiteral("ＭＳ ゴシック");

TF_format_sub_midashi::TF_format_sub_midashi(const Decoration& decoration, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_format_sub_midashi"));
    setWindowTitle(QStringLiteral("見出しの装飾"));
    // Free text: the workbook is read on other machines, whose fonts this
    // one may not have.
    CB_FONT = new QComboBox(this);
    CB_FONT->setEditable(true);
    CB_FONT->addItems(QFontDatabase::families());
    // An empty font in the input falls back to defaultFont, so a new decoration still shows a
    // concrete family.
    CB_FONT->setCurrentText(decoration.font.isEmpty() ? defaultFont : decoration.font);
    CB_BOLD = new QCheckBox(QStringLiteral("太字(&B)"), this);
    CB_ITALIC = new QCheckBox(QStringLiteral("斜体(&I)"), this);
    CB_UNDERLINE = new QCheckBox(QStringLiteral("下線(&U)"), this);
    CB_BOLD->setChecked(decoration.bold);
    CB_ITALIC->setChecked(decoration.italic);
    CB_UNDERLINE->setChecked(decoration.underline);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("フォント"), CB_FONT);
    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addWidget(CB_BOLD);
    column->addWidget(CB_ITALIC);
    column->addWidget(CB_UNDERLINE);
    column->addWidget(buttons);
}

TF_format_sub_midashi::Decoration TF_format_sub_midashi::decoration() const
{
    // The font text is trimmed, so a name typed with spaces around it comes back bare. The field
    // order follows the struct: bold, italic, underline, font.
    return {CB_BOLD->isChecked(), CB_ITALIC->isChecked(), CB_UNDERLINE->isChecked(), CB_FONT->currentText().trimmed()};
}

}  // namespace molvik
