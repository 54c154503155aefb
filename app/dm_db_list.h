#pragma once

namespace molvik {

// The data module of the list windows (customers, employees, vendors and the
// estimate register). It is created at start-up with the other two and lives
// as long as the process; the list windows add their datasets here.
class TDM_db_list {};

}  // namespace molvik
