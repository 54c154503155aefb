#pragma once

#include <QString>

namespace molvik {

class ClientDataset;
class MitsumoriCalc;
class MitsumoriIds;
class MitsumoriWorkingSet;

struct TextImportResult {
    // Set when the imported estimate's tax rate is not the company's
    // current one; the import itself is complete.
    QString taxRateWarning;
};

// The estimate text file: the open estimate, header and every line, written
// to a CP932 text with CR LF line ends, and read back into an open
// estimate, possibly in another database. It is also the rescue when
// saving fails, so writing never depends on the database.
//
// Layout: "【表紙】", the header's column names, its values, "【内訳】",
// the lines' column names, then one row of values per line. Every cell is
// quoted, quotes inside doubled; line breaks in header values travel as
// "#13#10", those in line values are dropped. The person in charge travels
// as the employee code. Files of the older layout (S_…/Y_… columns,
// SYAIN_ID) are read as well.
//
// Nothing here touches the database but the id procedures: the user still
// saves or discards what an import brought.
class MitsumoriTextFile {
public:
    MitsumoriTextFile(MitsumoriWorkingSet& workingSet, MitsumoriIds& ids, MitsumoriCalc& calc,
                      const ClientDataset& employees);

    // Writes the open estimate, lines in working-set order, whatever the
    // line filter. Throws Error with the message to show; an existing file
    // is only replaced once everything has been written.
    void exportTo(const QString& path);

    // Replaces the open estimate's header values (all but its id, number
    // and dates) and all its lines by the file's, gives the lines new row
    // and node ids with the parents re-linked, and recalculates the whole
    // estimate. The file is read and checked in full first: a file that is
    // not an estimate file, or holds a value that cannot be read, throws
    // Error and leaves the estimate exactly as it was. Afterwards the lines
    // are unfiltered, in load order, and the tree is rebuilt with its first
    // top-level line focused.
    TextImportResult importFrom(const QString& path);

    static const QString kCoverMark;   // "【表紙】"
    static const QString kLinesMark;   // "【内訳】"

private:
    QString employeeCodeOf(const QString& employeeId) const;

    MitsumoriWorkingSet& ws_;
    MitsumoriIds& ids_;
    MitsumoriCalc& calc_;
    const ClientDataset& employees_;
};

}  // namespace molvik
