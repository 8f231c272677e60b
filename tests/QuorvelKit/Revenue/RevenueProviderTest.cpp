/*
 * Checks the provider list with its titles and raw names, and the texts and conversions of the
 * fetch error. The raw name is the lookup key, so each listed provider must survive a round trip
 * through rawValue and fromRaw.
 */
#include "QuorvelKit/Revenue/RevenueProvider.h"
#include "QuorvelKit/Revenue/SalesParsers.h"

#include <gtest/gtest.h>

using namespace QuorvelKit;

TEST(RevenueProvider, CasesTitlesAndRawValues) {
    ASSERT_EQ(SalesProviders::kAllCases.size(), 2u);
    EXPECT_EQ(SalesProviders::kAllCases[0], SalesProvider::stripe);
    EXPECT_EQ(SalesProviders::title(SalesProvider::stripe), "Stripe");
    EXPECT_EQ(SalesProviders::title(SalesProvider::dodo), "Dodo Payments");
    for (auto p : SalesProviders::kAllCases)
        EXPECT_EQ(SalesProviders::fromRaw(SalesProviders::rawValue(p)), p);
    EXPECT_EQ(SalesProviders::rawValue(SalesProvider::dodo), "dodo");
    // Lookup needs the exact raw name; a display title is not one, so "Stripe" with its capital
    // finds nothing.
    EXPECT_EQ(SalesProviders::fromRaw("Stripe"), std::nullopt);
}

TEST(RevenueProvider, FetchErrorTexts) {
    EXPECT_EQ(SalesFetchError::http(502).description(), "Server answered 502");
    EXPECT_EQ(SalesFetchError::http(0).description(), "Server answered 0");
    EXPECT_EQ(SalesFetchError::api("").description(), "");
    EXPECT_EQ(SalesFetchError::api("No such key").description(), "No such key");
    EXPECT_STREQ(SalesFetchError::badKey().what(), "Key was rejected");
    EXPECT_EQ(SalesFetchError::notJSON().description(), "Unexpected answer from the server");
    // A parse error keeps its text when it becomes a fetch error.
    EXPECT_EQ(SalesFetchError::fromParse(SalesParseError::apiError("Expired")),
              SalesFetchError::api("Expired"));
    EXPECT_EQ(SalesFetchError::fromParse(SalesParseError::notJSON()), SalesFetchError::notJSON());
}
