#pragma once

#include <QString>

#include <pugixml.hpp>

#include <map>
#include <string>
#include <vector>

namespace molvik::test {

// A saved .xlsx read back part by part, independently of the engine, to
// check its structure the way Excel does before it offers to "repair" a file.
class SavedPackage {
public:
    explicit SavedPackage(const QString& path);

    // What would make Excel repair or refuse the file; empty when nothing.
    std::vector<std::string> problems() const;

    bool has(const std::string& part) const { return parts_.count(part) != 0; }
    void parse(pugi::xml_document& document, const std::string& part) const;
    // The worksheet part of the sheet with that name; empty when none.
    std::string sheetPart(const std::string& sheetName) const;
    // Parts `source` links to with a relationship type ending in "/typeSuffix".
    std::vector<std::string> linked(const std::string& source, const std::string& typeSuffix) const;

    struct DefinedName {
        std::string name;
        int localSheetId;  // -1 for names of the whole workbook
        std::string text;
        bool operator==(const DefinedName&) const = default;
    };
    std::vector<DefinedName> definedNames() const;

private:
    struct Link {
        std::string id;
        std::string type;
        std::string target;  // resolved part name, empty for external links
    };
    std::vector<Link> links(const std::string& source) const;
    std::string contentType(const std::string& part) const;
    // Checks one worksheet; returns whether its tab is selected.
    bool checkWorksheet(const std::string& part, std::vector<std::string>& problems) const;

    std::map<std::string, std::string> parts_;
    std::string workbookPart_;
};

}  // namespace molvik::test
