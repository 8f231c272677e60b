#pragma once
// The address of the local model server, checked so that Ask only ever
// talks to this computer: http or https, no user name or password, and a
// host that is a loopback address (127.0.0.0/8, ::1, ::ffff:127.x.x.x) or
// the name "localhost", which the caller must resolve and check with
// isLoopback() before connecting. Unusual spellings that some resolvers
// read as other addresses ("127.1", "0x7f.0.0.1", leading zeros, zone ids)
// are refused rather than guessed at.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace QuorvelKit {

struct AskServerAddress {
    enum class Problem { empty, malformed, scheme, credentials, notLoopback, port };
    enum class HostKind { ipv4, ipv6, localhost };

    std::string scheme; // "http" or "https"
    std::string host;   // as written in a URL: "127.0.0.1", "[::1]", "localhost"
    HostKind kind = HostKind::ipv4;
    std::optional<int> port;
    std::string basePath; // the API root, always ending in "/v1"

    // "scheme://host[:port]" + basePath.
    std::string base() const;
    std::string modelsUrl() const { return base() + "/models"; }
    std::string chatUrl() const { return base() + "/chat/completions"; }

    // A missing scheme reads as http; a path not ending in "/v1" gets it.
    static std::variant<AskServerAddress, Problem> parse(std::string_view text);
    // One short sentence for the settings field.
    static std::string_view describe(Problem problem);
    // Whether a numeric address (as a resolver returns it) is loopback.
    static bool isLoopback(std::string_view address);
};

} // namespace QuorvelKit

namespace QuorvelKit::AskKeys {
// User-defaults keys: the server's address (empty: Ask is off) and the
// model to use (empty: the first one the server lists).
inline constexpr const char* server = "ask.server";
inline constexpr const char* model = "ask.model";
// The title of the section of the settings' Tools page that holds both.
inline constexpr const char* settingsSection = "Ask";
} // namespace QuorvelKit::AskKeys
