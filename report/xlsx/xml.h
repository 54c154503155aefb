#pragma once

#include <pugixml.hpp>

#include <initializer_list>
#include <string>
#include <string_view>

// Small XML helpers shared by the parts of the workbook engine.
namespace molvik::xlsx {

// Parses one package part; a broken part is reported with its name.
void parsePart(pugi::xml_document& document, const std::string& xml, const std::string& partName);

// The document with the standalone declaration Excel writes, no indentation.
std::string serializeDocument(const pugi::xml_document& document);

// One node as raw XML; used as the identity of style records.
std::string serializeNode(const pugi::xml_node& node);

void appendEscapedText(std::string& out, std::string_view text);
void appendEscapedAttribute(std::string& out, std::string_view text);

// Element name without its namespace prefix.
std::string_view localName(const pugi::xml_node& node);

// Returns the child named `name`, creating it at the place the schema's
// sequence `order` puts it (Excel refuses elements out of order).
pugi::xml_node childInOrder(pugi::xml_node parent, const char* name, std::initializer_list<const char*> order);

// Attribute value as an int, or `fallback` when missing or not a number.
int intAttribute(const pugi::xml_node& node, const char* name, int fallback);

// Spreadsheet text escapes: characters XML cannot carry are written as
// _xHHHH_, and a literal "_xHHHH_" is protected by escaping its underscore.
std::string encodeSpreadsheetText(std::string_view text);
std::string decodeSpreadsheetText(std::string_view text);

}  // namespace molvik::xlsx
