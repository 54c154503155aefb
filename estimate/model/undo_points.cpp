/*
 * Keeps the editor's undo points as fixed-width strings and moves the lines and header datasets
 * back to them. The constructor follows the lines dataset's cursor so that each move records a
 * point while SvPointFlg is on and the working set is open. undo turns that flag off with a
 * FlagGuard for its own duration, so its rollbacks and refocusing record nothing, then rebuilds
 * the tree and focuses the point's line.
 */
#include "estimate/model/undo_points.h"

#include "common/error.h"
#include "estimate/model/flag_guard.h"
#include "estimate/model/working_set.h"

namespace molvik {
namespace {

constexpr int kPositionWidth = 10;

int linesPositionOf(const QString& point)
{
    return point.left(kPositionWidth).toInt();
}

int headerPositionOf(const QString& point)
{
    return point.mid(kPositionWidth, kPositionWidth).toInt();
}

// pointText pads the sub id with blanks to at least ten characters, so they are trimmed here.
QString subIdOf(const QString& point)
{
    return point.mid(2 * kPositionWidth).trimmed();
}

}  // namespace

MitsumoriUndoPoints::MitsumoriUndoPoints(MitsumoriWorkingSet& workingSet) : ws_(workingSet)
{
    // The lambda captures this, so the destructor removes the connection.
    cursorFollower_ = QObject::connect(&ws_.CDS_MITSUMORI_SUB, &ClientDataset::currentRowChanged, [this] {
        if (ws_.SvPointFlg && ws_.isOpen())
            record();
    });
}

MitsumoriUndoPoints::~MitsumoriUndoPoints()
{
    QObject::disconnect(cursorFollower_);
}

QString MitsumoriUndoPoints::pointText(int linesPosition, int headerPosition, const QString& subId)
{
    // E.g. positions 3 and 1 with sub id "A7" give "0000000003", "0000000001", then "A7" and eight
    // blanks; a negative field width pads on the right.
    return QStringLiteral("%1%2%3")
        .arg(linesPosition, kPositionWidth, 10, QLatin1Char('0'))
        .arg(headerPosition, kPositionWidth, 10, QLatin1Char('0'))
        .arg(subId, -kPositionWidth);
}

void MitsumoriUndoPoints::record()
{
    // Totals the calculation wrote into the header belong before the point.
    ClientDataset& header = ws_.CDS_MITSUMORI;
    // Posting puts the header's pending totals into its log, so the header position taken below
    // includes them.
    if (header.state() == DatasetState::Edit) {
        try {
            header.post();
        } catch (const Error&) {
            // A refused header keeps its edit; the point still marks the lines.
        }
    }
    const int linesPosition = ws_.CDS_MITSUMORI_SUB.savePoint();
    QString subId;
    if (MitsumoriNode* node = ws_.tree.focused())
        subId = node->data().M_SUB_ID;
    // No line change since the last point: the new point replaces it, keeping the newer header
    // position and focused line.
    if (!points_.isEmpty() && linesPositionOf(points_.last()) == linesPosition)
        points_.removeLast();
    points_.append(pointText(linesPosition, ws_.CDS_MITSUMORI.savePoint(), subId));
}

bool MitsumoriUndoPoints::canUndo()
{
    // A last point at the current lines position would undo nothing, so it is dropped.
    if (!points_.isEmpty() && linesPositionOf(points_.last()) == ws_.CDS_MITSUMORI_SUB.savePoint())
        points_.removeLast();
    if (!points_.isEmpty())
        return true;
    // The next change of the same line stays undoable.
    record();
    return false;
}

QString MitsumoriUndoPoints::undo()
{
    if (points_.isEmpty())
        return {};
    // SvPointFlg is restored when undo returns.
    FlagGuard noPoints(ws_.SvPointFlg, false);
    const QString point = points_.last();
    // rollbackTo drops an edit in progress first.
    ws_.CDS_MITSUMORI_SUB.rollbackTo(qMin(linesPositionOf(point), ws_.CDS_MITSUMORI_SUB.savePoint()));
    ws_.CDS_MITSUMORI.rollbackTo(qMin(headerPositionOf(point), ws_.CDS_MITSUMORI.savePoint()));
    // The tree is rebuilt because the reverted rows can differ in number and contents.
    ws_.buildTree();
    const QString subId = subIdOf(point);
    if (MitsumoriNode* node = ws_.tree.findBySubId(subId))
        ws_.tree.setFocused(node);
    points_.removeLast();
    // A fresh point keeps the next change undoable.
    if (points_.isEmpty())
        record();
    return subId;
}

}  // namespace molvik
