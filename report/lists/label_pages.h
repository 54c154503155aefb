#pragma once

#include "report/lists/label_layout.h"
#include "report/pages/page.h"

#include <vector>

namespace molvik {

// The labels drawn as pages for the preview, printers and PDF files: one
// text box per line, blank pages otherwise. The postal code prints in OCR-B
// (IPAexGothic where it is missing), the other lines in IPAexMincho for
// ＭＳ Ｐ明朝. Every line prints whole: a line wider than its label is set
// smaller, down to 6 points, then broken into lines; when the lines then
// overflow the label, all of them are set at 6 points. Throws Error naming
// the customers whose labels still cannot hold their lines, so that no cut
// name is printed; pages::nothingToPrint() when there is no label.
std::vector<pages::Page> labelPages(LabelDocument document);

}  // namespace molvik
