/*
 * Runs one editing session of an estimate on top of MitsumoriModule. open loads the estimate
 * through its records. save and saveForClose write it with MITSUMORI_COMMIT, and discard drops or
 * deletes it. The query methods tell the window when to ask before cancelling, when an automatic
 * save is due and what the cover shows. The mode, id, SavedFlg, SavingFlg and savedAt describe the
 * session. undoPoints is cleared and given a fresh first point after open and after each
 * successful commit.
 */
#include "estimate/model/mitsumori_editing.h"

#include "db/dm_db_lookup.h"
#include "estimate/model/fields.h"
#include "estimate/model/flag_guard.h"
#include "estimate/model/mitsumori_module.h"

#include <QDateTime>

namespace molvik {
namespace {

// The value that marks a flag cell as set in the output format table.
const QString kMarked = QStringLiteral("○");

bool editing(const ClientDataset& dataset)
{
    return dataset.state() == DatasetState::Edit || dataset.state() == DatasetState::Insert;
}

}  // namespace

const QString MitsumoriEditing::kModeNew = QStringLiteral("新規");
const QString MitsumoriEditing::kModeModify = QStringLiteral("修正");

MitsumoriEditing::MitsumoriEditing(MitsumoriModule& module, TDM_db_lookup& lookup)
    : undoPoints(module.workingSet), module_(module), lookup_(lookup)
{
}

void MitsumoriEditing::open(const QString& mId, OpenMode mode, bool copy, const QString& sourceId)
{
    MitsumoriWorkingSet& ws = module_.workingSet;
    {
        // The guard's scope ends before the first undo point is recorded, so loading records none
        // itself.
        FlagGuard noPoints(ws.SvPointFlg, false);
        module_.records.open(mId, mode, copy, sourceId);
    }
    // If records.open throws, the mode and id stay as they were.
    mode_ = mode;
    mId_ = mId;
    // After clearing, the first recorded point holds the state just loaded.
    undoPoints.clear();
    undoPoints.record();
}

void MitsumoriEditing::close()
{
    FlagGuard noPoints(module_.workingSet.SvPointFlg, false);
    module_.workingSet.CDS_MITSUMORI_SUB.clearFilter();
    module_.workingSet.close();
}

bool MitsumoriEditing::hasPendingChanges() const
{
    const MitsumoriWorkingSet& ws = module_.workingSet;
    return editing(ws.CDS_MITSUMORI) || editing(ws.CDS_MITSUMORI_SUB) || ws.CDS_MITSUMORI.hasChanges()
        || ws.CDS_MITSUMORI_SUB.hasChanges();
}

CommitResult MitsumoriEditing::commit()
{
    const CommitResult result = module_.records.MITSUMORI_COMMIT();
    // After a failure nothing is reset, so the mode, flags and undo points stay as they were.
    if (result.ok) {
        mode_ = OpenMode::Modify;
        SavedFlg = true;
        savedAt_ = QTime::currentTime();
        undoPoints.clear();
        undoPoints.record();
    }
    return result;
}

CommitResult MitsumoriEditing::save()
{
    // While SavingFlg is true, autoSaveDue answers false.
    FlagGuard busy(SavingFlg, true);
    return commit();
}

CommitResult MitsumoriEditing::saveForClose()
{
    FlagGuard busy(SavingFlg, true);
    ClientDataset& header = module_.workingSet.CDS_MITSUMORI;
    try {
        // Lines are posted before the header is edited, so one pending line edit is included in
        // the commit.
        if (editing(module_.workingSet.CDS_MITSUMORI_SUB))
            module_.workingSet.CDS_MITSUMORI_SUB.post();
        if (!editing(header))
            header.edit();
        header.setValue(QStringLiteral("UPDATE_DATE"), QDateTime::currentDateTime());
        header.post();
    } catch (const Error& e) {
        return CommitResult{false, e.message()};
    }
    return commit();
}

bool MitsumoriEditing::cancelNeedsQuestion() const
{
    return mode_ == OpenMode::New || hasPendingChanges();
}

bool MitsumoriEditing::discard()
{
    SavedFlg = false;
    MitsumoriWorkingSet& ws = module_.workingSet;
    FlagGuard noPoints(ws.SvPointFlg, false);
    // A new estimate is first cancelled in both tables, then deleted by its id. The result is
    // whether that deletion succeeded.
    if (mode_ == OpenMode::New) {
        ws.CDS_MITSUMORI_SUB.cancel();
        ws.CDS_MITSUMORI.cancel();
        return module_.records.MITSUMORI_DELETE(mId_).ok;
    }
    // An existing estimate keeps its stored rows and only drops the cached changes.
    ws.CDS_MITSUMORI_SUB.cancelUpdates();
    ws.CDS_MITSUMORI.cancelUpdates();
    return true;
}

bool MitsumoriEditing::autoSaveDue(bool editorActive, bool cellEditing) const
{
    // SvPointFlg is held false while bulk tools, loading and importing run, so no automatic save
    // starts during them.
    return editorActive && !cellEditing && module_.workingSet.SvPointFlg && !SavingFlg && hasPendingChanges();
}

bool MitsumoriEditing::coverShowsTotalWithTax() const
{
    const ClientDataset& formats = lookup_.CDS_T_FORMAT;
    // An inactive table or a missing column falls back to showing the total with tax.
    if (!formats.isActive())
        return true;
    const int selected = formats.fieldIndex(QStringLiteral("SELECT_FLG"));
    const int taxFlag = formats.fieldIndex(QStringLiteral("TAX_FLG"));
    if (selected < 0 || taxFlag < 0)
        return true;
    // The first row marked as selected decides. If no row is selected, the total with tax is
    // shown.
    for (int row = 0; row < formats.rowCount(); ++row) {
        if (formats.valueAt(row, selected).toString() == kMarked)
            return formats.valueAt(row, taxFlag).toString() == kMarked;
    }
    return true;
}

bool MitsumoriEditing::taxRateDiffers() const
{
    const MitsumoriWorkingSet& ws = module_.workingSet;
    const Money estimate = moneyOf(ws.CDS_MITSUMORI.value(ws.headerFields().TAX_RITSU));
    const Money company = moneyOf(ws.companyValue(QStringLiteral("TAX_RITSU")));
    // A null rate counts as zero on both sides, so two empty rates do not differ.
    return estimate.orZero() != company.orZero();
}

}  // namespace molvik
