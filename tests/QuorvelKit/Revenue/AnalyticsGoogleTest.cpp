// The pure half of the Google connection: PKCE, the consent address, the
// redirect reading, the form bodies, the token reply, the day ranges and
// the Analytics and Search Console replies.
#include "QuorvelKit/Revenue/Analytics.h"
#include "QuorvelKit/Revenue/SalesParsers.h"

#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <regex>

using namespace QuorvelKit;
using namespace QuorvelKit::Analytics;

namespace {

// A day in UTC, at noon unless told.
Date utcDay(int y, int m, int d, int h = 12) {
    // The date is dereferenced without a check, so callers must pass a day that exists.
    return *Calendar("UTC").date(DateComponents{y, m, d, h, 0, 0, 0});
}

// Runs the call and hands back the error it threw, so that tests can compare its content. If
// nothing is thrown the failure is recorded first; the returned notJSON just satisfies the
// signature and cannot turn the test green. Exceptions of other types pass through.
template <typename F> SalesParseError parseError(F f) {
    try {
        f();
    } catch (const SalesParseError& e) {
        return e;
    }
    ADD_FAILURE() << "no SalesParseError";
    return SalesParseError::notJSON();
}

using Range = std::pair<std::string, std::string>;

} // namespace

TEST(AnalyticsPkce, ChallengeMatchesThePublishedVectorAndVerifiersAreUnpaddedBase64Url) {
    // The S256 example of the PKCE standard's appendix.
    EXPECT_EQ(codeChallenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    // The bits split into the six-bit values 62, 63, 63, 62, which are the two characters where
    // the URL alphabet differs from plain base64. Three bytes need no padding, so this case shows
    // the alphabet alone.
    const std::string bytes{char(0xfb), char(0xff), char(0xfe)};
    EXPECT_EQ(base64URL(bytes), "-__-");
    for (int i = 0; i < 20; ++i) {
        const std::string v = codeVerifier();
        // 43 characters are what 32 bytes give in base64 without padding, and also the shortest
        // verifier that PKCE allows.
        EXPECT_EQ(v.size(), 43u);
        EXPECT_EQ(v.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
                  std::string::npos);
    }
    EXPECT_NE(codeVerifier(), codeVerifier());
    const std::string state = newState();
    // The pattern is a version 4 UUID in upper case: the third group starts with 4 and the fourth
    // with 8, 9, A or B.
    EXPECT_TRUE(std::regex_match(
        state, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")));
}

TEST(AnalyticsSignIn, RedirectAndConsentAddressCarryTheNineItemsInOrder) {
    // The known ending of the client ID is taken off and its reversed form put in front. An ID
    // without that ending is used whole, as the next check shows.
    EXPECT_EQ(redirectURI("123-abc.apps.googleusercontent.com"),
              "com.googleusercontent.apps.123-abc:/oauth2redirect");
    EXPECT_EQ(redirectURI("plain"), "com.googleusercontent.apps.plain:/oauth2redirect");
    const std::string url =
        authURL("123-abc.apps.googleusercontent.com", "verifier", "STATE&X", "http://127.0.0.1:9/");
    // The base address ends in a slash, which must not be doubled. A search with rfind from
    // position 0 tests the start of the text. It is an ASSERT because the code below cuts the
    // query at the question mark.
    ASSERT_EQ(url.rfind("http://127.0.0.1:9/o/oauth2/v2/auth?", 0), 0u);
    std::vector<std::string> keys;
    std::string query = url.substr(url.find('?') + 1);
    // The end of the query counts as a separator: the last item is cut at query.size(), after
    // which at is one past it and the loop ends. With <= an empty item after a trailing & would be
    // seen as well.
    for (std::size_t at = 0; at <= query.size();) {
        const std::size_t amp = std::min(query.find('&', at), query.size());
        const std::string item = query.substr(at, amp - at);
        keys.push_back(item.substr(0, item.find('=')));
        at = amp + 1;
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"client_id", "redirect_uri", "response_type", "scope",
                                              "code_challenge", "code_challenge_method", "state",
                                              "access_type", "prompt"}));
    // Colons and slashes stay readable in the scope, and the space between the two scopes becomes
    // %20.
    EXPECT_NE(url.find("scope=https://www.googleapis.com/auth/analytics.readonly%20https://"
                       "www.googleapis.com/auth/webmasters.readonly"),
              std::string::npos);
    EXPECT_NE(url.find("state=STATE%26X&"), std::string::npos); // a value never splits an item
    // The address carries the hash of the verifier; the verifier itself is sent later, in the
    // token request.
    EXPECT_NE(url.find("code_challenge=" + codeChallenge("verifier")), std::string::npos);
    EXPECT_NE(url.find("access_type=offline&prompt=consent"), std::string::npos);
}

TEST(AnalyticsSignIn, RedirectIsReadErrorFirstThenStateThenCode) {
    using K = CallbackError::Kind;
    struct Case {
        const char* url;
        std::optional<K> failure;
        std::string code;
    };
    // An error is reported even when the state is wrong or a code is present. The state is
    // compared next, so a foreign redirect fails before its code is looked at. An empty code
    // counts as missing, and a good one comes back with its percent escapes decoded.
    const Case cases[] = {
        {"s:/r?state=S&code=abc%2F1", std::nullopt, "abc/1"},
        {"s:/r?code=abc&state=S&error=access_denied", K::denied, ""},
        {"s:/r?error=access_denied&state=WRONG", K::denied, ""},
        {"s:/r?error=server_error&state=S&code=x", K::other, ""},
        {"s:/r?state=WRONG&code=x", K::stateMismatch, ""},
        {"s:/r?state&code=x", K::stateMismatch, ""},
        {"s:/r?code=x", K::stateMismatch, ""},
        {"s:/r?state=S&code=", K::missingCode, ""},
        {"s:/r?state=S", K::missingCode, ""},
        {"s:/r", K::stateMismatch, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        try {
            EXPECT_EQ(code(c.url, "S"), c.code);
            // Reached when code() returned normally, so a row that expects a failure is caught
            // here.
            EXPECT_FALSE(c.failure);
        } catch (const CallbackError& e) {
            // Guards the dereference in the next check; an unexpected error ends the test.
            ASSERT_TRUE(c.failure);
            EXPECT_EQ(e.kind, *c.failure);
            if (e.kind == K::other) {
                EXPECT_EQ(e.code, "server_error");
            }
        }
    }
}

// The redirect is read the way Qt's own URL classes read it: the query ends
// at the fragment, and an item without "=" is there with an empty value.
TEST(AnalyticsSignIn, RedirectQueryIsReadAsQUrlQueryReadsIt) {
    // QUrlQuery supplies the expected values, so the rows hold addresses alone. They cover
    // fragments before and after the question mark, items without "=", empty items, repeated names
    // and broken escapes. A plus sign stays a plus: "a%2Bb+c%20d" reads as "a+b+c d". Of two items
    // with the same name the first counts.
    const char* urls[] = {
        "s:/r?state=S&code=x",
        "s:/r#?state=S&code=x",
        "s:/r#frag?code=x&state=S",
        "s:/r?code=a#code=b",
        "s:/r?error&state=S&code=x",
        "s:/r?code&state=S",
        "s:/r?code=a%2Bb+c%20d",
        "s:/r?&&code=x&&",
        "s:/r?code=a=b",
        "s:/r?code=1&code=2",
        "s:/r?x=1#?code=2",
        "s:/r?code=%zz&state=%4",
        "s:/r?error=&code=x",
        "s:/r?",
        "s:/r?=v&code=",
    };
    for (const char* url : urls) {
        const QUrlQuery query{QUrl(QString::fromUtf8(url))};
        for (const char* name : {"code", "state", "error"}) {
            SCOPED_TRACE(std::string(url) + " " + name);
            std::optional<std::string> expected;
            // queryItemValue gives an empty string both for an absent item and for an empty one,
            // so presence has to be asked separately.
            if (query.hasQueryItem(QString::fromUtf8(name)))
                expected = query.queryItemValue(QString::fromUtf8(name), QUrl::FullyDecoded).toStdString();
            EXPECT_EQ(queryValue(url, name), expected);
        }
    }

    using K = CallbackError::Kind;
    struct Case {
        const char* url;
        K failure;
        std::string errorCode;
    };
    // A code in the fragment is no code; an "error" without a value is still an error.
    for (const Case& c :
         {Case{"s:/r#?state=S&code=x", K::stateMismatch, ""},
          Case{"s:/r?state=S#&code=x", K::missingCode, ""}, Case{"s:/r?error&state=S&code=x", K::other, ""},
          Case{"s:/r?error=&state=S&code=x", K::other, ""}}) {
        SCOPED_TRACE(c.url);
        try {
            (void)code(c.url, "S");
            // Reached when no error was thrown.
            ADD_FAILURE() << "read a code";
        } catch (const CallbackError& e) {
            EXPECT_EQ(e.kind, c.failure);
            EXPECT_EQ(e.code, c.errorCode);
        }
    }
}

TEST(AnalyticsSignIn, FormBodiesEncodeValuesOnlyKeepingUnreserved) {
    // Letters, digits and - . _ ~ stay as they are. A plus must become %2B, because form decoding
    // would turn it into a space. The key is copied untouched, so callers have to pass keys that
    // need no encoding.
    EXPECT_EQ(form({{"a b", "x y+z/w-._~:"}}), "a b=x%20y%2Bz%2Fw-._~%3A");
    // The redirect address is built from the client ID again, since OAuth wants the same one here
    // as in the consent address.
    EXPECT_EQ(
        tokenRequest("c/1", "v", "id.apps.googleusercontent.com"),
        "grant_type=authorization_code&code=c%2F1&code_verifier=v&client_id=id.apps.googleusercontent.com"
        "&redirect_uri=com.googleusercontent.apps.id%3A%2Foauth2redirect");
    EXPECT_EQ(refreshRequest("r+t", "id"), "grant_type=refresh_token&refresh_token=r%2Bt&client_id=id");
}

TEST(AnalyticsSignIn, TokenReplyAndItsErrors) {
    // The doubled space in the scope does not create an empty entry.
    EXPECT_EQ(token(R"({"access_token":"A","refresh_token":"R","expires_in":1200,"scope":"a  b"})"),
              (Token{"A", "R", 1200, {"a", "b"}}));
    // A lifetime given as text is not taken as a number, so 3600 is used. A missing refresh token
    // is no error.
    EXPECT_EQ(token(R"({"access_token":"A","expires_in":"99"})"), (Token{"A", std::nullopt, 3600, {}}));
    // The description is preferred, then the error name, then a fixed sentence when the reply has
    // neither token nor error.
    EXPECT_EQ(parseError([] { token(R"({"error":"invalid_grant","error_description":"Bad code"})"); }),
              SalesParseError::apiError("Bad code"));
    EXPECT_EQ(parseError([] { token(R"({"error":"invalid_grant"})"); }),
              SalesParseError::apiError("invalid_grant"));
    EXPECT_EQ(parseError([] { token(R"({})"); }), SalesParseError::apiError("Google refused the sign-in."));
    // An array is valid JSON, but a reply that is not an object is reported as notJSON.
    EXPECT_EQ(parseError([] { token("[1]"); }), SalesParseError::notJSON());
}

TEST(AnalyticsPeriods, DayRangesAcrossMonthEnds) {
    const Calendar cal("UTC");
    using P = VisitorPeriod;
    auto range = [&](P p, Date now) { return days(p, now, cal); };
    // The range runs from the first of the previous month to the same day number, cut to that
    // month's length: 31 March ends at 28 February. In January it goes back into the previous
    // year.
    EXPECT_EQ((range(P::lastMonthSoFar, utcDay(2025, 3, 31))), Range("2025-02-01", "2025-02-28"));
    EXPECT_EQ((range(P::lastMonthSoFar, utcDay(2025, 3, 1))), Range("2025-02-01", "2025-02-01"));
    EXPECT_EQ((range(P::lastMonthSoFar, utcDay(2025, 1, 31))), Range("2024-12-01", "2024-12-31"));
    EXPECT_EQ((range(P::month, utcDay(2025, 3, 1))), Range("2025-03-01", "2025-03-01"));
    // Seven days include today, so 1 March starts six days earlier, on 23 February. The previous
    // seven end the day before that, without overlap.
    EXPECT_EQ((range(P::last7, utcDay(2025, 3, 1))), Range("2025-02-23", "2025-03-01"));
    EXPECT_EQ((range(P::previous7, utcDay(2025, 3, 1))), Range("2025-02-16", "2025-02-22"));
    EXPECT_EQ((range(P::yesterday, utcDay(2025, 3, 10))), Range("2025-03-09", "2025-03-09"));
    // The periods are split over two request bodies, since a GA4 report accepts at most four date
    // ranges. Each range carries its period's name, by which ga4Counts finds the period again in
    // the reply.
    const auto bodies = ga4Requests(utcDay(2025, 3, 10), cal);
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[0]["dateRanges"].size(), 4u);
    EXPECT_EQ(bodies[1]["dateRanges"][1]["name"], "lastMonthSoFar");
    EXPECT_EQ(bodies[0]["metrics"][0]["name"], "activeUsers");
    EXPECT_EQ(searchQuery(P::today, utcDay(2025, 3, 9), cal)["dataState"], "all");
}

TEST(AnalyticsReplies, ReportCountsKeepEveryAskedPeriod) {
    const std::vector<VisitorPeriod> batch(ga4Batches()[0]);
    auto counts = ga4Counts(R"({"rows":[
        {"dimensionValues":[{"value":"today"}],"metricValues":[{"value":"12"}]},
        {"dimensionValues":[{"value":"last7"}],"metricValues":[{"value":"1.5"}]},
        {"dimensionValues":[{"value":"nonsense"}],"metricValues":[{"value":"9"}]},
        {"dimensionValues":[{"value":"today"}],"metricValues":[{"value":"14"}]}]})",
                            batch);
    // A later row for the same period replaces the earlier one; they are not added up to 26.
    EXPECT_EQ(counts[VisitorPeriod::today], 14);
    // "1.5" is not a whole number, so the period keeps its starting value of 0. The unknown name
    // adds no entry.
    EXPECT_EQ(counts[VisitorPeriod::last7], 0);
    EXPECT_EQ(counts.size(), 4u);
    // Asked periods without a row are there with 0, even for an empty reply.
    EXPECT_EQ(ga4Counts("{}", batch).size(), 4u);
    // A row without a period name can be assigned when a single period was asked for. With four it
    // is ambiguous and is dropped, as the next check shows.
    EXPECT_EQ(ga4Counts(R"({"rows":[{"metricValues":[{"value":"7"}]}]})",
                        {VisitorPeriod::month})[VisitorPeriod::month],
              7);
    EXPECT_EQ(ga4Counts(R"({"rows":[{"metricValues":[{"value":"7"}]}]})", batch)[VisitorPeriod::today], 0);
    // An error wins over rows in the same reply.
    EXPECT_EQ(
        parseError([&] { ga4Counts(R"({"error":{"message":"No access","code":403},"rows":[]})", batch); }),
        SalesParseError::apiError("No access"));
    EXPECT_EQ(parseError([&] { ga4Counts("[]", batch); }), SalesParseError::notJSON());
}

TEST(AnalyticsReplies, PropertiesSitesAndSearchFigures) {
    const auto page = properties(R"({"accountSummaries":[{"displayName":"Acme","propertySummaries":[
        {"property":"properties/123","displayName":"Shop"},{"property":"properties/456"},{"displayName":"x"}]}],
        "nextPageToken":"n2"})");
    ASSERT_EQ(page.properties.size(), 2u);
    // The ID is the part after "properties/". A property without a display name shows its full
    // resource name, and one without an ID is left out.
    EXPECT_EQ(page.properties[0], (Property{"123", "Shop", "Acme"}));
    EXPECT_EQ(page.properties[1], (Property{"456", "properties/456", "Acme"}));
    EXPECT_EQ(page.nextPageToken, std::optional<std::string>("n2"));

    const auto list = sites(R"({"siteEntry":[{"siteUrl":"https://zeta.com/","permissionLevel":"siteOwner"},
        {"siteUrl":"sc-domain:alpha.com"},{"siteUrl":"https://hidden.com/","permissionLevel":"siteUnverifiedUser"}]})");
    // The unverified site is dropped, while one without a permission level is kept. The order
    // follows the displayed name, which has no scheme, "sc-domain:" prefix or closing slash.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name(), "alpha.com");
    EXPECT_EQ(list[1].name(), "zeta.com");

    // Clicks are cut to whole numbers, so 10.9 becomes 10; the position keeps its fraction.
    EXPECT_EQ(searchStats(R"({"rows":[{"clicks":10.9,"impressions":200,"position":3.5}]})"),
              (SearchStats{10, 200, 3.5}));
    const SearchStats empty = searchStats(R"({"rows":[]})");
    EXPECT_EQ(empty, (SearchStats{0, 0, std::nullopt}));
    // Without impressions there is no rate to divide, so the result is absent and not 0.
    // Conversion does the same for zero visitors; otherwise it is a percentage, 5 / 200 × 100 =
    // 2.5.
    EXPECT_FALSE(empty.ctr());
    EXPECT_EQ(conversion(5, 200), 2.5);
    EXPECT_FALSE(conversion(5, 0));
}

TEST(AnalyticsReplies, SearchAddressKeepsTheSiteInOneSegmentAndPropertiesAreNumbers) {
    // The site's own colons, slashes, question marks and hash signs are escaped, or they would
    // split the path or start a query. The base may end in a slash or not.
    EXPECT_EQ(searchURL("sc-domain:example.com", "https://apis.test/"),
              "https://apis.test/webmasters/v3/sites/sc-domain%3Aexample.com/searchAnalytics/query");
    EXPECT_EQ(searchURL("https://ex.com/a?b#c", "https://apis.test"),
              "https://apis.test/webmasters/v3/sites/https%3A%2F%2Fex.com%2Fa%3Fb%23c/searchAnalytics/query");
    EXPECT_FALSE(searchURL("", "https://apis.test"));
    EXPECT_TRUE(isPropertyId("123456"));
    for (const char* bad : {"", "12/34", "123:runReport", "../1", "1 2", "abc"})
        EXPECT_FALSE(isPropertyId(bad)) << bad;
}
