#pragma once

#include <QString>
#include <QVariantList>

#include <vector>

namespace molvik {

class MitsumoriCalc;
class MitsumoriNode;
class MitsumoriWorkingSet;

// Line positions within a level. M_SUB_ID values are slots: re-ordering
// moves a line's contents (M_LINK_ID and everything after it, so its
// children follow) between rows instead of renumbering them, which keeps
// every level in ascending M_SUB_ID order. Each row is posted with the
// focus on its node, so the before-post rules refresh levels and copies;
// the roll-up runs once at the end.
class MitsumoriSlots {
public:
    MitsumoriSlots(MitsumoriWorkingSet& workingSet, MitsumoriCalc& calc);

    // An empty line in front of `line`; returns its node, focused.
    MitsumoriNode* insertLine(MitsumoriNode* line);
    // An empty line at the end of the line's level; nullptr when the level
    // ends in a total line.
    MitsumoriNode* appendLine(MitsumoriNode* lineOfLevel);
    // Opens a lower level under an ordinary line without children: writes
    // the heading's transfer mode and hidden mark and adds its first child.
    // nullptr when the line cannot have one.
    MitsumoriNode* addFirstChild(MitsumoriNode* line, const QString& tenkiKubun, bool hiddenLevel);

    enum class Direction { Up, Down };
    // Swaps the line with its neighbour; false when the move is not allowed
    // (a total line, no neighbour, or moving down onto a total line).
    bool moveLine(MitsumoriNode* line, Direction direction);

private:
    std::vector<int> contentFields() const;
    QVariantList contentOf(const QString& subId) const;
    void editSlot(MitsumoriNode* node, const QString& subId);
    void writeContent(const QVariantList& content);
    void postPendingEdit();

    MitsumoriWorkingSet& ws_;
    MitsumoriCalc& calc_;
};

}  // namespace molvik
