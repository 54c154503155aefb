/*
 * Draws Page primitives with cairo and pango, one code path for raster previews (drawPageInto) and
 * PDF files (writePdf), and measures text for layout (textExtent, digitWidth). All text goes
 * through textContext so measured and drawn text share resolution, hinting and glyph-position
 * settings. C resources are held in unique_ptr aliases that call the matching free function.
 */
#include "report/pages/renderer.h"

#include "common/error.h"

#include <QSaveFile>

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace molvik::pages {
namespace {

// Adapts a C free function to a unique_ptr deleter so each cairo or pango object is released when
// its holder leaves scope, also while an exception unwinds.
template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
template <typename T>
void unrefObject(T* p)
{
    g_object_unref(p);
}
using Context = std::unique_ptr<PangoContext, Deleter<PangoContext, unrefObject<PangoContext>>>;
using Layout = std::unique_ptr<PangoLayout, Deleter<PangoLayout, unrefObject<PangoLayout>>>;
using FontDescription = std::unique_ptr<PangoFontDescription, Deleter<PangoFontDescription, pango_font_description_free>>;
using Surface = std::unique_ptr<cairo_surface_t, Deleter<cairo_surface_t, cairo_surface_destroy>>;
using Cairo = std::unique_ptr<cairo_t, Deleter<cairo_t, cairo_destroy>>;

void setColor(cairo_t* cr, Rgb color)
{
    cairo_set_source_rgb(cr, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, (color & 0xFF) / 255.0);
}

// One pango context for a cairo context: unhinted metrics and unrounded
// glyph positions, so that text is measured alike on every surface.
Context textContext(cairo_t* cr)
{
    Context context(pango_font_map_create_context(pango_cairo_font_map_get_default()));
    // At 72 dpi one font point is one user unit, so font sizes and page coordinates share the
    // point scale.
    pango_cairo_context_set_resolution(context.get(), 72);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(context.get(), options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context.get(), FALSE);
    pango_context_set_language(context.get(), pango_language_from_string("ja-jp"));
    // Copies the cairo context's transform into the pango context, so any scaling of cr must come
    // first, as in drawPageInto.
    pango_cairo_update_context(cr, context.get());
    return context;
}

void drawLine(cairo_t* cr, const Line& line)
{
    setColor(cr, line.color);
    // Butt caps end each stroke exactly at its endpoints, so borders meeting at a corner do not
    // overshoot.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    const auto stroke = [&](double dx, double dy, double width) {
        cairo_set_line_width(cr, width);
        cairo_move_to(cr, line.from.x() + dx, line.from.y() + dy);
        cairo_line_to(cr, line.to.x() + dx, line.to.y() + dy);
        cairo_stroke(cr);
    };
    if (line.style == LineStyle::Double) {
        const QPointF d = line.to - line.from;
        const double length = std::hypot(d.x(), d.y());
        if (length <= 0)
            return;
        // Two thin lines a line width apart, either side of the centre.
        const double nx = -d.y() / length * line.width, ny = d.x() / length * line.width;
        stroke(nx, ny, line.width / 2);
        stroke(-nx, -ny, line.width / 2);
        return;
    }
    if (line.style == LineStyle::Dashed) {
        // Dash and gap grow with the width: at width 0.5 a dash is 3 and a gap 1.75 points.
        const double dash[] = {3 * line.width + 1.5, 1.5 * line.width + 1};
        cairo_set_dash(cr, dash, 2, 0);
    } else if (line.style == LineStyle::Dotted) {
        const double dash[] = {line.width, line.width + 0.8};
        cairo_set_dash(cr, dash, 2, 0);
    }
    stroke(0, 0, line.width);
    // Clears the dash so later strokes on the same context are solid again.
    cairo_set_dash(cr, nullptr, 0, 0);
}

// The closure is the byte array with a read offset; a request past the end fails, so a truncated
// PNG gives a surface in an error state.
cairo_status_t readBytes(void* closure, unsigned char* data, unsigned int length)
{
    auto* source = static_cast<std::pair<const QByteArray*, qsizetype>*>(closure);
    if (source->second + length > source->first->size())
        return CAIRO_STATUS_READ_ERROR;
    memcpy(data, source->first->constData() + source->second, length);
    source->second += length;
    return CAIRO_STATUS_SUCCESS;
}

void drawImage(cairo_t* cr, const Image& image)
{
    std::pair<const QByteArray*, qsizetype> source{&image.png, 0};
    const Surface picture(cairo_image_surface_create_from_png_stream(readBytes, &source));
    // An undecodable or empty picture is skipped and the rest of the page still draws.
    if (cairo_surface_status(picture.get()) != CAIRO_STATUS_SUCCESS)
        return;
    const int w = cairo_image_surface_get_width(picture.get()), h = cairo_image_surface_get_height(picture.get());
    if (w <= 0 || h <= 0)
        return;
    cairo_save(cr);
    cairo_translate(cr, image.rect.x(), image.rect.y());
    // Stretches the pixel grid over the rect; save and restore keep this transform from reaching
    // later primitives.
    cairo_scale(cr, image.rect.width() / w, image.rect.height() / h);
    cairo_set_source_surface(cr, picture.get(), 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
}

void drawText(cairo_t* cr, PangoContext* context, const TextBox& t)
{
    if (t.text.isEmpty())
        return;
    const Layout layout(pango_layout_new(context));
    const QByteArray utf8 = t.text.toUtf8();
    pango_layout_set_text(layout.get(), utf8.constData(), int(utf8.size()));
    const FontDescription font(pango_font_description_new());
    const QByteArray family = t.font.family.toUtf8();
    pango_font_description_set_family(font.get(), family.constData());
    pango_font_description_set_weight(font.get(), t.font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(font.get(), t.font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_description_set_absolute_size(font.get(), t.font.size * PANGO_SCALE);
    pango_layout_set_font_description(layout.get(), font.get());
    PangoAttrList* attributes = pango_attr_list_new();
    if (t.font.underline)
        pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    const double available = std::max(0.0, t.box.width() - 2 * t.padding);
    if (t.wrap) {
        // Wrapped text lets pango break lines at the available width and align them; Distributed
        // falls to left here.
        pango_layout_set_width(layout.get(), int(available * PANGO_SCALE));
        pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
        pango_layout_set_alignment(layout.get(), t.horizontal == HAlign::Center ? PANGO_ALIGN_CENTER
                                                 : t.horizontal == HAlign::Right  ? PANGO_ALIGN_RIGHT
                                                                                  : PANGO_ALIGN_LEFT);
    }
    pango_layout_set_attributes(layout.get(), attributes);
    PangoRectangle logical;
    pango_layout_get_extents(layout.get(), nullptr, &logical);
    double width = double(logical.width) / PANGO_SCALE;
    // Shrinking applies only unwrapped: the size is scaled by available over measured width, so 11
    // pt text 120 wide in 100 points drops to about 9.17 pt, then is remeasured.
    if (!t.wrap && t.shrinkToFit && width > available && width > 0) {
        pango_font_description_set_absolute_size(font.get(), t.font.size * available / width * PANGO_SCALE);
        pango_layout_set_font_description(layout.get(), font.get());
        pango_layout_get_extents(layout.get(), nullptr, &logical);
        width = double(logical.width) / PANGO_SCALE;
    }
    // Distributed spreads the slack over the gaps between code points, toUcs4 counting a surrogate
    // pair once: 70 points of text in 100 with 4 characters gets 10 points per gap. A single
    // character stays at the left.
    if (!t.wrap && t.horizontal == HAlign::Distributed && width < available) {
        const int characters = int(t.text.toUcs4().size());
        if (characters > 1) {
            const double spacing = (available - width) / (characters - 1);
            PangoAttribute* letters = pango_attr_letter_spacing_new(int(spacing * PANGO_SCALE));
            pango_attr_list_insert(attributes, letters);
            pango_layout_set_attributes(layout.get(), attributes);
            pango_layout_get_extents(layout.get(), nullptr, &logical);
            width = available;
        }
    }
    // The layout keeps its own reference to the list, so this one is released here.
    pango_attr_list_unref(attributes);
    const double height = double(logical.height) / PANGO_SCALE;

    // Left and Distributed start at the padding, Center ignores padding, and wrapped text keeps
    // this start and relies on pango's alignment inside the layout width.
    double x = t.box.x() + t.padding;
    if (!t.wrap) {
        if (t.horizontal == HAlign::Center)
            x = t.box.center().x() - width / 2;
        else if (t.horizontal == HAlign::Right)
            x = t.box.right() - t.padding - width;
    }
    // Placement uses the logical height, which includes line spacing, not the ink extent.
    double y = t.box.bottom() - height;
    if (t.vertical == VAlign::Top)
        y = t.box.top();
    else if (t.vertical == VAlign::Center)
        y = t.box.center().y() - height / 2;

    cairo_save(cr);
    const QRectF clip = t.clip.isEmpty() ? t.box : t.clip;
    cairo_rectangle(cr, clip.x(), clip.y(), clip.width(), clip.height());
    cairo_clip(cr);
    setColor(cr, t.font.color);
    // Offsetting by the logical origin puts the logical rectangle's top-left at (x, y).
    cairo_move_to(cr, x - double(logical.x) / PANGO_SCALE, y - double(logical.y) / PANGO_SCALE);
    if (t.font.outlines) {
        pango_cairo_layout_path(cr, layout.get());
        cairo_fill(cr);
    } else {
        pango_cairo_show_layout(cr, layout.get());
    }
    cairo_restore(cr);
}

// A short write returns WRITE_ERROR, which writePdf later finds in the surface status.
cairo_status_t writeBytes(void* closure, const unsigned char* data, unsigned int length)
{
    auto* file = static_cast<QSaveFile*>(closure);
    return file->write(reinterpret_cast<const char*>(data), length) == qint64(length) ? CAIRO_STATUS_SUCCESS
                                                                                     : CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace

QSizeF textExtent(const Font& font, const QString& text, double wrapWidth)
{
    // A 1×1 scratch surface only supplies a cairo context; textContext gives it the drawing
    // settings so widths match drawn text.
    const Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1));
    const Cairo cr(cairo_create(surface.get()));
    const Context context = textContext(cr.get());
    const Layout layout(pango_layout_new(context.get()));
    const FontDescription description(pango_font_description_new());
    const QByteArray family = font.family.toUtf8();
    pango_font_description_set_family(description.get(), family.constData());
    pango_font_description_set_weight(description.get(), font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(description.get(), font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_description_set_absolute_size(description.get(), font.size * PANGO_SCALE);
    pango_layout_set_font_description(layout.get(), description.get());
    // A wrap width of 0 or less measures without wrapping; newlines still start lines.
    if (wrapWidth > 0) {
        pango_layout_set_width(layout.get(), int(wrapWidth * PANGO_SCALE));
        pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    }
    const QByteArray utf8 = text.toUtf8();
    pango_layout_set_text(layout.get(), utf8.constData(), int(utf8.size()));
    PangoRectangle logical;
    pango_layout_get_extents(layout.get(), nullptr, &logical);
    return {double(logical.width) / PANGO_SCALE, double(logical.height) / PANGO_SCALE};
}

// Widest of the ten digit glyphs, each measured on its own.
double digitWidth(const Font& font)
{
    double widest = 0;
    for (char digit = '0'; digit <= '9'; ++digit)
        widest = std::max(widest, textExtent(font, QString(QLatin1Char(digit))).width());
    return widest;
}

bool fontInstalled(const QString& family)
{
    PangoFontFamily** families = nullptr;
    int count = 0;
    // Case-insensitive exact match against the family names of pango's default font map; the array
    // is freed with g_free.
    pango_font_map_list_families(pango_cairo_font_map_get_default(), &families, &count);
    bool found = false;
    for (int i = 0; i < count && !found; ++i)
        found = family.compare(QString::fromUtf8(pango_font_family_get_name(families[i])), Qt::CaseInsensitive) == 0;
    g_free(families);
    return found;
}

void drawPage(cairo_t* cr, const Page& page)
{
    // One pango context serves the whole page; later primitives paint over earlier ones.
    const Context context = textContext(cr);
    for (const Fill& fill : page.fills) {
        setColor(cr, fill.color);
        cairo_rectangle(cr, fill.rect.x(), fill.rect.y(), fill.rect.width(), fill.rect.height());
        cairo_fill(cr);
    }
    for (const Image& image : page.images)
        drawImage(cr, image);
    for (const Line& line : page.lines)
        drawLine(cr, line);
    for (const TextBox& text : page.texts)
        drawText(cr, context.get(), text);
}

// Draws into a caller-owned ARGB32 buffer painted white first; scale maps points to pixels, so
// scale 2 makes A4 about 1191 × 1684 pixels. The flush makes the pixels current before the caller
// reads them.
void drawPageInto(unsigned char* pixels, int width, int height, int bytesPerLine, const Page& page, double scale)
{
    const Surface surface(cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, width, height, bytesPerLine));
    const Cairo cr(cairo_create(surface.get()));
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_paint(cr.get());
    cairo_scale(cr.get(), scale, scale);
    drawPage(cr.get(), page);
    cairo_surface_flush(surface.get());
}

Error nothingToPrint()
{
    // The kNothingToPrint code lets callers tell an empty report from other failures.
    return Error(QStringLiteral("印刷するデータがありません。"), kNothingToPrint);
}

void writePdf(const std::vector<Page>& pages, const QString& path, const QString& title, int first, int last,
              const PageProgress& progress)
{
    if (pages.empty())
        throw nothingToPrint();
    const int count = int(pages.size());
    // first below 1 becomes 1, last of 0 or below means the last page, and last past the end is
    // cut to the count; when first ends past last no page is drawn.
    first = std::max(1, first);
    last = last <= 0 ? count : std::min(last, count);
    const QString failed = QStringLiteral("PDFファイルを作成できませんでした。\n%1").arg(path);
    // The file is declared before the surface so the surface, destroyed first, can still write to
    // it while an exception unwinds; without commit() QSaveFile leaves any existing file at path
    // untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(failed + u'\n' + file.errorString());
    // cairo takes a size at creation; each page then sets its own size before anything is drawn on
    // it.
    const QSizeF firstSize = first <= last ? pages[size_t(first - 1)].size : QSizeF(kA4Width, kA4Height);
    const Surface surface(cairo_pdf_surface_create_for_stream(writeBytes, &file, firstSize.width(), firstSize.height()));
    const QByteArray titleUtf8 = title.toUtf8();
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, titleUtf8.constData());
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "Tarvek");
    {
        const Cairo cr(cairo_create(surface.get()));
        for (int i = first; i <= last; ++i) {
            const Page& page = pages[size_t(i - 1)];
            cairo_pdf_surface_set_size(surface.get(), page.size.width(), page.size.height());
            drawPage(cr.get(), page);
            cairo_show_page(cr.get());
            // progress gets pages done and pages total, e.g. 3 of 10; returning false stops with
            // an error and nothing is committed.
            if (progress && !progress(i - first + 1, last - first + 1))
                throw Error(QStringLiteral("PDFファイルの作成を中止しました。"));
        }
    }
    // Finishing flushes the rest of the PDF through writeBytes; only then do write errors show in
    // the status, before commit() moves the file into place.
    cairo_surface_finish(surface.get());
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        throw Error(failed + u'\n' + QString::fromUtf8(cairo_status_to_string(cairo_surface_status(surface.get()))));
    if (!file.commit())
        throw Error(failed + u'\n' + file.errorString());
}

}  // namespace molvik::pages
