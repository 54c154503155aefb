#pragma once

#include "report/lists/label_layout.h"
#include "report/pages/page.h"

#include <vector>

namespace molvik {

// The labels drawn as pages for the preview, printers and PDF files: one
// text box per line at the layout's positions, blank pages otherwise. The
// postal code prints in IPAexGothic, the other lines in IPAexMincho for
// ＭＳ Ｐ明朝.
std::vector<pages::Page> labelPages(const LabelDocument& document);

}  // namespace molvik
