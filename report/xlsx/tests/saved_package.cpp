/*
 * A test helper that loads a saved .xlsx zip into memory and checks its package structure. The
 * constructor reads every entry into parts_ by name and finds the workbook part through the root
 * relationships. links, linked, contentType, sheetPart and definedNames then parse relationship,
 * content-type and workbook XML on demand from those bytes. problems() runs all structural checks,
 * calling checkWorksheet for each sheet, and returns readable messages, so a test can expect an
 * empty list. Open and parse failures are recorded through gtest rather than thrown.
 */
#include "report/xlsx/tests/saved_package.h"

#include <QFile>

#include <zip.h>

#include <gtest/gtest.h>

#include <set>

namespace molvik::test {

namespace {

// Only ASCII letters are lowered; other bytes of UTF-8 names pass through unchanged.
std::string lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Resolves a relationship Target against its source part. A leading slash means the package root;
// otherwise the source's folder is prefixed. From xl/workbook.xml, worksheets/sheet1.xml gives
// xl/worksheets/sheet1.xml, and ../docProps/app.xml gives docProps/app.xml.
std::string resolve(const std::string& source, const std::string& target)
{
    std::string path = target;
    if (path.starts_with('/')) {
        path = path.substr(1);
    } else {
        const size_t slash = source.rfind('/');
        path = (slash == std::string::npos ? std::string() : source.substr(0, slash + 1)) + path;
    }
    std::vector<std::string> segments;
    size_t start = 0;
    // The loop uses <= so the last segment, which has no trailing slash, is read. An empty segment
    // at the end is skipped along with "." segments.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string segment = path.substr(start, end - start);
        if (segment == "..")
            segments.pop_back();
        else if (!segment.empty() && segment != ".")
            segments.push_back(segment);
        start = end + 1;
    }
    std::string result;
    for (const std::string& segment : segments)
        result += (result.empty() ? "" : "/") + segment;
    return result;
}

// xl/workbook.xml maps to xl/_rels/workbook.xml.rels. The empty source "" maps to _rels/.rels, the
// package's root relationships.
std::string relsOf(const std::string& part)
{
    const size_t slash = part.rfind('/');
    if (slash == std::string::npos)
        return "_rels/" + part + ".rels";
    return part.substr(0, slash + 1) + "_rels/" + part.substr(slash + 1) + ".rels";
}

// Reads an A1-style reference into a 1-based row and column, with column letters in base 26 where
// A=1, so AB is 1*26+2 = 28. Only uppercase letters are accepted. A name without letters, or
// without a row part, returns false.
bool parseCell(const std::string& name, int& row, int& column)
{
    size_t i = 0;
    column = 0;
    while (i < name.size() && name[i] >= 'A' && name[i] <= 'Z')
        column = column * 26 + (name[i++] - 'A' + 1);
    if (i == 0 || i == name.size())
        return false;
    row = std::stoi(name.substr(i));
    return true;
}

}  // namespace

SavedPackage::SavedPackage(const QString& path)
{
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive) {
        // ADD_FAILURE records a non-fatal failure, so the test goes on with an empty package.
        ADD_FAILURE() << "not a zip package: " << path.toStdString();
        return;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
        // Each entry is read whole into a string sized from its stat, so binary parts are kept as
        // bytes as well.
        std::string data(stat.size, '\0');
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        zip_fread(file, data.data(), stat.size);
        zip_fclose(file);
        parts_[stat.name] = std::move(data);
    }
    // The archive is only read, so zip_discard closes it without writing anything back.
    zip_discard(archive);
    // The empty source gives the root relationships. The target whose type ends in /officeDocument
    // is the workbook; if several match, the last one wins.
    for (const Link& link : links(""))
        if (link.type.ends_with("/officeDocument"))
            workbookPart_ = link.target;
}

void SavedPackage::parse(pugi::xml_document& document, const std::string& part) const
{
    const auto found = parts_.find(part);
    // An ASSERT_ here returns only from parse, leaving document empty. The caller continues with
    // the failure already recorded.
    ASSERT_NE(found, parts_.end()) << part;
    ASSERT_TRUE(document.load_buffer(found->second.data(), found->second.size())) << part;
}

std::vector<SavedPackage::Link> SavedPackage::links(const std::string& source) const
{
    std::vector<Link> result;
    const auto found = parts_.find(relsOf(source));
    if (found == parts_.end())
        return result;
    pugi::xml_document document;
    document.load_buffer(found->second.data(), found->second.size());
    for (const pugi::xml_node node : document.document_element().children("Relationship")) {
        // External targets are not parts, so their target is left empty and problems() does not
        // look for them.
        const bool external = std::string_view(node.attribute("TargetMode").value()) == "External";
        result.push_back({node.attribute("Id").value(), node.attribute("Type").value(),
                          external ? std::string() : resolve(source, node.attribute("Target").value())});
    }
    return result;
}

std::vector<std::string> SavedPackage::linked(const std::string& source, const std::string& typeSuffix) const
{
    std::vector<std::string> targets;
    for (const Link& link : links(source))
        if (link.type.ends_with("/" + typeSuffix))
            targets.push_back(link.target);
    return targets;
}

std::string SavedPackage::contentType(const std::string& part) const
{
    pugi::xml_document types;
    const auto found = parts_.find("[Content_Types].xml");
    if (found == parts_.end() || !types.load_buffer(found->second.data(), found->second.size()))
        return {};
    // Override entries, keyed by part name with a leading slash, take precedence over Default
    // entries keyed by extension, which are compared without case.
    for (const pugi::xml_node node : types.document_element().children("Override"))
        if (node.attribute("PartName").value() == "/" + part)
            return node.attribute("ContentType").value();
    // For a name without a dot, rfind gives npos and +1 wraps to 0, so the whole name is used as
    // the extension.
    const std::string extension = lower(part.substr(part.rfind('.') + 1));
    for (const pugi::xml_node node : types.document_element().children("Default"))
        if (lower(node.attribute("Extension").value()) == extension)
            return node.attribute("ContentType").value();
    return {};
}

std::string SavedPackage::sheetPart(const std::string& sheetName) const
{
    pugi::xml_document workbook;
    parse(workbook, workbookPart_);
    // The sheet is found by exact name, then its r:id is followed among the workbook's
    // relationships. The attribute is read by the literal name r:id, so the file must use that
    // prefix. The result is empty when either step fails.
    for (const pugi::xml_node sheet : workbook.document_element().child("sheets").children("sheet")) {
        if (sheetName != sheet.attribute("name").value())
            continue;
        for (const Link& link : links(workbookPart_))
            if (link.id == sheet.attribute("r:id").value())
                return link.target;
    }
    return {};
}

std::vector<SavedPackage::DefinedName> SavedPackage::definedNames() const
{
    std::vector<DefinedName> names;
    pugi::xml_document workbook;
    parse(workbook, workbookPart_);
    for (const pugi::xml_node name : workbook.document_element().child("definedNames").children("definedName"))
        names.push_back({name.attribute("name").value(), name.attribute("localSheetId").as_int(-1), name.text().get()});
    return names;
}

std::vector<std::string> SavedPackage::problems() const
{
    std::vector<std::string> problems;
    if (!has("[Content_Types].xml"))
        problems.push_back("no [Content_Types].xml");
    pugi::xml_document types;
    // Without a content-types part, types stays empty and its document element is a null node, so
    // the Override loop below does nothing.
    if (has("[Content_Types].xml"))
        parse(types, "[Content_Types].xml");
    for (const pugi::xml_node node : types.document_element().children("Override"))
        if (!has(std::string(node.attribute("PartName").value()).substr(1)))
            problems.push_back(std::string("content type for a missing part: ") + node.attribute("PartName").value());

    for (const auto& [name, data] : parts_) {
        if (name == "[Content_Types].xml")
            continue;
        if (contentType(name).empty())
            problems.push_back("no content type: " + name);
        const std::string extension = lower(name.substr(name.rfind('.') + 1));
        pugi::xml_document document;
        // Only xml, rels and vml parts are checked for well-formedness.
        if ((extension == "xml" || extension == "rels" || extension == "vml") && !document.load_buffer(data.data(), data.size()))
            problems.push_back("not well-formed XML: " + name);
        if (!name.ends_with(".rels"))
            continue;
        std::set<std::string> ids;
        const size_t folder = name.rfind("_rels/");
        // Recovers the source part from the .rels name: 6 is the length of "_rels/" and 11 adds
        // ".rels". For xl/_rels/workbook.xml.rels, folder is 3, giving "xl/" + "workbook.xml". For
        // _rels/.rels the result is "", the root.
        const std::string source = name.substr(0, folder) + name.substr(folder + 6, name.size() - folder - 11);
        for (const Link& link : links(source)) {
            // Ids must be unique within each .rels part; each part gets a fresh set.
            if (!ids.insert(link.id).second)
                problems.push_back("repeated relationship id " + link.id + " in " + name);
            // External links have an empty target and are skipped here.
            if (!link.target.empty() && !has(link.target))
                problems.push_back("relationship to a missing part: " + link.target + " from " + name);
        }
    }

    pugi::xml_document workbook;
    parse(workbook, workbookPart_);
    std::set<std::string> sheetIds;
    std::set<std::string> sheetNames;
    int sheets = 0;
    int selected = 0;
    for (const pugi::xml_node sheet : workbook.document_element().child("sheets").children("sheet")) {
        ++sheets;
        if (!sheetIds.insert(sheet.attribute("sheetId").value()).second)
            problems.push_back(std::string("repeated sheetId ") + sheet.attribute("sheetId").value());
        // Names are compared after ASCII lower-casing, so Sheet1 and SHEET1 count as repeated.
        if (!sheetNames.insert(lower(sheet.attribute("name").value())).second)
            problems.push_back(std::string("repeated sheet name ") + sheet.attribute("name").value());
        const std::string part = sheetPart(sheet.attribute("name").value());
        if (part.empty() || !has(part))
            problems.push_back(std::string("sheet without its part: ") + sheet.attribute("name").value());
        else if (checkWorksheet(part, problems))
            ++selected;
    }
    if (selected > 1)
        problems.push_back("several selected sheet tabs (the sheets open grouped)");
    std::set<std::pair<std::string, int>> scopes;
    for (const DefinedName& name : definedNames()) {
        // A name repeats only when the same lower-cased name appears twice in the same scope. The
        // same name in different scopes is allowed.
        if (!scopes.insert({lower(name.name), name.localSheetId}).second)
            problems.push_back("repeated defined name " + name.name);
        // localSheetId is a zero-based position among the sheets, so it must be below the sheet
        // count.
        if (name.localSheetId >= sheets)
            problems.push_back("defined name for a missing sheet: " + name.name);
    }
    // The mere presence of a calcChain part is reported.
    if (has("xl/calcChain.xml"))
        problems.push_back("calculation chain kept");
    return problems;
}

bool SavedPackage::checkWorksheet(const std::string& part, std::vector<std::string>& problems) const
{
    pugi::xml_document sheet;
    parse(sheet, part);
    const pugi::xml_node root = sheet.document_element();
    int previousRow = 0;
    for (const pugi::xml_node row : root.child("sheetData").children("row")) {
        const int number = row.attribute("r").as_int();
        // A row without r reads as 0 and is reported, since it is not above the starting
        // previousRow of 0.
        if (number <= previousRow)
            problems.push_back(part + ": rows out of order at " + std::to_string(number));
        previousRow = number;
        int previousColumn = 0;
        for (const pugi::xml_node cell : row.children("c")) {
            int cellRow = 0;
            int column = 0;
            // Each cell must parse, lie in its own row, and have a column strictly to the right of
            // the previous cell.
            if (!parseCell(cell.attribute("r").value(), cellRow, column) || cellRow != number || column <= previousColumn)
                problems.push_back(part + ": cell out of place " + cell.attribute("r").value());
            previousColumn = column;
        }
    }
    std::set<std::pair<int, int>> merged;
    for (const pugi::xml_node merge : root.child("mergeCells").children("mergeCell")) {
        const std::string ref = merge.attribute("ref").value();
        int firstRow = 0, firstColumn = 0, lastRow = 0, lastColumn = 0;
        const size_t colon = ref.find(':');
        if (colon == std::string::npos || !parseCell(ref.substr(0, colon), firstRow, firstColumn)
            || !parseCell(ref.substr(colon + 1), lastRow, lastColumn)) {
            problems.push_back(part + ": bad merge " + ref);
            continue;
        }
        // Every covered cell is recorded, so two merges that share cells report the later merge
        // once per shared cell. A1:B2 and B2:C3 give one message.
        for (int r = firstRow; r <= lastRow; ++r)
            for (int c = firstColumn; c <= lastColumn; ++c)
                if (!merged.insert({r, c}).second)
                    problems.push_back(part + ": overlapping merge " + ref);
    }
    // The count attribute is compared with the number of children of mergeCells, every kind of
    // child counted.
    if (root.child("mergeCells") && root.child("mergeCells").attribute("count").as_int()
                                        != std::distance(root.child("mergeCells").children().begin(), root.child("mergeCells").children().end()))
        problems.push_back(part + ": wrong merge count");
    // Returns true when the first sheetView has tabSelected set.
    return root.child("sheetViews").child("sheetView").attribute("tabSelected").as_bool();
}

}  // namespace molvik::test
