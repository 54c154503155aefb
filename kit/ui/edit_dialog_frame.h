#pragma once

#include "kit/ui/window_context.h"
#include "db/dataset.h"

#include <QColor>
#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;

namespace molvik {

class DatasetModel;
class FieldKeys;

// "新規" (a new record, shown in green) or "修正" (an existing one, in red).
enum class EditMode { New, Modify };

// How an input field is typed. Text and memo fields take Japanese through
// the input method; codes and numbers are typed in Latin letters and digits
// with the input method off. Codes are upper-cased as typed; in memos Enter
// makes a new line and the arrow keys stay inside.
enum class FieldKind { Text, Memo, Code, Number };

// The frame of the master-record edit dialogs: a modal dialog over a
// one-record dataset that the data module owns, with the mode panel, the
// fields the subclass binds, and the buttons 登録 ［F11］ and 中止 ［F12］.
//
// Keyboard: Enter moves to the next field, Up and Down to the previous or
// next one (not in memos, nor while a drop-down list is open); F4 runs the
// focused field's input aid. The focused field is painted in EnterColor.
//
// 登録 runs validate(), then fillGeneratedValues(), posts and applies by key
// and original values; a failed apply shows applyFailedMessage() and keeps
// the dialog open. 中止 asks before throwing typed changes away. The close
// box (and Esc) on a changed record asks whether to save: Yes saves (and
// stays open when that fails), No discards, Cancel stays. Afterwards the
// caller asks saved() and reads the saved values from the dataset.
class EditDialogFrame : public QDialog {
    Q_OBJECT
public:
    EditDialogFrame(const WindowContext& context, ClientDataset& record, Connection& connection,
                    ApplyTarget target, QWidget* parent = nullptr);
    ~EditDialogFrame() override;

    // Starts editing the record the subclass has opened, once its fields are
    // bound: for 新規 a row is appended and initNewRecord() fills its
    // defaults. The fields show the record and the first one takes the focus.
    void start(EditMode mode);
    EditMode mode() const { return mode_; }

    bool saved() const { return saved_; }
    // A field has been changed since start().
    bool modified() const { return modified_; }
    // For a control that is not a field of the record (a password box) but
    // whose change must be saved or confirmed away like one.
    void markModified() { modified_ = true; }

    // 登録: true when the record was saved (the dialog is then closed).
    bool commit();
    // 中止: asks first when the record was changed.
    void abandon();

    QLabel* modePanel() const { return modePanel_; }
    QPushButton* commitButton() const { return commitButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }

protected:
    // What validate() does with a refusal: the warning, then the focus on
    // the field it names. Always false, so validate() can return it.
    bool refuse(const QString& message, const QString& field);
    // The subclass lays out its fields and captions in this widget.
    QWidget* fieldArea() const { return fieldArea_; }
    // Binds an editor (QLineEdit, QPlainTextEdit or QComboBox) to a field of
    // the record, before start(). Typing writes into the record at once, so
    // the record's field hooks run; what they change is shown again.
    // `inputAid` is what F4 runs there (automatic numbering, address search,
    // a calendar).
    void bindField(QWidget* editor, const QString& field, FieldKind kind = FieldKind::Text,
                   std::function<void()> inputAid = {});
    // A field that is shown, painted in ReadOnlyColor and never typed into.
    void bindReadOnlyField(QWidget* editor, const QString& field);
    QWidget* editorOf(const QString& field) const;
    // Writes text into a field as typing would (for input aids).
    void setFieldText(const QString& field, const QString& text);
    // After the subclass changed the record itself: the fields show it again.
    void showRecord();
    // The same for one field.
    void showField(const QString& field);

    ClientDataset& record() const { return record_; }
    const WindowContext& context() const { return context_; }

    // ---- hooks
    // Defaults of a new record (the record is being inserted).
    virtual void initNewRecord() {}
    // Checks the record before saving; on a fault it warns, focuses the
    // field and returns false.
    virtual bool validate() { return true; }
    // What leaving a field does that has not happened yet, run first by
    // 登録: its key (F11) leaves the focus where it is.
    virtual void finishTyping() {}
    // Values made at saving (new ids, trimmed codes); the record is being
    // edited. May throw Error, which is shown and keeps the dialog open.
    virtual void fillGeneratedValues() {}
    // What a failed apply shows; by default the conflict message.
    virtual QString applyFailedMessage(const ApplyResult& result) const;
    // Writes the posted record; false, after the message, when it failed.
    // By default applies by the target in one transaction.
    virtual bool applyRecord();
    Connection& connection() const { return connection_; }

    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Binding;
    Binding* bindingOf(const QObject* editor);
    const Binding* bindingOf(const QString& field) const;
    QString recordText(const Binding& binding) const;
    void showText(Binding& binding, const QString& text);
    void typed(Binding& binding);
    bool writeToRecord(Binding& binding, const QString& text);
    void discard();

    WindowContext context_;
    ClientDataset& record_;
    Connection& connection_;
    ApplyTarget target_;
    EditMode mode_ = EditMode::Modify;
    std::vector<std::unique_ptr<Binding>> bindings_;
    std::unique_ptr<DatasetModel> model_;
    FieldKeys* fieldKeys_ = nullptr;
    QLabel* modePanel_ = nullptr;
    QWidget* fieldArea_ = nullptr;
    QPushButton* commitButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    bool saved_ = false;
    bool modified_ = false;
    bool showing_ = false;   // editors are being filled from the record, not typed into
};

}  // namespace molvik
