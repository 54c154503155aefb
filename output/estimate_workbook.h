#pragma once

#include "output/estimate_format.h"

#include <QString>

#include <optional>

namespace molvik {

class ClientDataset;
class MitsumoriModule;
class MitsumoriWorkingSet;
class TDM_db_lookup;

// A breakdown sheet's name as the workbook may hold it: at most 31 CP932
// bytes, one less when the 31st byte would split a double-byte character,
// and without line breaks.
QString cutSheetName(const QString& name);

// The estimate open in the working set written as a workbook from the
// format's template: the cover "表紙" with its markers filled and, when the
// format says so, the first lines; one breakdown sheet per group (or all
// groups following one another on "内訳一覧"); totals, tax and the parent
// lines kept alive as formulas with the program's figures cached, or turned
// into values when the format wants no formulas.
class EstimateWorkbook {
public:
    // `company` is the own-company record (one row); `linkColor` the palette
    // index of cells holding formulas (setting LINK_COLOR).
    EstimateWorkbook(const MitsumoriWorkingSet& workingSet, const ClientDataset& company, EstimateFormat format,
                     int linkColor);

    // Writes the workbook to `outputPath` (.xlsx, or .xls through the
    // converter). An output file that another program has open is refused
    // and left as it is; on any failure nothing is written. Throws Error.
    void write(const QString& outputPath) const;

private:
    const MitsumoriWorkingSet& ws_;
    const ClientDataset& company_;
    EstimateFormat format_;
    int linkColor_;
};

// What `molvik-cli estimate xlsx` does: loads estimate `mId` into the
// module and writes it with format `formatId`, or the selected format when
// none is given. Throws Error.
void writeEstimateWorkbook(MitsumoriModule& module, const TDM_db_lookup& lookup, const QString& mId,
                           const QString& outputPath, std::optional<int> formatId, int linkColor);

}  // namespace molvik
