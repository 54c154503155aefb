#include "report/lists/label_pages.h"

#include "report/pages/font_map.h"
#include "report/pages/renderer.h"

namespace molvik {
namespace {

double points(double millimetres)
{
    return millimetres * 72 / 25.4;
}

// The postal code's OCRB is Debian's OCR-B (fonts-ocr-b) where it is
// installed, else IPAexGothic, whose digits are as plain. Cairo 1.16 writes
// a broken PDF when it embeds that OCR-B, so its glyphs are drawn as
// outlines.
pages::Font fontOf(const QString& name)
{
    pages::Font font;
    if (name != QLatin1String("OCRB")) {
        font.family = pages::fontFamily(name);
        return font;
    }
    static const bool ocrB = pages::fontInstalled(QStringLiteral("OCR B"));
    font.family = ocrB ? QStringLiteral("OCR B") : QStringLiteral("IPAexGothic");
    font.outlines = ocrB;
    return font;
}

}  // namespace

std::vector<pages::Page> labelPages(const LabelDocument& document)
{
    std::vector<pages::Page> result;
    for (const std::vector<LabelFrame>& frames : document.pages) {
        pages::Page& page = result.emplace_back();
        page.size = QSizeF(points(document.paper.width), points(document.paper.height));
        for (const LabelFrame& frame : frames)
            for (const LabelLine& line : frame.lines) {
                pages::TextBox box;
                box.box = QRectF(points(frame.left), points(line.top), points(frame.width), points(line.height));
                box.clip = QRectF(points(frame.left), points(frame.top), points(frame.width), points(frame.height));
                box.text = line.text;
                box.font = fontOf(line.font);
                box.font.size = line.points;
                box.vertical = pages::VAlign::Center;
                box.padding = 0;
                page.texts.push_back(box);
            }
    }
    return result;
}

}  // namespace molvik
