#pragma once

#include "common/money.h"

#include <QString>

namespace molvik {

// The copy of one line that its tree node carries. The calculation reads
// sibling lines from these copies, so they are refreshed whenever a line is
// posted or written (TreeData_Set).
struct TMitsumoriTreeData {
    QString M_SUB_ID;
    QString M_LINK_ID;
    QString P_M_LINK_ID;
    QString PAGE_KUBUN;
    QString KUBUN_FLG;
    QString KOMOKU_NO;
    QString KOMOKU_NAME;
    QString SHIYO;
    QString TANI;
    QString TEKIYO;
    Money M_SU;
    Money M_TANKA;
    Money M_KEI;
    Money M_SYOKEI;
    Money NET_SU1;
    Money NET_TANKA1;
    Money NET_KEI1;
    Money NET_SYOKEI1;
    Money KEIHI_RITSU;
    Money KEIHI_RIEKI_RITSU;
    QString TENKI_KUBUN;
    QString HIDE_CHILD_FLG;
    Money KEIHI_MARUME;
    QString KEIHI_HASU_SYORI;
};

}  // namespace molvik
