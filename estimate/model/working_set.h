#pragma once

#include "common/money.h"
#include "db/dataset.h"
#include "estimate/model/fields.h"
#include "estimate/model/mitsumori_tree.h"

#include <QString>

#include <functional>

namespace molvik {

class TDM_db_lookup;
class Transaction;

// The estimate being edited: the header CDS_MITSUMORI, the lines
// CDS_MITSUMORI_SUB with their computed values, the tree of nodes whose
// copies follow the rows, and the flags that the calculation, the editor
// and its undo share. There is one per program; at most one estimate is
// open in it.
class MitsumoriWorkingSet {
public:
    explicit MitsumoriWorkingSet(TDM_db_lookup& lookup);

    ClientDataset CDS_MITSUMORI;       // one row
    ClientDataset CDS_MITSUMORI_SUB;   // keyed by M_SUB_ID
    MitsumoriTree tree;

    bool CalcStopFlg = false;      // all automatic calculation suspended
    bool AutoPostFlg = false;      // amount changes post the line and roll up
    bool InAutoPostFlg = false;    // such a posting is under way
    bool SvPointFlg = true;        // moving between lines records an undo point
    bool TreeRebuildFlg = false;   // the editor is making nodes itself
    QString PageKubun = QStringLiteral("内訳");   // page kind of new lines

    // The working set keeps the node copies in step and then passes field
    // changes and postings on to these (the calculation's triggers).
    std::function<void(int field)> lineFieldChanged;
    std::function<void()> linePosted;
    std::function<void(int field)> headerFieldChanged;

    // Opens header and lines of one estimate, in load order, and empties
    // the tree.
    void load(Transaction& transaction, const QString& mId);
    void close();
    bool isOpen() const { return CDS_MITSUMORI.isActive() && CDS_MITSUMORI.rowCount() == 1; }
    QString mId() const;

    // Builds the tree from the rows in dataset order, whatever the filter,
    // and focuses the first top-level node. A line whose parent is not found
    // gets no node.
    void buildTree();

    // Overwrites the node's copy with a row's values; the second form takes
    // the cursor's row (its edit buffer while editing).
    bool TreeData_Set(MitsumoriNode* node, RowId row);
    bool TreeData_Set(MitsumoriNode* node);

    // The row a node stands for, found by its M_SUB_ID.
    RowId rowOf(const MitsumoriNode* node) const;
    // Puts the cursor on the node's row; false when that row is not visible.
    bool moveCursorTo(const MitsumoriNode* node);

    const LineFields& lineFields() const { return lineFields_; }
    const HeaderFields& headerFields() const { return headerFields_; }

    // The own-company record, read at the moment it is needed.
    QVariant companyValue(const QString& column) const;
    RoundingMode companyRounding() const;
    // The page kind a new line is given; the editor's start-up value counts
    // as the breakdown.
    QString newLinePageKind() const;

private:
    template <typename ValueOf>
    TMitsumoriTreeData readTreeData(ValueOf valueOf) const;
    void resolveFields();

    TDM_db_lookup& lookup_;
    LineFields lineFields_;
    HeaderFields headerFields_;
    bool lineFieldsResolved_ = false;
    bool headerFieldsResolved_ = false;
};

}  // namespace molvik
