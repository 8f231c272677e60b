// The offline city database: real names in, coordinates out, no network.
#include "Quorvel/Platform/CityLookup.h"

#include <gtest/gtest.h>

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
