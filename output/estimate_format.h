#pragma once

#include "common/money.h"

#include <QString>

#include <array>
#include <optional>

namespace molvik {

class ClientDataset;

// The thirteen line items a format places, in the order of the T_FORMAT
// columns NO_FLG … TEKIYO_FLG.
enum class Item {
    No,
    Komoku,
    Shiyo,
    MSu,
    NetSu,
    Tani,
    MTanka,
    NetTanka,
    MKei,
    NetKei,
    RiekiRitsu,
    Rieki,
    Tekiyo,
};
constexpr int kItemCount = 13;

// One row of T_FORMAT as the estimate workbook reads it: flags are on only
// when they hold "○" (HIDE_CHILD_PRINT_FLG keeps its text, "●" included).
struct EstimateFormat {
    int formatId = 0;
    QString formatName;
    QString xlsPath;
    QString fileNameKubun;
    bool kojiNameFlg = false;
    bool funcFlg = false;
    bool tankaFlg = false;
    bool taxFlg = false;
    bool sheetNameNo = false;
    bool sheetNameKomoku = false;
    bool sheetNameKikaku = false;
    bool dtlOnHyoshiFlg = false;
    bool dtlNotKaipageFlg = false;
    QString netFlg;           // as stored: the line filter tells NULL from other texts
    QString hideChildPrintFlg;  // "", "○" or "●"
    int dtlStartRow1 = 0, uchiwakeRowCount1 = 0;
    int dtlStartRow2 = 0, uchiwakeRowCount2 = 0;
    std::array<bool, kItemCount> itemFlags{};
    std::array<int, kItemCount> columns1{};
    std::array<int, kItemCount> columns2{};
    QString suFormat, suDecimalFormat, tankaFormat, tankaDecimalFormat;
    bool midashiBold = false, midashiItalic = false, midashiUnderline = false;
    QString midashiFont;

    bool outputs(Item item) const { return itemFlags[size_t(item)]; }

    // The number format of a quantity and of a unit price cell: the
    // format's own for a whole or a fractional value, else up to four
    // (quantity) or two (unit price) decimals as the editor shows them, with
    // no trailing zeros and no lone point.
    QString quantityFormat(const Money& value) const;
    QString unitPriceFormat(const Money& value) const;

    static EstimateFormat fromRow(const ClientDataset& formats, int row);
    // The row with SELECT_FLG "○", else the first by SORT_ID and FORMAT_ID;
    // -1 when there are no formats.
    static int selectedRow(const ClientDataset& formats);
    // -1 when no row has the id.
    static int rowOfId(const ClientDataset& formats, int formatId);
    // The format with that id, else the selected one; throws Error naming
    // the id that is missing, or saying there are no formats.
    static EstimateFormat forOutput(const ClientDataset& formats, std::optional<int> formatId);

    // FORMAT_NAME + " No" + M_NO, or FORMAT_NAME + " " + KOJI_NAME, then
    // `extension`; characters no file name may hold become "_".
    QString defaultFileName(const QString& mNo, const QString& kojiName, const QString& extension) const;
};

}  // namespace molvik
