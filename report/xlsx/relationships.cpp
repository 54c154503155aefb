/*
 * Parses and writes the XML of one relationships part, keeping its links in a vector in document
 * order. The file also does the path arithmetic between part names and link targets. Package
 * builds a Relationships object from a part's bytes and stores it back through serialize.
 * resolveTarget turns a target, either relative to the source part's folder or absolute with a
 * leading slash, into a package part name; relativeTarget writes the relative text for the
 * opposite direction; relationshipsPartOf names the part that holds a source's links.
 */
#include "report/xlsx/relationships.h"

#include "report/xlsx/xml.h"

#include <algorithm>

namespace molvik::xlsx {

namespace {

// Folder of a part including its trailing slash: "xl/worksheets/sheet1.xml" gives
// "xl/worksheets/". It is empty for a root-level part or the package root, so joining it with a
// target needs no extra slash.
std::string folderOf(const std::string& partName)
{
    const size_t slash = partName.rfind('/');
    return slash == std::string::npos ? std::string() : partName.substr(0, slash + 1);
}

// Replaces each "%" and the two characters after it with the byte those two hex digits spell:
// "image%201.png" gives "image 1.png". A "%" followed by fewer than two characters is copied as
// is.
std::string percentDecoded(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

// Only Relationship children are kept, in document order. Missing attributes become empty strings,
// and only a TargetMode of exactly "External" marks a link as external.
Relationships::Relationships(const std::string& xml, const std::string& partName)
{
    pugi::xml_document document;
    parsePart(document, xml, partName);
    for (const pugi::xml_node node : document.document_element().children()) {
        if (localName(node) != "Relationship")
            continue;
        items_.push_back({node.attribute("Id").value(), node.attribute("Type").value(), node.attribute("Target").value(),
                          std::string_view(node.attribute("TargetMode").value()) == "External"});
    }
}

std::string Relationships::serialize() const
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (const Relationship& item : items_) {
        out += "<Relationship Id=\"";
        appendEscapedAttribute(out, item.id);
        out += "\" Type=\"";
        appendEscapedAttribute(out, item.type);
        out += "\" Target=\"";
        appendEscapedAttribute(out, item.target);
        out += item.external ? "\" TargetMode=\"External\"/>" : "\"/>";
    }
    out += "</Relationships>";
    return out;
}

// The returned pointer refers into items_, so add, remove and removeType can invalidate it. It is
// nullptr when no link matches. findType likewise returns the first link of the given type.
const Relationship* Relationships::find(const std::string& id) const
{
    const auto found = std::find_if(items_.begin(), items_.end(), [&](const Relationship& r) { return r.id == id; });
    return found == items_.end() ? nullptr : &*found;
}

const Relationship* Relationships::findType(const std::string& type) const
{
    const auto found = std::find_if(items_.begin(), items_.end(), [&](const Relationship& r) { return r.type == type; });
    return found == items_.end() ? nullptr : &*found;
}

// Numbering starts at the link count plus one and counts up past ids already taken. With rId1 and
// rId3 present, the count is 2, so it tries rId3, finds it taken, and returns rId4.
std::string Relationships::add(const std::string& type, const std::string& target)
{
    int number = static_cast<int>(items_.size()) + 1;
    std::string id = "rId" + std::to_string(number);
    while (find(id))
        id = "rId" + std::to_string(++number);
    items_.push_back({id, type, target, false});
    return id;
}

void Relationships::remove(const std::string& id)
{
    std::erase_if(items_, [&](const Relationship& r) { return r.id == id; });
}

void Relationships::removeType(const std::string& type)
{
    std::erase_if(items_, [&](const Relationship& r) { return r.type == type; });
}

// Changes every link with this id; an unknown id changes nothing.
void Relationships::setTarget(const std::string& id, const std::string& target)
{
    for (Relationship& item : items_)
        if (item.id == id)
            item.target = target;
}

// A root-level name gets the root "_rels" folder. The empty name of the package root gives
// "_rels/.rels".
std::string relationshipsPartOf(const std::string& partName)
{
    const size_t slash = partName.rfind('/');
    if (slash == std::string::npos)
        return "_rels/" + partName + ".rels";
    return partName.substr(0, slash + 1) + "_rels/" + partName.substr(slash + 1) + ".rels";
}

// Example: "../drawings/drawing1.xml" from "xl/worksheets/sheet1.xml" joins to
// "xl/worksheets/../drawings/drawing1.xml"; ".." pops "worksheets", leaving
// "xl/drawings/drawing1.xml". Empty and "." segments are dropped, and ".." above the root is
// ignored.
std::string resolveTarget(const std::string& sourcePart, const std::string& target)
{
    const std::string decoded = percentDecoded(target);
    std::string path = decoded.starts_with('/') ? decoded.substr(1) : folderOf(sourcePart) + decoded;
    std::vector<std::string> segments;
    size_t start = 0;
    // The condition uses <= so the segment after the last slash is still processed, with slash
    // clamped to the size for it.
    while (start <= path.size()) {
        const size_t slash = std::min(path.find('/', start), path.size());
        const std::string segment = path.substr(start, slash - start);
        if (segment == "..") {
            if (!segments.empty())
                segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = slash + 1;
    }
    std::string resolved;
    for (const std::string& segment : segments)
        resolved += (resolved.empty() ? "" : "/") + segment;
    return resolved;
}

std::string relativeTarget(const std::string& sourcePart, const std::string& targetPart)
{
    // Written as Excel does: "../drawings/drawing2.xml" from a worksheet.
    std::string folder = folderOf(sourcePart);
    // Climbs one folder per step until the target lies under it. From "xl/worksheets/" to
    // "xl/drawings/drawing2.xml" it climbs to "xl/" and adds one "../". The empty folder is a
    // prefix of every name, so the loop stops at the root at the latest.
    std::string ups;
    while (!targetPart.starts_with(folder)) {
        // Searching from size - 2 skips the folder's own trailing slash and finds the slash before
        // it.
        const size_t slash = folder.rfind('/', folder.size() - 2);
        folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
        ups += "../";
    }
    return ups + targetPart.substr(folder.size());
}

}  // namespace molvik::xlsx
