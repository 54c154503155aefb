/*
 * Pairs each of the ten lookup datasets with the query that fills it in masters_, built once by
 * the constructor; every open here walks that list, so its order is the opening order and a
 * dataset not listed is never opened by this class.
 */
#include "db/dm_db_lookup.h"

#include "db/firebird.h"

namespace molvik {

// CDS_T_GYOSYA and CDS_T_SYAIN read the same table, split by SYAIN_FLG '0' and '1'.
TDM_db_lookup::TDM_db_lookup()
    : masters_{
          {&CDS_T_KAISYA, QStringLiteral("SELECT * FROM T_KAISYA")},
          {&CDS_T_C_SYOZOKU, QStringLiteral("SELECT * FROM T_C_SYOZOKU ORDER BY SYOZOKU_ID")},
          {&CDS_T_CUSTMOR, QStringLiteral("SELECT * FROM T_CUSTMOR ORDER BY CUST_ID")},
          {&CDS_T_GYOSYA, QStringLiteral("SELECT * FROM T_GYOSYA WHERE SYAIN_FLG = '0' ORDER BY GYOSYA_CD")},
          {&CDS_T_SYAIN, QStringLiteral("SELECT * FROM T_GYOSYA WHERE SYAIN_FLG = '1' ORDER BY GYOSYA_CD")},
          {&CDS_T_KAMOKU, QStringLiteral("SELECT * FROM T_KAMOKU ORDER BY KAMOKU_ID")},
          {&CDS_T_TAX, QStringLiteral("SELECT * FROM T_TAX ORDER BY TAX_ID")},
          {&CDS_T_B_KUBUN, QStringLiteral("SELECT * FROM T_B_KUBUN ORDER BY B_KUBUN_CD, B_KUBUN_ID")},
          {&CDS_T_FORMAT, QStringLiteral("SELECT * FROM T_FORMAT")},
          {&CDS_T_XLS_COL, QStringLiteral("SELECT * FROM T_XLS_COL")},
      }
{
}

bool TDM_db_lookup::Master_Open(Connection& connection)
{
    // Every dataset is closed before any is reopened; an Error from the refresh comes back only as
    // false.
    for (const Master& master : masters_)
        master.dataset->close();
    try {
        Master_Refresh(connection);
        return true;
    } catch (const Error&) {
        return false;
    }
}

void TDM_db_lookup::Master_Refresh(Connection& connection)
{
    // All ten opens share one transaction; if any throws, commit is skipped and the Transaction
    // destructor rolls it back.
    Transaction transaction(connection);
    for (const Master& master : masters_)
        master.dataset->open(transaction, master.sql);
    transaction.commit();
}

void TDM_db_lookup::refresh(Connection& connection, ClientDataset& master)
{
    // Matches by address, so a dataset not in masters_ is left as it is.
    for (const Master& known : masters_) {
        if (known.dataset != &master)
            continue;
        Transaction transaction(connection);
        master.open(transaction, known.sql);
        transaction.commit();
    }
}

}  // namespace molvik
