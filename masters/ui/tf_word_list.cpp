/*
 * Builds the pick-list window for one kind of word list. The kind's traits supply its captions,
 * hints and sizes, and decide whether it has a filter box and whether it re-reads on show, while
 * the WordList member holds the rows the grid shows. Tool-bar, context-menu and shortcut actions
 * call newWord, editWord, deleteWord and move. Each changes the database through WordList or a
 * TF_word_sub dialog, then refreshes the count and the enabled state of 編集 and 削除. The grid's
 * event filter keeps the single column filling the grid and the actions in step with the grid's
 * focus.
 */
#include "masters/ui/tf_word_list.h"

#include "common/prompter.h"
#include "common/error.h"
#include "kit/ui/data_grid.h"
#include "db/dataset.h"
#include "masters/ui/tf_word_sub.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>

#include <algorithm>

namespace molvik {
namespace {

const QString kOrderHint = QStringLiteral("並び順を変更します。");

// The hint serves as both tool tip and status tip, so hovering and the status bar say the same
// thing.
QAction* makeAction(const QString& text, const QKeySequence& key, const QString& hint, QObject* parent)
{
    auto* action = new QAction(text, parent);
    action->setShortcut(key);
    action->setToolTip(hint);
    action->setStatusTip(hint);
    return action;
}

QSize minimumSizeOf(WordListKind kind)
{
    const WordListTraits& traits = wordListTraits(kind);
    return {traits.minimumWidth, traits.minimumHeight};
}

}  // namespace

// The actions are built from wordListTraits(kind) rather than words_.traits(), because they are
// declared before words_ and so are built before it exists.
TF_word_list::TF_word_list(WordListKind kind, const WindowContext& context, Connection& connection, QWidget* parent)
    : PickListFrame(context, wordListTraits(kind).listForm, minimumSizeOf(kind), parent),
      A_INSERT(makeAction(QStringLiteral("新規"), Qt::Key_F1, wordListTraits(kind).newHint, this)),
      A_EDIT(makeAction(QStringLiteral("編集"), Qt::Key_F2, wordListTraits(kind).editHint, this)),
      A_DELETE(makeAction(QStringLiteral("削除"), Qt::Key_F3, wordListTraits(kind).deleteHint, this)),
      A_UP(makeAction(QStringLiteral("上へ移動"), Qt::CTRL | Qt::SHIFT | Qt::Key_Up, kOrderHint, this)),
      A_DOWN(makeAction(QStringLiteral("下へ移動"), Qt::CTRL | Qt::SHIFT | Qt::Key_Down, kOrderHint, this)),
      kind_(kind),
      connection_(connection),
      words_(kind, connection)
{
    const WordListTraits& traits = words_.traits();
    setWindowTitle(traits.listCaption);

    auto* tools = new QToolBar(this);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tools->addActions({A_INSERT, A_EDIT, A_DELETE});
    tools->addSeparator();
    tools->addActions({A_UP, A_DOWN});
    addAboveGrid(tools);
    grid()->setContextMenuPolicy(Qt::ActionsContextMenu);
    grid()->addActions({A_INSERT, A_EDIT, A_DELETE, A_UP, A_DOWN});
    connect(A_INSERT, &QAction::triggered, this, &TF_word_list::newWord);
    connect(A_EDIT, &QAction::triggered, this, &TF_word_list::editWord);
    connect(A_DELETE, &QAction::triggered, this, &TF_word_list::deleteWord);
    connect(A_UP, &QAction::triggered, this, [this] { move(WordList::Direction::Up); });
    connect(A_DOWN, &QAction::triggered, this, [this] { move(WordList::Direction::Down); });

    if (traits.hasFilterBox) {
        auto* bar = new QWidget(this);
        auto* row = new QHBoxLayout(bar);
        row->setContentsMargins(2, 2, 2, 2);
        E_FILTER = new QLineEdit(bar);
        E_FILTER->setObjectName(QStringLiteral("E_FILTER"));
        E_FILTER->setToolTip(QStringLiteral("文字列を入力してリストを絞り込みます。"));
        auto* clear = new QPushButton(QStringLiteral("クリア(&C)"), bar);
        clear->setAutoDefault(false);
        // Reached by its mnemonic, so that Up on the first row lands in the box.
        clear->setFocusPolicy(Qt::NoFocus);
        row->addWidget(E_FILTER, 1);
        row->addWidget(clear);
        addAboveGrid(bar);
        setTabOrder(E_FILTER, grid());
        // Each keystroke narrows the loaded rows on the client. The count and the actions follow,
        // since the filter may leave no rows and so disable 編集 and 削除.
        connect(E_FILTER, &QLineEdit::textChanged, this, [this](const QString& text) {
            words_.setPrefix(text);
            updateCount();
            updateActions();
        });
        // Clearing the text fires textChanged, which drops the filter, and the focus goes back to
        // the box for the next entry.
        connect(clear, &QPushButton::clicked, this, [this] {
            E_FILTER->clear();
            E_FILTER->setFocus();
        });
    }

    // Unlike reload(), this first read is not wrapped, so an Error from it leaves the constructor.
    words_.load();
    GridColumn column;
    column.field = traits.wordField;
    column.title = traits.columnTitle;
    column.width = traits.columnWidth;
    setUpGrid(words_.dataset(), {column}, traits.wordField, traits.wordField);
    grid()->installEventFilter(this);
    updateCount();
    updateActions();
}

TF_word_list::~TF_word_list()
{
    words_.dataset().close();
}

bool TF_word_list::moveToWord(const QString& word)
{
    return words_.moveToWord(word);
}

void TF_word_list::choose()
{
    // The word is taken before the base choose(), so chosenWord() holds the row that was current
    // when the choice was made.
    chosenWord_ = words_.currentWord();
    PickListFrame::choose();
}

void TF_word_list::showEvent(QShowEvent* event)
{
    // Only the units list re-reads here. The current word is remembered first and made current
    // again if it is still loaded.
    if (words_.traits().reloadOnShow) {
        const QString current = words_.currentWord();
        if (reload())
            words_.moveToWord(current);
    }
    PickListFrame::showEvent(event);
    fillWordColumn();
    // With text already in the filter box, the focus goes there with the cursor at the end and no
    // selection, so typing extends the beginning; otherwise the grid takes the focus.
    if (E_FILTER && !E_FILTER->text().isEmpty()) {
        E_FILTER->setFocus();
        E_FILTER->end(false);
    } else {
        grid()->setFocus();
    }
    updateCount();
    updateActions();
}

bool TF_word_list::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid()) {
        switch (event->type()) {
        case QEvent::Resize:
            fillWordColumn();
            break;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            // 編集 and 削除 may depend on the grid having the focus (editNeedsGridFocus), so each
            // focus change re-checks them.
            updateActions();
            break;
        default:
            break;
        }
    }
    return PickListFrame::eventFilter(watched, event);
}

// The one column takes the grid's whole width, less room for a scroll bar.
void TF_word_list::fillWordColumn()
{
    // Example: a grid 250 wide with a frame of 1 and a scroll-bar extent of 17 gives the column
    // 250 − 2 − 17 = 231. std::max keeps a very narrow grid from producing a negative width.
    const int scrollBar = grid()->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid());
    grid()->setColumnWidth(0, std::max(0, grid()->width() - 2 * grid()->frameWidth() - scrollBar));
}

void TF_word_list::updateActions()
{
    const ClientDataset& dataset = words_.dataset();
    const bool rows = dataset.isActive() && dataset.rowCount() > 0;
    // In the units list focused is always true, so the two actions depend on rows alone. 新規 and
    // the move actions are never disabled here.
    const bool focused = !words_.traits().editNeedsGridFocus || grid()->hasFocus();
    A_EDIT->setEnabled(rows && focused);
    A_DELETE->setEnabled(rows && focused);
}

bool TF_word_list::reload()
{
    try {
        words_.load();
        return true;
    } catch (const Error& error) {
        context().prompter.message(MessageKind::Error, error.message());
        return false;
    }
}

void TF_word_list::newWord()
{
    if (mayChange())
        openEditDialog(QString(), EditMode::New);
}

void TF_word_list::editWord()
{
    if (words_.dataset().currentRow() >= 0 && mayChange())
        openEditDialog(words_.currentWord(), EditMode::Modify);
}

void TF_word_list::openEditDialog(const QString& word, EditMode mode)
{
    // Only one edit dialog per kind may be open at once; a second request only shows a warning.
    if (TF_word_sub::isOpen(kind_)) {
        context().prompter.message(MessageKind::Warning, words_.traits().alreadyOpenWarning);
        return;
    }
    QString saved;
    try {
        // The dialog lives on the stack and exec() blocks until it closes. An Error thrown while
        // building or running it is shown, and nothing is reloaded.
        TF_word_sub dialog(kind_, context(), connection_, word, mode, this);
        dialog.exec();
        if (!dialog.saved())
            return;
        saved = dialog.word();
    } catch (const Error& error) {
        context().prompter.message(MessageKind::Error, error.message());
        return;
    }
    // The saved word is made current after the re-read. If the filter hides it, moveToWord returns
    // false and the current row is not moved to it.
    if (reload())
        words_.moveToWord(saved);
    updateCount();
    updateActions();
}

void TF_word_list::deleteWord()
{
    ClientDataset& dataset = words_.dataset();
    if (dataset.currentRow() < 0 || !mayChange())
        return;
    if (!context().prompter.confirm(words_.currentWord() + QStringLiteral(" を削除してよろしいですか？")))
        return;
    // The row index is kept so the row that took the deleted one's place gets selected. Deleting
    // index 5 of 6 leaves 5 rows, so min(5, 4) selects the new last row, index 4.
    const int row = dataset.currentRow();
    if (!words_.deleteCurrent())
        context().prompter.message(MessageKind::Error, QStringLiteral("削除エラーが発生しました。"));
    else if (reload() && dataset.rowCount() > 0)
        dataset.setCurrentRow(std::min(row, dataset.rowCount() - 1));
    updateCount();
    updateActions();
}

void TF_word_list::move(WordList::Direction direction)
{
    // A Refused move (first or last row, or no rows) is silent; only a failed database write shows
    // the error.
    if (words_.move(direction) == WordList::MoveOutcome::Failed)
        context().prompter.message(MessageKind::Error, QStringLiteral("登録エラーが発生しました。"));
}

}  // namespace molvik
