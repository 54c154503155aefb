#pragma once

#include "estimate/model/calculator.h"
#include "estimate/model/ids.h"
#include "estimate/model/line_rules.h"
#include "estimate/model/mitsumori_text_file.h"
#include "estimate/model/records.h"
#include "estimate/model/slots.h"
#include "estimate/model/working_set.h"

namespace molvik {

class Connection;
class TDM_db_lookup;

// The estimate part of the main data module, put together: the working
// set with its line rules and calculation wired in, and the record and
// slot operations over it. The editor, the text file and the command line
// all work through one of these.
class MitsumoriModule {
public:
    MitsumoriModule(Connection& connection, TDM_db_lookup& lookup);
    MitsumoriModule(const MitsumoriModule&) = delete;
    MitsumoriModule& operator=(const MitsumoriModule&) = delete;

    MitsumoriIds ids;
    MitsumoriWorkingSet workingSet;
    MitsumoriLineRules lineRules;
    MitsumoriCalc calc;
    MitsumoriRecords records;
    MitsumoriSlots slotRules;
    MitsumoriTextFile textFile;
};

}  // namespace molvik
