// The offline city database: real names in, coordinates out, no network.
#include "Quorvel/Platform/CityLookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace Quorvel;

TEST(CityLookup, FindsCitiesInTheOfflineDatabase) {
    auto cities = CityLookup::offlineDatabase();
    const auto oslo = cities->find(QStringLiteral("oslo"));
    ASSERT_FALSE(oslo.empty());
    EXPECT_EQ(oslo.front().name, QStringLiteral("Oslo"));
    ASSERT_TRUE(oslo.front().lat && oslo.front().lon);
    EXPECT_NEAR(*oslo.front().lat, 59.9, 0.5);
    EXPECT_NEAR(*oslo.front().lon, 10.7, 0.5);
    EXPECT_TRUE(cities->find(QStringLiteral("Qzxqzx Nowhere")).empty());
    EXPECT_TRUE(cities->find(QStringLiteral("   ")).empty());
    EXPECT_LE(cities->find(QStringLiteral("San"), 3).size(), 3u);
}

TEST(CityLookup, TheLargerPlaceOfARepeatedNameComesFirstWithItsCountry) {
    // Capitals first, then the city a time zone is named after (its
    // region's largest), then a state's capital, then the more populous.
    auto cities = CityLookup::offlineDatabase();
    struct Case {
        const char* text;
        const char* name;
        const char* country;
        double lat, lon;
    } cases[] = {
        {"London", "London", "United Kingdom", 51.5, -0.1},           // not London, Kiribati
        {"paris", "Paris", "France", 48.9, 2.4},                      // not Paris, Texas
        {"Portland", "Portland", "United States", 45.5, -122.7},      // Oregon, not Maine
        {"Springfield", "Springfield", "United States", 39.8, -89.6}, // Illinois' capital, not Colorado
        {"Sydney", "Sydney", "Australia", -33.9, 151.2},              // not Nova Scotia
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto found = cities->find(QString::fromUtf8(c.text));
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(found.front().name, QString::fromUtf8(c.name));
        EXPECT_EQ(found.front().country, QString::fromUtf8(c.country));
        ASSERT_TRUE(found.front().lat && found.front().lon);
        EXPECT_NEAR(*found.front().lat, c.lat, 0.6);
        EXPECT_NEAR(*found.front().lon, c.lon, 0.6);
    }
    // The namesakes follow, each with its country.
    const auto londons = cities->find(QStringLiteral("London"));
    ASSERT_GE(londons.size(), 2u);
    for (const auto& m : londons)
        EXPECT_FALSE(m.country.isEmpty()) << m.name.toStdString();
}

// The smaller namesake, a qualified name and a name typed without its
// accents all reach their place.
TEST(CityLookup, QualifiedAndUnaccentedNamesReachTheirPlace) {
    auto cities = CityLookup::offlineDatabase();
    struct Case {
        const char* text;
        const char* name;
        const char* region;
        const char* country;
        double lat, lon;
    } cases[] = {
        {"Victoria, Canada", "Victoria", "British Columbia", "Canada", 48.4, -123.4},
        {"victoria, bc", "Victoria", "British Columbia", "Canada", 48.4, -123.4},
        {"London, Ontario", "London", "Ontario", "Canada", 43.0, -81.2},
        {"London Ontario", "London", "Ontario", "Canada", 43.0, -81.2},
        {"London, ON, Canada", "London", "Ontario", "Canada", 43.0, -81.2},
        {"Portland ME", "Portland", "Maine", "United States", 43.7, -70.3},
        {"Portland, Maine", "Portland", "Maine", "United States", 43.7, -70.3},
        {"Sao Paulo", "S\u00E3o Paulo", "S\u00E3o Paulo", "Brazil", -23.5, -46.6},
        {"  SAO   PAULO ", "S\u00E3o Paulo", "S\u00E3o Paulo", "Brazil", -23.5, -46.6},
        {"London, UK", "London", nullptr, "United Kingdom", 51.5, -0.1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto found = cities->find(QString::fromUtf8(c.text));
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(found.front().name, QString::fromUtf8(c.name));
        if (c.region) {
            EXPECT_EQ(found.front().region, QString::fromUtf8(c.region));
        }
        EXPECT_EQ(found.front().country, QString::fromUtf8(c.country));
        EXPECT_TRUE(found.front().exact);
        ASSERT_TRUE(found.front().lat && found.front().lon);
        EXPECT_NEAR(*found.front().lat, c.lat, 0.6);
        EXPECT_NEAR(*found.front().lon, c.lon, 0.6);
    }
    // A place that holds no city of the name finds nothing, rather than
    // the namesake elsewhere.
    EXPECT_TRUE(cities->find(QStringLiteral("Victoria, Atlantis")).empty());
    // The bare name still lists the capital first, its namesakes after.
    const auto victorias = cities->find(QStringLiteral("Victoria"));
    ASSERT_GE(victorias.size(), 3u);
    EXPECT_EQ(victorias.front().country, QStringLiteral("Seychelles"));
}

// The database writes "St. Louis" and "Saint John's"; people write "St
// Louis", "Saint Louis" and "St. John's". The tests run under an English
// locale (LANG=C.UTF-8), in which the database calls Munich "Munich": its
// own people's "München" finds it all the same, as do "Wien", "Milano" and
// "東京".
TEST(CityLookup, SaintsAbbreviationsAndLocalNamesFindTheirCity) {
    auto cities = CityLookup::offlineDatabase();
    struct Case {
        const char* text;
        const char* name;
        const char* country;
        double lat, lon;
    } cases[] = {
        {"St Louis", "St. Louis", "United States", 38.6, -90.2},
        {"Saint Louis", "St. Louis", "United States", 38.6, -90.2},
        {"st. louis, mo", "St. Louis", "United States", 38.6, -90.2},
        {"St. John's", "Saint John's", "Antigua and Barbuda", 17.1, -61.8},
        {"St Johns, Newfoundland and Labrador", "Saint John's", "Canada", 47.6, -52.7},
        {"Sault Ste. Marie, Ontario", "Sault Sainte Marie", "Canada", 46.5, -84.3},
        {"St. Petersburg", "Saint Petersburg", "Russia", 59.9, 30.3},
        {"St. Gallen", "Sankt Gallen", "Switzerland", 47.4, 9.4},
        {"M\u00FCnchen", "Munich", "Germany", 48.1, 11.6},
        {"Munchen", "Munich", "Germany", 48.1, 11.6},
        {"Wien", "Vienna", "Austria", 48.2, 16.4},
        {"Milano", "Milan", "Italy", 45.5, 9.2},
        {"\u6771\u4EAC", "Tokyo", "Japan", 35.7, 139.8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto found = cities->find(QString::fromUtf8(c.text));
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(found.front().name, QString::fromUtf8(c.name));
        EXPECT_EQ(found.front().country, QString::fromUtf8(c.country));
        EXPECT_TRUE(found.front().exact);
        ASSERT_TRUE(found.front().lat && found.front().lon);
        EXPECT_NEAR(*found.front().lat, c.lat, 0.6);
        EXPECT_NEAR(*found.front().lon, c.lon, 0.6);
    }
    // Both Saint John's are offered, each with its country.
    const auto johns = cities->find(QStringLiteral("St. John's"));
    EXPECT_TRUE(std::any_of(johns.begin(), johns.end(),
                            [](const CityMatch& m) { return m.country == QStringLiteral("Canada"); }));
    // A local name is a name like the others: its beginning finds it too,
    // and "San Jose" is still not a saint.
    const auto munich = cities->find(QStringLiteral("M\u00FCnch"));
    ASSERT_FALSE(munich.empty());
    EXPECT_EQ(munich.front().name, QStringLiteral("Munich"));
    EXPECT_FALSE(munich.front().exact);
    for (const auto& m : cities->find(QStringLiteral("San Jose")))
        EXPECT_FALSE(m.name.startsWith(QStringLiteral("Saint"))) << m.name.toStdString();
}
