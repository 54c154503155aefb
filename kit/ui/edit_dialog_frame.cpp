/*
 * Implements a modal dialog frame that edits one record of a ClientDataset through editors bound
 * to its fields. Each bindField call adds a Binding, whose column is its position, and start
 * builds a DatasetModel with one column per binding in that same order, so every field must be
 * bound before start. Typing flows through typed into the model, and values the record fills in
 * are shown back; showing_ keeps these programmatic updates from counting as typing. commit checks
 * the fields, posts the record and applies it to the connection; abandon and reject discard the
 * pending edits and any unapplied changes. F11 and F12 press 登録 and 中止, F4 runs a field's input
 * aid, and Enter moves to the next field.
 */
#include "kit/ui/edit_dialog_frame.h"

#include "common/prompter.h"
#include "settings/settings_record.h"
#include "common/codes.h"
#include "kit/ui/field_keys.h"
#include "kit/ui/windows_color.h"
#include "db/dataset_model.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace molvik {

namespace {

// The only text applyFailedMessage returns here, whatever the apply result holds.
const QString kConflict = QStringLiteral(
    "登録が競合しました。\r\n\r\n編集中に他のユーザによりこのデータが変更または削除された可能性があります。\r\n"
    "編集を中止して再度開き直してください。");
const QString kAbandon = QStringLiteral("中止してよろしいですか？\r\n\r\n※現在編集中の内容は破棄されます。");
const QString kSaveChanges = QStringLiteral("変更を保存しますか？");

// The widget that shows the typed text: an editable combo box's line edit.
QWidget* textWidget(QWidget* editor)
{
    // The inner line edit is what holds focus and key presses, so it is the widget to watch and
    // colour.
    if (auto* combo = qobject_cast<QComboBox*>(editor); combo && combo->lineEdit())
        return combo->lineEdit();
    return editor;
}

// Returns empty for any other editor type, so such editors never feed text into the record.
QString editorText(QWidget* editor)
{
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        return line->text();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(editor))
        return memo->toPlainText();
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        return combo->currentText();
    return {};
}

void setEditorText(QWidget* editor, const QString& text)
{
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setText(text);
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(editor)) {
        memo->setPlainText(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // A non-editable combo can only pick an item; findText gives -1 for text not in the list,
        // which clears the choice.
        if (combo->isEditable())
            combo->setEditText(text);
        else
            combo->setCurrentIndex(combo->findText(text));
    }
}

void setReadOnly(QWidget* editor)
{
    // An editable combo's line edit becomes read-only; a combo without one, or any other widget,
    // is disabled instead.
    if (auto* line = qobject_cast<QLineEdit*>(textWidget(editor)))
        line->setReadOnly(true);
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(editor))
        memo->setReadOnly(true);
    else
        editor->setEnabled(false);
}

void setBase(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, colour);
    widget->setPalette(palette);
}

QPushButton* makeButton(const QString& text, QKeySequence key, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setShortcut(key);
    // Enter moves between fields; it never presses a button.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

}  // namespace

// One bound editor. The dialog owns each Binding through a unique_ptr, so the address captured by
// the editor's signal lambdas stays valid as bindings_ grows.
struct EditDialogFrame::Binding {
    QWidget* editor;
    QString field;
    FieldKind kind;
    std::function<void()> inputAid;
    int column;                 // of the model over the record
    QString unreadable;         // why the typed text could not be stored, empty when it was
};

EditDialogFrame::EditDialogFrame(const WindowContext& context, ClientDataset& record, Connection& connection,
                                 ApplyTarget target, QWidget* parent)
    : QDialog(parent), context_(context), record_(record), connection_(connection), target_(std::move(target))
{
    setModal(true);
    fieldKeys_ = new FieldKeys(this, fromWindowsColor(context.settings.EnterColor));
    modePanel_ = new QLabel(this);
    modePanel_->setObjectName(QStringLiteral("P_MODE"));
    modePanel_->setAlignment(Qt::AlignCenter);
    modePanel_->setAutoFillBackground(true);
    modePanel_->setMinimumSize(64, fontMetrics().height() + 8);
    QFont bold = modePanel_->font();
    bold.setBold(true);
    modePanel_->setFont(bold);

    fieldArea_ = new QWidget(this);
    commitButton_ = makeButton(QStringLiteral("登録 ［F11］"), Qt::Key_F11, this);
    cancelButton_ = makeButton(QStringLiteral("中止 ［F12］"), Qt::Key_F12, this);
    connect(commitButton_, &QPushButton::clicked, this, &EditDialogFrame::commit);
    connect(cancelButton_, &QPushButton::clicked, this, &EditDialogFrame::abandon);

    auto* top = new QHBoxLayout;
    top->addWidget(modePanel_);
    top->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(commitButton_);
    buttons->addWidget(cancelButton_);
    auto* column = new QVBoxLayout(this);
    column->addLayout(top);
    column->addWidget(fieldArea_, 1);
    column->addLayout(buttons);
}

EditDialogFrame::~EditDialogFrame() = default;

void EditDialogFrame::bindReadOnlyField(QWidget* editor, const QString& field)
{
    bindField(editor, field);
    setReadOnly(editor);
    setBase(textWidget(editor), fromWindowsColor(context_.settings.ReadOnlyColor));
}

void EditDialogFrame::bindField(QWidget* editor, const QString& field, FieldKind kind,
                                std::function<void()> inputAid)
{
    auto binding = std::make_unique<Binding>(
        Binding{editor, field, kind, std::move(inputAid), int(bindings_.size()), QString()});
    Binding* b = binding.get();
    bindings_.push_back(std::move(binding));

    QWidget* text = textWidget(editor);
    // Code and number fields switch the input method off and hint Latin (and digits for numbers);
    // other kinds keep it on.
    const bool latin = kind == FieldKind::Code || kind == FieldKind::Number;
    text->setAttribute(Qt::WA_InputMethodEnabled, !latin);
    if (latin)
        text->setInputMethodHints(kind == FieldKind::Number ? Qt::ImhPreferLatin | Qt::ImhPreferNumbers
                                                             : Qt::ImhPreferLatin);
    fieldKeys_->watch(editor);
    // Filters both the editor and its inner line edit, so F4 is caught whichever of the two has
    // focus.
    editor->installEventFilter(this);
    if (text != editor)
        text->installEventFilter(this);
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        connect(line, &QLineEdit::textEdited, this, [this, b] { typed(*b); });
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(editor))
        connect(memo, &QPlainTextEdit::textChanged, this, [this, b] { typed(*b); });
    else if (auto* combo = qobject_cast<QComboBox*>(editor))
        connect(combo, &QComboBox::currentTextChanged, this, [this, b] { typed(*b); });
}

// Matches either the editor or its inner line edit, as eventFilter may see either one.
EditDialogFrame::Binding* EditDialogFrame::bindingOf(const QObject* editor)
{
    for (const auto& binding : bindings_) {
        if (binding->editor == editor || textWidget(binding->editor) == editor)
            return binding.get();
    }
    return nullptr;
}

const EditDialogFrame::Binding* EditDialogFrame::bindingOf(const QString& field) const
{
    for (const auto& binding : bindings_) {
        if (binding->field == field)
            return binding.get();
    }
    return nullptr;
}

// Returns false so that commit can return its result directly; the focus goes to the offending
// field when that field is bound.
bool EditDialogFrame::refuse(const QString& message, const QString& field)
{
    context_.prompter.message(MessageKind::Warning, message);
    if (QWidget* editor = editorOf(field))
        editor->setFocus();
    return false;
}

QWidget* EditDialogFrame::editorOf(const QString& field) const
{
    const Binding* binding = bindingOf(field);
    return binding ? binding->editor : nullptr;
}

// Must follow every bindField call, since the model's columns are taken from the bindings as they
// are now.
void EditDialogFrame::start(EditMode mode)
{
    mode_ = mode;
    const bool isNew = mode == EditMode::New;
    modePanel_->setText(isNew ? QStringLiteral("新規") : QStringLiteral("修正"));
    QPalette palette = modePanel_->palette();
    palette.setColor(QPalette::Window, isNew ? QColor(0, 128, 0) : QColor(255, 0, 0));
    palette.setColor(QPalette::WindowText, Qt::white);
    modePanel_->setPalette(palette);

    if (isNew) {
        // A record the caller already put into Insert state is not appended a second time.
        if (record_.state() != DatasetState::Insert)
            record_.append();
        initNewRecord();
    }
    std::vector<GridColumn> columns;
    for (const auto& binding : bindings_) {
        GridColumn column;
        column.field = binding->field;
        columns.push_back(column);
    }
    model_ = std::make_unique<DatasetModel>(record_, std::move(columns));
    showRecord();
    // Cleared after showRecord, so showing the record never counts as a user change.
    modified_ = false;
    saved_ = false;
    if (!bindings_.empty())
        bindings_.front()->editor->setFocus();
}

QString EditDialogFrame::recordText(const Binding& binding) const
{
    // Reads the bound column of the dataset's current row in edit form, through the model.
    return model_->data(model_->index(record_.currentRow(), binding.column), Qt::EditRole).toString();
}

void EditDialogFrame::showText(Binding& binding, const QString& text)
{
    // Skips identical text so the caret and selection are kept and no change signal fires.
    // showing_ then makes typed ignore the signals that setEditorText raises.
    if (editorText(binding.editor) == text)
        return;
    showing_ = true;
    setEditorText(binding.editor, text);
    showing_ = false;
}

void EditDialogFrame::showRecord()
{
    if (!model_)
        return;
    for (const auto& binding : bindings_) {
        // Showing the stored value discards any earlier unreadable text and its error.
        binding->unreadable.clear();
        showText(*binding, recordText(*binding));
    }
}

void EditDialogFrame::showField(const QString& field)
{
    if (!model_)
        return;
    for (const auto& binding : bindings_) {
        if (binding->field == field) {
            binding->unreadable.clear();
            showText(*binding, recordText(*binding));
        }
    }
}

// Goes through typed exactly like user input, so it marks the record modified and writes the text
// to the record.
void EditDialogFrame::setFieldText(const QString& field, const QString& text)
{
    for (const auto& binding : bindings_) {
        if (binding->field == field) {
            showText(*binding, text);
            typed(*binding);
        }
    }
}

void EditDialogFrame::typed(Binding& binding)
{
    if (showing_ || !model_)
        return;
    // Set before the write, so even text the record refuses counts as a change for abandon and
    // reject.
    modified_ = true;
    QString text = editorText(binding.editor);
    // Code fields are converted with AnsiUpperCase_CD as they are typed. When the result differs,
    // it replaces the text and the caret is put back where it was.
    if (binding.kind == FieldKind::Code) {
        const QString upper = AnsiUpperCase_CD(text).toString();
        if (upper != text) {
            auto* line = qobject_cast<QLineEdit*>(textWidget(binding.editor));
            const int caret = line ? line->cursorPosition() : 0;
            showText(binding, upper);
            if (line)
                line->setCursorPosition(caret);
            text = upper;
        }
    }
    // On refusal the text stays in the editor and the other fields are not refreshed.
    if (!writeToRecord(binding, text))
        return;
    // The record's field hooks may have filled other fields.
    for (const auto& other : bindings_) {
        // A field holding unreadable text keeps what the user typed rather than the record's
        // value.
        if (other.get() != &binding && other->unreadable.isEmpty())
            showText(*other, recordText(*other));
    }
}

bool EditDialogFrame::writeToRecord(Binding& binding, const QString& text)
{
    if (model_->setData(model_->index(record_.currentRow(), binding.column), text)) {
        binding.unreadable.clear();
        return true;
    }
    // Kept until the text is mended; 登録 reports it.
    binding.unreadable = model_->lastError();
    return false;
}

// F4 runs the field's input aid; FieldKeys moves between the fields and
// paints the focused one.
bool EditDialogFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        Binding* binding = bindingOf(watched);
        if (binding && binding->inputAid && key->key() == Qt::Key_F4
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            binding->inputAid();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void EditDialogFrame::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // Unmodified Enter never reaches QDialog, so it cannot accept or reject the dialog; it
        // moves focus instead.
        focusNextPrevChild(true);
        return;
    }
    QDialog::keyPressEvent(event);
}

QString EditDialogFrame::applyFailedMessage(const ApplyResult&) const
{
    return kConflict;
}

bool EditDialogFrame::applyRecord()
{
    // Sends the record's pending changes to target_ over connection_; on failure the error is
    // shown and the dialog stays open.
    const ApplyResult result = record_.applyUpdates(connection_, target_);
    if (result.ok())
        return true;
    context_.prompter.message(MessageKind::Error, applyFailedMessage(result));
    return false;
}

bool EditDialogFrame::commit()
{
    if (!model_ || !record_.isActive())
        return false;
    // The order matters: finishing typing, checking unreadable fields, validate, then edit if
    // browsing, fillGeneratedValues and post. Any Error thrown while editing or posting is shown,
    // and the dialog stays open.
    finishTyping();
    for (const auto& binding : bindings_) {
        if (!binding->unreadable.isEmpty())
            return refuse(binding->unreadable, binding->field);
    }
    if (!validate())
        return false;
    try {
        if (record_.state() == DatasetState::Browse)
            record_.edit();
        fillGeneratedValues();
        record_.post();
    } catch (const Error& error) {
        context_.prompter.message(MessageKind::Error, error.message());
        return false;
    }
    // Shows the values the post and fillGeneratedValues put into the record before applying it.
    showRecord();
    // If the apply fails, the record stays posted but unapplied and the dialog remains open, so
    // the user can commit again or discard.
    if (!applyRecord())
        return false;
    saved_ = true;
    done(QDialog::Accepted);
    return true;
}

void EditDialogFrame::abandon()
{
    // Asks only when something was typed; declining keeps the dialog open.
    if (modified_ && !context_.prompter.confirmNoDefault(kAbandon))
        return;
    discard();
    done(QDialog::Rejected);
}

// Closing or Esc: an unmodified dialog closes quietly. Yes commits and closes only if the commit
// succeeds, No discards and closes, and Cancel keeps editing.
void EditDialogFrame::reject()
{
    if (!modified_) {
        discard();
        done(QDialog::Rejected);
        return;
    }
    switch (context_.prompter.ask(kSaveChanges)) {
    case Answer::Yes:
        commit();
        break;
    case Answer::No:
        discard();
        done(QDialog::Rejected);
        break;
    case Answer::Cancel:
        break;
    }
}

void EditDialogFrame::discard()
{
    if (!record_.isActive())
        return;
    // Cancels the unposted edit first; cancelUpdates then drops changes that were posted but never
    // applied.
    if (record_.state() == DatasetState::Edit || record_.state() == DatasetState::Insert)
        record_.cancel();
    if (record_.hasChanges())
        record_.cancelUpdates();
}

}  // namespace molvik
