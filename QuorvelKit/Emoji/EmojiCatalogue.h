#pragma once
// Every single-code-point emoji the Unicode data of this system knows,
// read from ICU's character properties and names (no table is shipped):
// fourteen ranges walked in order, keeping the scalars that are drawn as
// emoji by default and are not skin-tone modifiers. Built once, on first
// use, and kept for the life of the process; searched by name words.
#include "QuorvelKit/Emoji/EmojiCategory.h"

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace QuorvelKit {

struct EmojiItem {
    std::string id;   // the emoji: one scalar as UTF-8
    std::string name; // its Unicode name in lower case ("grinning face")
    EmojiCategory category = EmojiCategory::symbols;
    friend bool operator==(const EmojiItem&, const EmojiItem&) = default;
};

class EmojiCatalogue {
public:
    // Walks the ranges now. The application builds one when the picker is
    // first shown and keeps it for the run.
    static EmojiCatalogue build();

    const std::vector<EmojiItem>& all() const { return all_; }
    const EmojiItem* byID(std::string_view id) const;
    // The category's items in catalogue order; empty when it has none.
    const std::vector<EmojiItem>& items(EmojiCategory category) const;
    bool hasItems(EmojiCategory category) const { return byCategory_.count(category) > 0; }

    // The items whose id is the whole query (a pasted emoji) or whose
    // name holds every word of it; the query is trimmed and lower-cased,
    // and a blank query finds nothing.
    std::vector<EmojiItem> search(std::string_view query) const;

    // The walk's ranges, inclusive, in walking order.
    struct Range {
        std::uint32_t low;
        std::uint32_t high;
    };
    static const std::vector<Range>& walkedRanges();

private:
    std::vector<EmojiItem> all_;
    std::unordered_map<std::string, std::size_t> byID_;
    std::map<EmojiCategory, std::vector<EmojiItem>> byCategory_;
};

namespace EmojiText {
// One code point as UTF-8 (empty for a value that is not a scalar).
std::string fromCodePoint(std::uint32_t codePoint);
// Each word's first letter upper-cased: "grinning face" → "Grinning Face".
std::string capitalizedWords(std::string_view name);
// The recents after copying `emoji`: it goes first, no repeats, at most
// `limit` entries.
std::vector<std::string> remember(const std::vector<std::string>& recents, const std::string& emoji,
                                  std::size_t limit = 16);
} // namespace EmojiText

} // namespace QuorvelKit
