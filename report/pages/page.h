#pragma once

#include <QByteArray>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <vector>

// A printed page as drawing primitives placed in points (1/72 inch) from the
// paper's top-left corner. Pages are made from a template sheet
// (SheetReport) or built directly, and drawn by one renderer for the
// preview, PDF files and printers alike.
namespace molvik::pages {

using Rgb = std::uint32_t;   // 0xRRGGBB
inline constexpr Rgb kBlack = 0x000000;

// A4 portrait in points.
inline constexpr double kA4Width = 595.276;
inline constexpr double kA4Height = 841.89;

struct Font {
    QString family = QStringLiteral("IPAexGothic");   // a family name fontconfig knows (see fontFamily())
    double size = 11;                                    // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    Rgb color = kBlack;
    // Glyphs drawn as filled outlines instead of text: for a font that PDF
    // files cannot embed (such text is not in the PDF's text layer).
    bool outlines = false;
    bool operator==(const Font&) const = default;
};

enum class HAlign { Left, Center, Right, Distributed };
enum class VAlign { Top, Center, Bottom };

// Text placed in a box. Without wrapping, text that is wider than the box
// spills out as far as `clip` lets it (a spreadsheet's overflow into empty
// neighbours); an empty clip means the box itself.
struct TextBox {
    QRectF box;
    QString text;
    Font font;
    HAlign horizontal = HAlign::Left;
    VAlign vertical = VAlign::Bottom;
    bool wrap = false;
    bool shrinkToFit = false;
    double padding = 1.5;   // left and right inner space, points
    QRectF clip;
};

enum class LineStyle { Solid, Dashed, Dotted, Double };

struct Line {
    QPointF from;
    QPointF to;
    double width = 0.5;
    LineStyle style = LineStyle::Solid;
    Rgb color = kBlack;
};

struct Fill {
    QRectF rect;
    Rgb color = 0xFFFFFF;
};

// A picture: PNG bytes stretched over `rect`.
struct Image {
    QRectF rect;
    QByteArray png;
};

// Drawn in this order: fills, images, lines, texts.
struct Page {
    QSizeF size{kA4Width, kA4Height};
    std::vector<Fill> fills;
    std::vector<Image> images;
    std::vector<Line> lines;
    std::vector<TextBox> texts;
};

}  // namespace molvik::pages
