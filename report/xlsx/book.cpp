/*
 * Book wraps an xlsx package. Opening follows the package's root relationship to the workbook
 * part, loads the shared strings and the styles (adding a new styles part when there is none), and
 * builds one Worksheet for each sheet entry, refusing any sheet that is not a worksheet. Copying
 * and deleting sheets and deleting rows keep the workbook in step: defined names and their
 * localSheetId numbers, the tab numbers of the workbook view, formula references in every sheet,
 * related parts and drawing anchors. sheets_ and the <sheet> nodes of the workbook XML are kept in
 * the same order. save() compacts the shared strings, writes the styles, sheets and workbook,
 * drops the calculation chain and returns the package bytes.
 */
#include "report/xlsx/book.h"

#include "common/error.h"
#include "report/xlsx/sheet_name.h"
#include "report/xlsx/xml.h"

#include <algorithm>

namespace molvik::xlsx {

namespace {

// The schema order of the workbook's child elements; childInOrder uses it to put a missing calcPr
// in its place.
const std::initializer_list<const char*> workbookOrder = {
    "fileVersion", "fileSharing", "workbookPr", "workbookProtection", "bookViews", "sheets", "functionGroups",
    "externalReferences", "definedNames", "calcPr", "oleSize", "customWorkbookViews", "pivotCaches", "smartTagPr",
    "smartTagTypes", "webPublishing", "fileRecoveryPr", "webPublishObjects", "extLst"};

// Used to find the prefix under which the workbook writes relationship ids.
constexpr const char* relationshipNamespace = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// Content types registered for parts this code adds.
constexpr const char* worksheetType = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
constexpr const char* sharedStringsType = "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml";
constexpr const char* stylesType = "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml";

// The error for a package that is not a workbook this code reads.
Error unsupported()
{
    return Error(QStringLiteral("このブックはこのプログラムで扱えない形式です。"));
}

// Sheet names and references are held as UTF-8 std::string.
std::string utf8(const QString& text)
{
    return text.toStdString();
}

}  // namespace

Book::Book(Package package) : package_(std::move(package))
{
    // The empty name selects the package's own root relationships.
    const Relationships root = package_.relationships("");
    const Relationship* office = root.findType(relationship_type::officeDocument);
    if (!office)
        throw unsupported();
    workbookPart_ = resolveTarget("", office->target);
    parsePart(workbook_, package_.part(workbookPart_), workbookPart_);
    const pugi::xml_node workbook = workbook_.document_element();
    // The main part must be a workbook element; any other document is refused.
    if (std::string_view(workbook.name()) != "workbook")
        throw unsupported();
    relationships_ = package_.relationships(workbookPart_);
    // The default prefix is "r"; a workbook that binds the relationships namespace to another
    // prefix, as in xmlns:x, has its sheet ids read from "x:id".
    relationshipAttribute_ = "r:id";
    for (const pugi::xml_attribute attribute : workbook.attributes()) {
        const std::string_view name = attribute.name();
        if (name.starts_with("xmlns:") && std::string_view(attribute.value()) == relationshipNamespace)
            relationshipAttribute_ = std::string(name.substr(6)) + ":id";
    }

    // Shared strings are optional; a relationship whose part is missing leaves the table empty.
    if (const Relationship* link = relationships_.findType(relationship_type::sharedStrings)) {
        stringsPart_ = resolveTarget(workbookPart_, link->target);
        if (package_.contains(stringsPart_))
            strings_.load(package_.part(stringsPart_), stringsPart_);
    }
    // An existing styles part is used as it is. Otherwise any dangling styles relationship is
    // removed, a free part name next to the workbook is linked and typed, and an empty Styles is
    // made, so save() always has a styles part to write.
    if (const Relationship* link = relationships_.findType(relationship_type::styles);
        link && package_.contains(resolveTarget(workbookPart_, link->target))) {
        stylesPart_ = resolveTarget(workbookPart_, link->target);
        styles_ = std::make_unique<Styles>(package_.part(stylesPart_), stylesPart_);
    } else {
        relationships_.removeType(relationship_type::styles);
        stylesPart_ = package_.unusedPartName(resolveTarget(workbookPart_, "styles.xml"));
        relationships_.add(relationship_type::styles, relativeTarget(workbookPart_, stylesPart_));
        package_.setContentType(stylesPart_, stylesType);
        styles_ = std::make_unique<Styles>();
    }

    // Each <sheet> is resolved through its relationship id to its worksheet part.
    for (const pugi::xml_node node : workbook.child("sheets").children("sheet")) {
        const Relationship* link = relationships_.find(node.attribute(relationshipAttribute_.c_str()).value());
        // A chartsheet or any other kind of sheet refuses the whole workbook.
        if (!link || link->type != relationship_type::worksheet)
            throw Error(QStringLiteral("グラフシートなど、ワークシート以外のシートを含むブックは扱えません。"));
        SheetEntry entry;
        entry.name = node.attribute("name").value();
        entry.part = resolveTarget(workbookPart_, link->target);
        entry.node = node;
        // Every worksheet reads its string cells from the one shared table.
        entry.sheet = std::make_unique<Worksheet>(package_.part(entry.part), entry.part, strings_);
        sheets_.push_back(std::move(entry));
    }
    // A workbook without sheets is refused.
    if (sheets_.empty())
        throw unsupported();
}

QString Book::sheetName(int index) const
{
    return QString::fromStdString(sheets_[static_cast<size_t>(index)].name);
}

// Compares with sameSheetName; -1 when no sheet matches.
int Book::sheetIndex(const QString& name) const
{
    const std::string wanted = utf8(name);
    for (size_t i = 0; i < sheets_.size(); ++i)
        if (sameSheetName(sheets_[i].name, wanted))
            return static_cast<int>(i);
    return -1;
}

bool Book::nameTaken(const QString& name) const
{
    // Excel compares sheet names without regard to case, also beyond ASCII.
    return std::any_of(sheets_.begin(), sheets_.end(), [&](const SheetEntry& entry) {
        return QString::fromStdString(entry.name).compare(name, Qt::CaseInsensitive) == 0;
    });
}

// The first workbook view, or a null node when the workbook has none.
pugi::xml_node Book::workbookView() const
{
    return workbook_.document_element().child("bookViews").child("workbookView");
}

// Called after sheets_ has changed, so the clamp uses the new count. Inserting at 2 moves
// activeTab 3 to 4; deleting 2 moves 3 to 2, sets 2 to 0 and leaves 1 as it is. A missing view or
// attribute is skipped.
void Book::adjustViews(int index, int delta)
{
    const pugi::xml_node view = workbookView();
    for (const char* name : {"activeTab", "firstSheet"}) {
        pugi::xml_attribute attribute = view.attribute(name);
        if (!attribute)
            continue;
        int value = attribute.as_int();
        if (delta > 0 && value >= index)
            value += delta;
        else if (delta < 0 && value > index)
            value += delta;
        else if (delta < 0 && value == index)
            value = 0;  // the workbook then opens on its first sheet
        attribute = std::clamp(value, 0, std::max(sheetCount() - 1, 0));
    }
}

// Shifts the scope of every sheet-level name whose sheet number is `from` or above.
void Book::renumberLocalNames(int from, int delta)
{
    for (pugi::xml_node name : workbook_.document_element().child("definedNames").children("definedName")) {
        pugi::xml_attribute scope = name.attribute("localSheetId");
        if (scope && scope.as_int() >= from)
            scope = scope.as_int() + delta;
    }
}

// Rewrites the reference text of every defined name with the given edit.
void Book::rewriteDefinedNames(const ReferenceEdit& edit)
{
    for (pugi::xml_node name : workbook_.document_element().child("definedNames").children("definedName"))
        name.text() = rewriteReferences(name.text().get(), edit).c_str();
}

void Book::copySheet(int source, int target, const QString& name)
{
    // An empty name asks copyName for a free name derived from the source's name; a given name
    // goes through checkSheetName against the names already taken.
    const auto taken = [this](const QString& candidate) { return nameTaken(candidate); };
    QString newName = name;
    if (newName.isEmpty())
        newName = copyName(sheetName(source), taken);
    else
        checkSheetName(newName, taken);

    // Copied by value, because inserting into sheets_ below moves the entries.
    const std::string sourcePart = sheets_[static_cast<size_t>(source)].part;
    const std::string sourceName = sheets_[static_cast<size_t>(source)].name;
    SheetEntry entry;
    entry.name = utf8(newName);
    // The new part gets a free name near the source's part.
    entry.part = package_.unusedPartName(sourcePart);
    package_.setPart(entry.part, {});  // reserves the name; written on save
    package_.setContentType(entry.part, worksheetType);
    std::map<std::string, std::string> copies;
    // The map holds the parts already copied for this sheet, so a part reached twice is copied
    // once.
    copyRelationships(sourcePart, entry.part, copies);
    entry.sheet = std::make_unique<Worksheet>(*sheets_[static_cast<size_t>(source)].sheet);
    entry.sheet->prepareAsCopy();

    // One above the highest sheetId, so the id is new even when the ids have gaps.
    int sheetId = 0;
    for (const SheetEntry& existing : sheets_)
        sheetId = std::max(sheetId, existing.node.attribute("sheetId").as_int());
    const std::string id = relationships_.add(relationship_type::worksheet, relativeTarget(workbookPart_, entry.part));
    pugi::xml_node list = workbook_.document_element().child("sheets");
    // Inserted before the sheet that is now at `target`, so the XML order matches sheets_ after
    // the insertion below; a target equal to the count appends.
    entry.node = target < sheetCount() ? list.insert_child_before("sheet", sheets_[static_cast<size_t>(target)].node)
                                       : list.append_child("sheet");
    entry.node.append_attribute("name") = entry.name.c_str();
    entry.node.append_attribute("sheetId") = sheetId + 1;
    entry.node.append_attribute(relationshipAttribute_.c_str()) = id.c_str();

    // Sheet-level names (print area, print titles) follow the copy.
    renumberLocalNames(target, 1);
    // The renumbering above moved the source's names when the source was at or after the target;
    // copying sheet 2 to position 1 leaves its names with localSheetId 3.
    const int sourceNow = source >= target ? source + 1 : source;
    std::vector<pugi::xml_node> local;
    pugi::xml_node names = workbook_.document_element().child("definedNames");
    for (const pugi::xml_node defined : names.children("definedName"))
        if (defined.attribute("localSheetId") && defined.attribute("localSheetId").as_int() == sourceNow)
            local.push_back(defined);
    // The source's names are collected first, so the copies inserted after them are not visited
    // again.
    for (const pugi::xml_node defined : local) {
        pugi::xml_node copy = names.insert_copy_after(defined, defined);
        copy.attribute("localSheetId") = target;
        // The copy's references to the source sheet are renamed to the new sheet; every other
        // reference is kept as it is.
        copy.text() = rewriteReferences(copy.text().get(), [&](Reference& reference) {
                          if (sameSheetName(reference.sheet, sourceName))
                              reference.sheet = entry.name;
                          return true;
                      }).c_str();
    }

    // Inserted before adjustViews, whose clamp needs the new count.
    sheets_.insert(sheets_.begin() + target, std::move(entry));
    adjustViews(target, 1);
    // Makes save() drop the list of sheet titles.
    sheetsChanged_ = true;
}

// Gives the new part the relationships of `from`, pointed at copies of the related parts where
// those belong to one sheet.
void Book::copyRelationships(const std::string& from, const std::string& to, std::map<std::string, std::string>& copies)
{
    Relationships links = package_.relationships(from);
    // A part without relationships gives the copy none either.
    if (links.all().empty())
        return;
    // Iterates over a copy of the list, since setTarget changes `links` inside the loop.
    for (const Relationship& link : std::vector<Relationship>(links.all())) {
        // External links are kept unchanged.
        if (link.external)
            continue;
        std::string target = resolveTarget(from, link.target);
        // Pictures can be shared; drawings, printer settings, comments and charts belong to one sheet.
        const bool shared = package_.contentType(target).starts_with("image/") || target.find("/media/") != std::string::npos;
        // Targets missing from the package, and shared pictures, keep pointing at the same part.
        if (package_.contains(target) && !shared)
            target = copyPartTree(target, copies);
        // Relative to the new part's own folder.
        links.setTarget(link.id, relativeTarget(to, target));
    }
    package_.setRelationships(to, links);
}

std::string Book::copyPartTree(const std::string& part, std::map<std::string, std::string>& copies)
{
    // The copy is recorded before the recursion, so parts that refer back to each other are copied
    // once and the recursion ends.
    if (const auto done = copies.find(part); done != copies.end())
        return done->second;
    const std::string copy = package_.unusedPartName(part);
    copies[part] = copy;
    package_.setPart(copy, package_.part(part));
    package_.setContentType(copy, package_.contentType(part));
    copyRelationships(part, copy, copies);
    return copy;
}

void Book::deleteSheet(int index)
{
    // A workbook keeps at least one sheet.
    if (sheetCount() <= 1)
        throw Error(QStringLiteral("ブックの最後のシートは削除できません。"));
    const std::string name = sheets_[static_cast<size_t>(index)].name;
    // Excel writes a reference to a deleted sheet as a bare #REF!.
    const ReferenceEdit dropSheet = [&name](Reference& reference) {
        // References without a sheet or to another sheet are kept (true); a reference to the
        // deleted sheet loses its sheet name and returns false.
        if (reference.sheet.empty() || !sameSheetName(reference.sheet, name))
            return true;
        reference.sheet.clear();
        return false;
    };
    // The deleted sheet's own formulas are skipped, since the sheet goes away.
    for (size_t i = 0; i < sheets_.size(); ++i)
        if (static_cast<int>(i) != index)
            sheets_[i].sheet->rewriteFormulas(dropSheet);

    pugi::xml_node names = workbook_.document_element().child("definedNames");
    // The next name is fetched before removing the current one.
    for (pugi::xml_node defined = names.child("definedName"); defined;) {
        const pugi::xml_node next = defined.next_sibling("definedName");
        if (defined.attribute("localSheetId") && defined.attribute("localSheetId").as_int() == index)
            names.remove_child(defined);
        defined = next;
    }
    // An emptied definedNames element is removed as well.
    if (names && !names.child("definedName"))
        workbook_.document_element().remove_child(names);
    // Names scoped to later sheets move down one; a name local to sheet 4 becomes local to sheet 3
    // after deleting sheet 2.
    renumberLocalNames(index + 1, -1);
    rewriteDefinedNames(dropSheet);

    SheetEntry& entry = sheets_[static_cast<size_t>(index)];
    // The relationship, the <sheet> node and the part are removed together, before the entry is
    // erased.
    relationships_.remove(entry.node.attribute(relationshipAttribute_.c_str()).value());
    entry.node.parent().remove_child(entry.node);
    package_.removePart(entry.part);
    sheets_.erase(sheets_.begin() + index);
    // After the erase, so the clamp uses the new count.
    adjustViews(index, -1);
    sheetsChanged_ = true;
}

void Book::deleteRows(int sheet, int first, int count)
{
    const std::string name = sheets_[static_cast<size_t>(sheet)].name;
    for (size_t i = 0; i < sheets_.size(); ++i) {
        const bool self = static_cast<int>(i) == sheet;
        sheets_[i].sheet->rewriteFormulas([&](Reference& reference) {
            // A reference without a sheet points at the deleted rows only inside the sheet's own
            // formulas; elsewhere the sheet must be named.
            const bool here = reference.sheet.empty() ? self : sameSheetName(reference.sheet, name);
            return !here || shiftReferenceAfterDeletedRows(reference, first, count);
        });
    }
    // The formulas are rewritten before the rows go.
    sheets_[static_cast<size_t>(sheet)].sheet->deleteRows(first, count);
    // Defined names are shifted only where they name this sheet.
    rewriteDefinedNames([&](Reference& reference) {
        return reference.sheet.empty() || !sameSheetName(reference.sheet, name)
               || shiftReferenceAfterDeletedRows(reference, first, count);
    });
    shiftDrawingAnchors(sheets_[static_cast<size_t>(sheet)].part, first, count);
}

// Each drawing related to the sheet is parsed, its anchors are shifted, and the drawing is written
// back.
void Book::shiftDrawingAnchors(const std::string& sheetPart, int first, int count)
{
    const Relationships links = package_.relationships(sheetPart);
    for (const Relationship& link : links.all()) {
        if (link.external || link.type != relationship_type::drawing)
            continue;
        const std::string part = resolveTarget(sheetPart, link.target);
        if (!package_.contains(part))
            continue;
        pugi::xml_document drawing;
        parsePart(drawing, package_.part(part), part);
        for (const pugi::xml_node anchor : drawing.document_element().children()) {
            const std::string_view kind = localName(anchor);
            if (kind != "twoCellAnchor" && kind != "oneCellAnchor")
                continue;
            // Absolutely placed drawings do not follow the cells.
            if (std::string_view(anchor.attribute("editAs").value()) == "absolute")
                continue;
            for (const pugi::xml_node corner : anchor.children()) {
                if (localName(corner) != "from" && localName(corner) != "to")
                    continue;
                pugi::xml_node row;
                pugi::xml_node offset;
                for (const pugi::xml_node part : corner.children()) {
                    if (localName(part) == "row")
                        row = part;
                    else if (localName(part) == "rowOff")
                        offset = part;
                }
                int value = row.text().as_int();
                // A corner that does not shift moves to the first deleted row with no offset.
                if (!shiftRowAfterDeletion(value, first, count)) {
                    value = first;
                    offset.text() = 0;
                }
                row.text() = value;
            }
        }
        package_.setPart(part, serializeDocument(drawing));
    }
}

namespace {

constexpr const char* corePropertiesType =
    "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";
constexpr const char* coreContentType = "application/vnd.openxmlformats-package.core-properties+xml";
constexpr const char* appContentType = "application/vnd.openxmlformats-officedocument.extended-properties+xml";

// The child with this local name, whatever prefix the file gives it; made
// with `qualified` as its name when missing.
pugi::xml_node childByLocalName(pugi::xml_node parent, std::string_view local, const char* qualified)
{
    for (pugi::xml_node child : parent.children())
        if (localName(child) == local)
            return child;
    return parent.append_child(qualified);
}

// Replaces all of the node's children with a single text node.
void setText(pugi::xml_node node, const std::string& text)
{
    while (node.first_child())
        node.remove_child(node.first_child());
    node.append_child(pugi::node_pcdata).set_value(text.c_str());
}

}  // namespace

void Book::setDocumentProperties(const std::string& title, const std::string& created, const std::string& application)
{
    Relationships root = package_.relationships("");
    // Finds a properties part through the root relationship, else uses the fallback name. A
    // missing part starts from the skeleton, gets a root relationship if it has none, and has its
    // content type registered.
    const auto partOf = [&](const char* type, const char* fallback, const char* contentType, const char* skeleton,
                            pugi::xml_document& document) {
        std::string part = fallback;
        if (const Relationship* link = root.findType(type))
            part = resolveTarget("", link->target);
        if (package_.contains(part)) {
            parsePart(document, package_.part(part), part);
        } else {
            document.load_string(skeleton);
            if (!root.findType(type))
                root.add(type, part);
            package_.setContentType(part, contentType);
        }
        return part;
    };

    pugi::xml_document core;
    const std::string corePart = partOf(
        corePropertiesType, "docProps/core.xml", coreContentType,
        R"(<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" )"
        R"(xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" )"
        R"(xmlns:dcmitype="http://purl.org/dc/dcmitype/" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"/>)",
        core);
    pugi::xml_node properties = core.document_element();
    // Default prefixes, replaced by those the file declares; with xmlns:t bound to the terms
    // namespace, the dates are written as t:created typed "t:W3CDTF".
    std::string terms = "dcterms", instance = "xsi";
    for (const pugi::xml_attribute attribute : properties.attributes()) {
        const std::string_view name = attribute.name();
        if (!name.starts_with("xmlns:"))
            continue;
        if (std::string_view(attribute.value()) == "http://purl.org/dc/terms/")
            terms = std::string(name.substr(6));
        else if (std::string_view(attribute.value()) == "http://www.w3.org/2001/XMLSchema-instance")
            instance = std::string(name.substr(6));
    }
    setText(childByLocalName(properties, "title", "dc:title"), title);
    // Both dates get the same value, `created`.
    for (const char* name : {"created", "modified"}) {
        pugi::xml_node time = childByLocalName(properties, name, (terms + ':' + name).c_str());
        const std::string typeAttribute = instance + ":type";
        // Removed before appending, so the type attribute appears once.
        time.remove_attribute(typeAttribute.c_str());
        time.append_attribute(typeAttribute.c_str()) = (terms + ":W3CDTF").c_str();
        setText(time, created);
    }
    package_.setPart(corePart, serializeDocument(core));

    pugi::xml_document app;
    const std::string appPart = partOf(
        relationship_type::extendedProperties, "docProps/app.xml", appContentType,
        R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties" )"
        R"(xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes"/>)",
        app);
    // Application has no prefix, as in the skeleton's default namespace.
    setText(childByLocalName(app.document_element(), "Application", "Application"), application);
    // The version belongs to the application named before.
    app.document_element().remove_child("AppVersion");
    package_.setPart(appPart, serializeDocument(app));
    // Written back because partOf may have added relationships to the root.
    package_.setRelationships("", root);
}

void Book::forgetSheetTitles()
{
    // The document properties list the sheet titles as last saved; the list is
    // optional, and leaving it out is better than naming sheets that are gone.
    const Relationships root = package_.relationships("");
    const Relationship* link = root.findType(relationship_type::extendedProperties);
    if (!link)
        return;
    const std::string part = resolveTarget("", link->target);
    if (!package_.contains(part))
        return;
    pugi::xml_document properties;
    parsePart(properties, package_.part(part), part);
    // Both are removed together, since HeadingPairs gives the counts of the entries in
    // TitlesOfParts.
    properties.document_element().remove_child("HeadingPairs");
    properties.document_element().remove_child("TitlesOfParts");
    package_.setPart(part, serializeDocument(properties));
}

void Book::writeSharedStrings()
{
    // Compacts the table: each string used gets a new index in order of first use across the
    // sheets. Cells using 3, 1 and 3 give newIndex[3] = 0 and newIndex[1] = 1, used = {3, 1} and 3
    // references; strings no cell uses keep -1.
    std::vector<int> newIndex(static_cast<size_t>(strings_.size()), -1);
    std::vector<int> used;
    long long references = 0;
    for (const SheetEntry& entry : sheets_) {
        for (const Row& row : entry.sheet->rows()) {
            for (const Cell& cell : row.cells) {
                // Cells that are not shared-string cells, or whose index is outside the table, are
                // left out.
                if (cell.type != Cell::Type::SharedString || cell.sharedString < 0 || cell.sharedString >= strings_.size())
                    continue;
                int& index = newIndex[static_cast<size_t>(cell.sharedString)];
                if (index < 0) {
                    index = static_cast<int>(used.size());
                    used.push_back(cell.sharedString);
                }
                ++references;
            }
        }
    }
    // A shared strings part is added only when some cell needs it.
    if (stringsPart_.empty() && !used.empty()) {
        stringsPart_ = package_.unusedPartName(resolveTarget(workbookPart_, "sharedStrings.xml"));
        relationships_.add(relationship_type::sharedStrings, relativeTarget(workbookPart_, stringsPart_));
        package_.setContentType(stringsPart_, sharedStringsType);
    }
    // An existing part is rewritten even when no string is used any more.
    if (!stringsPart_.empty())
        package_.setPart(stringsPart_, strings_.serialize(used, references));
    // Every sheet is written with the map from old to new string indexes.
    for (SheetEntry& entry : sheets_)
        package_.setPart(entry.part, entry.sheet->serialize(newIndex));
}

QByteArray Book::save()
{
    const pugi::xml_node workbook = workbook_.document_element();
    // Exactly one selected tab, the active one; several would group the sheets.
    const int active = std::clamp(workbookView().attribute("activeTab").as_int(), 0, sheetCount() - 1);
    for (int i = 0; i < sheetCount(); ++i)
        sheet(i).setTabSelected(i == active);
    // Written before the workbook, since it may add the shared strings relationship.
    writeSharedStrings();
    // The constructor always sets a styles part, so this write always has a target.
    package_.setPart(stylesPart_, styles_->serialize());
    if (sheetsChanged_)
        forgetSheetTitles();

    // Formulas carry their cached values; the reader recalculates everything
    // on opening, so the calculation chain (which lists cells) is dropped.
    relationships_.removeType(relationship_type::calcChain);
    // Found or created in its schema place among the workbook's children.
    pugi::xml_node calculation = childInOrder(workbook, "calcPr", workbookOrder);
    // Removed before appending, so the attribute appears once.
    calculation.remove_attribute("fullCalcOnLoad");
    calculation.append_attribute("fullCalcOnLoad") = "1";

    package_.setPart(workbookPart_, serializeDocument(workbook_));
    package_.setRelationships(workbookPart_, relationships_);
    // Runs after the workbook's relationships are written, so it works from the final links.
    package_.removeUnreachableParts();
    return package_.write();
}

}  // namespace molvik::xlsx
