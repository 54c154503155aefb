#pragma once

#include <QString>

namespace molvik {

class ClientDataset;
class Transaction;

// What the item history (見積履歴の検索) looks for in the lines of every
// saved estimate: the texts of its eight boxes as typed and the match
// choice. Text boxes match in the typed, the full-width and the half-width
// form. A partial match tests the four texts that are filled in for
// "contains"; an exact match wants each filled text equal, each empty text
// box's column empty or null, and each number box that reads as a number
// equal.
struct ItemHistorySearch {
    bool exact = false;
    QString KOMOKU_NAME, SHIYO, TANI, TEKIYO;
    QString M_SU, NET_SU1, M_TANKA, NET_TANKA1;

    // Nothing is searched while 項目 and 規格・摘要 are both blank.
    bool searchable() const;
};

// Opens `dataset` (CDS_RIREKI_LIST) with the found lines: every column of
// the line and M_NO, M_DATE and KOJI_NAME of its estimate, ordered by
// estimate date, estimate number and M_SUB_ID. Throws Error.
//
// No text test runs through the server's string functions, which fail on
// IBM extension characters (髙) and take all NEC special characters for one
// (㈱ for ①): the server narrows by CP932 bytes, and each candidate is
// tested again here on its decoded text, so that a byte match across two
// characters never counts.
void loadItemHistory(ClientDataset& dataset, Transaction& transaction, const ItemHistorySearch& search);

}  // namespace molvik
