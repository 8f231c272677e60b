/*
 * Builds the texts sent to Google's sign-in, Analytics and Search Console, and reads the replies;
 * sending them is left to the caller. For a sign-in, the caller keeps one verifier and one state:
 * authURL sends the state and the verifier's challenge, code checks the state in the redirect,
 * tokenRequest sends the verifier itself, and token reads the reply. For reports, days turns a
 * period into dates, ga4Requests names each date range by the period's raw value, and ga4Counts
 * turns those names back into periods.
 */
#include "QuorvelKit/Revenue/Analytics.h"

#include <cmath>
#include <stdexcept>

namespace QuorvelKit {

// These texts also travel as date range names in ga4Requests and come back in ga4Counts, so each
// must stay distinct.
std::string_view VisitorPeriods::rawValue(VisitorPeriod period) {
    switch (period) {
    case VisitorPeriod::today:
        return "today";
    case VisitorPeriod::yesterday:
        return "yesterday";
    case VisitorPeriod::last7:
        return "last7";
    case VisitorPeriod::previous7:
        return "previous7";
    case VisitorPeriod::month:
        return "month";
    case VisitorPeriod::lastMonthSoFar:
        return "lastMonthSoFar";
    }
    return "today";
}

// Searches through rawValue instead of a second table, so the two directions cannot drift apart.
// The match is exact and case-sensitive.
std::optional<VisitorPeriod> VisitorPeriods::fromRaw(std::string_view raw) {
    for (auto p : kAllCases)
        if (rawValue(p) == raw) return p;
    return std::nullopt;
}

} // namespace QuorvelKit

#include <algorithm>
#include <cstdio>

#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include "QuorvelKit/Base/JsonReader.h"
#include "QuorvelKit/Revenue/SalesParsers.h"

namespace QuorvelKit {

namespace Analytics {

namespace {

using Json = nlohmann::json;

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// Query values keep what a query may carry plainly, apart from the
// characters that split items ("&", "=", "+", "#").
bool isQueryPlain(unsigned char c) {
    if (isUnreserved(c)) return true;
    switch (c) {
    case '!':
    case '$':
    case '\'':
    case '(':
    case ')':
    case '*':
    case ',':
    case ';':
    case ':':
    case '@':
    case '/':
    case '?':
        return true;
    default:
        return false;
    }
}

// Works byte by byte, so a two-byte UTF-8 letter becomes two escapes: "é" gives "%C3%A9". The loop
// variable must stay unsigned, or bytes above 127 would index hex with a negative number.
template <typename Keep> std::string percentEncode(std::string_view text, Keep keep) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (keep(c)) {
            out.push_back(char(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// An escape that is cut short or not hexadecimal is copied as it stands: "a%2Fb" gives "a/b",
// while "%4" and "%zz" stay unchanged.
std::string percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int hi = hexValue(text[i + 1]);
            const int lo = hexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(char(hi * 16 + lo));
                // Together with the loop's own step this passes all three characters of the
                // escape.
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

// Google's error object: "error" holding an object with a text "message".
void throwGoogleError(const Json& top) {
    // Throws only for an error object with a text message; with any other body the caller reads
    // on.
    if (const Json* error = JsonReader::object(top, "error"))
        if (auto message = JsonReader::text(*error, "message")) throw SalesParseError::apiError(*message);
}

// The first step of the Analytics and Search Console readers. token does not use it, because there
// "error" is a plain text code, not an object.
Json googleTop(std::string_view body) {
    Json top = SalesReply::parseTop(body);
    throwGoogleError(top);
    return top;
}

std::string replaceAll(std::string text, std::string_view what, std::string_view with) {
    // An empty search text matches at every position, so the loop below would never end.
    if (what.empty()) return text;
    std::size_t at = 0;
    while ((at = text.find(what, at)) != std::string::npos) {
        text.replace(at, what.size(), with);
        // Steps over the inserted text so that it is not searched again.
        at += with.size();
    }
    return text;
}

} // namespace

const std::vector<std::string>& scopes() {
    static const std::vector<std::string> list{"https://www.googleapis.com/auth/analytics.readonly",
                                               "https://www.googleapis.com/auth/webmasters.readonly"};
    return list;
}

// The id "12-ab" followed by the dotted suffix gives "com.googleusercontent.apps.12-ab". An id
// without the suffix is used whole.
std::string redirectScheme(std::string_view clientID) {
    const std::string dotted = "." + std::string(kClientIdSuffix);
    std::string id = replaceAll(std::string(clientID), dotted, "");
    return "com.googleusercontent.apps." + id;
}

// authURL and tokenRequest both take the address from here, because OAuth requires the token
// request to repeat the redirect address of the consent request.
std::string redirectURI(std::string_view clientID) {
    return redirectScheme(clientID) + ":/oauth2redirect";
}

std::string base64URL(std::string_view bytes) {
    // Four characters for every three bytes begun, plus one for the terminating zero that
    // EVP_EncodeBlock writes: 32 bytes need 44 + 1. The resize below cuts that zero off.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
    out.resize(std::size_t(std::max(n, 0)));
    std::string result;
    result.reserve(out.size());
    // Swaps the two characters that are not URL-safe and drops the padding, so the 44 characters
    // for 32 bytes end as 43.
    for (char c : out) {
        if (c == '+')
            result.push_back('-');
        else if (c == '/')
            result.push_back('_');
        else if (c != '=')
            result.push_back(c);
    }
    return result;
}

std::string codeVerifier() {
    unsigned char bytes[32];
    // Fails instead of going on with a buffer that was not filled.
    if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("no secure random bytes");
    return base64URL(std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

// The digest covers the verifier's text, not the random bytes behind it, since the server hashes
// the text it receives in tokenRequest.
std::string codeChallenge(std::string_view verifier) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest);
    return base64URL(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
}

std::string newState() {
    unsigned char b[16];
    if (RAND_bytes(b, sizeof b) != 1) throw std::runtime_error("no secure random bytes");
    // Sets the UUID version to 4 and, on the next line, the variant bits to binary 10: 0xAB
    // becomes 0x4B, and 0xFF becomes 0xBF. The other 122 bits stay random.
    b[6] = (b[6] & 0x0F) | 0x40;
    b[8] = (b[8] & 0x3F) | 0x80;
    // 32 hexadecimal digits, 4 hyphens and the terminating zero.
    char text[37];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15]);
    return text;
}

std::string authURL(std::string_view clientID, std::string_view verifier, std::string_view state,
                    std::string_view accountsHost) {
    // Scopes are joined by single spaces, which percentEncode later turns into "%20".
    std::string scope;
    for (const auto& s : scopes())
        scope += (scope.empty() ? "" : " ") + s;
    // Offline access asks for a refresh token, and the consent prompt makes Google issue one again
    // for a user who has already agreed.
    const std::pair<std::string, std::string> items[] = {
        {"client_id", std::string(clientID)},
        {"redirect_uri", redirectURI(clientID)},
        {"response_type", "code"},
        {"scope", scope},
        {"code_challenge", codeChallenge(verifier)},
        {"code_challenge_method", "S256"},
        {"state", std::string(state)},
        {"access_type", "offline"},
        {"prompt", "consent"},
    };
    std::string url(accountsHost);
    // The path below starts with a slash, so those at the end of the host are dropped to avoid a
    // double one.
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    url += "/o/oauth2/v2/auth";
    char sep = '?';
    for (const auto& [key, value] : items) {
        url += sep;
        url += key + "=" + percentEncode(value, isQueryPlain);
        sep = '&';
    }
    return url;
}

std::optional<std::string> queryValue(std::string_view url, std::string_view name) {
    // The query ends where the fragment begins: a "?" inside the fragment
    // starts nothing.
    if (const std::size_t hash = url.find('#'); hash != std::string_view::npos) url = url.substr(0, hash);
    const std::size_t q = url.find('?');
    if (q == std::string_view::npos) return std::nullopt;
    std::string_view query = url.substr(q + 1);
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        // When no "&" is left, amp is npos and the item is the whole rest. The first matching name
        // wins: in "a=1&a=2", "a" gives "1".
        const std::string_view item = query.substr(0, amp);
        const std::size_t eq = item.find('=');
        // A name without "=" is present with an empty value.
        if (percentDecode(item.substr(0, eq)) == name)
            return eq == std::string_view::npos ? std::string() : percentDecode(item.substr(eq + 1));
        if (amp == std::string_view::npos) break;
        query = query.substr(amp + 1);
    }
    return std::nullopt;
}

std::string code(std::string_view callbackURL, std::string_view expectedState) {
    // An error item is handled first, so a refused consent is reported as denied rather than as a
    // missing code.
    if (auto error = queryValue(callbackURL, "error")) {
        if (*error == "access_denied") throw CallbackError{CallbackError::Kind::denied, {}};
        throw CallbackError{CallbackError::Kind::other, *error};
    }
    const auto state = queryValue(callbackURL, "state");
    // The state must match exactly before the code is read; a redirect without one counts as a
    // mismatch.
    if (!state || *state != expectedState) throw CallbackError{CallbackError::Kind::stateMismatch, {}};
    auto value = queryValue(callbackURL, "code");
    if (!value || value->empty()) throw CallbackError{CallbackError::Kind::missingCode, {}};
    return *value;
}

std::string percentEncodeUnreserved(std::string_view text) {
    return percentEncode(text, isUnreserved);
}

std::string form(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string out;
    for (const auto& [key, value] : pairs) {
        if (!out.empty()) out += '&';
        // Encoding all but unreserved characters matters here, because a form reader takes a bare
        // "+" for a space; a plus in a value goes out as "%2B".
        out += key + "=" + percentEncodeUnreserved(value);
    }
    return out;
}

// The verifier must be the one whose challenge went into authURL, or the server rejects the code.
std::string tokenRequest(std::string_view code, std::string_view verifier, std::string_view clientID) {
    return form({{"grant_type", "authorization_code"},
                 {"code", std::string(code)},
                 {"code_verifier", std::string(verifier)},
                 {"client_id", std::string(clientID)},
                 {"redirect_uri", redirectURI(clientID)}});
}

std::string refreshRequest(std::string_view refreshToken, std::string_view clientID) {
    return form({{"grant_type", "refresh_token"},
                 {"refresh_token", std::string(refreshToken)},
                 {"client_id", std::string(clientID)}});
}

Token token(std::string_view body) {
    const Json top = SalesReply::parseTop(body);
    // The access token alone decides success; only without it are the error fields read.
    if (auto access = JsonReader::text(top, "access_token")) {
        Token t;
        t.access = *access;
        // Stays none when the reply has no refresh token, as can happen after refreshRequest, so
        // the caller must then keep the one it holds.
        t.refresh = JsonReader::text(top, "refresh_token");
        // A missing or non-finite lifetime leaves the default of 3600 seconds.
        if (auto expires = JsonReader::number(top, "expires_in"); expires && std::isfinite(*expires))
            t.expiresIn = *expires;
        if (auto scope = JsonReader::text(top, "scope")) {
            std::string_view rest = *scope;
            while (!rest.empty()) {
                const std::size_t space = rest.find(' ');
                // A space at position 0 means an empty piece, which is skipped: "a  b" gives two
                // scopes.
                if (space != 0) t.scopes.emplace_back(rest.substr(0, space));
                if (space == std::string_view::npos) break;
                rest = rest.substr(space + 1);
            }
        }
        return t;
    }
    if (auto description = JsonReader::text(top, "error_description"))
        throw SalesParseError::apiError(*description);
    if (auto error = JsonReader::text(top, "error")) throw SalesParseError::apiError(*error);
    throw SalesParseError::apiError("Google refused the sign-in.");
}

// ---- periods

std::string dayText(Date date, const Calendar& calendar) {
    const DateComponents c = calendar.components(date);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", c.year, c.month, c.day);
    return text;
}

std::pair<std::string, std::string> days(VisitorPeriod period, Date now, const Calendar& calendar) {
    const Date today = calendar.startOfDay(now);
    const Date monthStart = calendar.startOfMonth(now);
    const Date lastMonth = calendar.addingMonths(monthStart, -1);
    // The day of the month caps the comparison with last month. On 31 March of a common year d is
    // 31 and n is 28, so sameDay is 28 February; on 15 March it is 15 February.
    const int d = calendar.components(now).day;
    const int n = calendar.daysInMonth(lastMonth);
    // One is subtracted because the days are added to the first of the month. 30 stands in when
    // the calendar gives no month length.
    const Date sameDay = calendar.addingDays(lastMonth, std::min(n > 0 ? n : 30, d) - 1);
    auto text = [&](Date date) { return dayText(date, calendar); };
    switch (period) {
    case VisitorPeriod::today:
        return {text(today), text(today)};
    case VisitorPeriod::yesterday:
        return {text(calendar.addingDays(today, -1)), text(calendar.addingDays(today, -1))};
    case VisitorPeriod::last7:
        // Seven days with today included: on the 15th this is the 9th to the 15th, and previous7
        // is the 2nd to the 8th, so the two never overlap.
        return {text(calendar.addingDays(today, -6)), text(today)};
    case VisitorPeriod::previous7:
        return {text(calendar.addingDays(today, -13)), text(calendar.addingDays(today, -7))};
    case VisitorPeriod::month:
        return {text(monthStart), text(today)};
    case VisitorPeriod::lastMonthSoFar:
        return {text(lastMonth), text(sameDay)};
    }
    return {text(today), text(today)};
}

const std::vector<std::vector<VisitorPeriod>>& ga4Batches() {
    // A GA4 report accepts at most four date ranges, so the six periods need two requests. Each
    // list here is also what ga4Counts expects as asked for the reply to the request at the same
    // index.
    static const std::vector<std::vector<VisitorPeriod>> batches{
        {VisitorPeriod::today, VisitorPeriod::yesterday, VisitorPeriod::last7, VisitorPeriod::previous7},
        {VisitorPeriod::month, VisitorPeriod::lastMonthSoFar}};
    return batches;
}

std::vector<Json> ga4Requests(Date now, const Calendar& calendar) {
    std::vector<Json> bodies;
    for (const auto& batch : ga4Batches()) {
        Json ranges = Json::array();
        for (VisitorPeriod period : batch) {
            const auto [from, to] = days(period, now, calendar);
            // GA4 repeats the range's name in its reply rows, which is how ga4Counts tells the
            // periods apart.
            ranges.push_back({{"startDate", from},
                              {"endDate", to},
                              {"name", std::string(VisitorPeriods::rawValue(period))}});
        }
        bodies.push_back({{"dateRanges", ranges}, {"metrics", Json::array({{{"name", "activeUsers"}}})}});
    }
    return bodies;
}

namespace {
// The "value" of the first object of a list under `key`.
std::optional<std::string> firstValue(const Json& row, std::string_view key) {
    // A missing, empty or differently shaped list gives none, so the caller can fall back instead
    // of failing.
    const Json* list = JsonReader::value(row, key);
    if (!list || !list->is_array() || list->empty() || !(*list)[0].is_object()) return std::nullopt;
    return JsonReader::text((*list)[0], "value");
}
} // namespace

std::map<VisitorPeriod, std::int64_t> ga4Counts(std::string_view body,
                                                const std::vector<VisitorPeriod>& asked) {
    const Json top = googleTop(body);
    std::map<VisitorPeriod, std::int64_t> counts;
    // Filled with zeros first, because GA4 leaves out rows for ranges without data.
    for (VisitorPeriod period : asked)
        counts[period] = 0;
    const Json* rows = JsonReader::objects(top, "rows");
    if (!rows) return counts;
    for (const Json& row : *rows) {
        std::string name;
        // A reply to a single date range carries no range name, so its row belongs to the only
        // period asked. With several periods asked, a nameless row is dropped below.
        if (auto value = firstValue(row, "dimensionValues"))
            name = *value;
        else if (asked.size() == 1)
            name = VisitorPeriods::rawValue(asked[0]);
        const auto metric = firstValue(row, "metricValues");
        // GA4 sends metric values as text; a missing or unreadable one counts as 0.
        const std::int64_t count = metric ? JsonReader::parseDecimalInteger(*metric).value_or(0) : 0;
        if (auto period = VisitorPeriods::fromRaw(name)) counts[*period] = count;
    }
    return counts;
}

PropertiesPage properties(std::string_view body) {
    const Json top = googleTop(body);
    PropertiesPage page;
    if (const Json* accounts = JsonReader::objects(top, "accountSummaries")) {
        for (const Json& account : *accounts) {
            const std::string accountName = JsonReader::text(account, "displayName").value_or("");
            const Json* summaries = JsonReader::objects(account, "propertySummaries");
            if (!summaries) continue;
            for (const Json& summary : *summaries) {
                const auto resource = JsonReader::text(summary, "property");
                // An entry without a resource name has no id to query by and is left out.
                if (!resource) continue;
                // "properties/123" gives the id "123". Without a display name, the full resource
                // name serves as the name.
                page.properties.push_back(
                    Property{replaceAll(*resource, "properties/", ""),
                             JsonReader::text(summary, "displayName").value_or(*resource), accountName});
            }
        }
    }
    // While this is set there are more properties to fetch; each call reads one page only.
    page.nextPageToken = JsonReader::text(top, "nextPageToken");
    return page;
}

std::string Site::name() const {
    // "sc-domain:shop" becomes "shop"; for a URL prefix the scheme and outer slashes go, but a
    // path inside stays.
    std::string n = replaceAll(replaceAll(replaceAll(url, "sc-domain:", ""), "https://", ""), "http://", "");
    const std::size_t first = n.find_first_not_of('/');
    // Nothing but slashes, or nothing at all, gives an empty name.
    if (first == std::string::npos) return {};
    const std::size_t last = n.find_last_not_of('/');
    return n.substr(first, last - first + 1);
}

std::vector<Site> sites(std::string_view body) {
    const Json top = googleTop(body);
    std::vector<Site> list;
    if (const Json* entries = JsonReader::objects(top, "siteEntry")) {
        for (const Json& entry : *entries) {
            const auto url = JsonReader::text(entry, "siteUrl");
            if (!url) continue;
            // Unverified users cannot read a site's figures. An entry without a permission level
            // is kept.
            if (JsonReader::text(entry, "permissionLevel") ==
                std::optional<std::string>("siteUnverifiedUser"))
                continue;
            list.push_back(Site{*url});
        }
    }
    // Sorted by the short name, so the kind of prefix does not group the list. Sites with equal
    // names, such as the http and https forms of one host, keep the reply's order.
    std::stable_sort(list.begin(), list.end(),
                     [](const Site& a, const Site& b) { return a.name() < b.name(); });
    return list;
}

Json searchQuery(VisitorPeriod period, Date now, const Calendar& calendar) {
    const auto [from, to] = days(period, now, calendar);
    // "all" includes recent figures that are not final yet. No dimensions are asked for, so the
    // reply holds one row of totals, the row searchStats reads.
    return {{"startDate", from}, {"endDate", to}, {"dataState", "all"}};
}

std::optional<std::string> searchURL(std::string_view site, std::string_view apisHost) {
    if (site.empty()) return std::nullopt;
    std::string host(apisHost);
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    // Slashes and colons in the site must be escaped, or they would split the path: "a:b/c"
    // becomes "a%3Ab%2Fc".
    return host + "/webmasters/v3/sites/" + percentEncodeUnreserved(site) + "/searchAnalytics/query";
}

SearchStats searchStats(std::string_view body) {
    const Json top = googleTop(body);
    SearchStats stats;
    const Json* rows = JsonReader::objects(top, "rows");
    // A period without search traffic has no rows; it gives zero counts and no position.
    if (!rows || rows->empty()) return stats;
    const Json& row = (*rows)[0];
    // Reads the counts as JSON numbers and cuts off any fraction; a missing or unconvertible one
    // gives 0.
    auto whole = [&](std::string_view key) -> std::int64_t {
        const auto n = JsonReader::number(row, key);
        return n ? JsonReader::truncatedInteger(*n).value_or(0) : 0;
    };
    stats.clicks = whole("clicks");
    stats.impressions = whole("impressions");
    if (auto position = JsonReader::number(row, "position"); position && std::isfinite(*position))
        stats.position = *position;
    return stats;
}

bool isPropertyId(std::string_view id) {
    // The empty check is needed because all_of holds for an empty range.
    if (id.empty() || id.size() > 20) return false;
    return std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<double> conversion(std::int64_t sales, std::optional<std::int64_t> visitors) {
    // No percentage without a positive visitor count, which also rules out dividing by zero. 3
    // sales from 150 visitors give 2.0; the result can pass 100, as 5 sales from 4 visitors give
    // 125.
    if (!visitors || *visitors <= 0) return std::nullopt;
    return 100.0 * double(sales) / double(*visitors);
}

} // namespace Analytics

} // namespace QuorvelKit
