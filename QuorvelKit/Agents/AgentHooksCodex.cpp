// Codex's notify line in config.toml, edited as lines of text: the one
// top-level "notify = [...]" line is found, read, replaced or inserted, and
// every other line is written back as it was. A notify program the user had
// is kept after "--then" and put back on removal.
#include "QuorvelKit/Agents/AgentHooks.h"

#include "QuorvelKit/Agents/AgentSettingsFile.h"
#include "QuorvelKit/Base/UnicodeText.h"
#include "QuorvelKit/Base/Utf8Text.h"

#include <unicode/utf8.h>

namespace QuorvelKit {

namespace {

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) out += '\n';
        out += lines[i];
    }
    return out;
}

bool isHeader(std::string_view line) {
    return UnicodeText::trimmedSpaces(line).starts_with('[');
}

// Index of the first table header, or the line count.
std::size_t topLevelEnd(const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (isHeader(lines[i])) return i;
    return lines.size();
}

bool isOurLine(std::string_view line) {
    const std::string_view t = UnicodeText::trimmedSpaces(line);
    return t.starts_with("notify") && t.find(kAgentEventFlag) != std::string_view::npos;
}

bool isNotifyKey(std::string_view line) {
    const std::string_view t = UnicodeText::trimmedSpaces(line);
    return t.starts_with("notify") && UnicodeText::trimmedSpaces(t.substr(6)).starts_with('=');
}

// Hands each character of the line outside strings to `visit`, up to its
// comment (a "#" outside strings); returns where that comment starts, or
// the line's length.
template <typename Visit> std::size_t scanOutsideStrings(std::string_view line, Visit visit) {
    char quote = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quote) {
            if (c == '\\' && quote == '"')
                ++i;
            else if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '#') {
            return i;
        } else {
            visit(c);
        }
    }
    return line.size();
}

// How many more brackets a line opens than it closes, outside strings and
// comments.
int bracketBalance(std::string_view line) {
    int balance = 0;
    scanOutsideStrings(line, [&](char c) {
        if (c == '[')
            ++balance;
        else if (c == ']')
            --balance;
    });
    return balance;
}

// The line without its comment (a "#" outside strings).
std::string_view withoutComment(std::string_view line) {
    return line.substr(0, scanOutsideStrings(line, [](char) {}));
}

bool startsWithNotify(std::string_view line) {
    return UnicodeText::trimmedSpaces(line).starts_with("notify");
}

// A top-level key that starts with "notify", on its line or spread over
// the lines that follow while its brackets stay open (never past the top
// level's end). A spread array is read as one line: each line's comment
// dropped, the lines joined with spaces.
struct NotifyEntry {
    std::size_t first = 0, last = 0;
    std::string value;
    bool closed = true;
};

NotifyEntry entryAt(const std::vector<std::string>& lines, std::size_t first, std::size_t end) {
    NotifyEntry entry{first, first, lines[first], true};
    int open = bracketBalance(lines[first]);
    if (open <= 0) return entry;
    entry.value = std::string(withoutComment(lines[first]));
    std::size_t i = first + 1;
    // Another notify key is never inside the array: the one before it is
    // not closed.
    for (; open > 0 && i < end && !startsWithNotify(lines[i]); ++i) {
        entry.value += ' ';
        entry.value += withoutComment(lines[i]);
        open += bracketBalance(lines[i]);
    }
    entry.last = i - 1;
    entry.closed = open <= 0;
    return entry;
}

bool isOurEntry(const NotifyEntry& entry) {
    return isOurLine(entry.value);
}

// The top level's notify entries, in order.
std::vector<NotifyEntry> notifyEntries(const std::vector<std::string>& lines) {
    std::vector<NotifyEntry> entries;
    const std::size_t end = topLevelEnd(lines);
    for (std::size_t i = 0; i < end; ++i) {
        if (!startsWithNotify(lines[i])) continue;
        entries.push_back(entryAt(lines, i, end));
        i = entries.back().last;
    }
    return entries;
}

void appendUtf8(std::string& out, char32_t c) {
    char buffer[4];
    int32_t length = 0;
    UBool error = false;
    U8_APPEND(buffer, length, 4, UChar32(c), error);
    if (!error) out.append(buffer, std::size_t(length));
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

enum class TextState { ok, missing, failed };
struct ConfigText {
    TextState state = TextState::missing;
    std::string text;
    std::string error;
};

ConfigText readConfig(const std::string& path) {
    const auto file = AgentSettingsFile::readBytes(path);
    ConfigText result;
    if (file.status == AgentSettingsFile::ReadStatus::missing) return result;
    if (file.status == AgentSettingsFile::ReadStatus::failed) {
        result.state = TextState::failed;
        result.error = file.error;
        return result;
    }
    if (!Utf8Text::isValid(file.bytes)) {
        result.state = TextState::failed;
        result.error = path + " isn't UTF-8 text, so Quorvel left it untouched.";
        return result;
    }
    result.state = TextState::ok;
    result.text = file.bytes;
    return result;
}

// The lines without our notify entries, a program we had chained put back
// in the place of each. None when an array of ours spreads over lines and
// its end cannot be found: removing it could take the user's lines with it.
// (An unclosed line that stands alone is simply unreadable: it goes.)
std::optional<std::vector<std::string>> withoutOurEntries(const std::vector<std::string>& lines) {
    const std::vector<NotifyEntry> entries = notifyEntries(lines);
    for (const NotifyEntry& entry : entries)
        if (isOurEntry(entry) && !entry.closed && entry.last > entry.first) return std::nullopt;
    std::vector<std::string> kept;
    std::size_t next = 0;
    for (const NotifyEntry& entry : entries) {
        if (!isOurEntry(entry)) continue;
        kept.insert(kept.end(), lines.begin() + std::ptrdiff_t(next),
                    lines.begin() + std::ptrdiff_t(entry.first));
        next = entry.last + 1;
        const auto elements = AgentHooks::readNotifyArray(entry.value);
        if (!elements) continue;
        const auto flag = std::find(elements->begin(), elements->end(), AgentHooks::kChainFlag);
        if (flag == elements->end() || flag + 1 == elements->end()) continue;
        kept.push_back(AgentHooks::writeNotifyLine(std::vector<std::string>(flag + 1, elements->end())));
    }
    kept.insert(kept.end(), lines.begin() + std::ptrdiff_t(next), lines.end());
    return kept;
}

} // namespace

std::optional<std::vector<std::string>> AgentHooks::readNotifyArray(std::string_view line) {
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    std::string_view rest = line.substr(equals + 1);
    std::size_t i = 0;
    auto skip = [&](std::string_view set) {
        while (i < rest.size() && set.find(rest[i]) != std::string_view::npos)
            ++i;
    };
    skip(" \t");
    if (i >= rest.size() || rest[i] != '[') return std::nullopt;
    ++i;
    std::vector<std::string> elements;
    for (;;) {
        skip(" \t,");
        if (i >= rest.size()) return std::nullopt; // not closed on this line
        const char c = rest[i];
        if (c == ']') {
            const std::string_view after = UnicodeText::trimmedSpaces(rest.substr(i + 1));
            if (after.empty() || after.starts_with('#')) return elements;
            return std::nullopt;
        }
        if (c != '"' && c != '\'') return std::nullopt;
        ++i;
        std::string element;
        bool closed = false;
        while (i < rest.size()) {
            const char d = rest[i++];
            if (d == c) {
                closed = true;
                break;
            }
            if (c == '\'' || d != '\\') {
                element += d;
                continue;
            }
            // A basic string's escapes, as TOML defines them.
            if (i >= rest.size()) return std::nullopt;
            const char e = rest[i++];
            switch (e) {
            case 'b':
                element += '\b';
                break;
            case 't':
                element += '\t';
                break;
            case 'n':
                element += '\n';
                break;
            case 'f':
                element += '\f';
                break;
            case 'r':
                element += '\r';
                break;
            case 'e':
                element += '\x1B';
                break;
            case '"':
                element += '"';
                break;
            case '\\':
                element += '\\';
                break;
            case 'u':
            case 'U': {
                const std::size_t digits = e == 'u' ? 4 : 8;
                if (i + digits > rest.size()) return std::nullopt;
                char32_t value = 0;
                for (std::size_t k = 0; k < digits; ++k) {
                    const int h = hexValue(rest[i + k]);
                    if (h < 0) return std::nullopt;
                    value = value * 16 + char32_t(h);
                }
                i += digits;
                if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
                appendUtf8(element, value);
                break;
            }
            default:
                return std::nullopt; // not a TOML escape: not a line we can read
            }
        }
        if (!closed) return std::nullopt;
        elements.push_back(std::move(element));
    }
}

std::string AgentHooks::writeNotifyLine(const std::vector<std::string>& elements) {
    std::string line = "notify = [";
    for (std::size_t k = 0; k < elements.size(); ++k) {
        if (k) line += ", ";
        line += '"';
        for (const char c : elements[k]) {
            switch (c) {
            case '\\':
                line += "\\\\";
                break;
            case '"':
                line += "\\\"";
                break;
            case '\n':
                line += "\\n";
                break;
            case '\t':
                line += "\\t";
                break;
            case '\r':
                line += "\\r";
                break;
            case '\b':
                line += "\\b";
                break;
            case '\f':
                line += "\\f";
                break;
            default:
                if ((unsigned char)c < 0x20 || c == 0x7F) {
                    static constexpr char hex[] = "0123456789ABCDEF";
                    line += "\\u00";
                    line += hex[(unsigned char)c >> 4];
                    line += hex[c & 0xF];
                } else {
                    line += c;
                }
            }
        }
        line += '"';
    }
    return line + "]";
}

std::vector<std::string> AgentHooks::codexElements() const {
    return {executable_, std::string(kAgentEventFlag), "codex", "done"};
}

bool AgentHooks::isCodexInstalled() const {
    const ConfigText config = readConfig(codexConfig());
    if (config.state != TextState::ok) return false;
    for (const NotifyEntry& entry : notifyEntries(splitLines(config.text)))
        if (isOurEntry(entry)) return true;
    return false;
}

bool AgentHooks::codexNeedsRepair() const {
    const ConfigText config = readConfig(codexConfig());
    if (config.state != TextState::ok) return false;
    for (const NotifyEntry& entry : notifyEntries(splitLines(config.text))) {
        if (!isOurEntry(entry)) continue;
        const auto elements = readNotifyArray(entry.value);
        if (!elements || elements->empty()) return true;
        return elements->front() != executable_;
    }
    return false;
}

AgentHooks::Result AgentHooks::installCodex() const {
    const std::string path = codexConfig();
    const ConfigText config = readConfig(path);
    // A file we could not read is never replaced.
    if (config.state == TextState::failed) return HookError{HookError::Kind::file, config.error};
    // A line of ours from before (another path, another shape) is taken out
    // in memory and the new one put in: the file is written once, so it
    // holds either the old line or the new one whenever the app is killed.
    std::vector<std::string> lines = splitLines(config.text);
    if (config.state == TextState::ok) {
        auto withoutOurs = withoutOurEntries(lines);
        if (!withoutOurs) return HookError{HookError::Kind::codexNotifyTaken, {}};
        lines = splitLines(joinLines(*withoutOurs));
    }
    const std::size_t end = topLevelEnd(lines);
    std::optional<NotifyEntry> notify;
    for (const NotifyEntry& entry : notifyEntries(lines))
        if (isNotifyKey(lines[entry.first])) {
            notify = entry;
            break;
        }

    std::vector<std::string> elements = codexElements();
    if (notify) {
        // A user's own array spread over lines is not rewritten: only
        // one on a single line is read (ours is read in every shape above).
        const auto earlier = notify->last == notify->first ? readNotifyArray(notify->value) : std::nullopt;
        if (!earlier || earlier->empty()) return HookError{HookError::Kind::codexNotifyTaken, {}};
        elements.emplace_back(kChainFlag);
        elements.insert(elements.end(), earlier->begin(), earlier->end());
    }
    const std::string line = writeNotifyLine(elements);
    std::string text;
    if (notify) {
        // The earlier array, on one line or several, becomes the one line.
        lines[notify->first] = line;
        lines.erase(lines.begin() + std::ptrdiff_t(notify->first + 1),
                    lines.begin() + std::ptrdiff_t(notify->last + 1));
        text = joinLines(lines);
    } else if (end < lines.size()) {
        lines.insert(lines.begin() + std::ptrdiff_t(end), line);
        text = joinLines(lines);
    } else {
        std::string joined = joinLines(lines);
        const auto first = joined.find_first_not_of("\r\n");
        joined = first == std::string::npos
                     ? std::string()
                     : joined.substr(first, joined.find_last_not_of("\r\n") - first + 1);
        text = (joined.empty() ? line : joined + "\n" + line) + "\n";
    }
    if (auto error = AgentSettingsFile::writeText(text, path))
        return HookError{HookError::Kind::file, *error};
    return std::nullopt;
}

AgentHooks::Result AgentHooks::uninstallCodex() const {
    const std::string path = codexConfig();
    const ConfigText config = readConfig(path);
    if (config.state != TextState::ok) return std::nullopt;
    const auto kept = withoutOurEntries(splitLines(config.text));
    if (!kept) return HookError{HookError::Kind::codexNotifyTaken, {}};
    if (auto error = AgentSettingsFile::writeText(joinLines(*kept), path))
        return HookError{HookError::Kind::file, *error};
    return std::nullopt;
}

} // namespace QuorvelKit
