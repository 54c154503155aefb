#pragma once

#include "common/money.h"

#include <QVariant>

namespace molvik {

class ClientDataset;

// Positions of the line fields in CDS_MITSUMORI_SUB, looked up once per
// opening so the calculation never searches by name.
struct LineFields {
    int M_ID = -1, M_SUB_ID = -1, M_LINK_ID = -1, P_M_LINK_ID = -1, NODE_LEVEL = -1, CHILD_COUNT = -1;
    int PAGE_KUBUN = -1, KUBUN_FLG = -1, KOMOKU_NO = -1, KOMOKU_NAME = -1, SHIYO = -1;
    int M_SU = -1, NET_SU1 = -1, TANI = -1, M_TANKA = -1, M_KEI = -1;
    int NET_RITSU1 = -1, NET_TANKA1 = -1, NET_KEI1 = -1;
    int M_SU_SYOKEI = -1, M_SYOKEI = -1, NET_SYOKEI1 = -1, TEKIYO = -1, M_PRINT_FLG = -1;
    int KEIHI_RITSU = -1, KEIHI_RIEKI_RITSU = -1, TENKI_KUBUN = -1, HIDE_CHILD_FLG = -1;
    int KEIHI_MARUME = -1, KEIHI_HASU_SYORI = -1;
    // Computed, never stored.
    int RIEKI1 = -1, RIEKI_RITSU1 = -1, SYOKEI_RIEKI1 = -1, SYOKEI_RIEKI_RITSU1 = -1;

    static LineFields of(const ClientDataset& lines);   // throws Error when one is missing
};

struct HeaderFields {
    int M_ID = -1, M_NO = -1, KOJI_NAME = -1, M_DATE = -1, M_TITLE = -1, JYOKYO_FLG = -1, TANTO_ID = -1;
    int M_SYOKEI = -1, M_BE_NEBIKI = -1, M_KEI = -1, M_TAX = -1, M_AF_NEBIKI = -1, M_KEI_KOMI = -1;
    int NET_KEI1 = -1, NET_TAX1 = -1, NET_KEI_KOMI1 = -1;
    int TAX_RITSU = -1, TAX_KUBUN = -1;
    int YUBIN = -1, ADDRESS1 = -1, ADDRESS2 = -1, ADDRESS3 = -1, ADDRESS4 = -1, ADDRESS5 = -1;
    // Computed, never stored.
    int ADDRESS = -1, KEI_RIEKI1 = -1, KEI_RIEKI_RITSU1 = -1, KEI_KOMI_RIEKI1 = -1, KEI_KOMI_RIEKI_RITSU1 = -1;
    int TANTO_CD = -1, TANTO_NAME = -1, TANTO_TEL = -1, TANTO_MAIL = -1;

    static HeaderFields of(const ClientDataset& header);
};

// Money columns hold Money; an empty one is an invalid QVariant, as read.
Money moneyOf(const QVariant& value);
QVariant moneyValue(const Money& value);
QVariant integerValue(qint64 value);

}  // namespace molvik
