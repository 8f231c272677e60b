#pragma once
// A compiled gettext message catalog (a ".mo" file), read for one question:
// what does this language call a text? The offline city database keeps the
// names of its places in other languages this way ("Munich" is "München"
// in German), and a name typed in the city's own language should find it
// whatever language the desktop speaks.
//
// The catalog comes from outside: every table and string must lie inside
// the bytes, or the catalog is refused as a whole.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace QuorvelKit {

class MessageCatalog {
public:
    // Larger than any catalog a desktop installs (the largest city catalog
    // is about half a megabyte).
    static constexpr std::size_t kMaxBytes = 8u << 20;

    // None when `bytes` is not a catalog: too large, an unknown magic
    // number or major revision, or a table or string outside the data.
    // Both byte orders are read.
    static std::optional<MessageCatalog> parse(std::string bytes);

    // The translations of `original` without a context and under any
    // context (gettext's "context\x04original" keys), in that order and
    // otherwise in the catalog's, each without its plural forms; empty when
    // the catalog has none. A translation that is empty is left out.
    std::vector<std::string_view> translations(std::string_view original) const;

    // The number of translated texts (the catalog's header not counted).
    std::size_t size() const { return plain_.size() + withContext_.size(); }

private:
    struct Span {
        std::uint32_t offset = 0, length = 0;
    };
    struct Entry {
        Span original; // without its context
        Span translation;
    };
    std::string_view text(Span span) const { return std::string_view(bytes_).substr(span.offset, span.length); }

    void lookUp(const std::vector<Entry>& entries, std::string_view original,
                std::vector<std::string_view>& out) const;

    std::string bytes_;
    // Each sorted by original; equal originals keep the catalog's order.
    // Catalogs come sorted by their keys, so the entries without a context
    // usually need no sorting of their own.
    std::vector<Entry> plain_, withContext_;
};

} // namespace QuorvelKit
