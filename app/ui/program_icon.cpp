/*
 * Builds the program icon from every file in the ":/icon" resource folder.
 */
#include "app/ui/program_icon.h"

#include <QDir>

namespace molvik {

QIcon programIcon()
{
    QIcon icon;
    const QDir drawn(QStringLiteral(":/icon"));
    for (const QString& file : drawn.entryList(QDir::Files))
        icon.addFile(drawn.filePath(file));
    return icon;
}

}  // namespace molvik
