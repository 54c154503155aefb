#pragma once

#include <pugixml.hpp>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The workbook's table of shared strings. Cells refer to entries by index;
// formatted (rich) entries and their phonetic guides are kept as written.
namespace molvik::xlsx {

class SharedStrings {
public:
    void load(const std::string& xml, const std::string& partName);

    // The index of a plain entry with this text, added when there is none.
    int add(std::string_view text);
    // A formatted item (an <si> or an inline <is>), kept as written.
    int addItem(const pugi::xml_node& item);

    // Plain text of an entry, runs joined, phonetic guides left out.
    const std::string& text(int index) const;
    int size() const { return static_cast<int>(entries_.size()); }

    // The table holding only the entries in `used` (old indices, in their new
    // order); `references` is the number of cells that use them.
    std::string serialize(const std::vector<int>& used, long long references) const;

private:
    struct Entry {
        std::string text;
        std::string item;  // raw <si> for formatted entries, empty for plain ones
    };

    std::vector<Entry> entries_;
    std::unordered_map<std::string, int> plain_;
};

}  // namespace molvik::xlsx
