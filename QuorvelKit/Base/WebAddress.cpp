/*
 * Splits an absolute URL into scheme and host without decoding anything. Characters and percent
 * escapes are checked over the whole text first, then the scheme is read up to its colon, and
 * after "//" the authority is stripped of user part and port. What is not scheme or host survives
 * only in the stored text.
 */
#include "QuorvelKit/Base/WebAddress.h"
#include "QuorvelKit/Base/AsciiText.h"

namespace QuorvelKit {

namespace {

bool isAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isHex(char c) {
    return isAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Characters a URL may hold unescaped; bytes of 0x80 and above belong to
// letters beyond ASCII and are let through.
bool allowed(unsigned char c) {
    if (c >= 0x80) return true;
    if (c <= 0x20 || c == 0x7F) return false;
    switch (c) {
    case '"':
    case '<':
    case '>':
    case '\\':
    case '^':
    case '`':
    case '{':
    case '|':
    case '}':
        return false;
    default:
        return true;
    }
}

} // namespace

std::string WebAddress::lowerScheme() const {
    return asciiLower(scheme);
}

std::optional<WebAddress> WebAddress::parse(std::string_view text) {
    if (text.empty() || !isAlpha(text[0])) return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!allowed(c)) return std::nullopt;
        // The length test comes first so that both digits exist before they are read; a text
        // ending in "%4" is refused.
        if (c == '%' && (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])))
            return std::nullopt;
    }
    // Starts at 1 because the first character has already been checked to be a letter.
    std::size_t colon = 1;
    while (colon < text.size() && (isAlpha(text[colon]) || isAsciiDigit(text[colon]) || text[colon] == '+' ||
                                   text[colon] == '-' || text[colon] == '.'))
        ++colon;
    if (colon >= text.size() || text[colon] != ':') return std::nullopt;

    WebAddress address;
    address.text = std::string(text);
    address.scheme = std::string(text.substr(0, colon));
    std::string_view rest = text.substr(colon + 1);
    if (rest.substr(0, 2) == "//") {
        std::string_view authority = rest.substr(2);
        const auto end = authority.find_first_of("/?#");
        if (end != std::string_view::npos) authority = authority.substr(0, end);
        const auto at = authority.rfind('@');
        std::string_view hostPort = at == std::string_view::npos ? authority : authority.substr(at + 1);
        std::string_view host = hostPort;
        if (!hostPort.empty() && hostPort.front() == '[') {
            const auto close = hostPort.find(']');
            if (close == std::string_view::npos) return std::nullopt;
            // The brackets are dropped: "[::1]:80" gives the host "::1". They also keep the
            // address's own colons apart from the one before the port.
            host = hostPort.substr(1, close - 1);
            const std::string_view after = hostPort.substr(close + 1);
            if (!after.empty() && after.front() != ':') return std::nullopt;
        } else {
            // The first colon ends the host, and only digits may follow it, so "a:b:80" is refused
            // while "a:" passes with an empty port.
            const auto portColon = hostPort.find(':');
            if (portColon != std::string_view::npos) {
                host = hostPort.substr(0, portColon);
                for (char c : hostPort.substr(portColon + 1))
                    if (!isAsciiDigit(c)) return std::nullopt;
            }
            if (host.find_first_of("[]") != std::string_view::npos) return std::nullopt;
        }
        address.host = std::string(host);
    }
    return address;
}

} // namespace QuorvelKit
