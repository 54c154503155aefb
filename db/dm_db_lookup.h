#pragma once

#include "db/dataset.h"

#include <vector>

namespace molvik {

class Connection;

// The master lists looked up all over the program, read once at start-up
// and re-read on request ("最新データに更新").
class TDM_db_lookup {
public:
    TDM_db_lookup();

    ClientDataset CDS_T_KAISYA;
    ClientDataset CDS_T_C_SYOZOKU;
    ClientDataset CDS_T_CUSTMOR;
    ClientDataset CDS_T_GYOSYA;
    ClientDataset CDS_T_SYAIN;
    ClientDataset CDS_T_KAMOKU;
    ClientDataset CDS_T_TAX;
    ClientDataset CDS_T_B_KUBUN;
    ClientDataset CDS_T_FORMAT;
    ClientDataset CDS_T_XLS_COL;

    // Opens the ten datasets in order; false when any failed (those opened
    // so far stay open).
    bool Master_Open(Connection& connection);
    // Re-reads them in the same order; errors reach the caller.
    void Master_Refresh(Connection& connection);
    // Re-reads one of them (a list another window has just changed).
    void refresh(Connection& connection, ClientDataset& master);

private:
    struct Master {
        ClientDataset* dataset;
        QString sql;
    };
    std::vector<Master> masters_;
};

}  // namespace molvik
