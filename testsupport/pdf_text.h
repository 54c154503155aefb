#pragma once

#include <QString>

#include <vector>

namespace molvik::test {

// A word of a PDF's text layer with its box in points, as poppler's
// pdftotext -bbox gives it.
struct PdfWord {
    int page = 0;   // 1-based
    QString text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

// The text layer (pdftotext -layout), empty when poppler-utils are missing.
QString pdfText(const QString& pdf);
// Each page's text in the order it was drawn (pdftotext -raw), so that the
// text of one box stays together.
std::vector<QString> pdfPageTexts(const QString& pdf);
std::vector<PdfWord> pdfWords(const QString& pdf);
int pdfPageCount(const QString& pdf);
// Text as the text layer is compared with what was written: without blanks
// of either width and without line breaks, which the layer places freely.
QString withoutBlanks(QString text);

}  // namespace molvik::test
