#pragma once
// The seven groups of the emoji picker and the fixed table of code-point
// ranges that puts every emoji into one of them.
#include "QuorvelKit/Base/RawValue.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace QuorvelKit {

enum class EmojiCategory : std::uint8_t { smileys, people, animals, food, travel, objects, symbols };

inline constexpr std::array<EmojiCategory, 7> kEmojiCategories{
    EmojiCategory::smileys, EmojiCategory::people,  EmojiCategory::animals, EmojiCategory::food,
    EmojiCategory::travel,  EmojiCategory::objects, EmojiCategory::symbols};

constexpr std::string_view raw(EmojiCategory category) {
    switch (category) {
    case EmojiCategory::smileys:
        return "smileys";
    case EmojiCategory::people:
        return "people";
    case EmojiCategory::animals:
        return "animals";
    case EmojiCategory::food:
        return "food";
    case EmojiCategory::travel:
        return "travel";
    case EmojiCategory::objects:
        return "objects";
    case EmojiCategory::symbols:
        return "symbols";
    }
    return "smileys";
}

template <> constexpr std::span<const EmojiCategory> allCases<EmojiCategory>() {
    return kEmojiCategories;
}

// "Smileys", "People", ... "Symbols".
std::string_view title(EmojiCategory category);

namespace EmojiCategories {
// The category of a code point: the first range of the table that holds
// it; else symbols below U+1F000 and objects above. Total.
EmojiCategory of(std::uint32_t codePoint);

struct Range {
    std::uint32_t low;
    std::uint32_t high;
};
// The table's ranges of one category, in search order.
std::span<const Range> ranges(EmojiCategory category);
} // namespace EmojiCategories

} // namespace QuorvelKit
