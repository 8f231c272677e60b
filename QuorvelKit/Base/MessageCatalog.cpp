/*
 * Reads a compiled catalog into two sorted lists of offsets and answers lookups by binary search.
 * Parsing checks the header, then both string tables, and files each usable pair by whether its
 * original carried a context. Entries hold positions in the catalog's own copy of the bytes, so no
 * text is copied per entry. Lookups rely on the order the sorts at the end of parsing set up.
 */
#include "QuorvelKit/Base/MessageCatalog.h"

#include <algorithm>

namespace QuorvelKit {
namespace {

constexpr std::uint32_t kMagic = 0x950412de;
constexpr std::uint32_t kMagicSwapped = 0xde120495;
constexpr std::size_t kHeaderBytes = 28;

// Reads a little-endian word, or a big-endian one when swapped: the bytes DE 12 04 95 give
// 0x950412de unswapped. The caller makes sure that four bytes follow `at`.
std::uint32_t word(std::string_view bytes, std::size_t at, bool swapped) {
    const auto b = [&](std::size_t i) { return std::uint32_t(static_cast<unsigned char>(bytes[at + i])); };
    return swapped ? (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3)
                   : b(0) | (b(1) << 8) | (b(2) << 16) | (b(3) << 24);
}

// Up to the first NUL: a plural original or translation holds its forms
// one after another, the singular first.
std::uint32_t singularLength(std::string_view text) {
    // Without a NUL, find returns npos, the largest size, and min falls back to the whole length.
    return std::uint32_t(std::min(text.find('\0'), text.size()));
}

} // namespace

std::optional<MessageCatalog> MessageCatalog::parse(std::string bytes) {
    if (bytes.size() < kHeaderBytes || bytes.size() > kMaxBytes) return std::nullopt;
    const std::string_view all(bytes);
    const std::uint32_t magic = word(all, 0, false);
    if (magic != kMagic && magic != kMagicSwapped) return std::nullopt;
    const bool swapped = magic == kMagicSwapped;
    // Minor revisions add what a reader may ignore; a major one changes the
    // layout.
    if ((word(all, 4, swapped) >> 16) > 1) return std::nullopt;
    // Held in 64 bits so that the sums in the range checks can't wrap: in 32 bits, offset
    // 0xFFFFFFFF plus length 1 would be 0 and pass.
    const std::uint64_t count = word(all, 8, swapped);
    const std::uint64_t originals = word(all, 12, swapped);
    const std::uint64_t translations = word(all, 16, swapped);
    const std::uint64_t size = all.size();
    if (originals + count * 8 > size || translations + count * 8 > size) return std::nullopt;

    MessageCatalog catalog;
    catalog.plain_.reserve(std::size_t(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        Span spans[2];
        const std::uint64_t tables[2] = {originals, translations};
        for (int t = 0; t < 2; ++t) {
            const std::size_t at = std::size_t(tables[t] + i * 8);
            const std::uint64_t length = word(all, at, swapped);
            const std::uint64_t offset = word(all, at + 4, swapped);
            if (offset + length > size) return std::nullopt;
            spans[t] = {std::uint32_t(offset), std::uint32_t(length)};
        }
        std::string_view original = all.substr(spans[0].offset, spans[0].length);
        original = original.substr(0, singularLength(original));
        // "context\x04original": the context tells apart texts that are
        // written alike; the question asked here is about the text alone.
        const auto mark = original.find('\x04');
        // "menu\x04Open" has its mark at 4, so five bytes go and "Open" is left. The view still
        // points into `all`, which lets the pointer difference below give its offset.
        if (mark != std::string_view::npos) original.remove_prefix(mark + 1);
        const std::string_view translation =
            all.substr(spans[1].offset, singularLength(all.substr(spans[1].offset, spans[1].length)));
        // The empty original is the catalog's own header.
        if (original.empty() || translation.empty()) continue;
        (mark == std::string_view::npos ? catalog.plain_ : catalog.withContext_)
            .push_back({{std::uint32_t(original.data() - all.data()), std::uint32_t(original.size())},
                        {spans[1].offset, std::uint32_t(translation.size())}});
    }
    // Comes after the loop, whose views look into `bytes`, and before the sorts, whose comparison
    // reads text through bytes_.
    catalog.bytes_ = std::move(bytes);
    // The offsets stay valid: they count from the start of the moved bytes.
    const auto before = [&](const Entry& a, const Entry& b) {
        return catalog.text(a.original) < catalog.text(b.original);
    };
    if (!std::is_sorted(catalog.plain_.begin(), catalog.plain_.end(), before))
        std::stable_sort(catalog.plain_.begin(), catalog.plain_.end(), before);
    // With contexts cut off, the catalog's order by full key no longer orders these entries, so
    // they are sorted each time.
    std::stable_sort(catalog.withContext_.begin(), catalog.withContext_.end(), before);
    return catalog;
}

void MessageCatalog::lookUp(const std::vector<Entry>& entries, std::string_view original,
                            std::vector<std::string_view>& out) const {
    auto it = std::lower_bound(entries.begin(), entries.end(), original,
                               [&](const Entry& e, std::string_view key) { return text(e.original) < key; });
    for (; it != entries.end() && text(it->original) == original; ++it)
        out.push_back(text(it->translation));
}

// The views returned point into bytes_ and must not outlive the catalog.
std::vector<std::string_view> MessageCatalog::translations(std::string_view original) const {
    std::vector<std::string_view> out;
    lookUp(plain_, original, out);
    lookUp(withContext_, original, out);
    return out;
}

} // namespace QuorvelKit
