/*
 * Supplies the XML helpers shared by the workbook parts: parsing a part with pugixml, writing a
 * document or node back as unindented text, escaping text for elements and attributes, reading
 * integer attributes strictly, and inserting a child at its place in a fixed element order. It
 * also converts between raw text and the spreadsheet's `_xHHHH_` escapes: `encodeSpreadsheetText`
 * writes control characters as escapes and protects literal escape-like text, and
 * `decodeSpreadsheetText` turns escapes back into UTF-8.
 */
#include "report/xlsx/xml.h"

#include "common/error.h"

#include <charconv>
#include <cstdio>

namespace molvik::xlsx {

namespace {

// Collects pugixml's output chunks into a caller-owned string, which must outlive the writer.
class StringWriter : public pugi::xml_writer {
public:
    explicit StringWriter(std::string& out) : out_(out) {}
    void write(const void* data, size_t size) override { out_.append(static_cast<const char*>(data), size); }

private:
    std::string& out_;
};

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// True when text[i..] is an escape of the form _xHHHH_.
bool isEscapeAt(std::string_view text, size_t i)
{
    return i + 7 <= text.size() && text[i] == '_' && (text[i + 1] == 'x') && isHex(text[i + 2]) && isHex(text[i + 3])
           && isHex(text[i + 4]) && isHex(text[i + 5]) && text[i + 6] == '_';
}

void appendUtf8(std::string& out, unsigned value)
{
    // Escapes carry at most four hex digits, so values stay below 0x10000 and three bytes suffice;
    // 0x00E9 becomes 0xC3 0xA9.
    if (value < 0x80) {
        out += static_cast<char>(value);
    } else if (value < 0x800) {
        out += static_cast<char>(0xC0 | (value >> 6));
        out += static_cast<char>(0x80 | (value & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (value >> 12));
        out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (value & 0x3F));
    }
}

}  // namespace

void parsePart(pugi::xml_document& document, const std::string& xml, const std::string& partName)
{
    // `parse_ws_pcdata_single` keeps whitespace-only text such as `<t> </t>`, which the default
    // parse would drop.
    const pugi::xml_parse_result result =
        document.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (!result)
        throw Error(QStringLiteral("ブックの内容「%1」を読み込めません。").arg(QString::fromStdString(partName)));
}

std::string serializeDocument(const pugi::xml_document& document)
{
    // The declaration is written by hand with standalone="yes", and pugixml's own is suppressed;
    // raw format adds no indentation that would change text content.
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    StringWriter writer(out);
    document.save(writer, "", pugi::format_raw | pugi::format_no_declaration);
    return out;
}

std::string serializeNode(const pugi::xml_node& node)
{
    std::string out;
    StringWriter writer(out);
    node.print(writer, "", pugi::format_raw);
    return out;
}

void appendEscapedText(std::string& out, std::string_view text)
{
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
}

void appendEscapedAttribute(std::string& out, std::string_view text)
{
    // Unlike element text, tabs and line breaks become character references here, because a parser
    // normalizes literal ones in attribute values to spaces.
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '"': out += "&quot;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        case '\t': out += "&#9;"; break;
        default: out += c;
        }
    }
}

std::string_view localName(const pugi::xml_node& node)
{
    // "x14:cfRule" yields "cfRule"; a name without a prefix is returned whole.
    std::string_view name = node.name();
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

pugi::xml_node childInOrder(pugi::xml_node parent, const char* name, std::initializer_list<const char*> order)
{
    if (pugi::xml_node existing = parent.child(name))
        return existing;
    // Elements after `name` in the sequence; the new one goes before the first of them.
    bool after = false;
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        // A child comes after `name` when it is listed later in `order`. For order {"a","b","c"}
        // and name "b", with children a and c, the new element goes before c. If no child
        // qualifies, it is appended.
        after = false;
        bool passedName = false;
        for (const char* candidate : order) {
            if (std::string_view(candidate) == name)
                passedName = true;
            else if (passedName && std::string_view(candidate) == child.name())
                after = true;
        }
        if (after)
            return parent.insert_child_before(name, child);
    }
    return parent.append_child(name);
}

int intAttribute(const pugi::xml_node& node, const char* name, int fallback)
{
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute)
        return fallback;
    const std::string_view text = attribute.value();
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole value must parse, so "12px", " 12" or "+12" give the fallback.
    return error == std::errc() && end == text.data() + text.size() ? value : fallback;
}

std::string encodeSpreadsheetText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (isEscapeAt(text, i)) {
            // Text that already looks like an escape has its leading '_' written as an escape
            // itself, so decoding gives back the literal characters instead of decoding them.
            out += "_x005F";
            out += '_';
        } else if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            char buffer[8];
            // Control characters other than tab, LF and CR become uppercase escapes, so byte 0x01
            // becomes "_x0001_".
            std::snprintf(buffer, sizeof buffer, "_x%04X_", c);
            out += buffer;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string decodeSpreadsheetText(std::string_view text)
{
    // Fast path: text without "_x" cannot hold an escape and is returned unchanged.
    if (text.find("_x") == std::string_view::npos)
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (isEscapeAt(text, i)) {
            unsigned value = 0;
            std::from_chars(text.data() + i + 2, text.data() + i + 6, value, 16);
            // Halves of surrogate pairs are kept as written.
            if (value < 0xD800 || value > 0xDFFF) {
                appendUtf8(out, value);
                i += 6;
                continue;
            }
        }
        // Reached both for ordinary characters and for the '_' of a surrogate escape, whose
        // remaining characters are then copied one by one.
        out += text[i];
    }
    return out;
}

}  // namespace molvik::xlsx
