#pragma once

#include <QString>
#include <QStringList>

namespace molvik::test {

// LibreOffice for the workbook tests: the outputs must open, recalculate and
// print there as they do in Excel.

bool libreOfficeInstalled();

// soffice converting `files` into `folder` as `target` ("xlsx", "pdf") in
// one run, with a private profile that makes it recalculate every formula
// on loading as Excel does. False when soffice did not finish.
bool convertWithLibreOffice(const QStringList& files, const QString& target, const QString& folder);

// The text of a PDF as pdftotext lays it out; empty when pdftotext failed.
QString pdfText(const QString& pdf);

}  // namespace molvik::test
