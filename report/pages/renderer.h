#pragma once

#include "common/error.h"
#include "report/pages/page.h"

#include <QString>

#include <functional>
#include <vector>

typedef struct _cairo cairo_t;

namespace molvik::pages {

// Draws one page on a cairo context whose user space is the page in points.
// Text goes through pango with settings that make every surface (screen
// image, PDF) break and place it alike.
void drawPage(cairo_t* cr, const Page& page);

// Draws a page into 32-bit premultiplied ARGB pixels (QImage's
// Format_ARGB32_Premultiplied) at `scale` pixels per point, on white.
void drawPageInto(unsigned char* pixels, int width, int height, int bytesPerLine, const Page& page, double scale);

// The advance of the widest digit of `font`, in points: the unit column
// widths count in.
double digitWidth(const Font& font);

// The size of `text` set in `font` as drawPage sets it, in points: on one
// line, or broken into lines `wrapWidth` wide when that is above 0.
QSizeF textExtent(const Font& font, const QString& text, double wrapWidth = 0);

// Whether fontconfig knows a font family of this name.
bool fontInstalled(const QString& family);

// A report with nothing to print opens no preview and writes no file: the
// error "印刷するデータがありません。" with this code, which callers show as
// information rather than as a failure.
constexpr long kNothingToPrint = 0x4E4F;   // "NO"
Error nothingToPrint();

// Called after each page written; returning false stops the output.
using PageProgress = std::function<bool(int done, int total)>;

// Writes pages `first`..`last` (1-based, inclusive; 0 for "to the end") as
// one PDF file with `title` in its metadata. The file appears complete or
// not at all. Throws Error (nothingToPrint() without pages); a stop through
// `progress` throws Error too.
void writePdf(const std::vector<Page>& pages, const QString& path, const QString& title, int first = 1, int last = 0,
              const PageProgress& progress = {});

}  // namespace molvik::pages
