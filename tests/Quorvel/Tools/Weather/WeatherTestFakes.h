#pragma once
// Stand-ins the Weather tool's tests share.
#include "Quorvel/Platform/CityLookup.h"

#include <QString>

#include <vector>

namespace WeatherTest {

// Finds no city for any name.
struct NoCities : Quorvel::CityLookup {
    std::vector<Quorvel::CityMatch> find(const QString&, int) override { return {}; }
};

} // namespace WeatherTest
