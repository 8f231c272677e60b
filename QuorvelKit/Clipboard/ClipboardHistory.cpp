/*
 * Decides what enters the clipboard history, keeps the list free of duplicates and within its
 * limit, and searches and titles its entries. shouldSkip, classify and fitsHistory judge a single
 * copy, and inserting then returns a new list together with what it pushed out. Searches go
 * through ClipSearchIndex, whose stored folds are refreshed by update and read by matches; the
 * other functions keep no state. matches still finds texts that update has not seen, at the cost
 * of folding them during the search.
 */
#include "QuorvelKit/Clipboard/ClipboardHistory.h"
#include "QuorvelKit/Base/UnicodeText.h"
#include "QuorvelKit/Base/WebAddress.h"

#include <unordered_set>

namespace QuorvelKit {

bool ClipboardHistory::shouldSkip(std::span<const std::string> types,
                                  std::optional<std::string_view> passwordHint) {
    // One marked format is enough, whatever else the copy offers. The names are compared exactly,
    // including case.
    for (const auto& t : types)
        if (t == kConcealedType || t == kTransientType) return true;
    if (passwordHint) {
        const std::string_view hint = UnicodeText::trimmed(*passwordHint);
        // Just this word counts; a hint with another value does not hide the copy.
        if (hint == "secret") return true;
    }
    return false;
}

// Text is the answer whenever a check fails. The cheap checks come first, so a paragraph or a
// sentence holding an address is settled as text without being parsed.
ClipKind ClipboardHistory::classify(std::string_view text) {
    const std::string_view t = UnicodeText::trimmed(text);
    if (t.empty()) return ClipKind::text;
    if (UnicodeText::containsLineBreak(t)) return ClipKind::text;
    if (t.find(' ') != std::string_view::npos) return ClipKind::text;
    const auto url = WebAddress::parse(t);
    if (!url) return ClipKind::text;
    const std::string scheme = url->lowerScheme();
    // The host must be there and not empty for web schemes, whereas mailto has no host and is
    // accepted on its scheme alone.
    if ((scheme == "http" || scheme == "https") && url->host && !url->host->empty()) return ClipKind::link;
    if (scheme == "mailto") return ClipKind::link;
    return ClipKind::text;
}

// The new entry goes first and the rest keep their order. With limit 3, adding D to A, B, C gives
// D, A, B and drops C; adding a second B gives B, A, C and drops the old B. A limit of 0 drops the
// new entry too.
ClipboardHistory::Insertion ClipboardHistory::inserting(ClipEntry entry, const std::vector<ClipEntry>& list,
                                                        std::size_t kLimit) {
    Insertion result;
    result.list.reserve(std::min(list.size() + 1, kLimit + 1));
    std::vector<ClipEntry> stayed;
    stayed.reserve(list.size());
    for (const auto& e : list) {
        if (e.signature == entry.signature)
            result.dropped.push_back(e);
        else
            stayed.push_back(e);
    }
    // Moved only now, because the loop above still compares against entry.signature.
    result.list.push_back(std::move(entry));
    for (auto& e : stayed)
        result.list.push_back(std::move(e));
    if (result.list.size() > kLimit) {
        for (std::size_t i = kLimit; i < result.list.size(); ++i)
            result.dropped.push_back(std::move(result.list[i]));
        // The entries past the limit were already moved into dropped, so this cuts off emptied
        // objects.
        result.list.resize(kLimit);
    }
    return result;
}

namespace {

bool contains(std::string_view haystack, std::string_view needle) {
    return haystack.find(needle) != std::string_view::npos;
}

} // namespace

std::vector<ClipEntry> ClipboardHistory::filter(const std::vector<ClipEntry>& entries, std::string_view query,
                                                std::optional<ClipKind> kind) {
    // This index is never updated, so each searched entry is folded on the spot. A caller that
    // searches repeatedly saves that work by keeping its own index.
    ClipSearchIndex index;
    return index.filter(entries, query, kind);
}

std::vector<ClipEntry> ClipboardHistory::persistable(const std::vector<ClipEntry>& entries) {
    std::vector<ClipEntry> out;
    for (const auto& e : entries)
        if (e.kind != ClipKind::image) out.push_back(e);
    return out;
}

std::string ClipboardHistory::rowTitle(const ClipEntry& entry) {
    if (entry.kind == ClipKind::file) {
        const auto paths = entry.filePaths();
        if (paths.empty()) return "File";
        // Takes the last path component. Trailing slashes go first, as "/tmp/notes/" would
        // otherwise give an empty name instead of "notes".
        auto name = [](const std::string& path) {
            std::string_view p = path;
            while (p.size() > 1 && p.back() == '/')
                p.remove_suffix(1);
            const auto slash = p.rfind('/');
            return std::string(slash == std::string_view::npos ? p : p.substr(slash + 1));
        };
        std::string title = name(paths.front());
        // The count leaves out the path already named: three paths give "name + 2 more".
        if (paths.size() >= 2) title += " + " + std::to_string(paths.size() - 1) + " more";
        return title;
    }
    const std::string_view whole = UnicodeText::trimmed(entry.text);
    // Cut before the copy is made, so a very long text costs no more than its shown part from here
    // on.
    const std::string_view shown = UnicodeText::prefixCharacters(whole, kRowTitleCharacters);
    std::string title(shown);
    for (char& c : title)
        if (c == '\n') c = ' ';
    // shown is a prefix of whole, so a smaller byte size means that something was cut.
    if (shown.size() < whole.size()) title += "\u2026";
    return title;
}

void ClipSearchIndex::update(const std::vector<ClipEntry>& entries) {
    std::unordered_set<std::string> live;
    live.reserve(entries.size());
    for (const auto& e : entries) {
        live.insert(e.id);
        auto it = folded_.find(e.id);
        // The id alone does not prove a fold current: the text it was made from must still equal
        // the entry's text.
        if (it != folded_.end() && it->second.source == e.text &&
            it->second.app.has_value() == e.app.has_value())
            continue;
        Folded f;
        f.text = UnicodeText::folded(e.text);
        if (e.app) f.app = UnicodeText::folded(*e.app);
        f.source = e.text;
        folded_[e.id] = std::move(f);
    }
    // Runs after all live ids are gathered. erase returns the following element, so the iterator
    // stays valid.
    for (auto it = folded_.begin(); it != folded_.end();) {
        if (live.count(it->first))
            ++it;
        else
            it = folded_.erase(it);
    }
}

std::vector<std::size_t> ClipSearchIndex::matches(const std::vector<ClipEntry>& entries,
                                                  std::string_view query,
                                                  std::optional<ClipKind> kind) const {
    // Folded the same way as the entries, or accents and case would keep equal words apart.
    const std::string q = UnicodeText::folded(UnicodeText::trimmed(query));
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& e = entries[i];
        if (kind && e.kind != *kind) continue;
        // An empty or blank query matches everything that passed the kind check.
        if (q.empty()) {
            out.push_back(i);
            continue;
        }
        const auto it = folded_.find(e.id);
        // A fold made from an older text is not used; such an entry falls through to folding its
        // present text below.
        if (it != folded_.end() && it->second.source == e.text) {
            if (contains(it->second.text, q) || (e.app && it->second.app && contains(*it->second.app, q)))
                out.push_back(i);
            continue;
        }
        if (contains(UnicodeText::folded(e.text), q) || (e.app && contains(UnicodeText::folded(*e.app), q)))
            out.push_back(i);
    }
    return out;
}

std::vector<ClipEntry> ClipSearchIndex::filter(const std::vector<ClipEntry>& entries, std::string_view query,
                                               std::optional<ClipKind> kind) const {
    std::vector<ClipEntry> out;
    for (std::size_t i : matches(entries, query, kind))
        out.push_back(entries[i]);
    return out;
}

bool ClipboardHistory::fitsHistory(const ClipEntry& entry) {
    // The texts (a text's signature repeats it) can grow up to six times
    // when escaped; only an entry that could overflow is written out to be
    // measured.
    const std::size_t texts =
        entry.text.size() + entry.signature.size() + (entry.app ? entry.app->size() : 0);
    if (texts > kMaxEntryBytes) return false;
    // The 512 bytes leave room for the keys, id and date. Up to 43605 bytes of texts pass here, as
    // 43605 * 6 + 512 is 262142. A plain text of 120000 bytes counts 240005 with its signature and
    // has to be measured.
    if (texts * 6 + 512 <= kMaxEntryBytes) return true;
    // Uses the same dump settings as ClipHistoryFile::encode, so the measured size is the size in
    // the file.
    const std::string written = entry.toJson().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return written.size() <= kMaxEntryBytes;
}

} // namespace QuorvelKit
