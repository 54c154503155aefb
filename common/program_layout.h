#pragma once

#include <QString>

namespace molvik {

// Where the programs find what they ship with, and where they keep the
// default database files and the list templates. A build runs its programs
// from its bin folder, which also holds the manual; the package puts the
// programs into <prefix>/bin and what they ship with into
// <prefix>/share/tarvek, folders that belong to the system, not to a user.
class ProgramLayout {
public:
    // The layout of the running program.
    static ProgramLayout current();
    explicit ProgramLayout(QString executableFolder);

    // Installed from the package: <prefix>/share/tarvek stands beside the
    // programs' folder.
    bool installed() const;
    // The manual and the copies of the default templates: the share folder
    // of an installation, else the programs' folder.
    QString shippedFolder() const;
    // The programs' folder of a build when this user may write to it, else
    // the user's data folder (~/.local/share/Tarvek), so an installed
    // program never writes under /usr, not even for root.
    QString dataFolder() const;

private:
    QString executableFolder_;
    QString shareFolder_;
};

}  // namespace molvik
