/*
 * Searches free text for a video-call link with one ICU pattern, and names the service of a link
 * from its host. find() takes the first match in a text, trims it and checks it through host();
 * service() compares the result of the same host() with the host constants. The compiled pattern
 * is the only shared state and is not changed once built.
 */
#include "QuorvelKit/Calendar/MeetingLink.h"
#include "QuorvelKit/Base/AsciiText.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace QuorvelKit {

namespace {

// These are compared with the lower-cased result of host(), so they must be lower case themselves.
// kPattern spells the same hosts out separately: a new service needs an entry in both, or its
// links are found but named "Call".
constexpr std::string_view kZoom = "zoom.us";
constexpr std::string_view kMeet = "meet.google.com";
constexpr std::string_view kTeamsWork = "teams.microsoft.com";
constexpr std::string_view kTeamsHome = "teams.live.com";
constexpr std::string_view kWebex = "webex.com";
constexpr std::string_view kWhereby = "whereby.com";
constexpr std::string_view kFaceTime = "facetime.apple.com";

// Scheme, any subdomain labels, one service stem, then the rest of the link
// up to white space, "<", ">", a quote or ")".
constexpr const char* kPattern = "https?://(?:[a-z0-9-]+\\.)*"
                                 "(?:zoom\\.us/(?:j|my|w)/"
                                 "|meet\\.google\\.com/"
                                 "|teams\\.microsoft\\.com/l/meetup-join/"
                                 "|teams\\.live\\.com/meet/"
                                 "|(?:[a-z0-9-]+\\.)?webex\\.com/"
                                 "|whereby\\.com/"
                                 "|facetime\\.apple\\.com/join)"
                                 "[^\\s<>\"')]*";

// Compiled once; matchers are made per call, so any thread may search.
const icu::RegexPattern* pattern() {
    // A local static is initialised once, even when several threads arrive together. A failed
    // compile leaves it null for good, and find() then returns nothing.
    static std::unique_ptr<icu::RegexPattern> compiled = [] {
        UErrorCode status = U_ZERO_ERROR;
        UParseError parse{};
        std::unique_ptr<icu::RegexPattern> p(icu::RegexPattern::compile(
            icu::UnicodeString::fromUTF8(kPattern), UREGEX_CASE_INSENSITIVE, parse, status));
        if (U_FAILURE(status)) p.reset();
        return p;
    }();
    return compiled.get();
}

bool isHostOrSubdomain(std::string_view host, std::string_view domain) {
    if (host == domain) return true;
    // The character before the suffix must be a dot: "us05web.zoom.us" passes, "notzoom.us" does
    // not. The size test keeps the index from wrapping below zero.
    return host.size() > domain.size() && host.ends_with(domain) &&
           host[host.size() - domain.size() - 1] == '.';
}

} // namespace

std::string MeetingLink::host(std::string_view url) {
    const auto sep = url.find("://");
    if (sep == std::string_view::npos) return {};
    const std::string scheme = asciiLower(url.substr(0, sep));
    if (scheme != "http" && scheme != "https") return {};
    std::string_view rest = url.substr(sep + 3);
    rest = rest.substr(0, std::min(rest.size(), rest.find_first_of("/?#")));
    if (const auto at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
    if (!rest.empty() && rest.front() == '[') {
        // An IPv6 address: the host is what the brackets hold.
        const auto close = rest.find(']');
        return close == std::string_view::npos ? std::string() : asciiLower(rest.substr(1, close - 1));
    }
    if (const auto colon = rest.find(':'); colon != std::string_view::npos) rest = rest.substr(0, colon);
    return asciiLower(rest);
}

std::optional<std::string> MeetingLink::find(const std::vector<std::optional<std::string>>& texts) {
    const icu::RegexPattern* p = pattern();
    if (!p) return std::nullopt;
    for (const auto& text : texts) {
        if (!text || text->empty()) continue;
        // The matcher refers to this string without copying it, so it has to live as long as `m`.
        const icu::UnicodeString input = icu::UnicodeString::fromUTF8(*text);
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexMatcher> m(p->matcher(input, status));
        // Only the first match of a text is tried; if it is rejected below, the search moves on to
        // the next text.
        if (U_FAILURE(status) || !m->find(status) || U_FAILURE(status)) continue;
        icu::UnicodeString found = m->group(status);
        if (U_FAILURE(status)) continue;
        std::string link;
        found.toUTF8String(link);
        const auto trim = [](char c) { return c == '.' || c == ',' || c == ';'; };
        while (!link.empty() && trim(link.back()))
            link.pop_back();
        // Only a link with a host and no control characters is offered.
        const bool clean =
            std::none_of(link.begin(), link.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
        if (clean && !host(link).empty()) return link;
    }
    return std::nullopt;
}

std::string MeetingLink::service(std::string_view url) {
    const std::string h = host(url);
    if (isHostOrSubdomain(h, kZoom)) return "Zoom";
    // Meet and FaceTime need the exact host, while the other services also accept subdomains.
    if (h == kMeet) return "Meet";
    if (isHostOrSubdomain(h, kTeamsWork) || isHostOrSubdomain(h, kTeamsHome)) return "Teams";
    if (isHostOrSubdomain(h, kWebex)) return "Webex";
    if (isHostOrSubdomain(h, kWhereby)) return "Whereby";
    if (h == kFaceTime) return "FaceTime";
    return "Call";
}

bool MeetingLink::isJoinTime(Date start, Date end, Date now, double lead) {
    return now >= start.adding(-lead) && now < end;
}

} // namespace QuorvelKit
