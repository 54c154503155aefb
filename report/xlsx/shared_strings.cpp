/*
 * Holds a workbook's shared string table as a vector of entries that cells refer to by position.
 * Each entry keeps its decoded plain text and, for formatted items, the raw <si> XML to write back
 * unchanged. load parses an existing part, and add and addItem append entries, while plain_ maps
 * the text of plain entries to an index so repeated plain text shares one slot. serialize writes a
 * new table from a caller-chosen list of old indices, in that list's order. Formatted entries are
 * never shared: each non-plain addItem call appends a new entry.
 */
#include "report/xlsx/shared_strings.h"

#include "common/error.h"
#include "report/xlsx/xml.h"

namespace molvik::xlsx {

namespace {

// text() returns this by reference for a bad index, so it must outlive every call.
const std::string empty;

// The text of a string item: its <t>, or its runs' <t>s; phonetic runs are not text.
std::string itemText(const pugi::xml_node& item)
{
    std::string text;
    // Only direct children are read: a <t> adds its text, an <r> adds its own <t>, and anything
    // else is skipped, such as phonetic runs.
    for (const pugi::xml_node child : item.children()) {
        const std::string_view name = localName(child);
        if (name == "t")
            text += child.text().get();
        else if (name == "r")
            text += child.child("t").text().get();
    }
    // The joined text is decoded once. serialize reverses this with encodeSpreadsheetText before
    // escaping.
    return decodeSpreadsheetText(text);
}

// Plain means exactly one child, and that child is <t>. An empty <si/>, a run, or a <t> followed
// by phonetic data counts as formatted and is kept raw.
bool isPlain(const pugi::xml_node& item)
{
    const pugi::xml_node first = item.first_child();
    return first && localName(first) == "t" && !first.next_sibling();
}

}  // namespace

void SharedStrings::load(const std::string& xml, const std::string& partName)
{
    pugi::xml_document document;
    parsePart(document, xml, partName);
    const pugi::xml_node table = document.document_element();
    // uniqueCount is only a capacity hint. When it is absent the hint is 0, and the loop still
    // reads every <si>.
    entries_.reserve(static_cast<size_t>(intAttribute(table, "uniqueCount", 0)));
    for (const pugi::xml_node item : table.children("si")) {
        if (isPlain(item)) {
            std::string text = itemText(item);
            // If the same plain text appears twice in the file, emplace keeps the first index. The
            // entry is still pushed, so entry positions stay equal to the file's indices, which
            // cells use.
            plain_.emplace(text, static_cast<int>(entries_.size()));
            entries_.push_back({std::move(text), {}});
        } else {
            // Non-plain items also land at entries_.size(), which keeps positions aligned with the
            // file.
            addItem(item);
        }
    }
}

int SharedStrings::add(std::string_view text)
{
    // One emplace both looks up the text and reserves the slot. With 3 entries, add("x") inserts
    // x→3 and pushes entry 3. A second add("x") finds x and returns 3 without appending.
    const auto [found, inserted] = plain_.emplace(std::string(text), static_cast<int>(entries_.size()));
    if (inserted)
        entries_.push_back({std::string(text), {}});
    return found->second;
}

int SharedStrings::addItem(const pugi::xml_node& item)
{
    // A plain item, inline or from the table, goes through add and may reuse an existing plain
    // entry.
    if (isPlain(item))
        return add(itemText(item));
    std::string raw = serializeNode(item);
    // An inline <is> becomes a table <si> with the same content.
    if (localName(item) != "si") {
        const size_t open = raw.find('>');
        const size_t close = raw.rfind("</");
        // substr starts at the '>' of the opening tag, so <is><t>a</t></is> becomes "<si" +
        // "><t>a</t>" + "</si>". A self-closed <is/> has '/' before '>' and becomes "<si/>".
        // Attributes on the original tag are dropped.
        raw = "<si" + (raw[open - 1] == '/' ? std::string("/>") : raw.substr(open, close - open) + "</si>");
    }
    // Formatted entries bypass plain_, so two identical formatted items take two indices.
    entries_.push_back({itemText(item), std::move(raw)});
    return static_cast<int>(entries_.size()) - 1;
}

const std::string& SharedStrings::text(int index) const
{
    // A negative or too-large index gives the shared empty string rather than throwing.
    return index >= 0 && index < size() ? entries_[static_cast<size_t>(index)].text : empty;
}

std::string SharedStrings::serialize(const std::vector<int>& used, long long references) const
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                      "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"";
    out += std::to_string(references);
    out += "\" uniqueCount=\"";
    out += std::to_string(used.size());
    out += "\">";
    for (const int index : used) {
        // Each value in used must be a valid old index; it is not range-checked here.
        const Entry& entry = entries_[static_cast<size_t>(index)];
        // Formatted entries are written back exactly as stored.
        if (!entry.item.empty()) {
            out += entry.item;
            continue;
        }
        const std::string encoded = encodeSpreadsheetText(entry.text);
        // xml:space="preserve" is added when whitespace would otherwise be lost: a leading or
        // trailing space, a tab, newline or carriage return, or two spaces in a row. " a" and "a
        // b" get it; "a b" does not.
        const bool keepSpaces = !encoded.empty()
                                && (encoded.front() == ' ' || encoded.back() == ' ' || encoded.find_first_of("\n\t\r") != std::string::npos
                                    || encoded.find("  ") != std::string::npos);
        out += keepSpaces ? "<si><t xml:space=\"preserve\">" : "<si><t>";
        appendEscapedText(out, encoded);
        out += "</t></si>";
    }
    out += "</sst>";
    return out;
}

}  // namespace molvik::xlsx
