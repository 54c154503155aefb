#pragma once

#include <QMetaObject>
#include <QString>
#include <QStringList>

namespace molvik {

class MitsumoriWorkingSet;

// The editor's line-wise undo: points into the pending-change logs of the
// lines and the header. Each point is thirty characters: the lines' log
// position (ten digits), the header's log position (ten digits) and the
// M_SUB_ID of the line that was current. Reverting to a point discards
// every change logged after it, amounts included, since the calculation
// logs them like typed values.
//
// While the working set's SvPointFlg is on, every move of the line cursor
// records a point by itself.
class MitsumoriUndoPoints {
public:
    explicit MitsumoriUndoPoints(MitsumoriWorkingSet& workingSet);
    ~MitsumoriUndoPoints();
    MitsumoriUndoPoints(const MitsumoriUndoPoints&) = delete;
    MitsumoriUndoPoints& operator=(const MitsumoriUndoPoints&) = delete;

    // A point for the current state; a last point at the same lines
    // position is replaced rather than kept beside it.
    void record();
    void clear() { points_.clear(); }
    const QStringList& points() const { return points_; }

    // Drops a last point that nothing has changed since; true when a point
    // remains to go back to. An emptied list starts again from a point for
    // the current state.
    bool canUndo();
    // Goes back to the last point (canUndo() first): both logs reverted,
    // the tree rebuilt and the point's line focused (the first line when it
    // is gone). The point is removed; a fresh one is recorded when the list
    // became empty. Returns the point's M_SUB_ID.
    QString undo();

    static QString pointText(int linesPosition, int headerPosition, const QString& subId);

private:
    MitsumoriWorkingSet& ws_;
    QStringList points_;
    QMetaObject::Connection cursorFollower_;
};

}  // namespace molvik
