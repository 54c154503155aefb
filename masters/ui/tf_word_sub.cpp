/*
 * Shows and saves one word of a word list in an edit dialog. A WordRecord reads the word's row,
 * EditDialogFrame binds E_WORD to the word field and drives the save, and the overrides supply the
 * blank-word check, the new sort value and the failure text. A counter per kind lets the pick list
 * refuse to open a second dialog of the same kind.
 */
#include "masters/ui/tf_word_sub.h"

#include "common/prompter.h"
#include "kit/ui/title_label.h"

#include <QHBoxLayout>
#include <QLineEdit>

#include <array>

namespace molvik {
namespace {

// Open edit dialogs per list: one at a time each.
std::array<int, 4> openDialogs{};

}  // namespace

TF_word_sub::TF_word_sub(WordListKind kind, const WindowContext& context, Connection& connection,
                         const QString& word, EditMode mode, QWidget* parent)
    : TF_word_sub(std::make_unique<WordRecord>(kind, connection), kind, context, connection, word, mode, parent)
{
}

// The record is made before the frame, which edits it, and outlives it.
TF_word_sub::TF_word_sub(std::unique_ptr<WordRecord> record, WordListKind kind, const WindowContext& context,
                         Connection& connection, const QString& word, EditMode mode, QWidget* parent)
    : EditDialogFrame(context, record->dataset(), connection, record->applyTarget(), parent),
      record_(std::move(record)),
      kind_(kind)
{
    const WordListTraits& traits = record_->traits();
    setObjectName(traits.subForm);
    setWindowTitle(traits.subCaption);
    E_WORD = new QLineEdit(fieldArea());
    E_WORD->setObjectName(QStringLiteral("DBE_") + traits.wordField);
    E_WORD->setMinimumWidth(traits.columnWidth + 60);
    auto* row = new QHBoxLayout(fieldArea());
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new TitleLabel(traits.columnTitle, TitleColors::of(context.settings), fieldArea()));
    row->addWidget(E_WORD, 1);
    bindField(E_WORD, traits.wordField);

    record_->open(mode == EditMode::New ? QString() : word);
    // The word box accepts half the field's declared byte length in characters; for example, 60
    // bytes allow 30. With no byte length declared, the box keeps its default limit.
    const FieldDef& field = record_->dataset().fields()[size_t(record_->dataset().field(traits.wordField))];
    if (field.byteLength > 0)
        E_WORD->setMaxLength(field.byteLength / 2);
    start(mode);
    // The count is raised last, after every step that could throw. A construction that aborts
    // never runs the destructor, so it leaves the count unchanged.
    ++openDialogs[size_t(kind_)];
}

TF_word_sub::~TF_word_sub()
{
    --openDialogs[size_t(kind_)];
}

bool TF_word_sub::isOpen(WordListKind kind)
{
    return openDialogs[size_t(kind)] > 0;
}

QString TF_word_sub::word() const
{
    return record_->word();
}

bool TF_word_sub::validate()
{
    // Only a blank word is refused. The warning text comes from the traits, and the focus goes
    // back to the box.
    if (!record_->wordIsBlank())
        return true;
    context().prompter.message(MessageKind::Warning, record_->traits().emptyWordWarning);
    E_WORD->setFocus();
    return false;
}

void TF_word_sub::fillGeneratedValues()
{
    record_->fillSortId();
}

// The result is ignored: every failed save shows the same message, which names a duplicate word as
// the likely cause.
QString TF_word_sub::applyFailedMessage(const ApplyResult&) const
{
    return wordSaveFailedMessage();
}

}  // namespace molvik
