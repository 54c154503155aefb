/*
 * Three breakdown-page commands bring in lines or values from other saved estimates: reading
 * ticked lines from another estimate, searching item history, and the history dialog's callbacks
 * that write a found line's values into the focused line or open the found estimate in a new
 * process. The read and write commands post any pending cell edit first and record an undo point
 * before they change the estimate. The history dialog reaches the page only through the
 * HistoryTarget callbacks, which look up focused() each time they run, so they follow whichever
 * line has focus at that moment.
 */
#include "editor/breakdown_page.h"

#include "editor/tf_komoku_rireki.h"
#include "editor/tf_mitsumori_read.h"
#include "common/prompter.h"
#include "estimate/model/mitsumori_module.h"

#include <QLineEdit>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

// The commands of the breakdown page that take lines and values from other
// saved estimates.
namespace molvik {

void BreakdownPage::readOtherEstimate()
{
    MitsumoriNode* node = focused();
    // Nothing happens while the cover is shown or when no line has focus, since the read lines
    // need a line to go in at.
    if (coverShown_ || !node)
        return;
    // A pending cell edit is posted before the dialog opens, so the read starts from the line as
    // typed.
    postPending();
    TF_mitsumori_read dialog(context_, connection_, zip_, lookup_, module_.workingSet.mId(), this);
    dialog.runDialog = runDialog;
    if (exec(dialog) != QDialog::Accepted)
        return;
    // The copied-line list carries the read and is left empty.
    copied_ = dialog.ticked();
    undoPoint();
    LineCommandResult result = LineCommandResult::Done;
    // The lambda captures result by reference, so the outcome of readLines is still known after
    // reshape returns and can be shown.
    reshape([&] { result = commands_->readLines(node, copied_, dialog.source()); });
    copied_.clear();
    updateActions();
    showResult(result);
}

void BreakdownPage::searchHistory()
{
    MitsumoriNode* node = focused();
    // History search works only on ordinary lines: a line with any KUBUN_FLG set, or with a
    // non-zero KEIHI_RITSU, is left alone.
    if (coverShown_ || !node || !node->data().KUBUN_FLG.isEmpty() || !node->data().KEIHI_RITSU.orZero().isZero())
        return;
    postPending();
    MitsumoriWorkingSet& ws = module_.workingSet;
    HistoryTarget target;
    // Reads the field from the row of the line focused when the dialog asks, not the line that was
    // focused when the search began.
    target.currentValue = [this, &ws](const QString& field) {
        return ws.CDS_MITSUMORI_SUB.valueOf(ws.rowOf(focused()), ws.CDS_MITSUMORI_SUB.field(field));
    };
    target.moveTo = [this, &ws](const QString& field) {
        // KOMOKU_NAME and SHIYO sit in the left grid DBGrid1; every other field is looked up in
        // DBGrid2, and a field that grid lacks (column -1) leaves the cursor where it is.
        const bool left = field == QLatin1String("KOMOKU_NAME") || field == QLatin1String("SHIYO");
        LineGrid* grid = left ? DBGrid1 : DBGrid2;
        const int column = grid->columnOf(field);
        if (column >= 0)
            moveToCell(grid, ws.CDS_MITSUMORI_SUB.currentRow(), column);
    };
    target.write = [this](const std::vector<std::pair<QString, QVariant>>& values) { writeFoundValues(values); };
    target.openEstimate = [this](const QString& mId, const QString& subId) { openFoundEstimate(mId, subId); };
    TF_komoku_rireki dialog(context_, connection_, std::move(target), this);
    // The search starts from the current line's item and 仕様 (SHIYO).
    dialog.box(QStringLiteral("KOMOKU_NAME"))->setText(node->data().KOMOKU_NAME);
    dialog.box(QStringLiteral("SHIYO"))->setText(node->data().SHIYO);
    exec(dialog);
}

void BreakdownPage::writeFoundValues(const std::vector<std::pair<QString, QVariant>>& values)
{
    MitsumoriWorkingSet& ws = module_.workingSet;
    MitsumoriNode* node = focused();
    if (!node)
        return;
    postPending();
    undoPoint();
    // The tree focus and the dataset cursor are brought onto the same line; if the cursor can't
    // reach it, none of the values are written.
    ws.tree.setFocused(node);
    if (!ws.moveCursorTo(node))
        return;
    ClientDataset& lines = ws.CDS_MITSUMORI_SUB;
    try {
        // Each value goes in as typed: amounts follow, and a changed
        // amount posts the line and rolls up by itself.
        for (const auto& [field, value] : values) {
            // A field the line can't edit is skipped on its own, so the other values still go in.
            if (!commands_->isEditable(node, field))
                continue;
            // Edit state is entered only when the dataset is browsing, so the values after the
            // first go into the same edit.
            if (lines.state() == DatasetState::Browse)
                lines.edit();
            lines.setValue(field, value);
        }
        // Posting here commits the last value; an Error from any setValue or from this post ends
        // the loop and is shown as a message, and the signals below are still emitted.
        postPending();
    } catch (const Error& error) {
        context_.prompter.message(MessageKind::Error, error.message());
    }
    emit linesChanged();
    emit statusChanged();
}

void BreakdownPage::openFoundEstimate(const QString& mId, const QString& subId)
{
    const QWidget* editor = window();
    // The new window is placed from the main window's frame: the top window of the editor's
    // parent, or the editor itself when it has no parent.
    const QWidget* main = editor->parentWidget() ? editor->parentWidget()->window() : editor;
    const QRect frame = main->geometry();
    // The arguments are the estimate id, top and left each moved 30 pixels, width, height and the
    // line id; a frame at x 100, y 50, sized 1200×800, gives 80, 130, 1200, 800.
    const QStringList arguments{mId, QString::number(frame.top() + 30), QString::number(frame.left() + 30),
                                QString::number(frame.width()), QString::number(frame.height()), subId};
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("molvik"));
    // Tests set startProgram to see the call; otherwise the molvik program beside the running
    // executable is started detached, so it outlives this process.
    if (startProgram)
        startProgram(program, arguments);
    else
        QProcess::startDetached(program, arguments);
}

}  // namespace molvik
