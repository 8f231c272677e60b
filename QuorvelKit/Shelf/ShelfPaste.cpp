/*
 * Names pasted content, writes and reads small link files, and works out when a shelf item expires
 * and how its size reads. An address accepted by webLink can go into a link Kind for fileName and
 * into webloc for the file's contents; weblocURL is the way back from those contents. Link names
 * pass through safeName, while image and text names are built from fixed words and a time stamp
 * alone. Nothing here keeps state or touches the disk, so each result depends on the arguments
 * alone.
 */
#include "QuorvelKit/Shelf/ShelfPaste.h"
#include "QuorvelKit/Base/UnicodeText.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace QuorvelKit {

namespace {

// Pads to `width`, which is 4 for years despite the name: 7 with width 2 gives "07". A longer
// number is never cut, and a negative one is written as 0.
std::string twoDigits(int v, int width) {
    char buf[16];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v < 0 ? 0 : v);
    std::string s(buf, end);
    while (int(s.size()) < width)
        s.insert(s.begin(), '0');
    return s;
}

// Image and text names do not go through safeName, so the stamp itself must stay free of "/". Dots
// separate the time for the same reason that no colon may appear in it.
std::string stamp(Date date, const Calendar& calendar) {
    const DateComponents c = calendar.components(date);
    return twoDigits(c.year, 4) + "-" + twoDigits(c.month, 2) + "-" + twoDigits(c.day, 2) + " at " +
           twoDigits(c.hour, 2) + "." + twoDigits(c.minute, 2) + "." + twoDigits(c.second, 2);
}

// Enough for text between tags; quotes stay as they are, so the result does not suit an attribute
// value. Working character by character keeps the "&" of an entity just written from being escaped
// again.
std::string xmlEscaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Undoes xmlEscaped in one pass, so text produced by an entity is not read again: "&amp;lt;"
// becomes "&lt;", not "<". Unknown entities are copied whole, and an "&" with no ";" after it is
// kept as a plain character.
std::string xmlUnescaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            const auto semi = text.find(';', i);
            if (semi != std::string_view::npos) {
                const std::string_view ent = text.substr(i + 1, semi - i - 1);
                if (ent == "amp")
                    out += '&';
                else if (ent == "lt")
                    out += '<';
                else if (ent == "gt")
                    out += '>';
                else if (ent == "quot")
                    out += '"';
                else if (ent == "apos")
                    out += '\'';
                else
                    out += std::string(text.substr(i, semi - i + 1));
                // Stops on the semicolon; the loop's own increment then steps past it.
                i = semi;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

} // namespace

std::string ShelfPaste::fileName(const Kind& kind, Date date, const Calendar& calendar) {
    switch (kind.which) {
    case Kind::Case::image:
        return "Pasted image " + stamp(date, calendar) + ".png";
    case Kind::Case::text:
        return "Pasted text " + stamp(date, calendar) + ".txt";
    case Kind::Case::link: {
        std::string host = kind.url && kind.url->host ? *kind.url->host : std::string();
        std::string kept;
        for (char c : host)
            if (c != '/' && c != ':' && c != '\\') kept += c;
        // The trimmed view may point into `kept`, so `kept` has to live until the loop below has
        // copied it.
        std::string_view t = UnicodeText::trimmedSpaces(kept);
        // Line breaks are not trimmed by the rule, but a name never holds one.
        std::string cleaned;
        for (char c : t)
            if (c != '\n' && c != '\r') cleaned += c;
        if (cleaned.empty()) return "Link.webloc";
        // Cut before the extension is added, so a long host cannot push ".webloc" off the end.
        // Eighty characters can still be more than 255 bytes, which safeName handles.
        cleaned = std::string(UnicodeText::prefixCharacters(cleaned, 80));
        return safeName(cleaned + ".webloc", "Link.webloc");
    }
    }
    return "Pasted text.txt";
}

std::optional<WebAddress> ShelfPaste::webLink(std::string_view text) {
    // Trimming comes first, so a link copied with its line break is accepted, while two links with
    // a space between them are not.
    const std::string_view t = UnicodeText::trimmed(text);
    if (t.empty() || UnicodeText::containsWhitespace(t)) return std::nullopt;
    auto url = WebAddress::parse(t);
    if (!url) return std::nullopt;
    // The lower-case scheme lets "HTTPS" pass as well. The text must also have parsed with a host.
    const std::string scheme = url->lowerScheme();
    if ((scheme == "http" || scheme == "https") && url->host) return url;
    return std::nullopt;
}

std::string ShelfPaste::webloc(const WebAddress& url) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n\t<key>URL</key>\n\t<string>" +
           xmlEscaped(url.text) + "</string>\n</dict>\n</plist>\n";
}

// Searches for markers instead of parsing XML. Each search starts from the previous match, so a
// <string> belonging to an earlier key is skipped. The result is not checked to be a web address;
// webLink does that for a caller who needs it.
std::optional<std::string> ShelfPaste::weblocURL(std::string_view bytes) {
    const auto key = bytes.find("<key>URL</key>");
    if (key == std::string_view::npos) return std::nullopt;
    const auto open = bytes.find("<string>", key);
    if (open == std::string_view::npos) return std::nullopt;
    const auto close = bytes.find("</string>", open);
    if (close == std::string_view::npos) return std::nullopt;
    // 8 is the length of "<string>".
    return xmlUnescaped(bytes.substr(open + 8, close - open - 8));
}

// The order matters: slashes and NULs go first, because removing them can bring dots to the front.
// "../a" becomes "..a" and then "a". The length is cut last.
std::string ShelfPaste::safeName(std::string_view name, std::string_view fallback) {
    std::string s;
    s.reserve(name.size());
    for (char c : name) {
        if (c == '/' || c == '\0') continue;
        s += c;
    }
    std::size_t dots = 0;
    while (dots < s.size() && s[dots] == '.')
        ++dots;
    s.erase(0, dots);
    constexpr std::size_t kMaxBytes = 255;
    if (s.size() > kMaxBytes) {
        const auto dot = s.rfind('.');
        // A suffix counts as an extension when it is at most 16 bytes with its dot. For a 300-byte
        // name ending in ".webloc", 7 bytes are kept aside and the stem is cut to at most 248,
        // giving 255 or less.
        std::string ext = dot != std::string::npos && s.size() - dot <= 16 ? s.substr(dot) : std::string();
        std::string stem = s.substr(0, s.size() - ext.size());
        s = std::string(UnicodeText::prefixBytes(stem, kMaxBytes - ext.size())) + ext;
    }
    if (s.empty() || s == "." || s == "..") return std::string(fallback);
    return s;
}

std::string_view raw(ShelfRetention r) {
    switch (r) {
    case ShelfRetention::day:
        return "day";
    case ShelfRetention::week:
        return "week";
    case ShelfRetention::month:
        return "month";
    case ShelfRetention::forever:
        return "forever";
    }
    return "week";
}

std::string_view ShelfRetentionRules::title(ShelfRetention r) {
    switch (r) {
    case ShelfRetention::day:
        return "1 day";
    case ShelfRetention::week:
        return "7 days";
    case ShelfRetention::month:
        return "30 days";
    case ShelfRetention::forever:
        return "Forever";
    }
    return "7 days";
}

// Seconds: 7 × 86400 = 604800 and 30 × 86400 = 2592000. No value means that the item never
// expires.
std::optional<double> ShelfRetentionRules::interval(ShelfRetention r) {
    switch (r) {
    case ShelfRetention::day:
        return 86400.0;
    case ShelfRetention::week:
        return 604800.0;
    case ShelfRetention::month:
        return 2592000.0;
    case ShelfRetention::forever:
        return std::nullopt;
    }
    return std::nullopt;
}

// The limit is inclusive: with `day`, an item is expired at exactly 86400 seconds. An item dated
// after `now` has a negative age and stays.
bool ShelfRetentionRules::isExpired(ShelfRetention r, Date addedAt, Date now) {
    const auto i = interval(r);
    return i && now.secondsSince(addedAt) >= *i;
}

ShelfRetention ShelfRetentionRules::fromStored(std::optional<std::string_view> stored) {
    if (!stored) return ShelfRetention::week;
    return fromRaw<ShelfRetention>(*stored).value_or(ShelfRetention::week);
}

std::string ShelfBytes::format(std::int64_t bytes) {
    if (bytes <= 0) return "Zero KB";
    if (bytes == 1) return "1 byte";
    if (bytes < 1000) return std::to_string(bytes) + " bytes";
    struct Unit {
        const char* name;
        double size;
        int digits;
    };
    static constexpr Unit units[] = {
        {"KB", 1e3, 0}, {"MB", 1e6, 1}, {"GB", 1e9, 2}, {"TB", 1e12, 2}, {"PB", 1e15, 2}};
    std::size_t u = 0;
    // Finds the largest unit not above the count: 1,500,000 passes the MB size but not the GB
    // size, so it reads "1.5 MB". Counts beyond PB stay in PB.
    while (u + 1 < std::size(units) && double(bytes) >= units[u + 1].size)
        ++u;
    double value = double(bytes) / units[u].size;
    // Rounding may carry into the next unit (999.96 KB reads 1 MB).
    const double scale = std::pow(10.0, units[u].digits);
    double rounded = std::round(value * scale) / scale;
    // The value is worked out again from the byte count, not from the rounded figure, since the
    // next unit has its own number of digits. 999,960 bytes rounds to 1000 KB, then 0.99996 MB
    // rounds to 1.0.
    if (rounded >= 1000 && u + 1 < std::size(units)) {
        ++u;
        value = double(bytes) / units[u].size;
        const double s2 = std::pow(10.0, units[u].digits);
        rounded = std::round(value * s2) / s2;
    }
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed, units[u].digits);
    std::string text(buf, end);
    // Trailing zeros of the fraction are dropped: "1.50 GB" reads "1.5 GB".
    if (text.find('.') != std::string::npos) {
        // Runs just for text with a dot, so the zeros of "500" survive, and the dot also stops the
        // loop.
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    return text + " " + units[u].name;
}

} // namespace QuorvelKit
