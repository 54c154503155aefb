#pragma once

#include "estimate/model/records.h"
#include "estimate/model/undo_points.h"

#include <QString>
#include <QTime>

namespace molvik {

class MitsumoriModule;
class TDM_db_lookup;

// One editing of one estimate, as the editor window runs it: the mode
// ("新規" until the first successful save, then "修正"), the saved and
// busy-saving flags, the undo points, and the rules of saving, cancelling
// and closing. The window only asks and shows.
class MitsumoriEditing {
public:
    MitsumoriEditing(MitsumoriModule& module, TDM_db_lookup& lookup);

    // Opens the estimate with undo points on scroll off, then switches them
    // on and records the first point. Throws Error when it is not there.
    void open(const QString& mId, OpenMode mode, bool copy = false, const QString& sourceId = QString());
    // Closes both tables of the working set.
    void close();

    OpenMode mode() const { return mode_; }
    QString mId() const { return mId_; }
    bool SavedFlg = false;
    bool SavingFlg = false;
    // When the last successful save ran; null before.
    QTime savedAt() const { return savedAt_; }

    MitsumoriUndoPoints undoPoints;

    // Lines or header being edited or holding changes not yet written.
    bool hasPendingChanges() const;

    // 保存: posts the pending rows and writes the estimate. On success the
    // mode becomes "修正", SavedFlg is set and the undo list starts afresh
    // (the logs it pointed into are gone); on failure every change stays
    // pending.
    CommitResult save();
    // 登録: the same with UPDATE_DATE set to now.
    CommitResult saveForClose();

    // 中止 asks first unless an existing estimate has nothing pending.
    bool cancelNeedsQuestion() const;
    // 中止 without asking: an existing estimate drops its pending changes,
    // a new one is deleted from the database (placeholder and whatever was
    // saved). False when that deletion failed. SavedFlg is cleared.
    bool discard();

    // An automatic save is due: the editor is the active window, no cell is
    // being edited, no bulk command runs and something is pending.
    bool autoSaveDue(bool editorActive, bool cellEditing) const;

    // The cover shows the total with tax when the selected output format
    // prints it (TAX_FLG "○"), else the total before tax with the company's
    // note.
    bool coverShowsTotalWithTax() const;
    // The estimate's tax rate is not the company's current one.
    bool taxRateDiffers() const;

    static const QString kModeNew;      // "新規"
    static const QString kModeModify;   // "修正"
    QString modeText() const { return mode_ == OpenMode::New ? kModeNew : kModeModify; }

private:
    CommitResult commit();

    MitsumoriModule& module_;
    TDM_db_lookup& lookup_;
    OpenMode mode_ = OpenMode::Modify;
    QString mId_;
    QTime savedAt_;
};

}  // namespace molvik
