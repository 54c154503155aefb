#pragma once

#include "kit/ui/pick_list_frame.h"

class QAction;
class QLineEdit;

namespace molvik {

class ReadingTabBar;

// The frame of the customer and employee pick lists: a code box that
// narrows the list to codes beginning with what is typed (upper-cased),
// "クリア(&C)" beside it, the reading tabs, and 新規 (F1), 編集 (F2) and 削除
// (F3) on a tool bar and the grid's right-click menu; 編集 and 削除 only while
// the grid has the focus and shows rows.
//
// Caller protocol: create it, load() (optionally with a code prefix),
// optionally moveToId(), exec(), then if chosen() read chosenId() or the
// chosen row's values with chosenValue().
class CodePickList : public PickListFrame {
    Q_OBJECT
public:
    ~CodePickList() override;

    // Reads the rows with `prefix` in the code box; false after the error.
    bool load(const QString& prefix = QString());
    virtual bool moveToId(const QString& id) = 0;
    QString chosenId() const { return chosenId_; }
    // A column of the chosen row (CUST_NAME, KEISYO, ...).
    QVariant chosenValue(const QString& field) const;

    QLineEdit* codeBox() const { return E_CODE; }
    ReadingTabBar* readingTabs() const { return tabs_; }

    QAction* const A_INSERT;
    QAction* const A_EDIT;
    QAction* const A_DELETE;

protected:
    CodePickList(const WindowContext& context, const QString& formName, const QString& caption,
                 const QString& kindName, QWidget* parent);

    // Builds the grid once the subclass's dataset exists.
    void setUpList(ClientDataset& dataset, const std::vector<GridColumn>& columns, const QString& nameField);

    // ---- what the kind does
    virtual void reload() = 0;   // throws Error
    virtual void narrow(const QString& prefix, const QString& tab) = 0;
    virtual QString currentId() const = 0;
    virtual QString readingField() const = 0;
    // The edit dialog; the saved record's id and code, empty when nothing
    // was saved.
    struct Saved {
        QString id;
        QString code;
    };
    virtual Saved runEditor(const QString& id, bool isNew) = 0;
    virtual bool editorOpen() const = 0;
    // Deletes the current row after its own questions and messages; true
    // when it was deleted.
    virtual bool deleteCurrent() = 0;
    // After a save or delete: the shared lookup list of the kind.
    std::function<void()> refreshLookup;

    QString sortFieldFor(const QString& clickedField) const override;
    void choose() override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool reloadShowingErrors();
    Saved runEditorShowingErrors(const QString& id, bool isNew);
    void applyNarrowing();
    void updateActions();
    void newRecord();
    void editRecord();
    void deleteRecord();

    ClientDataset* dataset_ = nullptr;
    QString nameField_;
    QString alreadyOpen_;
    QLineEdit* E_CODE = nullptr;
    ReadingTabBar* tabs_ = nullptr;
    QString chosenId_;
};

}  // namespace molvik
