#pragma once

#include <string>
#include <vector>

// One ".rels" part: the links from a package part to the parts it uses.
namespace molvik::xlsx {

namespace relationship_type {
inline constexpr const char* officeDocument =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
inline constexpr const char* worksheet = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
inline constexpr const char* sharedStrings =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings";
inline constexpr const char* styles = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
inline constexpr const char* calcChain = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain";
inline constexpr const char* drawing = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/drawing";
inline constexpr const char* extendedProperties =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties";
}  // namespace relationship_type

struct Relationship {
    std::string id;
    std::string type;
    std::string target;  // as written: relative to the source part's folder, or absolute with "/"
    bool external = false;
};

class Relationships {
public:
    Relationships() = default;
    Relationships(const std::string& xml, const std::string& partName);

    std::string serialize() const;

    const std::vector<Relationship>& all() const { return items_; }
    const Relationship* find(const std::string& id) const;
    const Relationship* findType(const std::string& type) const;
    // Adds a link and returns its new, unused id.
    std::string add(const std::string& type, const std::string& target);
    void remove(const std::string& id);
    void removeType(const std::string& type);
    void setTarget(const std::string& id, const std::string& target);

private:
    std::vector<Relationship> items_;
};

// "xl/worksheets/_rels/sheet1.xml.rels" for "xl/worksheets/sheet1.xml".
std::string relationshipsPartOf(const std::string& partName);

// The part a relationship of `sourcePart` points to, as a package part name.
std::string resolveTarget(const std::string& sourcePart, const std::string& target);

// The target text for a link from `sourcePart` to `targetPart`.
std::string relativeTarget(const std::string& sourcePart, const std::string& targetPart);

}  // namespace molvik::xlsx
