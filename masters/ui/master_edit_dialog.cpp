/*
 * Builds the edit dialog shared by the coded masters: a two-column grid of captions and bound
 * editors over the record's dataset, check-box flags written into fields by hand, address rows
 * filled from the postal-code dictionary, code numbering and a save through the record's own
 * apply. Subclasses add their rows first and then call openAndStart, which opens the record, caps
 * each line editor at its field's byte width and starts the frame. The applyRecord override turns
 * a refusal into a warning on its field and a failed apply into an error message.
 */
#include "masters/ui/master_edit_dialog.h"

#include "common/error.h"
#include "common/prompter.h"
#include "kit/ui/title_label.h"
#include "postal/ui/address_aid.h"
#include "settings/settings_record.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace molvik {

MasterEditDialog::MasterEditDialog(std::unique_ptr<CodedRecord> record, const WindowContext& context,
                                   Connection& connection, ZipDatabase zip, QWidget* parent)
    : EditDialogFrame(context, record->dataset(), connection, record->applyTarget(), parent),
      master_(std::move(record)),
      zip_(std::move(zip))
{
    // Column 0 holds captions and column 1 the editors; only column 1 stretches, so editors take
    // the extra width.
    grid_ = new QGridLayout(fieldArea());
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setColumnStretch(1, 1);
}

// The record goes after the frame, which still refers to its dataset.
MasterEditDialog::~MasterEditDialog()
{
    // 〒 loses the focus while the fields are taken down: nothing to fill then.
    if (postal_)
        disconnect(postal_, nullptr, this, nullptr);
}

void MasterEditDialog::openAndStart(const QString& id, EditMode mode)
{
    // A new record opens with an empty id, and previousCode_ stays empty so the apply sees no
    // earlier code.
    master_->open(mode == EditMode::New ? QString() : id);
    previousCode_ = mode == EditMode::New ? QString() : master_->code();
    // Runs after open because the byte widths come from the opened dataset's fields.
    limitLengths();
    start(mode);
    // Flags are not bound fields, so they are synced here: ticked only when the stored text equals
    // onValue exactly; null or any other value leaves the box clear.
    for (const Flag& flag : flags_)
        flag.box->setChecked(master_->dataset().value(flag.field).toString() == flag.onValue);
}

QCheckBox* MasterEditDialog::addFlag(const QString& text, const QString& field, const QString& onValue,
                                     const QString& hint)
{
    auto* box = new QCheckBox(text, fieldArea());
    box->setObjectName(QStringLiteral("CB_") + field);
    box->setToolTip(hint);
    // Only the user's clicks write: showing the record sets the box quietly.
    connect(box, &QCheckBox::clicked, this, [this, field, onValue](bool ticked) {
        writeValue(field, ticked ? QVariant(onValue) : QVariant());
    });
    flags_.push_back({box, field, onValue});
    // A flag takes only the editor column of its own row.
    grid_->addWidget(box, row_++, 1);
    return box;
}

void MasterEditDialog::writeValue(const QString& field, const QVariant& value)
{
    ClientDataset& dataset = record();
    // Writes nothing when no row is open; a browsing row is put into edit first so setValue lands
    // in a pending change, and markModified records it.
    if (!dataset.isActive() || dataset.currentRow() < 0)
        return;
    if (dataset.state() == DatasetState::Browse)
        dataset.edit();
    dataset.setValue(field, value);
    markModified();
}

void MasterEditDialog::addRow(const QString& caption, QWidget* control)
{
    auto* label = new TitleLabel(caption, TitleColors::of(context().settings), fieldArea());
    label->setMinimumWidth(84);
    grid_->addWidget(label, row_, 0);
    grid_->addWidget(control, row_, 1);
    ++row_;
}

QLineEdit* MasterEditDialog::makeLine(const QString& field, FieldKind kind, const QString& hint,
                                      std::function<void()> inputAid)
{
    auto* editor = new QLineEdit(fieldArea());
    editor->setObjectName(QStringLiteral("DBE_") + field);
    editor->setToolTip(hint);
    bindField(editor, field, kind, std::move(inputAid));
    // Every line made here is kept for limitLengths, including 〒, which is not added through
    // addLine.
    lengthLimited_.emplace_back(editor, field);
    return editor;
}

QLineEdit* MasterEditDialog::addLine(const QString& caption, const QString& field, FieldKind kind, const QString& hint,
                                     std::function<void()> inputAid)
{
    QLineEdit* editor = makeLine(field, kind, hint, std::move(inputAid));
    addRow(caption, editor);
    return editor;
}

QComboBox* MasterEditDialog::addCombo(const QString& caption, const QString& field, const QStringList& items,
                                      bool editable)
{
    auto* combo = new QComboBox(fieldArea());
    combo->setObjectName(QStringLiteral("DBCB_") + field);
    combo->setEditable(editable);
    combo->addItems(items);
    bindField(combo, field);
    addRow(caption, combo);
    return combo;
}

QPlainTextEdit* MasterEditDialog::addMemo(const QString& caption, const QString& field)
{
    auto* memo = new QPlainTextEdit(fieldArea());
    memo->setObjectName(QStringLiteral("DBM_") + field);
    memo->setMinimumHeight(60);
    bindField(memo, field, FieldKind::Memo);
    addRow(caption, memo);
    return memo;
}

namespace {

const QString kYubin = QStringLiteral("YUBIN");
// The three fields a dictionary fill writes, in the prefecture, city, town order searchAddress
// relies on.
const char* const kFilledParts[] = {"ADDRESS1", "ADDRESS2", "ADDRESS3"};

}  // namespace

void MasterEditDialog::addAddressRows(const QString& postalHint, ChosenAddress chosen)
{
    chosenAddress_ = chosen;
    postal_ = makeLine(kYubin, FieldKind::Number, postalHint, [this] { searchAddress(); });
    // textEdited fires only for user typing, not for setText, so a code written by the search
    // doesn't count as typed.
    connect(postal_, &QLineEdit::textEdited, this, [this] { postalTyped_ = true; });
    connect(postal_, &QLineEdit::editingFinished, this, &MasterEditDialog::finishTyping);
    auto* search = new QPushButton(QStringLiteral("…"), fieldArea());
    search->setObjectName(QStringLiteral("B_YUBIN"));
    // The button takes no focus, so clicking it doesn't move the focus off 〒 and set off
    // editingFinished; not auto-default, so Enter doesn't press it.
    search->setFocusPolicy(Qt::NoFocus);
    search->setAutoDefault(false);
    search->setFixedWidth(28);
    connect(search, &QPushButton::clicked, this, &MasterEditDialog::searchAddress);
    auto* postalRow = new QWidget(fieldArea());
    auto* line = new QHBoxLayout(postalRow);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(postal_, 1);
    line->addWidget(search);
    addRow(QStringLiteral("〒"), postalRow);
    addLine(QStringLiteral("都道府県"), QStringLiteral("ADDRESS1"));
    addLine(QStringLiteral("市区町村"), QStringLiteral("ADDRESS2"));
    addLine(QStringLiteral("町域"), QStringLiteral("ADDRESS3"));
    addLine(QStringLiteral("番地"), QStringLiteral("ADDRESS4"));
    addLine(QStringLiteral("ビル名等"), QStringLiteral("ADDRESS5"));
    addLine(QStringLiteral("TEL"), QStringLiteral("TEL"), FieldKind::Number);
    addLine(QStringLiteral("FAX"), QStringLiteral("FAX"), FieldKind::Number);
    addLine(QStringLiteral("E-mail"), QStringLiteral("MAIL"), FieldKind::Code);
}

// A typed 〒 fills the address once it is left. Only while the record is
// being edited: a dialog closed by 中止 has thrown the typing away.
void MasterEditDialog::finishTyping()
{
    if (!postalTyped_)
        return;
    // Cleared before filling, so a second editingFinished (Enter, then leaving the field) doesn't
    // fill again.
    postalTyped_ = false;
    const DatasetState state = record().state();
    if (state == DatasetState::Edit || state == DatasetState::Insert)
        fillAddressFromCode();
}

void MasterEditDialog::fillAddressFromCode()
{
    ClientDataset& dataset = record();
    if (!dataset.isActive() || dataset.currentRow() < 0)
        return;
    if (dataset.state() == DatasetState::Browse)
        dataset.edit();
    // When fillAddress reports nothing filled, the record is not marked modified and the editors
    // are not redrawn.
    if (!fillAddress(context(), dataset, zip_.connection))
        return;
    markModified();
    for (const char* part : kFilledParts)
        showField(QLatin1String(part));
}

void MasterEditDialog::searchAddress()
{
    const std::optional<ZipRow> row = chooseAddress(context(), zip_, this);
    if (!row)
        return;
    // Cleared so that leaving 〒 later doesn't fill from the code again over the parts written
    // below.
    postalTyped_ = false;
    setFieldText(kYubin, row->code);
    fillAddressFromCode();
    // With CodeAndParts the chosen row's own parts overwrite what the code's fill wrote; an empty
    // part is written as null.
    if (chosenAddress_ == ChosenAddress::CodeAndParts) {
        const QString parts[] = {row->prefecture, row->city, row->town};
        for (int i = 0; i < 3; ++i) {
            writeValue(QLatin1String(kFilledParts[i]), parts[i].isEmpty() ? QVariant() : QVariant(parts[i]));
            showField(QLatin1String(kFilledParts[i]));
        }
    }
    // editorOf may give null when the dialog has no ADDRESS4 editor.
    if (QWidget* number = editorOf(QStringLiteral("ADDRESS4")))
        number->setFocus();
}

// Codes, numbers and mail addresses are single-byte; other text may take
// two bytes a character.
void MasterEditDialog::limitLengths()
{
    const ClientDataset& dataset = master_->dataset();
    for (const auto& [editor, field] : lengthLimited_) {
        const int index = dataset.fieldIndex(field);
        auto* line = qobject_cast<QLineEdit*>(editor);
        // Fields absent from the dataset and editors that are not line edits are skipped; a byte
        // width of zero or less means no limit.
        if (index < 0 || !line)
            continue;
        const int bytes = dataset.fields()[size_t(index)].byteLength;
        if (bytes <= 0)
            continue;
        const bool singleByte = line->testAttribute(Qt::WA_InputMethodEnabled) == false;
        // E.g. a 40-byte field: a line with the input method off takes 40 characters, any other
        // takes 20; an odd width rounds down, 41 giving 20.
        line->setMaxLength(singleByte ? bytes : bytes / 2);
    }
}

void MasterEditDialog::proposeCode()
{
    const QString field = master_->table().codeField;
    QString proposed;
    try {
        // The number is taken before asking, so a failure warns without a question and a declined
        // question leaves the field untouched.
        proposed = master_->proposeCode();
    } catch (const Error& error) {
        context().prompter.message(MessageKind::Warning, error.message());
        return;
    }
    if (!context().prompter.confirm(QStringLiteral("コードNoを採番します。よろしいですか？")))
        return;
    setFieldText(field, proposed);
    if (auto* line = qobject_cast<QLineEdit*>(editorOf(field))) {
        line->setFocus();
        // Puts the cursor after the proposed number without selecting it.
        line->end(false);
    }
}

bool MasterEditDialog::passes(const std::optional<MasterRefusal>& refusal)
{
    // True when there is no refusal; otherwise whatever refuse returns.
    return !refusal || refuse(refusal->message, refusal->field);
}

bool MasterEditDialog::applyRecord()
{
    // The record gets the code from before editing and whether the record is new, so it can check
    // the code again while saving.
    const CheckedApply outcome = master_->apply(previousCode_, mode() == EditMode::New);
    // A refusal wins over the result and focuses the field refusalField picks for it.
    if (!outcome.refusal.isEmpty())
        return refuse(outcome.refusal, refusalField(outcome.refusal));
    if (outcome.result.ok())
        return true;
    context().prompter.message(MessageKind::Error, applyFailedMessage(outcome.result));
    return false;
}

QString MasterEditDialog::refusalField(const QString&) const
{
    // The refusal text is ignored here: every refusal focuses the code unless a subclass overrides
    // this.
    return master_->table().codeField;
}

}  // namespace molvik
