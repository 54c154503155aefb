/*
 * Implements the format list dialog. Toolbar actions and two buttons sit above a grid that shows
 * FormatList's dataset, and each of them calls FormatList or opens the TF_format_sub editor.
 * reload keeps the same format current across a reload, and updateActions enables edit, delete and
 * copy only while rows are loaded. Error exceptions from loading or from the editor are shown
 * through the context prompter and do not leave the dialog. Modal editors and the folder picker
 * run through the replaceable execDialog and pickFolder members.
 */
#include "output/ui/tf_format_list.h"

#include "common/prompter.h"
#include "common/error.h"
#include "kit/ui/data_grid.h"
#include "output/ui/tf_format_sub.h"

#include <QAction>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>

namespace molvik {

TF_format_list::TF_format_list(const WindowContext& context, Connection& connection, QString templatesFolder,
                               QWidget* parent)
    : PickListFrame(context, QStringLiteral("TF_format_list"), QSize(360, 320), parent),
      B_CREATE(new QPushButton(QStringLiteral("作成(&E)"), this)),
      B_CANCEL(new QPushButton(QStringLiteral("キャンセル"), this)),
      A_INSERT(new QAction(QStringLiteral("新規"), this)),
      A_COPY(new QAction(QStringLiteral("コピー"), this)),
      A_EDIT(new QAction(QStringLiteral("編集"), this)),
      A_DELETE(new QAction(QStringLiteral("削除"), this)),
      A_UP(new QAction(QStringLiteral("上へ移動"), this)),
      A_DOWN(new QAction(QStringLiteral("下へ移動"), this)),
      A_PLACE(new QAction(QStringLiteral("場所"), this)),
      connection_(connection),
      templatesFolder_(std::move(templatesFolder)),
      formats_(connection)
{
    setWindowTitle(QStringLiteral("書式リスト"));
    // Default behaviours; tests assign their own before triggering an action.
    execDialog = [](QDialog& dialog) { return dialog.exec(); };
    pickFolder = [this] {
        // Starts in the templates folder. It gives an empty string when cancelled, which ends
        // relocate without changes.
        return QFileDialog::getExistingDirectory(this, format_text::folderDialogTitle, templatesFolder_);
    };

    A_INSERT->setToolTip(QStringLiteral("書式を新規登録します。"));
    A_COPY->setToolTip(QStringLiteral("選択している書式をコピーし新規作成します。"));
    A_PLACE->setToolTip(QStringLiteral("テンプレートファイルの場所を一括変更します。"));
    A_UP->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Up));
    A_DOWN->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Down));
    auto* tools = new QToolBar(this);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (QAction* action : {A_INSERT, A_COPY, A_EDIT, A_DELETE, A_UP, A_DOWN, A_PLACE})
        tools->addAction(action);
    addAboveGrid(new QLabel(QStringLiteral("使用する書式を選択してください。"), this));
    addAboveGrid(tools);

    connect(A_INSERT, &QAction::triggered, this, [this] { openEditor(EditMode::New, false); });
    connect(A_COPY, &QAction::triggered, this, [this] { openEditor(EditMode::New, true); });
    connect(A_EDIT, &QAction::triggered, this, [this] { openEditor(EditMode::Modify, false); });
    connect(A_DELETE, &QAction::triggered, this, &TF_format_list::deleteFormat);
    connect(A_UP, &QAction::triggered, this, [this] { move(FormatList::Direction::Up); });
    connect(A_DOWN, &QAction::triggered, this, [this] { move(FormatList::Direction::Down); });
    connect(A_PLACE, &QAction::triggered, this, &TF_format_list::relocate);
    connect(B_CREATE, &QPushButton::clicked, this, &TF_format_list::create);
    connect(B_CANCEL, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QWidget(this);
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->addStretch(1);
    buttonRow->addWidget(B_CREATE);
    buttonRow->addWidget(B_CANCEL);
    addAboveGrid(buttons);

    // A load that fails is reported inside reload, and construction continues with whatever the
    // dataset holds.
    reload();
    GridColumn name;
    name.field = QStringLiteral("FORMAT_NAME");
    name.title = QStringLiteral("書式名");
    name.width = 300;
    setUpGrid(formats_.dataset(), {name}, name.field, QStringLiteral("SORT_ID"));
    // A double-click edits; only Enter chooses.
    grid()->viewport()->installEventFilter(this);
    updateActions();
}

TF_format_list::~TF_format_list() = default;

// The current id is read before load, and the list moves back to it afterwards if it was not 0. On
// an Error the message is shown and false is returned, so openEditor does not try to move to the
// saved format.
bool TF_format_list::reload()
{
    try {
        const int current = formats_.currentFormatId();
        formats_.load();
        if (current)
            formats_.moveToFormat(current);
        return true;
    } catch (const Error& error) {
        context().prompter.message(MessageKind::Error, error.message());
        return false;
    }
}

void TF_format_list::updateActions()
{
    // An inactive dataset, such as one after a failed load, counts as having no rows.
    const bool any = formats_.dataset().isActive() && formats_.dataset().rowCount() > 0;
    A_EDIT->setEnabled(any);
    A_DELETE->setEnabled(any);
    A_COPY->setEnabled(any);
    updateCount();
}

bool TF_format_list::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true consumes every double-click on the viewport, even when A_EDIT is disabled, so
    // it never reaches the base frame's handling.
    if (watched == grid()->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        if (A_EDIT->isEnabled())
            A_EDIT->trigger();
        return true;
    }
    return PickListFrame::eventFilter(watched, event);
}

void TF_format_list::choose()
{
    // Enter takes the same path as 作成, so the template check applies to both.
    create();
}

// Chosen closes the dialog through the base choose. TemplateMissing warns and, when a format is
// current, opens that format in the editor so its path can be fixed. Failed adds no message here.
void TF_format_list::create()
{
    switch (formats_.chooseCurrent()) {
    case FormatList::ChooseOutcome::Chosen:
        PickListFrame::choose();
        return;
    case FormatList::ChooseOutcome::TemplateMissing:
        context().prompter.message(MessageKind::Warning, format_text::templateMissingChoose);
        if (formats_.currentFormatId())
            openEditor(EditMode::Modify, false);
        return;
    case FormatList::ChooseOutcome::Failed:
        return;
    }
}

// Only one editor may exist at a time, which the editor's static count tracks. For a copy, the
// list's dataset and current row are the source the editor copies from. The current id is passed
// in every mode, and the editor ignores it when the mode is New. Only a saved editor leads to a
// reload, which moves to the saved format's id. An unsaved editor returns before updateActions.
void TF_format_list::openEditor(EditMode mode, bool copy)
{
    if (TF_format_sub::isOpen()) {
        context().prompter.message(MessageKind::Warning, format_text::editorAlreadyOpen);
        return;
    }
    TF_format_sub::Source source;
    if (copy)
        source = {&formats_.dataset(), formats_.dataset().currentRow()};
    try {
        TF_format_sub editor(context(), connection_, formats_.currentFormatId(), mode, source, templatesFolder_, this);
        execDialog(editor);
        if (!editor.saved())
            return;
        const int saved = editor.formatId();
        if (reload())
            formats_.moveToFormat(saved);
    } catch (const Error& error) {
        context().prompter.message(MessageKind::Error, error.message());
    }
    updateActions();
}

// Nothing happens when no format is current (id 0) or when the user declines. A failed delete
// shows an error and leaves the list unreloaded, and either way the actions are updated for the
// row count.
void TF_format_list::deleteFormat()
{
    if (formats_.currentFormatId() == 0 ||
        !context().prompter.confirm(format_text::deleteQuestion(formats_.currentName())))
        return;
    if (!formats_.deleteCurrent())
        context().prompter.message(MessageKind::Error, format_text::deleteFailed);
    else
        reload();
    updateActions();
}

void TF_format_list::move(FormatList::Direction direction)
{
    // A Refused move at either end of the list is silent; only a Failed move is reported.
    if (formats_.move(direction) == FormatList::MoveOutcome::Failed)
        context().prompter.message(MessageKind::Error, format_text::moveFailed);
}

void TF_format_list::relocate()
{
    // An empty folder means the picker was cancelled.
    const QString folder = pickFolder();
    if (folder.isEmpty())
        return;
    const FormatList::Relocation result = formats_.relocateTemplates(folder);
    // The message shows how many formats were updated.
    context().prompter.message(MessageKind::Information, format_text::relocatedMessage(result.updated));
}

}  // namespace molvik
