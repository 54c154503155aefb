#pragma once

namespace molvik {

class ClientDataset;
class MitsumoriIds;
class MitsumoriWorkingSet;

// What every line gets from the working set: the defaults of a new row
// (ids, page kind, its node) and the rules run whenever a row is posted
// (node id, not-printed mark, level, parent and child count from the
// focused node, and the node's copy). Installed as the line dataset's
// newRecord and beforePost hooks.
class MitsumoriLineRules {
public:
    MitsumoriLineRules(MitsumoriWorkingSet& workingSet, MitsumoriIds& ids);

    void newLineDefaults(ClientDataset& lines);
    void beforePost(ClientDataset& lines);

private:
    MitsumoriWorkingSet& ws_;
    MitsumoriIds& ids_;
};

}  // namespace molvik
