/*
 * Turns a typed address into a checked scheme, loopback host, optional port and API path, or into
 * the first problem found. parse() works from the outside in: it trims, splits off the scheme,
 * separates authority from path, then judges host and port. The strict readers ipv4() and ipv6()
 * decide what counts as a numeric address, and isLoopback() uses the same two for addresses a
 * resolver returned. A parsed host of "localhost" is still only a name, so the caller has to
 * resolve it and pass each result to isLoopback().
 */
#include "QuorvelKit/Ask/AskServerAddress.h"
#include "QuorvelKit/Base/AsciiText.h"
#include "QuorvelKit/Base/Utf8Text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

namespace QuorvelKit {

namespace {

// Four decimal octets, no leading zeros, nothing else.
std::optional<std::array<int, 4>> ipv4(std::string_view s) {
    std::array<int, 4> out{};
    size_t part = 0;
    size_t i = 0;
    while (part < 4) {
        const size_t start = i;
        int value = 0;
        while (i < s.size() && isAsciiDigit(s[i]) && i - start < 4)
            value = value * 10 + (s[i++] - '0');
        const size_t len = i - start;
        if (len == 0 || len > 3 || value > 255 || (len > 1 && s[start] == '0')) return std::nullopt;
        out[part++] = value;
        if (part < 4) {
            if (i >= s.size() || s[i] != '.') return std::nullopt;
            ++i;
        }
    }
    if (i != s.size()) return std::nullopt;
    return out;
}

bool isHex(char c) {
    return isAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// An IPv6 address in its text forms (one "::", an optional dotted tail).
std::optional<std::array<std::uint8_t, 16>> ipv6(std::string_view s) {
    if (s.empty() || s.size() > 45) return std::nullopt;
    // Groups before "::" go to `head`, groups after it to `tail`. The number of zeros between them
    // is known only once both are complete.
    std::vector<std::uint16_t> head, tail;
    bool gap = false;
    std::optional<std::array<int, 4>> dotted;
    size_t i = 0;
    if (s.substr(0, 2) == "::") {
        gap = true;
        i = 2;
    } else if (s[0] == ':') {
        return std::nullopt;
    }
    while (i < s.size()) {
        const size_t start = i;
        while (i < s.size() && s[i] != ':')
            ++i;
        const std::string_view group = s.substr(start, i - start);
        // A group is empty here when a third colon follows "::", as in ":::1".
        if (group.empty()) return std::nullopt;
        if (group.find('.') != std::string_view::npos) {
            // Dotted octets may stand only at the very end, where they take the place of two
            // groups.
            if (i != s.size()) return std::nullopt;
            dotted = ipv4(group);
            if (!dotted) return std::nullopt;
            break;
        }
        // Four hex digits at most keep the value below within 16 bits.
        if (group.size() > 4 || !std::all_of(group.begin(), group.end(), isHex)) return std::nullopt;
        std::uint16_t v = 0;
        for (char c : group)
            v = std::uint16_t(v * 16 + (isAsciiDigit(c) ? c - '0' : (std::tolower(c) - 'a' + 10)));
        (gap ? tail : head).push_back(v);
        if (i == s.size()) break;
        ++i; // ':'
        if (i < s.size() && s[i] == ':') {
            if (gap) return std::nullopt;
            gap = true;
            ++i;
        } else if (i == s.size()) {
            return std::nullopt; // a trailing single colon
        }
    }
    const size_t groups = head.size() + tail.size() + (dotted ? 2 : 0);
    // Without "::" all 8 groups must be written out. With it fewer than 8 may be, since the gap
    // has to stand for at least one group.
    if (groups > 8 || (!gap && groups != 8) || (gap && groups == 8)) return std::nullopt;
    std::array<std::uint8_t, 16> out{};
    size_t at = 0;
    for (auto v : head) {
        out[at++] = std::uint8_t(v >> 8);
        out[at++] = std::uint8_t(v & 0xff);
    }
    at = 16 - tail.size() * 2 - (dotted ? 4 : 0);
    for (auto v : tail) {
        out[at++] = std::uint8_t(v >> 8);
        out[at++] = std::uint8_t(v & 0xff);
    }
    if (dotted)
        for (int octet : *dotted)
            out[at++] = std::uint8_t(octet);
    return out;
}

// Whether a path can be sent as written: no character that a URL must
// escape ("<", "{", a quote...), every "%" starting an escape, and UTF-8.
// Anything else would be requested in an escaped spelling the user never
// wrote, so it is refused rather than rewritten.
bool sendablePath(std::string_view path) {
    for (size_t i = 0; i < path.size(); ++i) {
        const char c = path[i];
        if (std::string_view("<>\"{}|^`").find(c) != std::string_view::npos) return false;
        // The bounds test comes first so that both digits exist: "/a%2" is refused, "/a%2F"
        // passes.
        if (c == '%' && (i + 2 >= path.size() || !isHex(path[i + 1]) || !isHex(path[i + 2]))) return false;
    }
    return Utf8Text::isValid(path);
}

bool loopback6(const std::array<std::uint8_t, 16>& a) {
    bool zeros = std::all_of(a.begin(), a.begin() + 15, [](std::uint8_t b) { return b == 0; });
    if (zeros && a[15] == 1) return true; // ::1
    // ::ffff:127.x.x.x, an IPv4 loopback address written as IPv6.
    zeros = std::all_of(a.begin(), a.begin() + 10, [](std::uint8_t b) { return b == 0; });
    return zeros && a[10] == 0xff && a[11] == 0xff && a[12] == 127;
}

} // namespace

std::string AskServerAddress::base() const {
    std::string out = scheme;
    out += "://";
    out += host;
    if (port) {
        out += ':';
        out += std::to_string(*port);
    }
    out += basePath;
    return out;
}

bool AskServerAddress::isLoopback(std::string_view address) {
    // Only bare numeric text can match. "localhost" and "[::1]" both give false, as neither reader
    // accepts them.
    if (auto v4 = ipv4(address)) return (*v4)[0] == 127;
    if (auto v6 = ipv6(address)) return loopback6(*v6);
    return false;
}

std::string_view AskServerAddress::describe(Problem problem) {
    // There is no default case, so a compiler can warn when a new Problem has no sentence. The
    // views point at string literals and stay valid for the whole run.
    switch (problem) {
    case Problem::empty:
        return "No model server is set.";
    case Problem::malformed:
        return "That is not a server address.";
    case Problem::scheme:
        return "Use an http or https address.";
    case Problem::credentials:
        return "Leave the user name and password out of the address.";
    case Problem::notLoopback:
        return "Only a server on this computer is allowed (127.0.0.1, ::1 or localhost).";
    case Problem::port:
        return "The port must be a number from 1 to 65535.";
    }
    return "That is not a server address.";
}

std::variant<AskServerAddress, AskServerAddress::Problem> AskServerAddress::parse(std::string_view text) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    if (text.empty()) return Problem::empty;
    if (text.size() > 2048) return Problem::malformed;
    // The cast matters where char is signed: bytes from 0x80 up would be negative and be refused
    // here as controls. A backslash is refused because some URL parsers read it as a slash.
    for (char c : text)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f || c == '\\') return Problem::malformed;

    AskServerAddress out;
    std::string_view rest = text;
    if (const size_t sep = text.find("://"); sep != std::string_view::npos) {
        out.scheme = asciiLower(text.substr(0, sep));
        if (out.scheme != "http" && out.scheme != "https") return Problem::scheme;
        rest = text.substr(sep + 3);
    } else {
        out.scheme = "http";
    }
    // The authority ends at the first "/", "?" or "#", so an "@" or ":" further on belongs to the
    // path and is not taken for a login or a port.
    const size_t authorityEnd = rest.find_first_of("/?#");
    const std::string_view authority = rest.substr(0, authorityEnd);
    std::string_view path =
        authorityEnd == std::string_view::npos ? std::string_view{} : rest.substr(authorityEnd);
    // modelsUrl() and chatUrl() append to this path, and anything added after a query or fragment
    // would become part of it.
    if (path.find_first_of("?#") != std::string_view::npos || !sendablePath(path)) return Problem::malformed;
    if (authority.find('@') != std::string_view::npos) return Problem::credentials;
    if (authority.empty()) return Problem::malformed;

    std::string_view host;
    std::string_view portText;
    bool hasPort = false;
    if (authority.front() == '[') {
        const size_t close = authority.find(']');
        if (close == std::string_view::npos) return Problem::malformed;
        // For "[::1]:8080" the bracket closes at index 4, so the host is the 3 characters from
        // index 1 and `after` is ":8080".
        host = authority.substr(1, close - 1);
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return Problem::malformed;
            hasPort = true;
            portText = after.substr(1);
        }
        if (host.find('%') != std::string_view::npos) return Problem::malformed; // zone ids
        const auto v6 = ipv6(host);
        if (!v6) return Problem::malformed;
        if (!loopback6(*v6)) return Problem::notLoopback;
        out.kind = HostKind::ipv6;
        out.host = "[";
        out.host += asciiLower(host);
        out.host += ']';
    } else {
        const size_t colon = authority.find(':');
        if (colon != std::string_view::npos) {
            // A second colon means an IPv6 address without brackets, where the port could not be
            // told from the last group.
            if (authority.find(':', colon + 1) != std::string_view::npos) return Problem::malformed;
            hasPort = true;
            portText = authority.substr(colon + 1);
        }
        host = authority.substr(0, colon);
        if (host.empty()) return Problem::malformed;
        const std::string name = asciiLower(host);
        const bool numeric =
            std::all_of(name.begin(), name.end(), [](char c) { return isAsciiDigit(c) || c == '.'; });
        if (name == "localhost" || name == "localhost.") {
            out.kind = HostKind::localhost;
            out.host = "localhost";
        } else if (auto v4 = ipv4(name)) {
            if ((*v4)[0] != 127) return Problem::notLoopback;
            out.kind = HostKind::ipv4;
            out.host = name;
        } else if (numeric || name.rfind("0x", 0) == 0) {
            return Problem::malformed; // short or odd numeric spellings
        } else {
            // A well-formed name is a real host, only not this computer, so it gets the loopback
            // message; odd characters make it malformed instead.
            for (char c : name)
                if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_'))
                    return Problem::malformed;
            return Problem::notLoopback;
        }
    }
    if (hasPort) {
        // Five digits at most keep std::stoi from overflowing; the largest value it can see is
        // 99999, which the range test then refuses. A colon with nothing after it is a port
        // problem too.
        if (portText.empty() || portText.size() > 5 ||
            !std::all_of(portText.begin(), portText.end(), isAsciiDigit))
            return Problem::port;
        const int port = std::stoi(std::string(portText));
        if (port < 1 || port > 65535) return Problem::port;
        out.port = port;
    }
    // Trailing slashes go first so that "/v1/" is recognized as "/v1". "/" becomes empty and then
    // "/v1", and "/api/" becomes "/api/v1".
    while (!path.empty() && path.back() == '/')
        path.remove_suffix(1);
    out.basePath = std::string(path);
    // The length test guards the subtraction: on a shorter path it would wrap round and compare()
    // would throw. The slash is part of the comparison, so "/xv1" becomes "/xv1/v1".
    if (out.basePath.size() < 3 || out.basePath.compare(out.basePath.size() - 3, 3, "/v1") != 0)
        out.basePath += "/v1";
    return out;
}

} // namespace QuorvelKit
