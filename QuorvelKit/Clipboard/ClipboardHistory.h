#pragma once
// The rules of the clipboard history: which copies are never kept, whether
// a copied text is a link, how a new copy enters the list, how the list is
// searched and which entries are written to disk. Pure functions.
#include "QuorvelKit/Clipboard/ClipEntry.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace QuorvelKit {

struct ClipboardHistory {
    static constexpr std::size_t kLimit = 200;
    // The most one entry may take in the history file, as written (its text
    // appears twice there, once in its signature: about 128 KB of plain
    // text fit). A copy larger than this (a whole log, a database dump)
    // stays on the clipboard but is not recorded, so a full history file
    // stays within kLimit entries of this size.
    static constexpr std::size_t kMaxEntryBytes = std::size_t{256} * 1024;
    // Whether the entry's stored form is within kMaxEntryBytes.
    static bool fitsHistory(const ClipEntry& entry);

    // Clipboard formats by which password managers mark what they copy as
    // concealed or transient: a copy carrying one is never recorded. The
    // first two are the macOS-born names some cross-platform programs also
    // offer; the last is the desktop's own marker (its value is checked by
    // shouldSkip(formats:hintValue:)).
    static constexpr std::string_view kConcealedType = "org.nspasteboard.ConcealedType";
    static constexpr std::string_view kTransientType = "org.nspasteboard.TransientType";
    static constexpr std::string_view kPasswordHintType = "x-kde-passwordManagerHint";

    // True when any format is concealed or transient, or the desktop's
    // password hint says "secret".
    static bool shouldSkip(std::span<const std::string> types,
                           std::optional<std::string_view> passwordHint = {});

    // Link (http/https with a host, or mailto) or text.
    static ClipKind classify(std::string_view text);

    struct Insertion {
        std::vector<ClipEntry> list;
        std::vector<ClipEntry> dropped; // replaced duplicates, then what fell off the end
    };
    static Insertion inserting(ClipEntry entry, const std::vector<ClipEntry>& list, std::size_t kLimit);

    // Entries whose text (or, failing that, app name) contains the trimmed
    // query, ignoring case and accents; of one kind when given.
    static std::vector<ClipEntry> filter(const std::vector<ClipEntry>& entries, std::string_view query,
                                         std::optional<ClipKind> kind);

    // Every entry but images, in order.
    static std::vector<ClipEntry> persistable(const std::vector<ClipEntry>& entries);

    // The display title of a row: file entries "name", "name + 2 more" or
    // "File"; other kinds the trimmed text with line feeds as spaces, cut
    // after kRowTitleCharacters characters with an ellipsis. A row shows two
    // lines at most: laying out the rest of a long copy on every switch and
    // every paint only costs time and memory.
    static constexpr std::size_t kRowTitleCharacters = 300;
    static std::string rowTitle(const ClipEntry& entry);
};

// The folded texts of a history, kept by whoever shows it, so a search per
// keystroke folds only the query. Entries not in the index are folded on
// the spot.
class ClipSearchIndex {
public:
    // Folds what is new and forgets what left `entries`.
    void update(const std::vector<ClipEntry>& entries);
    std::vector<ClipEntry> filter(const std::vector<ClipEntry>& entries, std::string_view query,
                                  std::optional<ClipKind> kind) const;
    // Indexes of the matching entries (no copies).
    std::vector<std::size_t> matches(const std::vector<ClipEntry>& entries, std::string_view query,
                                     std::optional<ClipKind> kind) const;

private:
    struct Folded {
        std::string text;
        std::optional<std::string> app;
        std::string source; // the text it was folded from (entries keep ids across copy-back)
    };
    std::unordered_map<std::string, Folded> folded_;
};

} // namespace QuorvelKit
