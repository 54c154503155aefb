/*
 * Holds an xlsx zip archive in memory as a map from part name to bytes, plus the content-type
 * table that read parses out of [Content_Types].xml and write rebuilds. read loads every file
 * entry, splits [Content_Types].xml into extension defaults and per-part overrides, and then drops
 * that part, so callers see only the other parts. Edits go through setPart, removePart,
 * setContentType and setRelationships; relationship parts are stored as ordinary parts under the
 * name relationshipsPartOf gives. removeUnreachableParts follows relationships from the package
 * root and prunes the parts and overrides that nothing links to. write builds a fresh archive in
 * memory with libzip and returns its bytes.
 */
#include "report/xlsx/package.h"

#include "common/error.h"
#include "report/xlsx/xml.h"

#include <QFile>

#include <zip.h>

#include <memory>
#include <set>

namespace molvik::xlsx {

namespace {

// Name of the content-types part. It is kept out of parts_ after read, and write generates it
// again from defaults_ and overrides_.
constexpr const char* contentTypesName = "[Content_Types].xml";

// Lower-cased text after the last dot of the final path segment, or empty when that segment has no
// dot: "xl/media/image1.PNG" gives "png", and "a.b/file" gives "" because the dot lies before the
// last slash. It is the key of defaults_ both when Default entries are read and when types are
// looked up.
std::string extensionOf(const std::string& name)
{
    const size_t dot = name.rfind('.');
    const size_t slash = name.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string extension = name.substr(dot + 1);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return extension;
}

Error unreadable(const QString& path)
{
    return Error(QStringLiteral("ファイル「%1」はExcelブック(.xlsx)として読み込めません。").arg(path));
}

// Deleter for the read archive. zip_discard closes without writing anything back, and it runs on
// every throw in read.
struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

}  // namespace

Package Package::read(const QString& path)
{
    // zip_open fills errorCode, but only success is checked here. Any failure becomes the same
    // unreadable error.
    int errorCode = 0;
    std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &errorCode));
    if (!archive)
        throw unreadable(path);
    Package package;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        zip_stat_t stat;
        if (zip_stat_index(archive.get(), index, 0, &stat) != 0)
            throw unreadable(path);
        const std::string name = stat.name;
        // Entries ending in '/' are directory entries with no data, so they are not parts.
        if (name.empty() || name.back() == '/')
            continue;
        zip_file_t* file = zip_fopen_index(archive.get(), index, 0);
        if (!file)
            throw unreadable(path);
        // The buffer is sized from the entry's uncompressed size. A short read means a damaged
        // entry, and the whole file is then refused.
        std::string data(stat.size, '\0');
        const zip_int64_t read = zip_fread(file, data.data(), stat.size);
        zip_fclose(file);
        if (read != static_cast<zip_int64_t>(stat.size))
            throw unreadable(path);
        package.parts_[name] = std::move(data);
    }

    // A package without [Content_Types].xml is refused. Once the part is parsed it is erased from
    // parts_, so content types live only in the two maps.
    const auto types = package.parts_.find(contentTypesName);
    if (types == package.parts_.end())
        throw unreadable(path);
    pugi::xml_document document;
    parsePart(document, types->second, contentTypesName);
    // Default Extension carries no dot, so one is prepended to reuse extensionOf's lower-casing
    // ("XML" gives "xml"). Override PartName starts with "/", which resolveTarget strips and
    // percent-decodes so that it matches the keys of parts_: "/xl/workbook.xml" gives
    // "xl/workbook.xml".
    for (const pugi::xml_node node : document.document_element().children()) {
        if (localName(node) == "Default")
            package.defaults_[extensionOf(std::string(".") + node.attribute("Extension").value())] =
                node.attribute("ContentType").value();
        else if (localName(node) == "Override")
            package.overrides_[resolveTarget("", node.attribute("PartName").value())] = node.attribute("ContentType").value();
    }
    package.parts_.erase(types);
    return package;
}

QByteArray Package::write() const
{
    zip_error_t error;
    zip_error_init(&error);
    // The archive is written into a growable in-memory source instead of a file. If opening fails,
    // the buffer is freed here because no archive owns it yet.
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = buffer ? zip_open_from_source(buffer, ZIP_TRUNCATE, &error) : nullptr;
    zip_error_fini(&error);
    if (!archive) {
        if (buffer)
            zip_source_free(buffer);
        throw Error(QStringLiteral("ブックを書き出せません。"));
    }
    // The buffer must outlive the archive: its bytes are read after zip_close.
    zip_source_keep(buffer);

    const std::string contentTypes = serializeContentTypes();
    bool added = true;
    // zip_source_buffer with freep 0 reads the data in place, so contentTypes and the strings in
    // parts_ must stay alive until zip_close. A failure is recorded in added rather than thrown,
    // so the single cleanup after the loop releases the archive.
    const auto add = [&](const std::string& name, const std::string& data) {
        zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
        const zip_int64_t index = source ? zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (source)
                zip_source_free(source);
            added = false;
            return;
        }
        // The fastest deflate level: sheet XML of a large estimate compresses
        // well at any level, and the default level dominated writing it.
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 1);
    };
    // Entries go in this order: [Content_Types].xml first, then the root _rels/.rels, then the
    // remaining parts in the map's byte-wise name order. The loop skips the root relationships so
    // they are not added twice.
    add(contentTypesName, contentTypes);
    const auto root = parts_.find("_rels/.rels");
    if (root != parts_.end())
        add(root->first, root->second);
    for (const auto& [name, data] : parts_)
        if (name != "_rels/.rels")
            add(name, data);

    QByteArray bytes;
    // zip_close is where libzip compresses all entries into buffer. On failure the archive is
    // discarded, and the extra reference taken by zip_source_keep is released.
    if (!added || zip_close(archive) != 0) {
        zip_discard(archive);
        zip_source_free(buffer);
        throw Error(QStringLiteral("ブックを書き出せません。"));
    }
    // The finished zip's size is found by seeking to the end, then the bytes are copied out. Any
    // failure here leaves bytes empty, and the check below reports it as a write error.
    if (zip_source_open(buffer) == 0) {
        zip_source_seek(buffer, 0, SEEK_END);
        const zip_int64_t size = zip_source_tell(buffer);
        zip_source_seek(buffer, 0, SEEK_SET);
        bytes.resize(static_cast<qsizetype>(size));
        const zip_int64_t read = zip_source_read(buffer, bytes.data(), static_cast<zip_uint64_t>(size));
        zip_source_close(buffer);
        if (read != size)
            bytes.clear();
    }
    zip_source_free(buffer);
    if (bytes.isEmpty())
        throw Error(QStringLiteral("ブックを書き出せません。"));
    return bytes;
}

// Returns a reference into parts_, which stays valid until that part is replaced or removed.
const std::string& Package::part(const std::string& name) const
{
    const auto found = parts_.find(name);
    if (found == parts_.end())
        throw Error(QStringLiteral("ブックに「%1」がありません。").arg(QString::fromStdString(name)));
    return found->second;
}

void Package::setPart(const std::string& name, std::string data)
{
    parts_[name] = std::move(data);
}

// Removes the part together with its own relationships part and its override. Links from other
// parts that point to it stay as they are.
void Package::removePart(const std::string& name)
{
    parts_.erase(name);
    parts_.erase(relationshipsPartOf(name));
    overrides_.erase(name);
}

// An override for the exact part name wins over the default for its extension. The result is an
// empty string when neither exists.
std::string Package::contentType(const std::string& name) const
{
    const auto override = overrides_.find(name);
    if (override != overrides_.end())
        return override->second;
    const auto fallback = defaults_.find(extensionOf(name));
    return fallback == defaults_.end() ? std::string() : fallback->second;
}

// Keeps overrides_ minimal. With a Default of xml mapped to type T, setting T for "xl/x.xml"
// erases any override for it, while any other type stores one.
void Package::setContentType(const std::string& name, const std::string& type)
{
    const auto fallback = defaults_.find(extensionOf(name));
    if (fallback != defaults_.end() && fallback->second == type)
        overrides_.erase(name);
    else
        overrides_[name] = type;
}

// Trailing digits of the stem are stripped and numbering restarts at 1, so the first free name
// wins: with drawing1.xml and drawing2.xml present, "xl/drawings/drawing1.xml" gives drawing3.xml.
// Without a dot, the whole text is the stem and no extension is added.
std::string Package::unusedPartName(const std::string& like) const
{
    const size_t dot = like.rfind('.');
    std::string stem = like.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : like.substr(dot);
    while (!stem.empty() && stem.back() >= '0' && stem.back() <= '9')
        stem.pop_back();
    for (int number = 1;; ++number) {
        std::string name = stem + std::to_string(number) + extension;
        if (!contains(name))
            return name;
    }
}

// Parses the relationships part on every call and returns a separate object. Changes to it take
// effect only through setRelationships.
Relationships Package::relationships(const std::string& source) const
{
    const std::string name = relationshipsPartOf(source);
    const auto found = parts_.find(name);
    return found == parts_.end() ? Relationships() : Relationships(found->second, name);
}

// Writes or replaces the relationships part, even when it holds no links.
void Package::setRelationships(const std::string& source, const Relationships& relationships)
{
    parts_[relationshipsPartOf(source)] = relationships.serialize();
}

// Depth-first walk from the package root (source "") over internal links only. Each target is
// followed once, and only if it exists as a part, so links to missing parts are ignored.
void Package::removeUnreachableParts()
{
    std::set<std::string> reached;
    std::vector<std::string> pending{""};  // the package root
    while (!pending.empty()) {
        const std::string source = pending.back();
        pending.pop_back();
        const Relationships links = relationships(source);
        for (const Relationship& link : links.all()) {
            if (link.external)
                continue;
            const std::string target = resolveTarget(source, link.target);
            if (contains(target) && reached.insert(target).second)
                pending.push_back(target);
        }
    }
    for (auto it = parts_.begin(); it != parts_.end();) {
        const std::string& name = it->first;
        // A relationships part is kept when its owner is. For
        // "xl/worksheets/_rels/sheet1.xml.rels", cutting "_rels/" (6 chars) and ".rels" (11 chars
        // in all) gives "xl/worksheets/sheet1.xml". "_rels/.rels" gives the empty owner, which is
        // the root and is always kept.
        const bool isRelationships = name.ends_with(".rels");
        bool keep = reached.count(name) != 0;
        if (isRelationships) {
            // "dir/_rels/part.rels" belongs to "dir/part"; the root's to the package.
            const size_t relsFolder = name.rfind("_rels/");
            const std::string owner = name.substr(0, relsFolder) + name.substr(relsFolder + 6, name.size() - relsFolder - 11);
            keep = owner.empty() || reached.count(owner) != 0;
        }
        it = keep ? std::next(it) : parts_.erase(it);
    }
    // Overrides for dropped parts are removed too. defaults_ is left alone because it is keyed by
    // extension, not by part.
    std::erase_if(overrides_, [&](const auto& entry) { return !contains(entry.first); });
}

// Override part names are stored without their leading slash, so the slash is written back here.
// Every value is escaped for use in an attribute.
std::string Package::serializeContentTypes() const
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">";
    for (const auto& [extension, type] : defaults_) {
        out += "<Default Extension=\"";
        appendEscapedAttribute(out, extension);
        out += "\" ContentType=\"";
        appendEscapedAttribute(out, type);
        out += "\"/>";
    }
    for (const auto& [name, type] : overrides_) {
        out += "<Override PartName=\"/";
        appendEscapedAttribute(out, name);
        out += "\" ContentType=\"";
        appendEscapedAttribute(out, type);
        out += "\"/>";
    }
    out += "</Types>";
    return out;
}

}  // namespace molvik::xlsx
