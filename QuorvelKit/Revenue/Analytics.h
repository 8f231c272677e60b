#pragma once
// Visitor and search figures: the reporting periods they are read for and
// one period's search figures.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "QuorvelKit/Base/Calendar.h"

namespace QuorvelKit {

enum class VisitorPeriod { today, yesterday, last7, previous7, month, lastMonthSoFar };

struct VisitorPeriods {
    static constexpr std::array<VisitorPeriod, 6> kAllCases{
        VisitorPeriod::today,     VisitorPeriod::yesterday, VisitorPeriod::last7,
        VisitorPeriod::previous7, VisitorPeriod::month,     VisitorPeriod::lastMonthSoFar};
    // The case name: "today", "last7", "lastMonthSoFar", ...
    static std::string_view rawValue(VisitorPeriod period);
    static std::optional<VisitorPeriod> fromRaw(std::string_view raw);
};

struct SearchStats {
    std::int64_t clicks = 0;
    std::int64_t impressions = 0;
    std::optional<double> position; // average position; none when the reply gives none

    // Click-through rate in percent; none without impressions.
    std::optional<double> ctr() const {
        if (impressions <= 0) return std::nullopt;
        return 100.0 * static_cast<double>(clicks) / static_cast<double>(impressions);
    }

    friend bool operator==(const SearchStats&, const SearchStats&) = default;
};

} // namespace QuorvelKit

// ---------------------------------------------------------------------------
// The Google connection's pure half: the OAuth values of an installed
// application (PKCE, the consent address, the redirect, the form bodies and
// the token reply) and the Analytics and Search Console request bodies and
// reply readers. Replies are judged by their body, never by the status.

namespace QuorvelKit {

namespace Analytics {

// Read-only Analytics, then read-only Search Console.
const std::vector<std::string>& scopes();

// Installed-application client ids end in this suffix; the redirect's
// scheme is the id turned around it ("com.googleusercontent.apps.<id>").
inline constexpr std::string_view kClientIdSuffix = "apps.googleusercontent.com";
inline constexpr std::string_view kDefaultAccountsHost = "https://accounts.google.com";

std::string redirectURI(std::string_view clientID);
std::string redirectScheme(std::string_view clientID);

// base64url without padding.
std::string base64URL(std::string_view bytes);
// 32 random bytes as base64url: 43 characters.
std::string codeVerifier();
// base64url of the SHA-256 digest of the verifier (method "S256").
std::string codeChallenge(std::string_view verifier);
// A new random UUID in canonical upper-case form.
std::string newState();

// The consent address: `accountsHost` + "/o/oauth2/v2/auth" and nine query
// items in a fixed order.
std::string authURL(std::string_view clientID, std::string_view verifier, std::string_view state,
                    std::string_view accountsHost = kDefaultAccountsHost);

struct CallbackError {
    enum class Kind { other, denied, stateMismatch, missingCode };
    Kind kind = Kind::other;
    std::string code; // Google's error code for `other`
    friend bool operator==(const CallbackError&, const CallbackError&) = default;
};

// The first value of a query item of a URL text, read as QUrlQuery reads
// it: the query runs from the first "?" to the fragment's "#", and an item
// without "=" is present with an empty value. Values are percent-decoded;
// "+" stays a plus sign.
std::optional<std::string> queryValue(std::string_view url, std::string_view name);
// The code of a sign-in redirect; throws CallbackError.
std::string code(std::string_view callbackURL, std::string_view expectedState);

// "key=value&..." with each value percent-encoded so that only letters,
// digits and "-._~" stay; keys as given.
std::string percentEncodeUnreserved(std::string_view text);
std::string form(const std::vector<std::pair<std::string, std::string>>& pairs);
std::string tokenRequest(std::string_view code, std::string_view verifier, std::string_view clientID);
std::string refreshRequest(std::string_view refreshToken, std::string_view clientID);

struct Token {
    std::string access;
    std::optional<std::string> refresh;
    double expiresIn = 3600;
    std::vector<std::string> scopes;
    friend bool operator==(const Token&, const Token&) = default;
};
// The token endpoint's reply; throws SalesParseError (apiError with
// Google's description, else its code, else a fixed sentence).
Token token(std::string_view body);

// ---- periods, requests and replies

// "yyyy-mm-dd" of the date's day in the calendar.
std::string dayText(Date date, const Calendar& calendar);
// (from, to) day texts, both ends included.
std::pair<std::string, std::string> days(VisitorPeriod period, Date now, const Calendar& calendar);

const std::vector<std::vector<VisitorPeriod>>& ga4Batches();
// One report body per batch.
std::vector<nlohmann::json> ga4Requests(Date now, const Calendar& calendar);
// Active users per asked period (0 for every asked period the reply lacks).
std::map<VisitorPeriod, std::int64_t> ga4Counts(std::string_view body,
                                                const std::vector<VisitorPeriod>& asked);

struct Property {
    std::string id; // digits, without "properties/"
    std::string name;
    std::string account;
    friend bool operator==(const Property&, const Property&) = default;
};
struct PropertiesPage {
    std::vector<Property> properties;
    std::optional<std::string> nextPageToken;
};
PropertiesPage properties(std::string_view body);

struct Site {
    std::string url; // as listed: a URL prefix or "sc-domain:<host>"
    std::string name() const;
    friend bool operator==(const Site& a, const Site& b) { return a.url == b.url; }
};
std::vector<Site> sites(std::string_view body);

nlohmann::json searchQuery(VisitorPeriod period, Date now, const Calendar& calendar);
// "/webmasters/v3/sites/<site encoded as one segment>/searchAnalytics/query"
// under `apisHost`; none for an empty site.
std::optional<std::string> searchURL(std::string_view site, std::string_view apisHost);
SearchStats searchStats(std::string_view body);

// A GA4 property id is a number; anything else never reaches a path.
bool isPropertyId(std::string_view id);

std::optional<double> conversion(std::int64_t sales, std::optional<std::int64_t> visitors);

} // namespace Analytics

} // namespace QuorvelKit
