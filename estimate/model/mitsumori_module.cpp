#include "estimate/model/mitsumori_module.h"

namespace molvik {

MitsumoriModule::MitsumoriModule(Connection& connection, TDM_db_lookup& lookup)
    : ids(connection),
      workingSet(lookup),
      lineRules(workingSet, ids),
      calc(workingSet),
      records(connection, workingSet, ids),
      slotRules(workingSet, calc)
{
}

}  // namespace molvik
