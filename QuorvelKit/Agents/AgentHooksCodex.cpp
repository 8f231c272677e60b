// Codex's notify line in config.toml, edited as lines of text: the one
// top-level "notify = [...]" line is found, read, replaced or inserted, and
// every other byte is written back as it was. A notify program the user had
// is kept after "--then" and put back on removal.
#include "QuorvelKit/Agents/AgentHooks.h"

#include "QuorvelKit/Agents/AgentSettingsFile.h"
#include "QuorvelKit/Base/UnicodeText.h"
#include "QuorvelKit/Base/Utf8Text.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <optional>

namespace QuorvelKit {

namespace {

// The text as lines, each with the break that ends it, so that an edit
// changes only the lines it means to and every other byte is written back
// as it was read. A line feed, a carriage return and line feed, and a
// carriage return alone each end a line: TOML knows only the first two,
// but an editor may show a lone carriage return as a line break, and a
// header after one must not take our line into its table. A leading
// byte-order mark belongs to no line. Installing, reading and removing all
// go through this one reading, so they agree on what is top level.
struct Line {
    std::string text;
    std::string end; // "\n", "\r\n" or "\r"; empty only for the last line
    // Begins a table or an array of tables: the top level ends here.
    bool header = false;
    // Begins inside a multi-line string: never a key of its own.
    bool quoted = false;
};

struct ConfigLines {
    std::string bom;
    std::vector<Line> lines;
    // Where the top level ends: the first header, or the line count.
    std::size_t topLevelEnd = 0;
    // When the text ends inside a string or an array it never closes: the
    // line that opens it.
    std::optional<std::size_t> openAtEnd;
    // The break our own lines end with: the file's first one when that is
    // a carriage return and line feed, else a line feed.
    std::string newline = "\n";
};

// What a line leaves open for the next: a multi-line string (three double
// quotes or three apostrophes) and the depth of arrays and inline tables.
struct OpenState {
    char multiline = 0; // the quote character, or 0
    int depth = 0;
    bool clean() const { return multiline == 0 && depth == 0; }
};

std::size_t quoteRun(std::string_view text, std::size_t i, char quote) {
    std::size_t n = 0;
    while (i + n < text.size() && text[i + n] == quote)
        ++n;
    return n;
}

void scanLine(std::string_view text, OpenState& state) {
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (state.multiline) {
            if (c == '\\' && state.multiline == '"') {
                i += 2;
            } else if (c == state.multiline) {
                // Three quotes close it; up to two more before them belong
                // to the text.
                const std::size_t run = quoteRun(text, i, c);
                if (run >= 3) state.multiline = 0;
                i += run;
            } else {
                ++i;
            }
            continue;
        }
        switch (c) {
        case '#':
            return; // a comment runs to the end of the line
        case '"':
        case '\'':
            if (quoteRun(text, i, c) >= 3) {
                state.multiline = c;
                i += 3;
                continue;
            }
            // A one-line string: to its closing quote or the line's end.
            ++i;
            while (i < text.size() && text[i] != c)
                i += (c == '"' && text[i] == '\\') ? 2 : 1;
            break;
        case '[':
        case '{':
            ++state.depth;
            break;
        case ']':
        case '}':
            if (state.depth > 0) --state.depth;
            break;
        default:
            break;
        }
        ++i;
    }
}

ConfigLines readLines(std::string_view text) {
    ConfigLines doc;
    if (text.starts_with("\xEF\xBB\xBF")) {
        doc.bom = std::string(text.substr(0, 3));
        text.remove_prefix(3);
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t brk = text.find_first_of("\r\n", start);
        if (brk == std::string_view::npos) {
            doc.lines.push_back({std::string(text.substr(start)), {}});
            break;
        }
        const std::size_t width = text.substr(brk, 2) == "\r\n" ? 2 : 1;
        doc.lines.push_back(
            {std::string(text.substr(start, brk - start)), std::string(text.substr(brk, width))});
        start = brk + width;
    }
    if (doc.lines.front().end == "\r\n") doc.newline = "\r\n";

    OpenState state;
    std::size_t lastClean = 0;
    doc.topLevelEnd = doc.lines.size();
    for (std::size_t i = 0; i < doc.lines.size(); ++i) {
        Line& line = doc.lines[i];
        line.quoted = state.multiline != 0;
        line.header = state.clean() && UnicodeText::trimmedSpaces(line.text).starts_with('[');
        if (state.clean()) lastClean = i;
        scanLine(line.text, state);
        // A header is one line, whatever it holds.
        if (line.header) state.depth = 0;
        if (line.header && doc.topLevelEnd == doc.lines.size()) doc.topLevelEnd = i;
    }
    if (!state.clean()) doc.openAtEnd = lastClean;
    return doc;
}

std::string joinLines(const ConfigLines& doc) {
    std::string out = doc.bom;
    for (const Line& line : doc.lines) {
        out += line.text;
        out += line.end;
    }
    return out;
}

// Takes lines [first, last] out. When they ended the text, the break
// before them goes too: it was there only to start them.
void eraseLines(ConfigLines& doc, std::size_t first, std::size_t last) {
    const bool ending = last + 1 == doc.lines.size() && doc.lines[last].end.empty();
    doc.lines.erase(doc.lines.begin() + std::ptrdiff_t(first), doc.lines.begin() + std::ptrdiff_t(last + 1));
    if (ending && first > 0) doc.lines[first - 1].end.clear();
    if (doc.lines.empty()) doc.lines.push_back({});
}

// Puts a new line of ours where the top level ends: before the first
// header; else at the end of the text, after a break of its own when the
// last line has none; but when the text ends inside a string or an array
// it never closes, before the line that opens it.
void insertTopLevelLine(ConfigLines& doc, const std::string& text) {
    if (doc.topLevelEnd < doc.lines.size() || doc.openAtEnd) {
        const std::size_t at = doc.topLevelEnd < doc.lines.size() ? doc.topLevelEnd : *doc.openAtEnd;
        doc.lines.insert(doc.lines.begin() + std::ptrdiff_t(at), Line{text, doc.newline});
        return;
    }
    if (doc.lines.back().text.empty()) {
        // The text is empty or ends with a break: the line goes last.
        doc.lines.insert(doc.lines.end() - 1, Line{text, doc.newline});
        return;
    }
    doc.lines.back().end = doc.newline;
    doc.lines.push_back(Line{text, {}});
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

NotifyEntry entryAt(const std::vector<Line>& lines, std::size_t first, std::size_t end) {
    NotifyEntry entry{first, first, lines[first].text, true};
    int open = bracketBalance(lines[first].text);
    if (open <= 0) return entry;
    entry.value = std::string(withoutComment(lines[first].text));
    std::size_t i = first + 1;
    // Another notify key is never inside the array: the one before it is
    // not closed.
    for (; open > 0 && i < end && !startsWithNotify(lines[i].text); ++i) {
        entry.value += ' ';
        entry.value += withoutComment(lines[i].text);
        open += bracketBalance(lines[i].text);
    }
    entry.last = i - 1;
    entry.closed = open <= 0;
    return entry;
}

bool isOurEntry(const NotifyEntry& entry) {
    return isOurLine(entry.value);
}

// The top level's notify entries, in order (a line inside a multi-line
// string is text, not a key).
std::vector<NotifyEntry> notifyEntries(const ConfigLines& doc) {
    std::vector<NotifyEntry> entries;
    for (std::size_t i = 0; i < doc.topLevelEnd; ++i) {
        if (doc.lines[i].quoted || !startsWithNotify(doc.lines[i].text)) continue;
        entries.push_back(entryAt(doc.lines, i, doc.topLevelEnd));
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

// The text without our notify entries, a program we had chained put back
// in the place of each; every other byte stays. None when an array of ours
// spreads over lines and its end cannot be found: removing it could take
// the user's lines with it. (An unclosed line that stands alone is simply
// unreadable: it goes.)
std::optional<std::string> withoutOurEntries(const ConfigLines& doc) {
    const std::vector<NotifyEntry> entries = notifyEntries(doc);
    for (const NotifyEntry& entry : entries)
        if (isOurEntry(entry) && !entry.closed && entry.last > entry.first) return std::nullopt;
    ConfigLines kept = doc;
    // From the last, so the earlier entries' places stay where they were.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        if (!isOurEntry(*entry)) continue;
        std::vector<std::string> chained;
        if (const auto elements = AgentHooks::readNotifyArray(entry->value)) {
            const auto flag = std::find(elements->begin(), elements->end(), AgentHooks::kChainFlag);
            if (flag != elements->end()) chained.assign(flag + 1, elements->end());
        }
        if (chained.empty()) {
            eraseLines(kept, entry->first, entry->last);
            continue;
        }
        Line& line = kept.lines[entry->first];
        line.text = AgentHooks::writeNotifyLine(chained);
        line.end = kept.lines[entry->last].end;
        kept.lines.erase(kept.lines.begin() + std::ptrdiff_t(entry->first + 1),
                         kept.lines.begin() + std::ptrdiff_t(entry->last + 1));
    }
    return joinLines(kept);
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
    for (const NotifyEntry& entry : notifyEntries(readLines(config.text)))
        if (isOurEntry(entry)) return true;
    return false;
}

bool AgentHooks::codexNeedsRepair() const {
    const ConfigText config = readConfig(codexConfig());
    if (config.state != TextState::ok) return false;
    for (const NotifyEntry& entry : notifyEntries(readLines(config.text))) {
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
    std::string text = config.text;
    if (config.state == TextState::ok) {
        auto withoutOurs = withoutOurEntries(readLines(text));
        if (!withoutOurs) return HookError{HookError::Kind::codexNotifyTaken, {}};
        text = std::move(*withoutOurs);
    }
    ConfigLines doc = readLines(text);
    std::optional<NotifyEntry> notify;
    for (const NotifyEntry& entry : notifyEntries(doc))
        if (isNotifyKey(doc.lines[entry.first].text)) {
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
        // The earlier line becomes ours, keeping its line break.
        doc.lines[notify->first].text = writeNotifyLine(elements);
    } else {
        insertTopLevelLine(doc, writeNotifyLine(elements));
    }
    if (auto error = AgentSettingsFile::writeText(joinLines(doc), path))
        return HookError{HookError::Kind::file, *error};
    return std::nullopt;
}

AgentHooks::Result AgentHooks::uninstallCodex() const {
    const std::string path = codexConfig();
    const ConfigText config = readConfig(path);
    if (config.state != TextState::ok) return std::nullopt;
    const auto kept = withoutOurEntries(readLines(config.text));
    if (!kept) return HookError{HookError::Kind::codexNotifyTaken, {}};
    if (auto error = AgentSettingsFile::writeText(*kept, path))
        return HookError{HookError::Kind::file, *error};
    return std::nullopt;
}

} // namespace QuorvelKit
