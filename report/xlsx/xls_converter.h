#pragma once

#include <QString>
#include <QTemporaryDir>

namespace molvik {

// Converts between .xls and .xlsx through LibreOffice (`soffice`), which runs
// headless with a private profile so that a LibreOffice the user has open
// does not swallow the request. The converted files live in a temporary
// folder owned by the converter.
class XlsConverter {
public:
    XlsConverter();

    static bool isXls(const QString& path);
    // Throws Error when LibreOffice is not installed.
    static void requireLibreOffice();

    // `source` converted to `format` ("xlsx" or "xls"); returns the new file
    // in the converter's folder. Throws Error when LibreOffice fails.
    QString convert(const QString& source, const QString& format);
    // A path in the converter's folder.
    QString workPath(const QString& fileName) const;

private:
    QTemporaryDir folder_;
    int conversions_ = 0;
};

}  // namespace molvik
