/*
 * Derives every folder from the executable's folder. The share folder is the cleaned
 * ../share/tarvek beside it, and whether that folder exists decides installed(), which in turn
 * picks both the shipped folder and the data folder.
 */
#include "common/program_layout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace molvik {

ProgramLayout ProgramLayout::current()
{
    return ProgramLayout(QCoreApplication::applicationDirPath());
}

ProgramLayout::ProgramLayout(QString executableFolder)
    : executableFolder_(std::move(executableFolder)),
      shareFolder_(QDir::cleanPath(executableFolder_ + QStringLiteral("/../share/tarvek")))
{
}

bool ProgramLayout::installed() const
{
    return !executableFolder_.isEmpty() && QFileInfo(shareFolder_).isDir();
}

QString ProgramLayout::shippedFolder() const
{
    return installed() ? shareFolder_ : executableFolder_;
}

QString ProgramLayout::dataFolder() const
{
    // An empty executable folder is never used for data; in that case the standard per-user
    // location is returned.
    if (!executableFolder_.isEmpty() && !installed() && QFileInfo(executableFolder_).isWritable())
        return executableFolder_;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

}  // namespace molvik
