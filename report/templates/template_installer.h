#pragma once

#include <QStringList>

namespace molvik {

// The default templates' file names ("見積書_横.xlsx", ...), as the default
// formats name them.
QStringList defaultTemplateNames();

// Puts every default template that `folder` lacks into it, creating the
// folder. A file already there is the user's and is never replaced, changed
// or not. Returns the names written. Throws Error with a message for the
// user when the folder or a file cannot be written.
QStringList installDefaultTemplates(const QString& folder);

// The same for the list templates ("custmor.xlsx", ...), which live in the
// folder "print" under the program's folder.
QStringList installListTemplates(const QString& folder);
QString listTemplatesFolder(const QString& programFolder);

}  // namespace molvik
