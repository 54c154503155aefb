/*
 * Edits one material record in a dialog, kept apart from the list that opens it. The public
 * constructor builds a fresh MaterialRecord and delegates, so the record exists before the
 * EditDialogFrame base binds its dataset. Each text field is bound by name through bindField,
 * while the category combo writes B_KUBUN_ID into the record itself and marks the frame modified.
 * The overridden hooks hand new-record filling, the blank-item check and trimming before save to
 * the record. A file-local counter lets callers refuse a second dialog while one exists.
 */
#include "materials/ui/tf_buzai_sub.h"

#include "common/error.h"
#include "common/prompter.h"
#include "kit/ui/title_label.h"
#include "masters/ui/tf_word_list.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>

namespace molvik {
namespace {

// Raised as the constructor's last step and lowered in the destructor, so isOpen() is true while
// any dialog object is alive.
int openDialogs = 0;

}  // namespace

TF_buzai_sub::TF_buzai_sub(const WindowContext& context, Connection& connection, const QString& buzaiId,
                           const QString& categoryId, const QVariantMap& copyFrom,
                           std::vector<CategoryNode> categories, EditMode mode, QWidget* parent)
    : TF_buzai_sub(std::make_unique<MaterialRecord>(connection), context, connection, buzaiId, categoryId, copyFrom,
                   std::move(categories), mode, parent)
{
}

// The record is made before the frame, which edits it, and outlives it.
TF_buzai_sub::TF_buzai_sub(std::unique_ptr<MaterialRecord> record, const WindowContext& context,
                           Connection& connection, const QString& buzaiId, const QString& categoryId,
                           const QVariantMap& copyFrom, std::vector<CategoryNode> categories, EditMode mode,
                           QWidget* parent)
    : EditDialogFrame(context, record->dataset(), connection, MaterialRecord::applyTarget(), parent),
      record_(std::move(record)),
      connection_(connection),
      categoryId_(categoryId),
      copyFrom_(copyFrom),
      categories_(std::move(categories))
{
    // Fields must exist before the record is opened and the mode started, and showCategory runs
    // after start so the combo shows the record's category.
    setObjectName(QStringLiteral("F_buzai_sub"));
    setWindowTitle(QStringLiteral("部材登録"));
    layOut();
    record_->open(buzaiId);
    start(mode);
    showCategory();
    editorOf(QStringLiteral("BUZAI_CD"))->setFocus();
    ++openDialogs;
}

TF_buzai_sub::~TF_buzai_sub()
{
    --openDialogs;
}

bool TF_buzai_sub::isOpen()
{
    return openDialogs > 0;
}

QString TF_buzai_sub::alreadyOpenMessage()
{
    return QStringLiteral("すでに部材登録画面が開かれています。");
}

void TF_buzai_sub::layOut()
{
    const TitleColors colours = TitleColors::of(context().settings);
    auto* grid = new QGridLayout(fieldArea());
    grid->setContentsMargins(0, 0, 0, 0);
    int row = 0;
    // Each call appends a caption and its field on the next grid row, advancing the shared row
    // counter.
    const auto addRow = [&](const QString& caption, QWidget* field) {
        auto* label = new TitleLabel(caption, colours, fieldArea());
        label->setMinimumWidth(84);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        ++row;
    };
    // Makes a line edit named "DBE_" plus the field name, right-aligned for numbers, and binds it
    // with its optional F4 aid.
    const auto edit = [&](const char* field, const QString& caption, const QString& hint, FieldKind kind,
                          std::function<void()> aid = {}) {
        const QString name = QString::fromLatin1(field);
        auto* editor = new QLineEdit(fieldArea());
        editor->setObjectName(QStringLiteral("DBE_") + name);
        editor->setToolTip(hint);
        if (kind == FieldKind::Number)
            editor->setAlignment(Qt::AlignRight);
        bindField(editor, name, kind, std::move(aid));
        addRow(caption, editor);
        return editor;
    };
    edit("BUZAI_CD", QStringLiteral("コードNo"),
         QStringLiteral("この部材のコードNoを入力します。　[F4]キーで自動採番します。"), FieldKind::Code,
         [this] { numberCode(); })
        ->setMaximumWidth(120);

    DBL_B_KUBUN_ID = new QComboBox(fieldArea());
    DBL_B_KUBUN_ID->setObjectName(QStringLiteral("DBL_B_KUBUN_ID"));
    DBL_B_KUBUN_ID->setToolTip(QStringLiteral("分類を選択します。"));
    DBL_B_KUBUN_ID->setMaxVisibleItems(8);
    // The tree fully expanded: each name indented by its level.
    DBL_B_KUBUN_ID->addItem(QString(), QString());
    for (const CategoryNode& node : categories_) {
        // The level-0 root is left out; deeper levels get two spaces per level below 1, so level 3
        // is indented by four spaces.
        if (node.NODE_LEVEL > 0)
            DBL_B_KUBUN_ID->addItem(QString(2 * (node.NODE_LEVEL - 1), QChar(u' ')) + node.B_KUBUN_NAME,
                                    node.B_KUBUN_ID);
    }
    // Only a choice made by the user emits activated, so showCategory's setCurrentIndex leaves the
    // record unmodified.
    connect(DBL_B_KUBUN_ID, &QComboBox::activated, this, [this](int index) {
        const QString id = DBL_B_KUBUN_ID->itemData(index).toString();
        // The blank first item stores a null value rather than an empty string.
        record().setValue(QStringLiteral("B_KUBUN_ID"), id.isEmpty() ? QVariant() : QVariant(id));
        markModified();
    });
    addRow(QStringLiteral("分類"), DBL_B_KUBUN_ID);

    edit("KOMOKU_NAME", QStringLiteral("項目"), QStringLiteral("項目名を入力します。"), FieldKind::Text)
        ->setMinimumWidth(320);
    edit("SHIYO", QStringLiteral("規格・摘要"), QStringLiteral("規格・摘要を入力します。"), FieldKind::Text);
    edit("M_SU", QStringLiteral("見積数量"), QStringLiteral("見積数量を入力します。"), FieldKind::Number)
        ->setMaximumWidth(120);
    edit("NET_SU1", QStringLiteral("実行数量"), QStringLiteral("実行数量を入力します。"), FieldKind::Number)
        ->setMaximumWidth(120);
    QLineEdit* unit = edit("TANI", QStringLiteral("単位"), QStringLiteral("単位を入力します。　[F4]キーでリストを表示します。"),
                           FieldKind::Text, [this] { pickUnit(); });
    unit->setMaximumWidth(120);
    // Input methods are off in the unit box.
    unit->setAttribute(Qt::WA_InputMethodEnabled, false);
    edit("M_TANKA", QStringLiteral("見積単価"), QStringLiteral("見積単価を入力します。"), FieldKind::Number)
        ->setMaximumWidth(120);
    edit("NET_TANKA1", QStringLiteral("実行単価"), QStringLiteral("実行単価を入力します。"), FieldKind::Number)
        ->setMaximumWidth(120);
    edit("TEKIYO", QStringLiteral("備考"), QStringLiteral("備考を入力します。"), FieldKind::Text);
    // The combo is placed in tab order between コードNo and 項目.
    setTabOrder(editorOf(QStringLiteral("BUZAI_CD")), DBL_B_KUBUN_ID);
    setTabOrder(DBL_B_KUBUN_ID, editorOf(QStringLiteral("KOMOKU_NAME")));
}

void TF_buzai_sub::showCategory()
{
    const QString id = record().value(QStringLiteral("B_KUBUN_ID")).toString();
    const int index = DBL_B_KUBUN_ID->findData(id);
    // An empty or unknown category id falls back to the blank first item.
    DBL_B_KUBUN_ID->setCurrentIndex(index < 0 ? 0 : index);
}

void TF_buzai_sub::initNewRecord()
{
    record_->fillNew(categoryId_, copyFrom_);
}

bool TF_buzai_sub::validate()
{
    // Only a blank item name is refused; the message names KOMOKU_NAME for the frame to act on.
    if (!record_->itemIsBlank())
        return true;
    return refuse(QStringLiteral("項目名を入力してください。"), QStringLiteral("KOMOKU_NAME"));
}

void TF_buzai_sub::fillGeneratedValues()
{
    record_->trimForSave();
}

void TF_buzai_sub::numberCode()
{
    QString code;
    try {
        // The code is fetched before asking, so a failure shows only the warning and no question.
        code = record_->nextCode();
    } catch (const Error& error) {
        context().prompter.message(MessageKind::Warning, error.message());
        return;
    }
    if (!context().prompter.confirm(QStringLiteral("コードNoを採番します。よろしいですか？")))
        return;
    // Nothing is written when the user declines.
    setFieldText(QStringLiteral("BUZAI_CD"), code);
    // Puts the cursor after the new code without selecting it.
    if (auto* box = qobject_cast<QLineEdit*>(editorOf(QStringLiteral("BUZAI_CD"))))
        box->end(false);
}

void TF_buzai_sub::pickUnit()
{
    TF_tani_list list(context(), connection_, this);
    // The unit is written only when the list was accepted with a word chosen.
    if (list.exec() == QDialog::Accepted && list.chosen())
        setFieldText(QStringLiteral("TANI"), list.chosenWord());
}

}  // namespace molvik
