#include "output/lists/label_pages.h"

#include "output/pages/font_map.h"

namespace molvik {
namespace {

double points(double millimetres)
{
    return millimetres * 72 / 25.4;
}

QString familyOf(const QString& font)
{
    // Debian's OCR-B (fonts-ocr-b) is CFF OpenType, which cairo 1.16 cannot
    // embed: the PDF came out without its fonts. The postal code prints in
    // IPAexGothic, whose digits are as plain.
    if (font == QLatin1String("OCRB"))
        return QStringLiteral("IPAexGothic");
    return pages::fontFamily(font);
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
                box.font.family = familyOf(line.font);
                box.font.size = line.points;
                box.vertical = pages::VAlign::Center;
                box.padding = 0;
                page.texts.push_back(box);
            }
    }
    return result;
}

}  // namespace molvik
