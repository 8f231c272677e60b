#include "QuorvelKit/Base/MimeAppsList.h"

#include <utility>
#include <vector>

namespace QuorvelKit::MimeAppsList {

namespace {

struct Line {
    std::string_view text; // without its break
    std::string_view end;  // "\n", "\r\n", or empty for the last line
};

// Lines split at line feeds; a carriage return before one belongs to the
// break. A list that ends with a break gives a last line that is empty.
std::vector<Line> splitLines(std::string_view list) {
    std::vector<Line> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t feed = list.find('\n', start);
        if (feed == std::string_view::npos) {
            lines.push_back({list.substr(start), {}});
            return lines;
        }
        std::size_t textEnd = feed;
        if (textEnd > start && list[textEnd - 1] == '\r') --textEnd;
        lines.push_back({list.substr(start, textEnd - start), list.substr(textEnd, feed + 1 - textEnd)});
        start = feed + 1;
    }
}

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool isHeader(std::string_view text) {
    return trimmed(text).starts_with('[');
}

// The key of a "key=value" line (spaces around it ignored), or none.
std::optional<std::string_view> keyOf(std::string_view text) {
    const auto equals = text.find('=');
    if (equals == std::string_view::npos || isHeader(text)) return std::nullopt;
    return trimmed(text.substr(0, equals));
}

// The last "[Default Applications]" group: its header's index and the
// index of the line after its last one.
std::optional<std::pair<std::size_t, std::size_t>> defaultsGroup(const std::vector<Line>& lines) {
    std::optional<std::size_t> header;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (trimmed(lines[i].text) == kDefaultsGroup) header = i;
    if (!header) return std::nullopt;
    std::size_t end = *header + 1;
    while (end < lines.size() && !isHeader(lines[end].text))
        ++end;
    return std::pair{*header, end};
}

} // namespace

std::string withDefault(std::string_view list, std::string_view mimeType, std::string_view desktopId) {
    const std::vector<Line> lines = splitLines(list);
    const std::string_view newline = lines.front().end == "\r\n" ? "\r\n" : "\n";
    const std::string entry = std::string(mimeType) + "=" + std::string(desktopId);

    // What goes in before line `at` (the new lines), and which lines of the
    // group take the entry in place of their text.
    std::size_t at = lines.size();
    std::vector<std::string> added;
    std::vector<bool> replaced(lines.size(), false);
    if (const auto group = defaultsGroup(lines)) {
        bool found = false;
        for (std::size_t i = group->first + 1; i < group->second; ++i)
            if (keyOf(lines[i].text) == mimeType) replaced[i] = found = true;
        if (!found) {
            added.push_back(entry);
            at = group->second;
        }
    } else {
        added = {std::string(kDefaultsGroup), entry};
    }

    std::string out;
    out.reserve(list.size() + entry.size() + kDefaultsGroup.size() + 4);
    auto addNew = [&] {
        for (const std::string& line : added) {
            out += line;
            out += newline;
        }
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i == at) addNew();
        const bool last = i + 1 == lines.size();
        if (last && at == lines.size() && !added.empty() && lines[i].text.empty()) {
            // The list ends with a break (or is empty): the new lines go last.
            addNew();
            return out;
        }
        out += replaced[i] ? std::string_view(entry) : lines[i].text;
        out += lines[i].end;
        if (last && at == lines.size() && !added.empty()) {
            // A last line without a break gets one before the new lines.
            out += newline;
            addNew();
        }
    }
    return out;
}

std::optional<std::string> defaultFor(std::string_view list, std::string_view mimeType) {
    const std::vector<Line> lines = splitLines(list);
    const auto group = defaultsGroup(lines);
    if (!group) return std::nullopt;
    std::optional<std::string> found;
    for (std::size_t i = group->first + 1; i < group->second; ++i) {
        if (keyOf(lines[i].text) != mimeType) continue;
        const std::string_view value = lines[i].text.substr(lines[i].text.find('=') + 1);
        found = std::string(trimmed(value.substr(0, value.find(';'))));
    }
    return found;
}

} // namespace QuorvelKit::MimeAppsList
