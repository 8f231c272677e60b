#pragma once
// What pasted or dropped content that is not a file is called on the shelf,
// whether a pasted text is one web link, what a saved link file holds, and
// the names the shelf may give its copies.
#include "QuorvelKit/Base/Calendar.h"
#include "QuorvelKit/Base/RawValue.h"
#include "QuorvelKit/Base/WebAddress.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>
#include <string>
#include <string_view>

namespace QuorvelKit {

struct ShelfPaste {
    struct Kind {
        enum class Case { link, image, text } which = Case::text;
        std::optional<WebAddress> url; // for link
        static Kind link(WebAddress url) { return {Case::link, std::move(url)}; }
        static Kind image() { return {Case::image, std::nullopt}; }
        static Kind text() { return {Case::text, std::nullopt}; }
        friend bool operator==(const Kind& a, const Kind& b) {
            if (a.which != b.which) return false;
            if (a.which != Case::link) return true;
            return a.url && b.url && a.url->text == b.url->text;
        }
    };

    // "Pasted image 2025-12-31 at 23.59.59.png", "Pasted text … .txt", or
    // "<host>.webloc" ("Link.webloc" without a usable host).
    static std::string fileName(const Kind& kind, Date date, const Calendar& calendar);
    // The URL when the text, trimmed, is one http or https link with a host
    // part and no white space anywhere.
    static std::optional<WebAddress> webLink(std::string_view text);
    // An XML property list holding one dictionary {"URL": <text>}.
    static std::string webloc(const WebAddress& url);
    // Reads the URL back out of a link file; none when it is not one.
    static std::optional<std::string> weblocURL(std::string_view bytes);

    // A name that is safe as one path component of the shelf: no "/", no
    // NUL, no leading dots (the shelf hides dot names), never "." or "..",
    // at most 255 bytes cut on a character boundary (the extension kept
    // when it fits). Empty input, or nothing left, gives `fallback`.
    static std::string safeName(std::string_view name, std::string_view fallback = "Untitled");
};

enum class ShelfRetention : std::uint8_t { day, week, month, forever };

inline constexpr std::array<ShelfRetention, 4> kShelfRetentions{
    ShelfRetention::day, ShelfRetention::week, ShelfRetention::month, ShelfRetention::forever};
template <> constexpr std::span<const ShelfRetention> allCases<ShelfRetention>() {
    return kShelfRetentions;
}
std::string_view raw(ShelfRetention retention);

struct ShelfRetentionRules {
    static std::string_view title(ShelfRetention r); // "1 day", "7 days", "30 days", "Forever"
    static std::optional<double> interval(ShelfRetention r);
    static bool isExpired(ShelfRetention r, Date addedAt, Date now);
    // The stored setting: week when absent or not one of the four values.
    static ShelfRetention fromStored(std::optional<std::string_view> stored);

    template <class T, class AddedAt>
    static std::vector<T> expired(ShelfRetention r, const std::vector<T>& items, AddedAt addedAt, Date now) {
        std::vector<T> out;
        for (const auto& item : items)
            if (isExpired(r, addedAt(item), now)) out.push_back(item);
        return out;
    }
};

// Byte counts as a file browser writes them: decimal units, "Zero KB",
// "1 byte", "512 bytes", "12 KB", "1.5 MB", "2.25 GB".
struct ShelfBytes {
    static std::string format(std::int64_t bytes);
};

} // namespace QuorvelKit
