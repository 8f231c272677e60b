#pragma once
// A small, strict reader of absolute URL texts: the scheme, whether an
// authority ("//host") is present, and the host. It only accepts texts
// made of URL characters (no spaces, controls or the characters that must
// be escaped); letters beyond ASCII are accepted as they are.
#include <optional>
#include <string>
#include <string_view>

namespace QuorvelKit {

struct WebAddress {
    std::string scheme;              // as written
    std::optional<std::string> host; // present when the text has "//"; may be empty
    std::string text;                // the whole text, as given

    // Lower-case scheme.
    std::string lowerScheme() const;

    // None when the text is not an absolute URL (no scheme, a bad
    // character, a bad percent escape, an unclosed IPv6 bracket).
    static std::optional<WebAddress> parse(std::string_view text);
};

} // namespace QuorvelKit
