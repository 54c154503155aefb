/*
 * A pick-list window over a master table: a code box and reading tabs above a grid narrow the
 * rows, and new, edit and delete actions open the editor or remove the current row. setUpList must
 * be called with the dataset and columns before load; until then applyNarrowing does nothing.
 * After an edit, a new record or a delete, the list calls refreshLookup if it is set, reloads,
 * narrows again and moves back to the affected record. Errors from reloading or from the editor
 * are shown through the prompter instead of being passed on.
 */
#include "masters/ui/code_pick_list.h"

#include "masters/ui/list_columns.h"
#include "common/codes.h"
#include "common/error.h"
#include "common/prompter.h"
#include "db/dataset.h"
#include "kit/ui/data_grid.h"
#include "kit/ui/reading_tab_bar.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>

namespace molvik {
CodePickList::CodePickList(const WindowContext& context, const QString& formName, const QString& caption,
                           const QString& kindName, QWidget* parent)
    : PickListFrame(context, formName, QSize(330, 100), parent),
      A_INSERT(pickListAction(QStringLiteral("新規"), Qt::Key_F1, kindName + QStringLiteral("を新規登録します。"), this)),
      A_EDIT(pickListAction(QStringLiteral("編集"), Qt::Key_F2, QStringLiteral("選択している%1を編集します。").arg(kindName),
                        this)),
      A_DELETE(pickListAction(QStringLiteral("削除"), Qt::Key_F3,
                          QStringLiteral("選択している%1を削除します。").arg(kindName), this)),
      alreadyOpen_(QStringLiteral("すでに%1登録画面が開かれています。").arg(kindName))
{
    setWindowTitle(caption);
    auto* tools = new QToolBar(this);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tools->addActions({A_INSERT, A_EDIT, A_DELETE});
    addAboveGrid(tools);

    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(2, 2, 2, 2);
    E_CODE = new QLineEdit(bar);
    E_CODE->setObjectName(QStringLiteral("E_CODE"));
    E_CODE->setToolTip(QStringLiteral("コード番号を入力してリストを絞り込みます。"));
    // Input methods are turned off, so typed codes go straight into the box.
    E_CODE->setAttribute(Qt::WA_InputMethodEnabled, false);
    auto* clear = new QPushButton(QStringLiteral("クリア(&C)"), bar);
    clear->setObjectName(QStringLiteral("B_CLEAR"));
    clear->setAutoDefault(false);
    // The clear button never takes focus, so the focus it gives the code box stays there.
    clear->setFocusPolicy(Qt::NoFocus);
    row->addWidget(E_CODE, 1);
    row->addWidget(clear);
    addAboveGrid(bar);
    tabs_ = new ReadingTabBar(this);
    addAboveGrid(tabs_);

    connect(E_CODE, &QLineEdit::textChanged, this, [this](const QString& text) {
        // When uppercasing changes the text, setText fires textChanged again with the uppercase
        // text. Returning here leaves the narrowing to that second call, so it runs only once.
        const QString upper = AnsiUpperCase_CD(text).toString();
        if (upper != text) {
            const int caret = E_CODE->cursorPosition();
            E_CODE->setText(upper);
            // setText moves the caret to the end, so it is put back where the user was typing.
            E_CODE->setCursorPosition(caret);
            return;
        }
        applyNarrowing();
    });
    connect(clear, &QPushButton::clicked, this, [this] {
        E_CODE->clear();
        E_CODE->setFocus();
    });
    connect(tabs_, &ReadingTabBar::readingTabChanged, this, [this] {
        applyNarrowing();
        grid()->setFocus();
    });
    connect(A_INSERT, &QAction::triggered, this, &CodePickList::newRecord);
    connect(A_EDIT, &QAction::triggered, this, &CodePickList::editRecord);
    connect(A_DELETE, &QAction::triggered, this, &CodePickList::deleteRecord);
}

CodePickList::~CodePickList() = default;

void CodePickList::setUpList(ClientDataset& dataset, const std::vector<GridColumn>& columns, const QString& nameField)
{
    dataset_ = &dataset;
    nameField_ = nameField;
    setUpGrid(dataset, columns, nameField, columns.front().field);
    grid()->setContextMenuPolicy(Qt::ActionsContextMenu);
    grid()->addActions({A_INSERT, A_EDIT, A_DELETE});
    // The filter lets updateActions run whenever the grid gains or loses focus.
    grid()->installEventFilter(this);
    setTabOrder(E_CODE, grid());
}

bool CodePickList::load(const QString& prefix)
{
    if (!reloadShowingErrors())
        return false;
    // setText narrows through textChanged only when the text changes, so applyNarrowing is also
    // called directly for an unchanged prefix.
    E_CODE->setText(prefix);
    applyNarrowing();
    return true;
}

bool CodePickList::reloadShowingErrors()
{
    try {
        reload();
        return true;
    } catch (const Error& error) {
        context().prompter.message(MessageKind::Error, error.message());
        return false;
    }
}

void CodePickList::applyNarrowing()
{
    // There is nothing to narrow before setUpList or while the dataset is closed.
    if (!dataset_ || !dataset_->isActive())
        return;
    narrow(E_CODE->text(), tabs_->currentReadingTab());
    updateCount();
    updateActions();
}

QVariant CodePickList::chosenValue(const QString& field) const
{
    // Gives an empty QVariant unless a row was chosen and the dataset still has a current row.
    if (!chosen() || !dataset_ || !dataset_->isActive() || dataset_->currentRow() < 0)
        return {};
    return dataset_->value(field);
}

QString CodePickList::sortFieldFor(const QString& clickedField) const
{
    return clickedField == nameField_ ? readingField() : clickedField;
}

void CodePickList::choose()
{
    chosenId_ = currentId();
    PickListFrame::choose();
}

void CodePickList::showEvent(QShowEvent* event)
{
    PickListFrame::showEvent(event);
    // A prefilled code box keeps the focus with the caret at its end, so typing extends the
    // prefix. Otherwise the grid gets the focus.
    if (!E_CODE->text().isEmpty()) {
        E_CODE->setFocus();
        E_CODE->end(false);
    } else {
        grid()->setFocus();
    }
    updateCount();
    updateActions();
}

bool CodePickList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid() && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        updateActions();
    return PickListFrame::eventFilter(watched, event);
}

void CodePickList::updateActions()
{
    const bool rows = dataset_ && dataset_->isActive() && dataset_->rowCount() > 0;
    // Edit and delete need rows and a focused grid, which is why the grid's focus changes call
    // this method.
    A_EDIT->setEnabled(rows && grid()->hasFocus());
    A_DELETE->setEnabled(rows && grid()->hasFocus());
}

CodePickList::Saved CodePickList::runEditorShowingErrors(const QString& id, bool isNew)
{
    try {
        return runEditor(id, isNew);
    } catch (const Error& error) {
        context().prompter.message(MessageKind::Error, error.message());
        // A default Saved has an empty id, which the callers read as nothing saved.
        return {};
    }
}

void CodePickList::newRecord()
{
    if (!mayChange())
        return;
    // Only one editor may be open at a time; a second request shows a warning and stops.
    if (editorOpen()) {
        context().prompter.message(MessageKind::Warning, alreadyOpen_);
        return;
    }
    const Saved saved = runEditorShowingErrors(QString(), true);
    if (saved.id.isEmpty())
        return;
    if (refreshLookup)
        refreshLookup();
    // A failed reload has already shown its error, and the list stays as it was.
    if (!reloadShowingErrors())
        return;
    // The new code in the box narrows the list to it.
    if (E_CODE->text() == saved.code)
        applyNarrowing();
    else
        E_CODE->setText(saved.code);
    // Selects the saved record among the narrowed rows.
    moveToId(saved.id);
}

void CodePickList::editRecord()
{
    if (!dataset_ || dataset_->currentRow() < 0 || !mayChange())
        return;
    if (editorOpen()) {
        context().prompter.message(MessageKind::Warning, alreadyOpen_);
        return;
    }
    const Saved saved = runEditorShowingErrors(currentId(), false);
    if (saved.id.isEmpty())
        return;
    if (refreshLookup)
        refreshLookup();
    if (reloadShowingErrors()) {
        applyNarrowing();
        moveToId(saved.id);
    }
}

void CodePickList::deleteRecord()
{
    if (!dataset_ || dataset_->currentRow() < 0 || !mayChange())
        return;
    // The row index is kept so the selection stays near the deleted row. Deleting row 4 of 5
    // leaves 4 rows and selects row 3, the new last row.
    const int row = dataset_->currentRow();
    // A false result means nothing was deleted, so the list is left untouched.
    if (!deleteCurrent())
        return;
    if (refreshLookup)
        refreshLookup();
    if (reloadShowingErrors()) {
        applyNarrowing();
        if (dataset_->rowCount() > 0)
            dataset_->setCurrentRow(std::min(row, dataset_->rowCount() - 1));
    }
    // The count and the actions are refreshed even when the reload failed.
    updateCount();
    updateActions();
}

}  // namespace molvik
