/*
 * Builds the estimate parts in the order the header declares them. Each part receives the
 * connection, the lookup, or parts already built.
 */
#include "estimate/model/mitsumori_module.h"

#include "db/dm_db_lookup.h"

namespace molvik {

MitsumoriModule::MitsumoriModule(Connection& connection, TDM_db_lookup& lookup)
    : ids(connection),
      workingSet(lookup),
      lineRules(workingSet, ids),
      calc(workingSet),
      records(connection, workingSet, ids),
      slotRules(workingSet, calc),
      textFile(workingSet, ids, calc, lookup.CDS_T_SYAIN)
{
}

}  // namespace molvik
