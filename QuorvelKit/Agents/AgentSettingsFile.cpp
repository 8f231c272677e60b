#include "QuorvelKit/Agents/AgentSettingsFile.h"

#include "QuorvelKit/Base/JsonReader.h"
#include "QuorvelKit/IO/AtomicWrite.h"
#include "QuorvelKit/IO/FileRead.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

#include <sys/stat.h>

namespace QuorvelKit {

namespace {

using nlohmann::json;

// Spans of a JSON text that the JSON reader has already accepted: the walk
// trusts the grammar but never reads past the end.
struct Span {
    std::size_t start = 0, end = 0;
};
struct Item {
    Span key;   // objects only
    Span value; // for arrays, the element
    Span whole() const { return {key.end > key.start ? key.start : value.start, value.end}; }
};
struct Container {
    std::size_t open = 0, close = 0;
    std::vector<Item> items;
};

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::size_t skipSpace(std::string_view text, std::size_t i) {
    while (i < text.size() && isSpace(text[i]))
        ++i;
    return i;
}

std::size_t stringEnd(std::string_view text, std::size_t i) {
    for (++i; i < text.size() && text[i] != '"'; ++i)
        if (text[i] == '\\') ++i;
    return std::min(i + 1, text.size());
}

std::size_t valueEnd(std::string_view text, std::size_t i) {
    if (i >= text.size()) return text.size();
    if (text[i] == '"') return stringEnd(text, i);
    if (text[i] == '{' || text[i] == '[') {
        std::size_t depth = 0;
        while (i < text.size()) {
            const char c = text[i];
            if (c == '"') {
                i = stringEnd(text, i);
                continue;
            }
            if (c == '{' || c == '[') ++depth;
            if ((c == '}' || c == ']') && --depth == 0) return i + 1;
            ++i;
        }
        return text.size();
    }
    while (i < text.size() && !isSpace(text[i]) && text[i] != ',' && text[i] != ']' && text[i] != '}')
        ++i;
    return i;
}

std::optional<Container> scan(std::string_view text, std::size_t open) {
    if (open >= text.size() || (text[open] != '{' && text[open] != '[')) return std::nullopt;
    const bool object = text[open] == '{';
    const char closing = object ? '}' : ']';
    Container c;
    c.open = open;
    std::size_t i = skipSpace(text, open + 1);
    while (i < text.size() && text[i] != closing) {
        Item item;
        if (object) {
            if (text[i] != '"') return std::nullopt;
            item.key = {i, stringEnd(text, i)};
            i = skipSpace(text, item.key.end);
            if (i >= text.size() || text[i] != ':') return std::nullopt;
            i = skipSpace(text, i + 1);
        }
        item.value = {i, valueEnd(text, i)};
        if (item.value.end == i) return std::nullopt;
        c.items.push_back(item);
        i = skipSpace(text, item.value.end);
        if (i < text.size() && text[i] == ',') i = skipSpace(text, i + 1);
    }
    if (i >= text.size()) return std::nullopt;
    c.close = i;
    return c;
}

std::string_view slice(std::string_view text, Span span) {
    return text.substr(span.start, span.end - span.start);
}

// The spaces and tabs that start the line holding `pos`.
std::string lineIndent(std::string_view text, std::size_t pos) {
    const std::size_t lineStart = pos == 0 ? 0 : text.rfind('\n', pos - 1) + 1; // npos + 1 == 0
    std::size_t i = lineStart;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    return std::string(text.substr(lineStart, i - lineStart));
}

// A fresh value pretty-printed, its later lines indented to `indent`.
std::string fresh(const json& value, const std::string& indent) {
    const std::string dumped = value.dump(2);
    std::string out;
    out.reserve(dumped.size());
    for (const char c : dumped) {
        out += c;
        if (c == '\n') out += indent;
    }
    return out;
}

std::string renderValue(const json& value, const json* old, std::string_view text, Span span,
                        const std::string& indent);

// One item of a rebuilt container: its text, and the index of the item it
// came from (none for a new one).
struct Part {
    std::optional<std::size_t> from;
    std::string text;
};

// `parts` in place of the container's items, keeping its brackets, the
// space after the opening one and before the closing one, and the
// separator that stood before each item kept; new items take the last one.
std::string rebuild(std::string_view text, const Container& c, const std::vector<Part>& parts,
                    const std::string& itemIndent) {
    const char open = text[c.open], close = text[c.close];
    if (parts.empty()) return std::string{open, close};
    auto separatorBefore = [&](std::size_t j) {
        return std::string(
            text.substr(c.items[j - 1].value.end, c.items[j].whole().start - c.items[j - 1].value.end));
    };
    std::string leading, fallback, trailing;
    if (!c.items.empty()) {
        leading = std::string(text.substr(c.open, c.items.front().whole().start - c.open));
        trailing = std::string(text.substr(c.items.back().value.end, c.close + 1 - c.items.back().value.end));
        if (c.items.size() > 1)
            fallback = separatorBefore(c.items.size() - 1);
        else
            fallback = leading.find('\n') != std::string::npos ? ",\n" + itemIndent : ", ";
    } else {
        leading = std::string{open} + "\n" + itemIndent;
        fallback = ",\n" + itemIndent;
        trailing = "\n" + lineIndent(text, c.open) + close;
    }
    std::string out = leading;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (k) out += parts[k].from && *parts[k].from > 0 ? separatorBefore(*parts[k].from) : fallback;
        out += parts[k].text;
    }
    return out + trailing;
}

// The indentation of the container's items: that of its first item when it
// starts a line, else one step in from the container's line.
std::string itemIndentOf(std::string_view text, const Container& c) {
    if (!c.items.empty()) {
        const std::size_t start = c.items.front().whole().start;
        const std::size_t lineStart = text.rfind('\n', start);
        if (lineStart != std::string_view::npos && lineStart > c.open) return lineIndent(text, start);
    }
    return lineIndent(text, c.open) + "  ";
}

std::string renderObject(const json& value, const json& old, std::string_view text, const Container& c) {
    const std::string indent = itemIndentOf(text, c);
    // The last of duplicate keys is the one the reader kept.
    std::map<std::string, std::size_t> last;
    std::vector<std::string> keys(c.items.size());
    for (std::size_t k = 0; k < c.items.size(); ++k) {
        keys[k] = json::parse(slice(text, c.items[k].key)).get<std::string>();
        last[keys[k]] = k;
    }
    std::vector<Part> items;
    for (std::size_t k = 0; k < c.items.size(); ++k) {
        const auto it = value.find(keys[k]);
        if (it == value.end()) continue;
        const Item& item = c.items[k];
        if (last[keys[k]] != k) {
            // An earlier duplicate the reader passed over stays as written.
            items.push_back({k, std::string(slice(text, item.whole()))});
            continue;
        }
        std::string member(text.substr(item.key.start, item.value.start - item.key.start));
        member += renderValue(*it, &old.at(keys[k]), text, item.value, lineIndent(text, item.value.start));
        items.push_back({k, std::move(member)});
    }
    for (const auto& [key, member] : value.items()) {
        if (last.contains(key)) continue;
        items.push_back({std::nullopt, json(key).dump() + ": " + fresh(member, indent)});
    }
    return rebuild(text, c, items, indent);
}

std::string renderArray(const json& value, const json& old, std::string_view text, const Container& c) {
    const std::string indent = itemIndentOf(text, c);
    std::vector<Part> items;
    // Elements kept from the old list, in their order, keep their bytes;
    // the others are written anew.
    std::size_t next = 0;
    for (const json& element : value) {
        std::size_t match = next;
        while (match < c.items.size() && old[match] != element)
            ++match;
        if (match < c.items.size()) {
            items.push_back({match, std::string(slice(text, c.items[match].value))});
            next = match + 1;
        } else {
            items.push_back({std::nullopt, fresh(element, indent)});
        }
    }
    return rebuild(text, c, items, indent);
}

std::string renderValue(const json& value, const json* old, std::string_view text, Span span,
                        const std::string& indent) {
    if (old && *old == value) return std::string(slice(text, span));
    if (old && old->type() == value.type() && value.is_structured()) {
        // (Objects may list a key twice; arrays match one to one.)
        if (const auto c = scan(text, span.start);
            c && (value.is_object() || c->items.size() == old->size())) {
            return value.is_object() ? renderObject(value, *old, text, *c)
                                     : renderArray(value, *old, text, *c);
        }
    }
    return fresh(value, indent);
}

std::string parentOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Temporaries left by a killed write of the file or its backup (each a full
// copy of the user's settings) go before the file is read.
void sweepTemporaries(const std::string& path) {
    (void)removeStaleTemporaries(path);
    (void)removeStaleTemporaries(AgentSettingsFile::backupPath(path));
}

} // namespace

std::string AgentSettingsFile::backupPath(const std::string& path) {
    return path + ".quorvel-backup";
}

bool AgentSettingsFile::nestsDeeperThan(const nlohmann::json& value, std::size_t limit) {
    // Without recursion: the depth being checked is the one that could
    // exhaust the stack.
    std::vector<std::pair<const nlohmann::json*, std::size_t>> pending{{&value, 1}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        if (!node->is_structured()) continue;
        if (depth > limit) return true;
        for (const auto& child : *node)
            if (child.is_structured()) pending.emplace_back(&child, depth + 1);
    }
    return false;
}

std::optional<nlohmann::json> AgentSettingsFile::read(const std::string& path) {
    sweepTemporaries(path);
    const FileRead file = readFile(path, kSizeCap);
    if (file.missing()) return nlohmann::json::object();
    if (!file.ok()) return std::nullopt;
    return decode(file.bytes);
}

std::optional<nlohmann::json> AgentSettingsFile::decode(std::string_view bytes) {
    if (JsonReader::nestingDepth(bytes) > kDepthLimit) return std::nullopt;
    // A number beyond a double's range is the user's, and valid JSON: it
    // decodes (as an infinity) and keeps its bytes through every edit.
    auto settings = JsonReader::parseKeepingHugeNumbers(bytes);
    if (!settings || !settings->is_object()) return std::nullopt;
    return settings;
}

std::string AgentSettingsFile::render(const nlohmann::json& settings, std::string_view old) {
    const auto before = decode(old);
    std::size_t start = skipSpace(old, old.starts_with("\xEF\xBB\xBF") ? 3 : 0);
    if (!before || !settings.is_object() || start >= old.size() || old[start] != '{')
        return settings.dump(2) + "\n";
    const std::size_t end = valueEnd(old, start);
    return std::string(old.substr(0, start)) + renderValue(settings, &*before, old, {start, end}, "") +
           std::string(old.substr(end));
}

std::optional<std::string> AgentSettingsFile::writeText(std::string_view text, const std::string& path) {
    std::string error;
    const auto target = resolveLinks(path, error);
    if (!target) return error;
    std::error_code ec;
    std::filesystem::create_directories(parentOf(*target), ec);
    if (ec) return "Couldn't create the folder " + parentOf(*target) + ": " + ec.message();
    unsigned mode = 0600;
    struct stat st {};
    if (::stat(target->c_str(), &st) == 0)
        mode = st.st_mode & 07777;
    else if (errno != ENOENT)
        return "Couldn't read " + *target + ": " + std::strerror(errno);
    return writeAtomically(*target, text, mode);
}

AgentSettingsFile::ReadResult AgentSettingsFile::readBytes(const std::string& path, std::size_t cap) {
    ReadResult result;
    sweepTemporaries(path);
    const FileRead file = readFile(path, cap);
    if (file.missing()) return result;
    if (!file.ok()) {
        result.status = ReadStatus::failed;
        result.error = file.reason(path);
        return result;
    }
    result.status = ReadStatus::ok;
    result.bytes = file.bytes;
    return result;
}

std::optional<std::string> AgentSettingsFile::write(const nlohmann::json& settings, const std::string& path) {
    if (nestsDeeperThan(settings, kDepthLimit)) return "The settings for " + path + " are nested too deeply.";
    std::string error;
    const auto target = resolveLinks(path, error);
    if (!target) return error;
    std::error_code ec;
    std::filesystem::create_directories(parentOf(*target), ec);
    if (ec) return "Couldn't create the folder " + parentOf(*target) + ": " + ec.message();

    unsigned mode = 0600;
    const FileRead old = readFile(*target, kSizeCap);
    if (old.ok()) {
        struct stat st {};
        if (::stat(target->c_str(), &st) != 0)
            return "Couldn't read " + *target + ": " + std::strerror(errno);
        mode = st.st_mode & 07777;
        // The copy of what was there, with the same mode from its first
        // byte. Only the first: a later write would copy our own edit over
        // the user's original.
        struct stat backup {};
        if (::lstat(backupPath(path).c_str(), &backup) != 0) {
            if (errno != ENOENT) return "Couldn't read " + backupPath(path) + ": " + std::strerror(errno);
            if (auto e = writeAtomically(backupPath(path), old.bytes, mode)) return e;
        }
    } else if (!old.missing()) {
        // Never written over: a file that cannot be read is not ours to replace.
        return old.reason(*target);
    }

    std::string text;
    try {
        text = old.ok() ? render(settings, old.bytes) : settings.dump(2) + "\n";
    } catch (const nlohmann::json::exception& e) {
        return std::string("Couldn't encode the settings: ") + e.what();
    }
    // What is written must read back as the settings asked: a value with no
    // JSON spelling (a number beyond a double's range) survives only where
    // its old bytes were kept, and is never written as null instead.
    if (decode(text) != settings)
        return "Couldn't write the settings for " + path + " without changing them.";
    return writeAtomically(*target, text, mode);
}

} // namespace QuorvelKit
