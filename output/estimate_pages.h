#pragma once

#include "output/estimate_format.h"
#include "report/pages/page.h"

#include <QString>

#include <optional>
#include <vector>

namespace molvik {

class ClientDataset;
class MitsumoriModule;
class MitsumoriWorkingSet;
class TDM_db_lookup;

// The estimate open in the working set as printed pages from the format's
// template: the cover "表紙" with its markers filled (and the first lines
// when the format puts lines on the cover), then "内訳" pages with their
// header markers, one group per page run (or the groups following one
// another), the summary rows after the top level. Values only: the amounts
// as the program computed them. The same groups and lines as the workbook.
class EstimatePages {
public:
    EstimatePages(const MitsumoriWorkingSet& workingSet, const ClientDataset& company, EstimateFormat format);

    // Throws Error (a missing template or sheet, an unreadable file;
    // pages::nothingToPrint() when the format selects nothing).
    std::vector<pages::Page> build() const;
    // The document's name: the workbook's default file name without extension.
    QString title() const;
    // The PDF's default file name, as the workbook's with ".pdf".
    QString defaultFileName() const;

private:
    const MitsumoriWorkingSet& ws_;
    const ClientDataset& company_;
    EstimateFormat format_;
};

// What `molvik-cli estimate pdf` does: loads estimate `mId` into the module
// and writes its pages as a PDF with format `formatId`, or the selected
// format when none is given. Returns the page count. Throws Error.
int writeEstimatePdf(MitsumoriModule& module, const TDM_db_lookup& lookup, const QString& mId,
                     const QString& outputPath, std::optional<int> formatId);

}  // namespace molvik
