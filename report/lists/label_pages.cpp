#include "report/lists/label_pages.h"

#include "report/pages/font_map.h"
#include "report/pages/renderer.h"

#include <QStringList>

#include <algorithm>

namespace molvik {
namespace {

// A line wider than its label is set smaller down to this size before it is
// broken into lines.
constexpr double kSmallestPoints = 6;
// Names listed in the message about labels that cannot hold their lines.
constexpr int kNamesShown = 10;

double points(double millimetres)
{
    return millimetres * 72 / 25.4;
}

double millimetres(double points)
{
    return points * 25.4 / 72;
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

// Sets one line into the frame's width: at `size` when it fits, else
// smaller down to the smallest size, else broken into lines at that size.
// The line's height follows.
void fitLine(LabelLine& line, double size, double width)
{
    pages::Font font = fontOf(line.font);
    font.size = size;
    const double natural = pages::textExtent(font, line.text).width();
    if (natural > width)
        font.size = std::max(std::min(kSmallestPoints, size), size * width / natural * 0.999);
    line.points = font.size;
    line.wrap = pages::textExtent(font, line.text).width() > width;
    const double wrapped = line.wrap ? millimetres(pages::textExtent(font, line.text, width).height()) : 0;
    line.height = std::max(labelLineHeight(font.size), wrapped);
}

// Every line whole inside the frame: first each line alone made to fit its
// width; when the lines then overflow the frame's height, every line at the
// smallest size. The lines stack from the frame's top. False when they
// still do not fit.
bool fitFrame(LabelFrame& frame)
{
    const double width = points(frame.width);
    std::array<double, 5> nominal{};
    for (size_t i = 0; i < frame.lines.size(); ++i)
        nominal[i] = frame.lines[i].points;
    const auto stack = [&](bool smallest) {
        double top = frame.top;
        for (size_t i = 0; i < frame.lines.size(); ++i) {
            LabelLine& line = frame.lines[i];
            fitLine(line, smallest ? std::min(nominal[i], kSmallestPoints) : nominal[i], width);
            line.top = top;
            top += line.height;
        }
        return top - frame.top <= frame.height + 1e-9;
    };
    return stack(false) || stack(true);
}

}  // namespace

std::vector<pages::Page> labelPages(LabelDocument document)
{
    if (std::all_of(document.pages.begin(), document.pages.end(), [](const auto& frames) { return frames.empty(); }))
        throw pages::nothingToPrint();
    QStringList tooLong;
    for (std::vector<LabelFrame>& frames : document.pages)
        for (LabelFrame& frame : frames)
            if (!fitFrame(frame) && !tooLong.contains(frame.customer))
                tooLong << frame.customer;
    if (!tooLong.isEmpty()) {
        QStringList names = tooLong.mid(0, kNamesShown);
        if (tooLong.size() > kNamesShown)
            names << QStringLiteral("ほか %1 件").arg(tooLong.size() - kNamesShown);
        throw Error(QStringLiteral("次の顧客の宛名がラベルに収まりません。\n\n%1\n\n"
                                   "フォントサイズを小さくするか、大きいラベル用紙を設定してください。")
                        .arg(names.join(u'\n')));
    }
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
                box.wrap = line.wrap;
                box.padding = 0;
                page.texts.push_back(box);
            }
    }
    return result;
}

}  // namespace molvik
