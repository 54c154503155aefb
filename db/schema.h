#pragma once

#include "db/firebird.h"

namespace molvik {

// The base tables of the main database as the oldest generation had them:
// every table that the schema upgrade does not create, without the columns
// the upgrade adds, with their keys, the base generators and the procedures
// "STR_GET_M_ID", "STR_GET_M_SUB_ID", "STR_GET_M_LINK_ID", "STR_GET_CUST_ID"
// and "STR_GET_GYOSYA_ID". The upgrade brings such a database up to date.
void createBaseTables(Connection& connection);

// The rows an installation ships in the base tables: the own-company row,
// word lists, tax classes, account items, customer groups, label layouts.
void insertShippedRows(Connection& connection);

// The postal-code database's one table, `T_ZIP`.
void createZipTables(Connection& connection);

}  // namespace molvik
