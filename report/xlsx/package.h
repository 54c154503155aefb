#pragma once

#include "report/xlsx/relationships.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <string>

// The zip package of a workbook held in memory: its parts, their content
// types and the relationships between them.
namespace molvik::xlsx {

class Package {
public:
    // Reads every part of the file; throws Error when it is no zip package.
    static Package read(const QString& path);

    // The package as zip bytes, [Content_Types].xml first.
    QByteArray write() const;

    bool contains(const std::string& name) const { return parts_.count(name) != 0; }
    // The bytes of a part; throws Error when it is missing.
    const std::string& part(const std::string& name) const;
    void setPart(const std::string& name, std::string data);
    void removePart(const std::string& name);

    std::string contentType(const std::string& name) const;
    // Registers a part's own content type (an Override) unless its extension's default already says so.
    void setContentType(const std::string& name, const std::string& type);

    // A part name beside `like` ("xl/drawings/drawing1.xml" -> ".../drawing2.xml") not used yet.
    std::string unusedPartName(const std::string& like) const;

    // The relationships of a part; empty when it has none.
    Relationships relationships(const std::string& source) const;
    void setRelationships(const std::string& source, const Relationships& relationships);

    // Drops the parts no relationship reaches from the package root, such as
    // the parts of deleted sheets, and content types of parts that are gone.
    void removeUnreachableParts();

private:
    std::string serializeContentTypes() const;

    std::map<std::string, std::string> parts_;
    std::map<std::string, std::string> defaults_;   // extension, lower case -> type
    std::map<std::string, std::string> overrides_;  // part name -> type
};

}  // namespace molvik::xlsx
